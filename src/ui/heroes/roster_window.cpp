/*
 * Puts up the heroes window and keeps it in step with the running simulation. Construction goes in
 * a fixed order: skins, widgets, connections, a first refresh that also starts the timer, and last
 * the details overlay laid over the window. After that, simulation signals lead to a refresh of
 * the contents, while a resize runs the layout pass, which picks column counts and moves the
 * formation strip, synergy line and equipment tray between the main column and the side panel. The
 * id of the previewed hero is the shared state behind the preview's buttons, and the overlay keeps
 * an id of its own. Key presses are caught by a filter on the whole application, so the destructor
 * has to detach that filter and the focus handler before the child widgets go.
 */
#include "ui/heroes/roster_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/heroes/formation_presets_window.h"
#include "ui/heroes/hero_details.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {
namespace painted {
// The definition below uses the qualified name, which C++ accepts only after a declaration inside
// the namespace itself.
double _txt(QPainter& p, QPointF baseline, const QString& text);
}

// The file's one text routine: the text in the painter's font and pen from
// its baseline start; returns the text's measured width.
double painted::_txt(QPainter& p, QPointF baseline, const QString& text) {
    p.drawText(baseline, text);
    return p.fontMetrics().horizontalAdvance(text);
}
}  // namespace

namespace {

// Name of the dynamic property that keeps a widget's untranslated text. changeEvent looks it up to
// translate the widget again, so a fixed caption without it is passed over when the language
// changes.
constexpr const char* TR_KEY = "roster_tr_key";

// A null texture becomes a null pixmap, which leaves the label or icon that receives it blank.
QPixmap pixmap_of(const view::Texture& t) { return t ? QPixmap::fromImage(*t) : QPixmap(); }

// A label whose lines are cut with an ellipsis when they do not fit (while
// it does not wrap).
class ElideLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // A wrapping label is left to QLabel. Otherwise the lines are drawn here from the top left of
    // the contents, each cut on its own, so a long first line does not shorten the second; the
    // label's alignment plays no part on this path.
    void paintEvent(QPaintEvent* event) override {
        if (wordWrap()) return QLabel::paintEvent(event);
        QPainter p(this);
        // The colour group is picked by hand because the text bypasses QLabel's own drawing;
        // without it a disabled label would look enabled.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.setFont(font());
        const QFontMetrics fm(font());
        const QRect area = contentsRect();
        // Text is placed by its baseline, so the first line starts one ascent below the top. With
        // an ascent of 12 and a line spacing of 16 the baselines lie at 12, 28, 44 and so on.
        int y = area.top() + fm.ascent();
        for (const QString& line : text().split('\n')) {
            painted::_txt(p, QPointF(area.left(), y), fm.elidedText(line, Qt::ElideRight, area.width()));
            y += fm.lineSpacing();
        }
    }
};

}  // namespace

// ---- Small widgets

void SkinPanel::set_box(const StyleBox& box) {
    // Equality is judged by kind, region, fill and edge. An equal box neither replaces the stored
    // one nor causes a repaint, so callers may set the same box again at little cost.
    if (box.kind == box_.kind && box.region == box_.region && box.fill == box_.fill && box.edge == box_.edge) return;
    box_ = box;
    update();
}

void SkinPanel::paintEvent(QPaintEvent*) {
    // With an empty box the panel draws nothing and the parent shows through.
    if (box_.empty()) return;
    QPainter p(this);
    box_.paint(p, QRectF(rect()));
}

void PictureLabel::set_image(const QImage& image) {
    // The cache key identifies the shared pixel data, so copies of one QImage count as equal
    // without a look at the pixels. Setting the frame that is already shown therefore costs no
    // repaint.
    if (image.cacheKey() == image_.cacheKey() && image.size() == image_.size()) return;
    image_ = image;
    update();
}

void PictureLabel::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    const QRect area = rect().adjusted(inset_, inset_, -inset_, -inset_);
    if (area.width() <= 0 || area.height() <= 0) return;
    // The picture is fitted whole and centred. In the preview's smallest frame of 270 x 340 an
    // inset of 20 leaves 230 x 300; a square picture becomes 230 x 230 and sits (300 - 230) / 2 =
    // 35 pixels below the inset's top.
    const QSize s = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2,
                       s.width(), s.height());
    QPainter p(this);
    // Without smoothing the scaling takes the nearest pixel, which keeps the hard edges of pixel
    // art.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, image_);
}

FormationStage::FormationStage(QWidget* parent) : QWidget(parent) {
    setObjectName("FormationStage");
    // The grid belongs to this widget and starts empty; arrange() fills it from buttons_.
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
}

// Tells whether the circle behind the slots is drawn: two columns, exactly four buttons and all of
// them shown, and a height of at least 250. Visibility is asked relative to this widget, so the
// answer does not depend on the window being on screen.
bool FormationStage::formation_stage_active() const {
    int shown = 0;
    for (const QPushButton* b : buttons_) shown += b->isVisibleTo(this) ? 1 : 0;
    return columns_ == 2 && buttons_.size() == 4 && shown == 4 && height() >= 250;
}

// Takes all buttons out of the grid and puts the shown ones back in order. It must run again after
// a change of column count or of a button's visibility, since the grid does not follow either by
// itself.
void FormationStage::arrange() {
    for (QPushButton* b : buttons_) grid_->removeWidget(b);
    // A column's stretch outlives its items. Going from four columns to two without this reset
    // would leave two empty columns that still claim width.
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    // At least one column, because the count is a divisor below.
    const int cols = std::max(1, columns_);
    int i = 0;
    for (QPushButton* b : buttons_) {
        // A hidden button takes no cell and does not advance i, so no gap is left. With two
        // columns and the second of four buttons hidden, the fourth has i = 2 and lands in row 1,
        // column 0.
        if (b->isHidden()) continue;
        grid_->addWidget(b, i / cols, i % cols);
        ++i;
    }
    for (int c = 0; c < cols; ++c) grid_->setColumnStretch(c, 1);
    update();
}

void FormationStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The circle is centred on the whole area and depends on its height, so a new size needs a
    // full repaint and not just the newly exposed strip.
    update();
}

// Child widgets are painted after their parent, so everything drawn here lies behind the slot
// buttons.
void FormationStage::paintEvent(QPaintEvent*) {
    if (!formation_stage_active()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The tighter side decides the radius. At 470 x 400 the width allows 183.3 and the height 188,
    // so the radius is 183.3 and the circle stays inside the widget.
    const double r = std::min(0.39 * width(), 0.47 * height());
    const auto rgba = [](double r_, double g, double b, double a) { return QColor::fromRgbF(float(r_), float(g), float(b), float(a)); };
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.2, 0.08, 0.065, 0.64));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(0.64, 0.34, 0.18, 0.7), 2.0));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(rgba(0.64, 0.34, 0.18, 0.45), 1.0));
    p.drawEllipse(c, 0.66 * r, 0.66 * r);
    // A spoke runs from the centre to the middle of each button and ends in a disc 72 pixels
    // across. The positions come from the buttons' current geometry, so they follow whatever
    // arrange() and the grid have made of them.
    for (const QPushButton* b : buttons_) {
        const QPointF bc = QRectF(b->geometry()).center();
        p.setPen(QPen(rgba(0.72, 0.36, 0.2, 0.42), 2.0));
        p.drawLine(c, bc);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0.5, 0.28, 0.14, 0.38));
        p.drawEllipse(bc, 36.0, 36.0);
        p.setBrush(Qt::NoBrush);
    }
}

// ---- Opening

RosterWindow* RosterWindow::find_open() { return AuxWindowLayout::find_open<RosterWindow>(); }

RosterWindow* RosterWindow::oeffnen(QWidget* parent, bool add_fighter) {
    (void)parent;
    // Set by the factory alone. It tells a newly made window from one that was already open, whose
    // size and position must not be changed below.
    bool fresh = false;
    RosterWindow* window = AuxWindow::open_single<RosterWindow>(
        DESTINATION,
        [&fresh]() -> RosterWindow* {
            view::SimPort* sim = WindowContext::get().sim;
            // The window holds a reference to the simulation and cannot exist without one, so in
            // that case no window is made and the caller has to expect null.
            if (sim == nullptr) return nullptr;
            fresh = true;
            return new RosterWindow(*sim);
        },
        [](RosterWindow* open) { open->setFocus(Qt::ActiveWindowFocusReason); });
    if (window == nullptr || !add_fighter) return window;
    // Adding a fighter from the HUD: a new window opens smaller, bottom right.
    if (fresh && !AuxWindowLayout::mobil(window)) {
        window->resize(760, 500);
        AuxWindowLayout::unten_rechts(window);
    }
    // Put off until the event loop runs again, after the current opening has finished. The window
    // is the timer's context object, so the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window] { window->_open_add_fighter(); });
    return window;
}

// ---- Build

RosterWindow::RosterWindow(view::SimPort& sim) : sim_(sim) {
    // The window closes on its own back input; the style adds no closer.
    setProperty(MenuStyle::RAW_INPUT, true);
    AuxWindow::init(this, DESTINATION, {610, 360});
    // The order matters from here on: wire() connects the widgets that build_widgets() creates,
    // and refresh() places and fills them.
    register_skins();
    build_widgets();
    wire();
    refresh();
    // The hero details overlay builds and wires itself (hero_details.cpp).
    _details_bauen();
    // changeEvent ignores language changes until this is set, so it cannot run over a half-built
    // window.
    languages_ready_ = true;
}

RosterWindow::~RosterWindow() {
    // The handlers behind these connections capture this and touch the widgets, so they are
    // dropped before anything else is taken apart.
    connections_.clear();
    // The children go after this part of the object: no application-wide
    // handler (focus changes, the key filter) may reach it while they do.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (_ueberlagerung) QObject::disconnect(qApp, nullptr, _ueberlagerung, nullptr);
    // Undoes the installation in _details_bauen().
    qApp->removeEventFilter(this);
}

// Adds the window's named button looks to the theme. The layout pass later switches the slot
// buttons between "roster_slot" and "roster_slot_flat" by name. Without a theme nothing is added.
void RosterWindow::register_skins() {
    const Theme* theme = MenuStyle::theme_of(this);
    if (theme == nullptr) return;
    auto* t = const_cast<Theme*>(theme);
    ButtonLooks slot;
    slot.normal = MenuStyle::original_box(SLOT_NORMAL);
    // One box serves pressed, hovered and both together, so a chosen slot does not change its look
    // under the pointer.
    slot.pressed = slot.hover = slot.hover_pressed = MenuStyle::original_box(SLOT_PRESSED);
    t->skins.emplace_back("roster_slot", slot);
    ButtonLooks flat;
    flat.normal = _formation_slot_style(false);
    flat.pressed = flat.hover = flat.hover_pressed = _formation_slot_style(true);
    t->skins.emplace_back("roster_slot_flat", flat);
    ButtonLooks tray;
    tray.normal = MenuStyle::original_box(SLOT_NORMAL);
    t->skins.emplace_back("roster_tray", tray);
}

// Selection changes opacity alone: the fill goes from 0.36 to 0.46 and the edge from 0.66 to 0.95.
// Border width and corner radius stay equal, so a button does not change shape when its state
// changes.
StyleBox RosterWindow::_formation_slot_style(bool selected) {
    StyleBox b = MenuStyle::box(QColor::fromRgbF(0.075f, 0.055f, 0.055f, selected ? 0.46f : 0.36f),
                                QColor::fromRgbF(0.96f, 0.64f, 0.28f, selected ? 0.95f : 0.66f));
    b.border = 2;
    b.radius = 8;
    return b;
}

// Makes a one-line label that is cut when too long. It has no parent yet; the layout that takes it
// in gives it one and with that an owner.
QLabel* RosterWindow::_text(const QString& text, const char* colour, int size) {
    auto* label = new ElideLabel(text);
    label->setFont(MenuStyle::font(size));
    MenuStyle::set_text_colour(label, QColor(colour));
    // Names and other inserted text are shown literally; automatic detection could read angle
    // brackets in them as markup.
    label->setTextFormat(Qt::PlainText);
    // Cut rather than widen the window: a label asks for no width of its own.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// As with _text, the button has no owner until a layout takes it in.
QPushButton* RosterWindow::_knopf(const QString& text) {
    auto* b = new QPushButton(text);
    b->setFont(MenuStyle::font(14));
    b->setMinimumHeight(36);
    return b;
}

// Creates the whole widget tree once. Texts that depend on the simulation stay empty here, and the
// strip, synergy line and tray get just a starting place; the layout pass moves them later.
void RosterWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new SkinPanel;
    root->setObjectName("RosterRoot");
    root->set_box(MenuStyle::frame());
    _root = root;
    outer->addWidget(root);
    _layout_column = new QVBoxLayout(root);
    _layout_column->setContentsMargins(30, 30, 30, 30);
    _layout_column->setSpacing(10);

    // Header
    _layout_heading = new QWidget;
    _layout_heading->setObjectName("RosterHeading");
    auto* heading = new QVBoxLayout(_layout_heading);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(6);
    MenuStyle::header(heading, this, "Heroes", qv::ui::tr("CLAN  /  HEROES"),
                      qv::ui::tr("Build your formation. Inspect a fighter to view abilities and animations."), true);
    _layout_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _layout_column->addWidget(_layout_heading);

    _kopf = _text("", C_TEXT, 15);
    _kopf->setObjectName("RosterStatus");
    _layout_column->addWidget(_kopf);

    // Search row
    auto* search_row = new QWidget;
    auto* sr = new QHBoxLayout(search_row);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->setSpacing(8);
    _suche = new QLineEdit;
    _suche->setObjectName("HeroSearch");
    _suche->setPlaceholderText(qv::ui::tr("Search name or class..."));
    // Both the placeholder and its key are set, because the property is read only when the
    // language changes.
    _suche->setProperty(TR_KEY, "Search name or class...");
    _suche->setClearButtonEnabled(true);
    sr->addWidget(_suche, 1);
    _availability_filter = new QComboBox;
    _availability_filter->setObjectName("HeroAvailability");
    // The untranslated text is stored as item data so that the entry can be translated again. The
    // order counts as well: the chosen index is what gets remembered, and a reset goes back to
    // index 0.
    for (const char* k : {"All fighters", "Unlocked", "In party", "Reserve"}) _availability_filter->addItem(qv::ui::tr(k), QString(k));
    sr->addWidget(_availability_filter);
    _class_filter = new QComboBox;
    _class_filter->setObjectName("HeroClassFilter");
    _class_filter->setToolTip(qv::ui::tr("Filter fighters by class"));
    _class_filter->addItem(qv::ui::tr("All classes"), QString());
    {
        // Each class is listed once, in the order in which the roster first names it: the classes
        // a, b, a give the entries a, b. The set only remembers what was seen and its sorting has
        // no effect on the list.
        std::set<std::string> seen;
        for (const sim::RosterEntry& e : sim_.roster())
            if (seen.insert(e.class_id).second)
                _class_filter->addItem(_klassenname(e.class_id), QString::fromStdString(e.class_id));
    }
    sr->addWidget(_class_filter);
    _layout_column->addWidget(search_row);

    // Result row
    auto* result_row = new QWidget;
    auto* rr = new QHBoxLayout(result_row);
    rr->setContentsMargins(0, 0, 0, 0);
    rr->setSpacing(8);
    _suchstand = _text("", C_DIM, 14);
    _suchstand->setObjectName("HeroSearchStatus");
    _suchstand->setMinimumHeight(22);
    rr->addWidget(_suchstand, 1);
    _reset = _knopf(qv::ui::tr("Reset filters"));
    _reset->setObjectName("HeroResetFilters");
    _reset->setProperty(TR_KEY, "Reset filters");
    _reset->hide();
    rr->addWidget(_reset);
    _layout_column->addWidget(result_row);

    // Formation strip and synergy line (placed by the layout pass)
    _formation = new FormationStage;
    // The starting place above the main row is the one for narrower windows, so the layout pass
    // has to move the strip only when the window is wide.
    _layout_column->addWidget(_formation);
    _synergy = _text("", C_DIM, 14);
    _synergy->setObjectName("FormationSynergies");
    _synergy->setWordWrap(true);
    // The policy from _text suits a label that gets cut. A wrapped one must not be squeezed, so
    // the height it asks for becomes its lower limit.
    _synergy->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _layout_column->addWidget(_synergy);

    // Main row
    _main_host = new QWidget;
    _main_host->setObjectName("RosterMainRow");
    _main_row = new QHBoxLayout(_main_host);
    _main_row->setContentsMargins(0, 0, 0, 0);
    _main_row->setSpacing(20);
    _card_scroll = new QScrollArea;
    _card_scroll->setObjectName("HeroCardScroll");
    _card_scroll->setWidgetResizable(true);
    // There is no sideways scrolling, so the area must stay wide enough for its columns; the
    // layout pass sets a matching minimum width.
    _card_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _card_scroll->setFrameShape(QFrame::NoFrame);
    _card_host = new QWidget;
    _card_host->setObjectName("HeroCardGrid");
    _card_grid = new QGridLayout(_card_host);
    _card_grid->setContentsMargins(0, 0, 0, 0);
    _card_grid->setSpacing(10);
    _card_scroll->setWidget(_card_host);
    // The cards alone have a stretch factor here, so spare width goes to them before the preview
    // and the side panel.
    _main_row->addWidget(_card_scroll, 1);
    _main_row->addWidget(build_preview());
    _main_row->addWidget(build_side());
    _layout_column->addWidget(_main_host, 1);

    _layout_column->addWidget(build_footer());
    // Only prepared here. refresh() starts it once there is something to update.
    _timer = new QTimer(this);
    _timer->setInterval(REFRESH_MS);
}

// Runs once, after build_widgets(), since it connects the widget pointers set there. A second run
// would double each connection.
void RosterWindow::wire() {
    // Search and filters
    connect(_suche, &QLineEdit::textEdited, this, &RosterWindow::_filtern);
    // textChanged also reports changes that nobody typed, such as the clear button's. The slot
    // reacts to an empty text only, so a typed letter filters once, through the connection above.
    connect(_suche, &QLineEdit::textChanged, this, &RosterWindow::_search_text_changed);
    // activated is sent for a choice by the user and not for setCurrentIndex(), so code may move
    // the selection without starting a filter run.
    connect(_availability_filter, QOverload<int>::of(&QComboBox::activated), this, &RosterWindow::_availability_chosen);
    connect(_class_filter, QOverload<int>::of(&QComboBox::activated), this, [this](int) { _filtern(); });
    connect(_reset, &QPushButton::clicked, this, &RosterWindow::_reset_filters);
    // Preview column
    connect(_v_action, &QPushButton::clicked, this, &RosterWindow::_choose_previewed);
    // The id is read at the time of the click, so the button follows the preview without being
    // connected again.
    connect(_v_inspect, &QPushButton::clicked, this, [this] { _ausruestung_oeffnen(_vorschau_id); });
    connect(_v_details, &QPushButton::clicked, this, &RosterWindow::_details_of_previewed);
    // Side panel and tray
    connect(_side_presets, &QPushButton::clicked, this, &RosterWindow::_formation_presets_open);
    connect(_open_inventory, &QPushButton::clicked, this, &RosterWindow::_inventory_open);
    // Footer
    connect(_music, &QPushButton::clicked, this, [this] { _toggle_channel("music"); });
    connect(_sfx, &QPushButton::clicked, this, [this] { _toggle_channel("sfx"); });
    connect(_pause, &QPushButton::clicked, this, &RosterWindow::_toggle_pause);
    connect(_presets, &QPushButton::clicked, this, &RosterWindow::_formation_presets_open);
    connect(_close_button, &QPushButton::clicked, this, &RosterWindow::close);
    // A focused card or tray piece kept in view; the periodic tick.
    connect(qApp, &QApplication::focusChanged, this, &RosterWindow::_keep_focus_in_view);
    connect(_timer, &QTimer::timeout, this, &RosterWindow::_tick);
    // The game's changes that alter the cards, the strip or the tray.
    auto& s = sim_.sim_signals();
    // The generic parameter pack takes whatever arguments a signal sends and drops them, so one
    // handler fits all six signals.
    const auto refresh = [this](auto&&...) { _auffrischen(); };
    // The returned connection must be kept: it is scoped, and the subscription ends when
    // connections_ is cleared.
    connections_.push_back(s.gold_changed.connect_scoped(refresh));
    connections_.push_back(s.hero_recruited.connect_scoped(refresh));
    connections_.push_back(s.hero_leveled.connect_scoped(refresh));
    connections_.push_back(s.formation_changed.connect_scoped(refresh));
    connections_.push_back(s.training_changed.connect_scoped(refresh));
    connections_.push_back(s.loot_changed.connect_scoped(refresh));
}

// Sets up the contents from scratch. The preview comes after _auffrischen() because it copies the
// caption and state of the hero's card button. With an empty roster the preview keeps its "Select
// a fighter" text and disabled action.
void RosterWindow::refresh() {
    _bauen();
    _spalten_anpassen();
    _auffrischen();
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    if (!roster.empty()) _vorschau_zeigen(roster.front().hero_id);
    _timer->start();
}

// ---- Slots

void RosterWindow::_search_text_changed(const QString& text) {
    // The clear button empties the text without an edit signal of its own.
    if (text.isEmpty() && _suche && !_suche->signalsBlocked()) _filtern();
}

void RosterWindow::_availability_chosen(int index) {
    // Holds the position in the list, 0 being "All fighters".
    _auswahl = index;
    _filtern();
}

void RosterWindow::_reset_filters() {
    {
        // While the three controls are being reset their signals are held back. Otherwise clear()
        // would start a filter run with the two lists still on their old choice; now a single run
        // follows when all three are at their defaults.
        const QSignalBlocker b1(_suche), b2(_availability_filter), b3(_class_filter);
        _suche->clear();
        _availability_filter->setCurrentIndex(0);
        _class_filter->setCurrentIndex(0);
    }
    // Moving the list by code does not reach _availability_chosen, so the remembered index is
    // reset by hand.
    _auswahl = 0;
    _filtern();
}

void RosterWindow::_choose_previewed() {
    // The id is empty until a hero has been previewed, as with an empty roster.
    if (!_vorschau_id.empty()) _waehlen(_vorschau_id);
}

void RosterWindow::_details_of_previewed() {
    if (!_vorschau_id.empty()) _details_oeffnen(_vorschau_id);
}

void RosterWindow::_inventory_open() { HeroWindows::open_inventory(this); }

void RosterWindow::_toggle_channel(const char* channel) {
    const WindowContext& s = WindowContext::get();
    // Both functions have to be set: one reads the state, the other writes the opposite. The
    // captions are then read back from the source, so they show the real state even if nothing was
    // switched.
    if (s.channel_enabled && s.set_channel_enabled) s.set_channel_enabled(channel, !s.channel_enabled(channel));
    _ton_beschriften();
}

void RosterWindow::_toggle_pause() {
    services::Settings* settings = WindowContext::get().settings;
    // With settings present the stored value decides and the simulation follows it. If the setting
    // says running while the simulation is paused, a click stores paused and pauses again. Without
    // settings the simulation's own state is flipped.
    const bool paused = settings ? settings->get_bool(services::SettingsKeys::SIM_PAUSED, false) : sim_.is_paused();
    if (settings) settings->set_value(services::SettingsKeys::SIM_PAUSED, !paused);
    sim_.set_paused(!paused);
}

void RosterWindow::_keep_focus_in_view(QWidget*, QWidget* now) {
    // now is null when focus leaves the application. The ancestor test skips focus changes
    // elsewhere, and the margins of 10 and 4 pixels keep the focused piece off the edge of the
    // view.
    if (now && _card_host && _card_host->isAncestorOf(now) && _card_scroll) _card_scroll->ensureWidgetVisible(now, 10, 10);
    if (now && _tray_items && _tray_items->isAncestorOf(now) && _tray_scroll)
        _tray_scroll->ensureWidgetVisible(now, 4, 4);
}

// Builds the column for a single hero and returns its scroll area for the caller to place. The
// buttons that need a hero start disabled; _vorschau_zeigen() fills in texts, pictures and states.
QWidget* RosterWindow::build_preview() {
    _preview_column_scroll = new QScrollArea;
    _preview_column_scroll->setObjectName("HeroPreviewScroll");
    _preview_column_scroll->setWidgetResizable(true);
    _preview_column_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _preview_column_scroll->setFrameShape(QFrame::NoFrame);
    _preview_column_scroll->setMinimumWidth(300);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(12);
    _v_name = _text(qv::ui::tr("Select a fighter"), C_GOLD, 24);
    _v_name->setObjectName("HeroPreviewName");
    col->addWidget(_v_name);
    _v_summary = _text("", C_TEXT, 14);
    _v_summary->setObjectName("HeroPreviewSummary");
    _v_summary->setWordWrap(true);
    _v_summary->setMinimumHeight(36);
    _v_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    col->addWidget(_v_summary);
    _v_action = _knopf(qv::ui::tr("Select a fighter"));
    _v_action->setObjectName("HeroPreviewAction");
    // Stays off until the preview takes over the state of a card's button.
    _v_action->setEnabled(false);
    col->addWidget(_v_action);
    // The portrait frame: the hero frame picture stretched, the figure inside.
    auto* frame = new SkinPanel;
    frame->setObjectName("HeroPreviewFrame");
    {
        StyleBox b;
        const view::Texture sheet = view::Assets::load(HERO_BLANK);
        if (sheet) {
            b.kind = StyleBox::Kind::TEXTURE;
            // The region is copied into an image of its own, and slice margins of zero make the
            // whole of it stretch with the frame. If the sheet cannot be loaded, the box keeps its
            // default values.
            b.texture = std::make_shared<const QImage>(sheet->copy(HERO_BLANK_REGION));
            b.slice = QMargins(0, 0, 0, 0);
            b.region = HERO_BLANK_REGION;
        }
        frame->set_box(b);
    }
    frame->setMinimumSize(270, 340);
    // Clicks and wheel turns over the frame and the figure in it go to the widget behind, as if
    // neither were there.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    _v_picture = new PictureLabel;
    _v_picture->setObjectName("HeroPreviewImage");
    _v_picture->set_inset(20);
    fl->addWidget(_v_picture);
    _v_frame = frame;
    col->addWidget(frame);
    // Gear row
    auto* gear = new QWidget;
    auto* gr = new QHBoxLayout(gear);
    gr->setContentsMargins(0, 0, 0, 0);
    gr->setSpacing(10);
    auto* slot = new BoxPanel(MenuStyle::original_box(GEAR_SLOT));
    slot->setFixedSize(70, 70);
    auto* sl = new QVBoxLayout(slot);
    sl->setContentsMargins(8, 8, 8, 8);
    _v_gear_icon = new QLabel;
    _v_gear_icon->setAlignment(Qt::AlignCenter);
    _v_gear_icon->setScaledContents(false);
    sl->addWidget(_v_gear_icon);
    gr->addWidget(slot);
    _v_gear_text = _text(qv::ui::tr("No equipment"), C_TEXT, 14);
    _v_gear_text->setObjectName("HeroPreviewGear");
    _v_gear_text->setWordWrap(true);
    gr->addWidget(_v_gear_text, 1);
    _v_inspect = _knopf(qv::ui::tr("Inspect equipment"));
    _v_inspect->setObjectName("HeroPreviewInspect");
    _v_inspect->setEnabled(false);
    gr->addWidget(_v_inspect);
    col->addWidget(gear);
    auto* slots_host = new QWidget;
    // The false marks these buttons as the preview's, so a click acts on the previewed hero and
    // not on the one in the overlay.
    _v_slots = _ausruestungsplaetze(slots_host, false);
    col->addWidget(slots_host);
    _v_info = _text("", C_TEXT, 14);
    _v_info->setObjectName("HeroPreviewInfo");
    _v_info->setWordWrap(true);
    _v_info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    col->addWidget(_v_info);
    _v_details = _knopf(qv::ui::tr("View abilities and animations"));
    _v_details->setObjectName("HeroPreviewDetails");
    _v_details->setProperty(TR_KEY, "View abilities and animations");
    col->addWidget(_v_details);
    col->addStretch(1);
    _preview_column_scroll->setWidget(host);
    return _preview_column_scroll;
}

// Heading and presets button take positions 0 and 1 of this column. The layout pass counts on that
// when it inserts the strip at 2 and the synergy line at 3, so a new widget above them means
// changing those numbers too.
QWidget* RosterWindow::build_side() {
    _side = new QWidget;
    _side->setObjectName("FormationSidePanel");
    _side->setMinimumWidth(390);
    _side_column = new QVBoxLayout(_side);
    _side_column->setContentsMargins(0, 0, 0, 0);
    _side_column->setSpacing(12);
    auto* heading = _text(qv::ui::tr("FORMATION"), C_GOLD, 20);
    heading->setProperty(TR_KEY, "FORMATION");
    _side_column->addWidget(heading);
    _side_presets = _knopf(qv::ui::tr("Formation presets"));
    _side_presets->setObjectName("FormationPresetOpen");
    _side_presets->setProperty(TR_KEY, "Formation presets");
    _side_column->addWidget(_side_presets);

    _tray = new QWidget;
    _tray->setObjectName("RosterEquipmentTray");
    auto* tc = new QVBoxLayout(_tray);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    _tray_count = _text(Texts::qtr_fill("EQUIPMENT · %d", {int64_t{0}}), C_GOLD, 14);
    _tray_count->setObjectName("RosterEquipmentCount");
    head->addWidget(_tray_count, 1);
    _open_inventory = _knopf(qv::ui::tr("Open inventory"));
    _open_inventory->setObjectName("RosterOpenInventory");
    _open_inventory->setProperty(TR_KEY, "Open inventory");
    _open_inventory->setMinimumWidth(128);
    head->addWidget(_open_inventory);
    tc->addLayout(head);
    _tray_scroll = new QScrollArea;
    _tray_scroll->setObjectName("RosterEquipmentScroll");
    _tray_scroll->setWidgetResizable(true);
    _tray_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tray_scroll->setFrameShape(QFrame::NoFrame);
    _tray_scroll->setMinimumHeight(92);
    _tray_items = new QWidget;
    _tray_items->setObjectName("RosterEquipmentItems");
    _tray_grid = new QGridLayout(_tray_items);
    _tray_grid->setContentsMargins(0, 0, 0, 0);
    _tray_grid->setSpacing(6);
    _tray_scroll->setWidget(_tray_items);
    tc->addWidget(_tray_scroll);
    _tray_empty = _text(qv::ui::tr("No equipment in inventory."), C_DIM, 14);
    _tray_empty->setObjectName("RosterEquipmentEmpty");
    _tray_empty->setProperty(TR_KEY, "No equipment in inventory.");
    _tray_empty->setMinimumHeight(48);
    tc->addWidget(_tray_empty);
    _side_column->addWidget(_tray);
    // Takes up the spare height, which keeps the widgets before it at the top.
    _side_column->addStretch(1);
    return _side;
}

QWidget* RosterWindow::build_footer() {
    auto* footer = new QWidget;
    footer->setObjectName("RosterFooter");
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _music = _knopf("");
    _music->setObjectName("RosterMusic");
    row->addWidget(_music);
    _sfx = _knopf("");
    _sfx->setObjectName("RosterSfx");
    row->addWidget(_sfx);
    _pause = _knopf(qv::ui::tr("Pause"));
    _pause->setObjectName("RosterPause");
    _pause->setProperty(TR_KEY, "Pause");
    row->addWidget(_pause);
    _presets = _knopf(qv::ui::tr("Presets"));
    _presets->setObjectName("RosterPresets");
    _presets->setProperty(TR_KEY, "Presets");
    row->addWidget(_presets);
    row->addStretch(1);
    _close_button = _knopf(qv::ui::tr("Close"));
    _close_button->setObjectName("RosterClose");
    _close_button->setProperty(TR_KEY, "Close");
    row->addWidget(_close_button);
    // The two sound buttons were made without a caption because theirs depends on the channel's
    // state. This call must follow the creation of both, or it returns without doing anything.
    _ton_beschriften();
    return footer;
}

void RosterWindow::_ton_beschriften() {
    if (!_music || !_sfx) return;
    const WindowContext& s = WindowContext::get();
    // Without a way to ask for the state a channel counts as on.
    const auto on = [&s](const char* c) { return s.channel_enabled ? s.channel_enabled(c) : true; };
    _music->setText(qv::ui::tr(on("music") ? "Music: on" : "Music: off"));
    _sfx->setText(qv::ui::tr(on("sfx") ? "SFX: on" : "SFX: off"));
}

void RosterWindow::_formation_presets_open() { FormationPresetsWindow::oeffnen(this, sim_); }

// ---- Input and events

void RosterWindow::keyPressEvent(QKeyEvent* event) {
    // Repeats from a key that is still held are passed on like other keys, so an Escape that began
    // elsewhere does not close the window as well.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RosterWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size can be set before the widgets exist, and then there is nothing to arrange yet.
    if (_layout_column) _spalten_anpassen();
    if (_ueberlagerung) {
        // No layout here manages the overlay, so it is stretched over the whole window by hand and
        // then arranges its own contents.
        _ueberlagerung->setGeometry(rect());
        _ueberlagerung->_details_layout();
    }
}

void RosterWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Font, palette and activation changes also arrive here; only a new language, after
    // construction has finished, goes further.
    if (event->type() != QEvent::LanguageChange || !languages_ready_) return;
    setWindowTitle(qv::ui::tr(AuxWindow::spec_of(DESTINATION).title));
    for (QWidget* w : findChildren<QWidget*>()) {
        // A widget without the property yields an empty string and is skipped. That is how
        // captions built from live data escape being overwritten.
        const QString key = w->property(TR_KEY).toString();
        if (key.isEmpty()) continue;
        const QString text = qv::ui::tr(key.toStdString());
        // The type decides what is replaced. In a line edit it is the placeholder, because the
        // text itself belongs to the user.
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
        else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(text);
        else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(text);
    }
    // The entries are renamed in place, so the current choice stays and no filter run is started.
    if (_availability_filter)
        for (int i = 0; i < _availability_filter->count(); ++i)
            _availability_filter->setItemText(i, qv::ui::tr(_availability_filter->itemData(i).toString().toStdString()));
    // Rebuilt after the language event has reached every control.
    QTimer::singleShot(0, this, [this] {
        _equipment_tray_auffrischen();
        if (details_shown()) _ueberlagerung->_details_anzeigen();
    });
}

void RosterWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // An opaque ground for the root panel, which paints its own box over it.
    p.fillRect(rect(), palette().color(QPalette::Window));
}

// ---- Layout pass

void RosterWindow::place(QWidget* widget, QBoxLayout* into, int index) {
    // Moves a widget to a position in one of the two columns. If it is already there nothing
    // happens, so the layout pass can ask again at each resize without disturbing the layout.
    if (widget == nullptr || into == nullptr) return;
    if (into->indexOf(widget) == index) return;
    // The widget is taken out of both columns because the caller does not say where it was;
    // removing it from the one that lacks it has no effect. The index therefore counts positions
    // after the removal.
    _layout_column->removeWidget(widget);
    _side_column->removeWidget(widget);
    into->insertWidget(index, widget);
}

// Derives the arrangement from the window's size alone, apart from texts and counts, and can be
// run any number of times. The flags are set first because the numbered steps below depend on
// them.
void RosterWindow::_spalten_anpassen() {
    if (!_layout_column || !_side_column) return;
    const int W = width(), H = height();
    // Examples: 1600 x 950 gives the wide formation, the bottom tray and the preview; 1600 x 800
    // the same without the bottom tray; 1200 x 800 the preview only; 700 x 440 is compact. The
    // wide formation implies the preview, since 1500 exceeds 1100.
    _compact = H < 450;
    _wide_formation = W >= 1500 && H >= 700;
    _bottom_tray = _wide_formation && H >= 900;
    _wide_preview = W >= 1100;

    // 1. Placement
    if (_wide_formation) {
        // The strip goes in first, behind the heading and the presets button, so that position 3
        // is the one right after it. A tray already in this column is pushed down behind both.
        place(_formation, _side_column, 2);
        place(_synergy, _side_column, 3);
    } else {
        const int at = _layout_column->indexOf(_main_host);
        if (_layout_column->indexOf(_formation) < 0) {
            place(_formation, _layout_column, at);
            place(_synergy, _layout_column, at + 1);
        } else if (_layout_column->indexOf(_synergy) < 0) {
            place(_synergy, _layout_column, _layout_column->indexOf(_formation) + 1);
        }
    }
    if (_bottom_tray) {
        if (_layout_column->indexOf(_tray) < 0) place(_tray, _layout_column, _layout_column->indexOf(_main_host) + 1);
    } else if (_side_column->indexOf(_tray) < 0) {
        // The presets button is at 1. With strip and synergy line behind it the tray goes to 4,
        // otherwise to 2. This needs the strip to have been placed already, so the two steps must
        // not be swapped.
        place(_tray, _side_column, _side_column->indexOf(_side_presets) + (_wide_formation ? 3 : 1));
    }
    // 2. Visibility and widths
    _side->setVisible(_wide_formation);
    _tray->setVisible(_bottom_tray);
    const int tray_cols = _bottom_tray ? 6 : 3;
    // The tray is dealt out anew only when its column count changes, not at each resize.
    if (tray_cols != _tray_columns) {
        _tray_columns = tray_cols;
        std::vector<QWidget*> items;
        // The widgets are collected first because removing one while walking the grid would shift
        // the positions still to be visited. In six columns the eighth piece, i = 7, then lands in
        // row 1, column 1.
        for (int i = 0; i < _tray_grid->count(); ++i)
            if (QWidget* w = _tray_grid->itemAt(i)->widget()) items.push_back(w);
        for (QWidget* w : items) _tray_grid->removeWidget(w);
        for (size_t i = 0; i < items.size(); ++i) _tray_grid->addWidget(items[i], int(i) / tray_cols, int(i) % tray_cols);
    }
    // The side panel keeps its width; the preview gives way (down to 300 px)
    // before a card column is cut.
    _side->setFixedWidth(_wide_formation ? 470 : 390);
    _preview_column_scroll->setMinimumWidth(300);
    // Outside the wide formation both limits are 300, which fixes the width; in it the column may
    // grow to 470.
    _preview_column_scroll->setMaximumWidth(_wide_formation ? 470 : 300);
    // With the bottom tray both limits are 220, so the frame gives its height to the tray.
    // Otherwise the large maximum lifts that cap again.
    _v_frame->setMinimumHeight(_bottom_tray ? 220 : 340);
    _v_frame->setMaximumHeight(_bottom_tray ? 220 : QWIDGETSIZE_MAX);
    // 3. Strip columns
    _formation->set_columns(_wide_formation ? 2 : std::max(1, party_max()));
    // arrange() reads the column count, so it has to follow set_columns().
    _formation->arrange();
    // 4.-5. Layout heading, synergy and search lines
    _layout_heading->setVisible(H >= 500);
    // A compact window shows just the first line. The full text is kept apart so that the rest
    // returns when the window grows.
    _synergy->setText(_compact ? _synergy_full_text.section('\n', 0, 0) : _synergy_full_text);
    // In a compact window the line gives up its space, except when _treffer is 0, where it is
    // still shown.
    _suchstand->setVisible(!_compact || _treffer == 0);
    _layout_column->setSpacing(_compact ? 2 : 10);
    _layout_column->setContentsMargins(30, _compact ? 16 : 30, 30, _compact ? 16 : 30);
    // 6. Slot buttons
    for (size_t i = 0; i < _formation->buttons().size(); ++i) {
        QPushButton* b = _formation->buttons()[i];
        const QString skin = _wide_formation ? "roster_slot_flat" : "roster_slot";
        // The skin property is written, and a repaint asked for, only when the name differs, as
        // most resizes keep the same skin.
        const bool new_skin = b->property(MenuStyle::SKIN).toString() != skin;
        if (new_skin) b->setProperty(MenuStyle::SKIN, skin);
        int min_h = _wide_formation ? (_bottom_tray ? 124 : 148) : (_compact ? 56 : (W >= 1000 ? 104 : 74));
        b->setMinimumHeight(min_h);
        const int icon_w = _wide_formation ? 90 : ((W >= 1000 && !_compact) ? 80 : 40);
        // The icon leaves 16 pixels of the button's minimum height free. At 56 that allows exactly
        // the 40 pixel icon; at 148 it would allow 132, so the width of 90 decides.
        b->setIconSize(QSize(icon_w, std::min(icon_w, std::max(24, min_h - 16))));
        const QString slot_line = Texts::qtr_fill(b->isChecked() ? "Replace %d" : "Slot %d", {int64_t(i + 1)});
        // The party fills the slots from the front. With three members the first three buttons
        // carry names and the fourth reads "Slot 4" and "+ Add fighter". Only a filled slot can
        // read "Replace", when its button is checked.
        if (i < _party.size()) {
            const sim::PartySnapshot& m = _party[i];
            QString text = slot_line + "\n" + qv::ui::tr(m.name);
            if (_wide_formation) text += "\n" + Texts::qtr_fill("Lv. %d", {m.level});
            b->setText(text);
        } else {
            b->setText(Texts::qtr_fill("Slot %d", {int64_t(i + 1)}) + "\n" + qv::ui::tr("+ Add fighter"));
        }
        if (new_skin) b->update();
    }
    // 7. Preview and card columns
    _preview_column_scroll->setVisible(_wide_preview);
    // The 320 in the test below is the preview's 300 pixels plus the row's spacing of 20. At 1100
    // wide, 780 remain and the broad count applies; at 759 without a preview the narrow one does.
    // The wide formation is fixed at two because the side panel takes its share.
    int cols = SPALTEN_SCHMAL;
    if (_wide_formation) cols = 2;
    else if ((_wide_preview ? W - 320 : W) >= 760) cols = SPALTEN_BREIT;
    if (cols != _card_columns) {
        _card_columns = cols;
        arrange_cards();
    }
    // Two columns need two card widths, one gap and the 4 extra pixels. Without this minimum a
    // card would be cut, as the area cannot scroll sideways.
    _card_scroll->setMinimumWidth(cols * KARTE.width() + (cols - 1) * _card_grid->horizontalSpacing() + 4);
    _formation->update();
}

// Lays the visible cards out in roster order, whatever order the map has. Hidden cards leave the
// grid but stay in _karten, so they can return to their place. _card_columns must be at least 1
// here, since it is a divisor.
void RosterWindow::arrange_cards() {
    if (!_card_grid) return;
    std::vector<QWidget*> shown;
    for (const sim::RosterEntry& e : sim_.roster()) {
        const auto it = _karten.find(e.hero_id);
        if (it == _karten.end() || !it->second.wurzel) continue;
        _card_grid->removeWidget(it->second.wurzel);
        if (!it->second.wurzel->isHidden()) shown.push_back(it->second.wurzel);
    }
    // Clears the stretch of earlier arrangements, so that a column no longer used does not keep a
    // share of the width.
    for (int c = 0; c < 4; ++c) _card_grid->setColumnStretch(c, 0);
    for (size_t i = 0; i < shown.size(); ++i)
        _card_grid->addWidget(shown[i], int(i) / _card_columns, int(i) % _card_columns, Qt::AlignTop);
    for (int c = 0; c < _card_columns; ++c) _card_grid->setColumnStretch(c, 1);
    // An empty row below the cards takes the spare height, which keeps them at the top. Five cards
    // in two columns use rows 0 to 2 and row 3 gets the stretch; four cards use rows 0 and 1, and
    // row 3 is still below them.
    _card_grid->setRowStretch(int(shown.size()) / std::max(1, _card_columns) + 1, 1);
}

// ---- Preview column

void RosterWindow::_vorschau_zeigen(const std::string& hero_id) {
    if (!_v_name) return;
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    const auto e = std::find_if(roster.begin(), roster.end(), [&](const auto& r) { return r.hero_id == hero_id; });
    // An unknown id leaves the preview as it was, including the remembered hero.
    if (e == roster.end()) return;
    // Pictures and frame index change only with the hero. A refresh of the same hero updates the
    // texts and leaves a running animation at its frame. A hero without idle frames gets the still
    // portrait.
    if (hero_id != _vorschau_id) {
        _vorschau_bilder = _vorschau_idle_bilder(hero_id);
        _vorschau_bild_index = 0;
        _vorschau_id = hero_id;
        _v_picture->set_image(_vorschau_bilder.empty() ? portrait_look(hero_id, false) : bright_frames(hero_id).front());
    }
    _v_name->setText(qv::ui::tr(e->name));
    const std::optional<sim::PartySnapshot> d = sim_.hero_details(hero_id);
    // No details means that the hero has no live values yet; the rest of the preview is filled all
    // the same.
    if (!d) {
        _v_summary->setText(qv::ui::tr("Live stats unavailable until unlocked."));
    } else {
        // Values are rounded to the nearest whole number before they are shortened, so 99.6 health
        // shows as 100 and not 99.
        const auto r = [](double v) { return int64_t(std::llround(v)); };
        _v_summary->setText(
            Texts::qtr_fill("Level %d · XP %d / %d", {d->level, d->xp, d->xp_needed}) + "\n" +
            Texts::qtr_fill("Health: %s / %s · Damage: %s",
                            {_kurz(r(d->hp)).toStdString(), _kurz(r(d->hp_max)).toStdString(),
                             _kurz(r(d->damage)).toStdString()}));
    }
    // Gear
    const std::vector<sim::LootView> loot = sim_.loot();
    QStringList lines;
    const sim::LootView* first_piece = nullptr;
    for (const sim::LootView& l : loot) {
        if (l.held != hero_id) continue;
        // The first piece supplies the icon, while each piece held adds a line. The pointer stays
        // valid because the list is not changed while it is in use.
        if (!first_piece) first_piece = &l;
        QString art = QString::fromStdString(l.art);
        if (!art.isEmpty()) art[0] = art[0].toUpper();
        // The bonus is a fraction: a piece with art "blade" and a bonus of 0.15 reads "Blade"
        // after its name and then +15%.
        lines << Texts::qtr_fill("%s %s · +%.0f%%", {l.name, art.toStdString(), l.bonus * 100.0});
    }
    const QString gear = lines.isEmpty() ? qv::ui::tr("No equipment") : lines.join("\n");
    // The icon is loaded and scaled again only when the text differs, which spares that work on a
    // plain refresh.
    if (gear != _v_gear_text->text()) {
        _v_gear_text->setText(gear);
        _v_gear_icon->setPixmap(first_piece ? pixmap_of(MenuStyle::icon(first_piece->art)).scaled(
                                                  54, 54, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                            : QPixmap());
    }
    _v_inspect->setEnabled(e->unlocked);
    _v_inspect->setText(qv::ui::tr(first_piece ? "Inspect equipment" : "Choose equipment"));
    _plaetze_auffrischen(_v_slots, hero_id);
    // Info
    const sim::PowerAttackInfo power = sim_.power_attack_info(hero_id, e->class_id);
    const std::string& pname = power.name;
    const std::string& phint = power.hint;
    QString last;
    if (e->unlocked) {
        last = _details_truppeninfo(hero_id);
    } else {
        last = Texts::qtr_fill("Locked · %s gold", {_kurz(e->unlock_cost).toStdString()});
        // The reason follows the price only if the gate has a card text, so a fighter locked by
        // gold alone gets a single line.
        if (!gate_card_text(e->gate).isEmpty()) last += "\n" + gate_reason_text(e->gate);
    }
    _v_info->setText(qv::ui::tr(e->flavour) + "\n\n" + qv::ui::tr(pname) + "\n" + qv::ui::tr(phint) + "\n\n" + last);
    // The action copies the card's.
    if (const auto k = _karten.find(hero_id); k != _karten.end() && k->second.knopf) {
        // Caption, state and tooltip are taken from the card so that both buttons offer the same
        // thing. The card must be up to date before this runs; without a card the action stays as
        // it was.
        _v_action->setText(k->second.knopf->text());
        _v_action->setEnabled(k->second.knopf->isEnabled());
        _v_action->setToolTip(k->second.knopf->toolTip());
    }
}

void RosterWindow::_auswahl_zeigen(const std::string& hero_id) {
    // The preview is updated even while its column is hidden, so it already shows the right hero
    // when the window becomes wide enough.
    _vorschau_zeigen(hero_id);
    // Without the preview column the overlay shows the hero.
    if (!_wide_preview) _details_oeffnen(hero_id);
}

// ---- Equipment slot buttons

std::map<std::string, QPushButton*> RosterWindow::_ausruestungsplaetze(QWidget* parent, bool details) {
    // Creates one set of slot buttons, for the preview or for the overlay, and returns them by key
    // so that _plaetze_auffrischen() can update them. The first three keys double as the art names
    // of loot, so they must match those exactly; the shown text may differ, as "ki" and "Charm"
    // do.
    auto* flow = new FlowLayout(parent, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    std::map<std::string, QPushButton*> out;
    const std::pair<const char*, const char*> keys[] = {
        {"blade", "Blade"}, {"guard", "Guard"}, {"ki", "Charm"}, {"sets", "Gear sets"}, {"training", "Training"}};
    for (const auto& [key, text] : keys) {
        auto* b = new QPushButton(qv::ui::tr(text));
        b->setObjectName(QString(details ? "DetailsSlot_" : "RosterSlot_") + key);
        b->setProperty(TR_KEY, text);
        b->setFont(MenuStyle::font(14));
        b->setMinimumSize(80, 44);
        b->setIconSize(QSize(24, 24));
        // The handler outlives the loop, so it gets its own copy of the key.
        const std::string k = key;
        connect(b, &QPushButton::clicked, this, [this, k, details] {
            // The hero is looked up at each click. The buttons are made once and serve whichever
            // hero is shown at that moment.
            const std::string hero =
                details ? (_ueberlagerung ? _ueberlagerung->details_id() : std::string()) : _vorschau_id;
            // The gear slots also work with an empty id, for which _ausruestung_oeffnen() takes
            // the previewed hero. Sets and training need a hero with live details, otherwise the
            // click does nothing.
            if (k == "blade" || k == "guard" || k == "ki") {
                _ausruestung_oeffnen(hero, k);
            } else if (!hero.empty() && sim_.hero_details(hero)) {
                if (k == "sets") HeroWindows::equipment_sets_open(this, hero);
                else HeroWindows::skills_open(this, hero);
            }
        });
        flow->addWidget(b);
        out[key] = b;
    }
    return out;
}

void RosterWindow::_plaetze_auffrischen(const std::map<std::string, QPushButton*>& slots, const std::string& hero_id) {
    const bool available = sim_.hero_details(hero_id).has_value();
    // The loot is fetched once for all slots, and not at all for a hero that is not available.
    const std::vector<sim::LootView> loot = available ? sim_.loot() : std::vector<sim::LootView>{};
    const QString unavailable = qv::ui::tr("Unavailable · Unlock this fighter first");
    for (const auto& [key, b] : slots) {
        b->setEnabled(available);
        // Cleared first, so that a slot whose piece was taken away does not keep the old icon.
        b->setIcon(QIcon());
        if (key == "training") {
            b->setToolTip(available ? qv::ui::tr("Open this fighter's earned training and abilities") : unavailable);
        } else if (key == "sets") {
            b->setToolTip(available ? qv::ui::tr("Save or apply this fighter's equipment sets") : unavailable);
        } else {
            // The button's caption is already translated and serves as the slot's name in the
            // tooltip.
            const QString title = b->text();
            b->setToolTip(available ? title + " · " + qv::ui::tr("Empty · Choose equipment") : unavailable);
            if (!available) continue;
            for (const sim::LootView& l : loot) {
                // The first piece this hero holds in the slot decides icon and tooltip; the
                // "Empty" tooltip set above remains if there is none.
                if (l.held != hero_id || l.art != key) continue;
                b->setIcon(QIcon(pixmap_of(MenuStyle::icon(key))));
                b->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · Inspect equipment",
                                              {l.name, title.toStdString(), l.bonus * 100.0}));
                break;
            }
        }
    }
}

void RosterWindow::_ausruestung_oeffnen(const std::string& hero_arg, const std::string& kind) {
    HeroWindows::show_gear_of(sim_, this, hero_arg.empty() ? _vorschau_id : hero_arg, kind);
}

// ---- Portraits and frames

QImage RosterWindow::_bildnis(const std::string& hero_id) {
    if (const auto it = _bildnis_cache.find(hero_id); it != _bildnis_cache.end()) return it->second;
    const QImage p = SpriteStrip::portrait(SpriteStrip::strip(hero_id, "idle"));
    // Only a portrait that was found is kept, so a missing one is looked for again at the next
    // call.
    if (!p.isNull()) _bildnis_cache.emplace(hero_id, p);
    return p;
}

std::vector<QImage> RosterWindow::_vorschau_idle_bilder(const std::string& hero_id) {
    if (const auto it = _vorschau_bilder_cache.find(hero_id); it != _vorschau_bilder_cache.end()) return it->second;
    std::vector<QImage> frames = SpriteStrip::frames(hero_id, "idle", SpriteStrip::PLAIN);
    // An empty result is not kept either, so later calls try the frames again.
    if (!frames.empty()) _vorschau_bilder_cache.emplace(hero_id, frames);
    return frames;
}

QImage RosterWindow::portrait_look(const std::string& hero_id, bool grau) {
    // Each look has its own cache. That also keeps this reference sound during the nested call
    // below, which adds to the other map.
    auto& cache = grau ? _grey_cache : _bright_cache;
    if (const auto it = cache.find(hero_id); it != cache.end()) return it->second;
    const QImage base = _bildnis(hero_id);
    if (base.isNull()) return {};
    QImage look;
    // The grey look is made from the bright one, not from the raw portrait. The nested call asks
    // for false and so goes one level deep at most, leaving the bright look cached as well.
    if (grau) look = SpriteStrip::grey(portrait_look(hero_id, false), LOCKED_GREY);
    else look = SpriteStrip::bright(base);
    cache.emplace(hero_id, look);
    return look;
}

QString RosterWindow::_kurz(int64_t n) { return HeroWindows::_kurz(n); }

int RosterWindow::party_max() const {
    const int64_t m = sim_.economy().party_max;
    // A limit of zero or less falls back to four, so the strip has slots even if the economy gives
    // no usable number.
    return m > 0 ? int(m) : 4;
}

// ---- Hero details overlay

void RosterWindow::_details_bauen() {
    // Keeps a second call from making another overlay and installing the filter again.
    if (_ueberlagerung) return;
    _ueberlagerung = new HeroDetails(*this, sim_);
    // The overlay's keys and the window's back press, before the controls see them.
    qApp->installEventFilter(this);
}

HeroDetails* RosterWindow::details_overlay() const { return _ueberlagerung; }

bool RosterWindow::details_shown() const { return _ueberlagerung && _ueberlagerung->details_shown(); }

void RosterWindow::_details_oeffnen(const std::string& hero_id) {
    // Before _details_bauen() has run there is no overlay, and the request is dropped; the same
    // goes for the two methods that follow.
    if (_ueberlagerung) _ueberlagerung->_details_oeffnen(hero_id);
}

void RosterWindow::_details_blaettern(int step) {
    if (_ueberlagerung) _ueberlagerung->_details_blaettern(step);
}

void RosterWindow::_details_view(const std::string& name) {
    if (_ueberlagerung) _ueberlagerung->_details_view(name);
}

void RosterWindow::_select(const QString& what) {
    // Understands "Formation" and "Details:" followed by an id. The prefix is 8 characters long,
    // so "Details:h1" opens the overlay on "h1". Other values do nothing.
    if (what == "Formation") show_formation();
    // "Details:<hero id>": the details overlay on that hero.
    if (what.startsWith("Details:")) _details_oeffnen(what.mid(8).toStdString());
}

void RosterWindow::show_formation() {
    // The overlay is closed first, and the focus is set one turn of the event loop later, when the
    // closing is done. The first slot button that is visible and enabled gets it, or else the
    // search field.
    if (details_shown()) _ueberlagerung->_details_schliessen();
    QTimer::singleShot(0, this, [this] {
        if (_formation)
            for (QPushButton* b : _formation->buttons())
                if (b->isVisible() && b->isEnabled()) {
                    b->setFocus(Qt::OtherFocusReason);
                    return;
                }
        if (_suche) _suche->setFocus(Qt::OtherFocusReason);
    });
}

bool RosterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The filter sits on the application and is offered events for objects of all kinds. What
        // is not a widget gives null here and is passed on, as are widgets of other windows, such
        // as an open drop-down list.
        auto* w = qobject_cast<QWidget*>(watched);
        // Once per press: at the widget that has the focus (or the window).
        if (w && w->window() == this && (w == QApplication::focusWidget() || (QApplication::focusWidget() == nullptr && w == this))) {
            auto* key = static_cast<QKeyEvent*>(event);
            // With the overlay hidden a back press closes the window.
            if (!details_shown()) {
                // Returning true ends the key press here, so it does not reach keyPressEvent() and
                // close the window a second time.
                if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
                    close();
                    return true;
                }
            } else if (_ueberlagerung->_details_key(key)) {
                // The overlay decides whether it used the key; what it leaves goes on to the
                // focused control as usual.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv::ui
