/*
 * Builds and fills the hero panel: equipment slots around a portrait, a party row with two
 * emblems, tabs with an inventory and a materials grid, and a row of workshop buttons. The
 * constructor creates the fixed widgets; refresh() then reads one hero's state from the port and
 * rewrites texts, frames and selection. A grid gets new cells only when a signature of its content
 * changes, and is laid out again when the viewport's width gives another number of columns. Clicks
 * change no game state here: apart from the tabs, they leave as signals.
 */
#include "ui/heroes/hero_panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/heroes/details_rules.h"
#include "ui/frame/flow_layout.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/hex_style.h"
#include "ui/frame/icon_script.h"
#include "ui/items/item_card.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "view/qt_canvas.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {
namespace painted {
double _txt(QPainter& p, const QRect& box, int flags, const QString& text);
}

// The file's one text routine: the text in the painter's font and pen, laid
// out in the box by the flags; returns the text's measured width.
double painted::_txt(QPainter& p, const QRect& box, int flags, const QString& text) {
    p.drawText(box, flags, text);
    return p.fontMetrics().horizontalAdvance(text);
}
}  // namespace

namespace {

// Name of the dynamic property that marks padding frames, by which fillers_of() and _auffuellen()
// tell them from real cells in the same grid.
constexpr const char* FILLER = "hero_panel_filler";

std::string capital(const std::string& s) {
    std::string out = s;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
    return out;
}

QString unavailable() { return qv::ui::tr("Unavailable · Unlock this fighter first"); }

// White text with a black outline; takes no mouse input.
class OutlineLabel : public QLabel {
public:
    OutlineLabel(int outline, QWidget* parent) : QLabel(parent), outline_(outline) {
        setFont(MenuStyle::font(14));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (text().isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics fm(font());
        QPainterPath path;
        // The pen is centred on the glyph's edge, so half of it lies outside: with an outline of 4
        // the text is moved in by 2 pixels at the side and the bottom. Only AlignRight is looked
        // at; the text sits at the bottom whatever the vertical alignment.
        const int x = (alignment() & Qt::AlignRight) ? width() - fm.horizontalAdvance(text()) - outline_ / 2 : outline_ / 2;
        path.addText(x, height() - fm.descent() - outline_ / 2, font(), text());
        // Stroke first, then fill: the white covers the inner half of the black pen, which would
        // otherwise eat into the letters.
        p.strokePath(path, QPen(Qt::black, outline_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(path, Qt::white);
    }
    // adjustSize() in PanelCell::relayout() takes its size from here, so the outline has to be
    // included or its edge would be cut off.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + outline_ + 2, fm.height() + outline_};
    }

private:
    int outline_;
};

// An empty frame that fills a grid up to full rows.
class FillerFrame : public QWidget {
public:
    FillerFrame() {
        setFixedSize(HeroPanel::CELL, HeroPanel::CELL);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty(FILLER, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        static const StyleBox frame = MenuStyle::slot_frame(0);
        QPainter p(this);
        p.setOpacity(0.26);
        frame.paint(p, QRectF(rect()));
    }
};

}  // namespace

// ---- PanelCell

PanelCell::PanelCell(int px, const QString& name, QWidget* parent)
    : ItemTip::Slot(parent), px_(px) {
    setObjectName(name);
    setFixedSize(px, px);
    setFocusPolicy(Qt::StrongFocus);
    // sel, badge and count are child widgets and so are drawn over the cell's own painting. All
    // three let the mouse through, otherwise they would take clicks meant for the button.
    sel = new QWidget(this);
    sel->setObjectName("Sel");
    sel->setAttribute(Qt::WA_TransparentForMouseEvents);
    sel->setStyleSheet("background: transparent; border: 3px solid #fff1c7; border-radius: 3px;");
    sel->setAttribute(Qt::WA_StyledBackground);
    sel->hide();
    auto* b = new OutlineLabel(4, this);
    b->setObjectName("Badge");
    badge = b;
    auto* c = new OutlineLabel(4, this);
    c->setObjectName("Count");
    c->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    count = c;
    relayout();
}

void PanelCell::set_grade(int grade, bool empty) {
    if (grade == grade_ && empty == empty_) return;
    // Grades are held to 0 to 3 before a frame is picked by them, so a grade of 5 is drawn as 3.
    grade_ = std::clamp(grade, 0, 3);
    empty_ = empty;
    update();
}

void PanelCell::set_icon_texture(const view::Texture& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void PanelCell::set_selected(bool on) { sel->setVisible(on); }
// Asks isHidden() and not isVisible(), so a selected cell still counts as selected while its page
// or window isn't showing.
bool PanelCell::selected() const { return !sel->isHidden(); }

void PanelCell::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    relayout();
}

// Must run again after a badge or count text changes: the labels are sized only here, and the
// count is placed from its width so that it ends 7 pixels from the right edge.
void PanelCell::relayout() {
    sel->setGeometry(rect());
    badge->adjustSize();
    badge->move(7, 4);
    count->adjustSize();
    count->move(width() - 7 - count->width(), height() - 4 - count->height());
}

// Draws the whole button without calling QPushButton, so a text or icon set on the button in the
// usual way wouldn't appear. The frame of an empty cell fades to 0.55, or 0.8 under the mouse; a
// disabled cell isn't treated as hovered.
void PanelCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const StyleBox frame = MenuStyle::slot_frame(grade_);
    const bool hover = underMouse() && isEnabled();
    if (empty_) p.setOpacity(hover ? 0.8 : 0.55);
    frame.paint(p, QRectF(rect()));
    if (!empty_ && hover) {
        // The hover frame brightened by 1.35 in each colour.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setOpacity(0.35);
        frame.paint(p, QRectF(rect()));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    if (icon_ && !icon_->isNull()) {
        // The longer side of the icon gets 62 % of the cell: 47 pixels in a 76 pixel ring slot
        // (47.12, cut off).
        const double max_w = px_ * 0.62;
        const QSize s = icon_->size().scaled(QSize(int(max_w), int(max_w)), Qt::KeepAspectRatio);
        p.drawImage(QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), *icon_);
    }
}

// ---- HexButton

HexButton::HexButton(const QString& name, int px, const QString& fill_, QWidget* parent)
    : QPushButton(parent), fill(fill_), px_(px) {
    setObjectName(name);
    setFixedSize(px, px);
    setFlat(true);
    setFocusPolicy(Qt::StrongFocus);
}

void HexButton::set_icon_texture(const view::Texture& icon, double alpha) {
    if (icon == icon_ && alpha == icon_alpha_) return;
    icon_ = icon;
    icon_alpha_ = alpha;
    update();
}

void HexButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QPushButton::enterEvent(event);
}

void HexButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void HexButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    view::QtCanvas canvas(p);
    HexStyle hex;
    const view::Color base = view::Color::hex(fill.toStdString());
    // The order of the cases matters: a disabled button stays dark even with the mouse over it.
    // Keyboard focus lights the hexagon just as the mouse does, but leaves the text colour alone.
    if (!isEnabled()) {
        hex.fill = base.scaled(0.6);
        hex.edge = view::Color::hex("5b4a33");
    } else if (hover_ || hasFocus()) {
        hex.fill = base.lightened(0.18);
        hex.edge = view::Color::hex("fff1c7");
    } else {
        hex.fill = base;
    }
    hex.draw(canvas, view::Rect{0, 0, double(width()), double(height())});
    if (icon_ && !icon_->isNull()) {
        const int max_w = int(px_ * 0.52);
        const QSize s = icon_->size().scaled(QSize(max_w, max_w), Qt::KeepAspectRatio);
        // The button's own alpha and the disabled dimming multiply, so an emblem icon set to 0.55
        // is drawn at 0.275 when disabled.
        p.setOpacity(icon_alpha_ * (isEnabled() ? 1.0 : 0.5));
        p.drawImage(QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), *icon_);
        p.setOpacity(1.0);
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(!isEnabled() ? QColor("#7a6a52") : (hover_ ? QColor(Qt::white) : QColor("#f0d6a2")));
        painted::_txt(p, rect(), Qt::AlignCenter, text());
    }
}

// ---- HeroPanel

view::Color HeroPanel::gem_color(const std::string& gem) {
    if (gem == "ruby") return view::Color::hex("e0584c");
    if (gem == "jade") return view::Color::hex("4fb37a");
    if (gem == "topaz") return view::Color::hex("e8b64a");
    if (gem == "pearl") return view::Color::hex("d9e4ee");
    return view::Color::white();
}

// n cells with 6 pixel gaps need n * (CELL + 6) - 6 pixels; adding 6 to the width before dividing
// gives the largest n that fits. The 6 has to equal the spacing set on both grids. The result is
// held to 3 to 14, so a very narrow view still gets 3 columns.
int HeroPanel::columns_for(int width) { return std::clamp((width + 6) / (CELL + 6), 3, 14); }

// Rounds n up to full rows, with two rows as the least. For 5 columns, 0 or 7 pieces give 10 cells
// and 11 give (11 + 4) / 5 * 5 = 15. A column count below 1 is raised to 1 to avoid dividing by
// zero.
int HeroPanel::filled_cells(int n, int c) {
    c = std::max(1, c);
    return std::max(2 * c, (n + c - 1) / c * c);
}

// Keeps the pieces no one holds, highest grade first and within a grade the highest bonus first.
// The sort is stable, so equal pieces keep the port's order.
std::vector<sim::LootView> HeroPanel::loose_pieces(const std::vector<sim::LootView>& loot) {
    std::vector<sim::LootView> out;
    for (const sim::LootView& l : loot)
        if (l.held.empty()) out.push_back(l);
    std::stable_sort(out.begin(), out.end(), [](const sim::LootView& a, const sim::LootView& b) {
        if (a.grad != b.grad) return a.grad > b.grad;
        return a.bonus > b.bonus;
    });
    return out;
}

// Returns the element with the highest rank, and that rank; the ranks must come in the order of
// ORDER. A negative rank means the branch is missing. The comparison is strict, so a tie goes to
// the earlier element: {0, 2, 2, -1} gives frost with 2. With all four missing the result is fire
// with -1.
std::pair<std::string, int> HeroPanel::dominant_element(const std::array<int, 4>& ranks) {
    static constexpr std::array<const char*, 4> ORDER = {"fire", "frost", "lightning", "wind"};
    std::string best = "fire";
    int best_rank = -1;
    for (size_t i = 0; i < ORDER.size(); ++i) {
        if (ranks[i] < 0) continue;
        if (ranks[i] > best_rank) {
            best = ORDER[i];
            best_rank = ranks[i];
        }
    }
    return {best, best_rank};
}

QPushButton* HeroPanel::plain_button(const QString& text, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFont(MenuStyle::font(14));
    b->setMinimumHeight(36);
    return b;
}

// Creates everything but the two emblems, which emblems_bauen() appends later. The header and the
// ring's bonus texts stay empty until the first refresh().
HeroPanel::HeroPanel(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    setObjectName("hero_detail_panel");
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    header = new QLabel;
    header->setObjectName("HeroClassHeader");
    header->setFont(MenuStyle::font(19));
    MenuStyle::set_text_colour(header, QColor(C_GOLD));
    header->setAlignment(Qt::AlignCenter);
    col->addWidget(header);

    // Figure row: the ring around the overlay's portrait.
    figure_row = new QWidget;
    figure_row->setObjectName("HeroFigureRow");
    figure_layout = new QHBoxLayout(figure_row);
    figure_layout->setContentsMargins(0, 0, 0, 0);
    figure_layout->setSpacing(10);
    // Builds one side of the ring and enters its cells in ring_slots. refresh() looks up each of
    // KINDS there and uses the pointer unchecked, so a new kind needs a cell from one of the two
    // calls below.
    const auto ring_column = [this](const std::vector<std::string>& kinds, bool sets) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(14);
        v->addStretch(1);
        for (const std::string& k : kinds) {
            auto* cell = new PanelCell(76, QString::fromStdString("HeroRingSlot_" + k));
            cell->set_icon_texture(MenuStyle::icon(k));
            const QString kind = QString::fromStdString(k);
            connect(cell, &QPushButton::clicked, this, [this, kind] { Q_EMIT slot_pressed(kind); });
            ring_slots[k] = cell;
            v->addWidget(cell, 0, Qt::AlignHCenter);
        }
        if (sets) {
            sets_slot = new PanelCell(76, "HeroRingSlot_sets");
            sets_slot->set_icon_texture(MenuStyle::icon("formation"));
            // The sets slot never stands for a missing piece, so it is drawn as filled, without
            // the fading of an empty cell.
            sets_slot->set_grade(0, false);
            connect(sets_slot, &QPushButton::clicked, this, [this] { Q_EMIT sets_pressed(); });
            v->addWidget(sets_slot, 0, Qt::AlignHCenter);
        }
        v->addStretch(1);
        return w;
    };
    left_column = ring_column({"blade", "guard"}, false);
    right_column = ring_column({"ki"}, true);
    figure_layout->addWidget(left_column);
    figure_layout->addStretch(1);  // the overlay puts its portrait here
    figure_layout->addWidget(right_column);
    col->addWidget(figure_row, 1);

    party_row = new QWidget;
    party_row->setObjectName("HeroDetailsParty");
    party_layout = new QHBoxLayout(party_row);
    party_layout->setContentsMargins(0, 0, 0, 0);
    party_layout->setSpacing(5);
    col->addWidget(party_row);

    // Lower part: tabs, pages, actions.
    lower = new QWidget;
    lower->setObjectName("HeroLower");
    auto* lc = new QVBoxLayout(lower);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(6);
    auto* tab_row = new QWidget;
    tab_row->setObjectName("HeroTabRow");
    auto* tab_flow = new FlowLayout(tab_row, 4, 4);
    tab_flow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> tabs[] = {
        {"inventory", "Inventory"}, {"materials", "Materials"}, {"formation", "Formation"}};
    for (const auto& [id, text] : tabs) {
        auto* b = plain_button(qv::ui::tr(text), QString("HeroTab_") + id);
        b->setCheckable(true);
        b->setMinimumWidth(96);
        const std::string tab = id;
        // A click on the active tab first unchecks it, as checkable buttons toggle; show_tab()
        // then sets the check mark again.
        connect(b, &QPushButton::clicked, this, [this, tab] { show_tab(tab); });
        tab_flow->addWidget(b);
        tab_buttons[id] = b;
    }
    lc->addWidget(tab_row);
    tab_scroll = new QScrollArea;
    tab_scroll->setObjectName("HeroTabScroll");
    tab_scroll->setWidgetResizable(true);
    tab_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab_scroll->setFrameShape(QFrame::NoFrame);
    // Room for the two rows that filled_cells() gives at the least: two cells and the 6 pixel gap,
    // with 6 to spare.
    tab_scroll->setMinimumHeight(CELL * 2 + 12);
    // The viewport, not this panel, has the width the columns depend on; it also changes when the
    // vertical scroll bar comes or goes. eventFilter() answers its resizes.
    tab_scroll->viewport()->installEventFilter(this);
    auto* pages = new QWidget;
    auto* pc = new QVBoxLayout(pages);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(0);
    // Inventory page
    auto* inv = new QWidget;
    auto* ic = new QVBoxLayout(inv);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(4);
    loot_host = new QWidget;
    loot_host->setObjectName("HeroLootGrid");
    loot_grid = new QGridLayout(loot_host);
    loot_grid->setContentsMargins(0, 0, 0, 0);
    loot_grid->setSpacing(6);
    loot_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ic->addWidget(loot_host);
    loot_empty = new QLabel(qv::ui::tr("No loose equipment. Everything is equipped or stored."));
    loot_empty->setObjectName("HeroLootEmpty");
    loot_empty->setFont(MenuStyle::font(14));
    MenuStyle::set_text_colour(loot_empty, QColor(C_DIM));
    loot_empty->setWordWrap(true);
    ic->addWidget(loot_empty);
    ic->addStretch(1);
    // Materials page
    auto* mat = new QWidget;
    auto* mc = new QVBoxLayout(mat);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(4);
    material_host = new QWidget;
    material_host->setObjectName("HeroMaterialGrid");
    material_grid = new QGridLayout(material_host);
    material_grid->setContentsMargins(0, 0, 0, 0);
    material_grid->setSpacing(6);
    material_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mc->addWidget(material_host);
    auto* note = new QLabel(qv::ui::tr("Gem counts are your stock. Buy and set gems in Decoration."));
    note->setObjectName("HeroMaterialsNote");
    note->setFont(MenuStyle::font(14));
    MenuStyle::set_text_colour(note, QColor(C_DIM));
    note->setWordWrap(true);
    mc->addWidget(note);
    mc->addStretch(1);
    // Formation page
    auto* form = new QWidget;
    auto* fc = new QVBoxLayout(form);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(6);
    auto* fnote = new QLabel(qv::ui::tr("Arrange who fights in which slot. Formation presets save and restore the whole party."));
    fnote->setFont(MenuStyle::font(14));
    MenuStyle::set_text_colour(fnote, QColor(C_DIM));
    fnote->setWordWrap(true);
    fc->addWidget(fnote);
    auto* frow = new QWidget;
    auto* ff = new FlowLayout(frow, 6, 6);
    ff->setContentsMargins(0, 0, 0, 0);
    auto* open_form = plain_button(qv::ui::tr("Formation"), "HeroOpenFormation");
    if (const view::Texture t = MenuStyle::icon("formation")) open_form->setIcon(QIcon(QPixmap::fromImage(*t)));
    open_form->setIconSize(QSize(24, 24));
    open_form->setMinimumWidth(120);
    connect(open_form, &QPushButton::clicked, this, [this] { Q_EMIT formation_pressed(); });
    ff->addWidget(open_form);
    auto* open_presets = plain_button(qv::ui::tr("Formation presets"), "HeroOpenPresets");
    connect(open_presets, &QPushButton::clicked, this, [this] { Q_EMIT presets_pressed(); });
    ff->addWidget(open_presets);
    fc->addWidget(frow);
    fc->addStretch(1);
    // The ids have to match those of the tab buttons, since show_tab() uses one id for both maps.
    // The pages share one column, and only hiding the others makes them behave like tabs.
    for (const auto& [id, page] : {std::pair<const char*, QWidget*>{"inventory", inv}, {"materials", mat}, {"formation", form}}) {
        page->setObjectName(QString("HeroTabPage_") + id);
        pc->addWidget(page);
        tab_pages[id] = page;
    }
    tab_scroll->setWidget(pages);
    lc->addWidget(tab_scroll, 1);
    // Action row
    auto* actions = new QWidget;
    actions->setObjectName("HeroActionRow");
    auto* af = new FlowLayout(actions, 22, 6);
    af->setContentsMargins(0, 0, 0, 0);
    cosmetics_button = new HexButton("HeroOpenCosmetics", 64, "241713");
    cosmetics_button->set_icon_texture(MenuStyle::icon("heroes"));
    cosmetics_button->setToolTip(qv::ui::tr("Cosmetics"));
    connect(cosmetics_button, &QPushButton::clicked, this, [this] { Q_EMIT cosmetics_pressed(); });
    af->addWidget(cosmetics_button);
    // The mode goes out untranslated with the signal and only the tooltip is translated, so the
    // receiver can compare it in any language.
    for (const auto& [mode, icon] : ACTIONS) {
        auto* b = new HexButton(QString("HeroAction_") + mode, 64, "241713");
        b->set_icon_texture(MenuStyle::icon(icon));
        b->setToolTip(qv::ui::tr(mode));
        const QString m = mode;
        connect(b, &QPushButton::clicked, this, [this, m] { Q_EMIT workshop_pressed(m); });
        af->addWidget(b);
        action_buttons[mode] = b;
    }
    lc->addWidget(actions);
    col->addWidget(lower, 1);
    show_tab("inventory");
}

// Works once; later calls return at class_button. What is already in party_layout stays to the
// left, and the stretching gap pushes both emblems to the right end, so anything meant to stand
// before them has to be added earlier. The last call gives the new widgets a compact state set
// before they existed.
void HeroPanel::emblems_bauen() {
    if (class_button) return;
    emblem_gap = new QWidget;
    emblem_gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    party_layout->addWidget(emblem_gap, 1);
    class_button = new HexButton("HeroClassEmblem", 62, "2a1913");
    class_button->setFont(MenuStyle::font(28));
    connect(class_button, &QPushButton::clicked, this, [this] { Q_EMIT skills_pressed(); });
    party_layout->addWidget(class_button);
    element_button = new HexButton("HeroElementEmblem", 62, "14212b");
    connect(element_button, &QPushButton::clicked, this, [this] { Q_EMIT runes_pressed(); });
    party_layout->addWidget(element_button);
    set_compact(compact_);
}

// Hides the header, both ring columns and the emblems, but neither the party row nor the lower
// part. The emblems may not exist yet, hence the checks; the flag is kept for them.
void HeroPanel::set_compact(bool compact) {
    compact_ = compact;
    header->setVisible(!compact);
    left_column->setVisible(!compact);
    right_column->setVisible(!compact);
    if (emblem_gap) emblem_gap->setVisible(!compact);
    if (class_button) class_button->setVisible(!compact);
    if (element_button) element_button->setVisible(!compact);
}

void HeroPanel::set_tab_width(int px) {
    for (auto& [id, b] : tab_buttons) b->setMinimumWidth(std::max(96, px));
}

void HeroPanel::show_tab(const std::string& tab) {
    // An unknown id is ignored before anything changes, otherwise every page would end up hidden.
    if (!tab_pages.count(tab)) return;
    for (auto& [id, page] : tab_pages) page->setVisible(id == tab);
    for (auto& [id, b] : tab_buttons) {
        const QSignalBlocker block(b);
        b->setChecked(id == tab);
    }
}

// Reads the answer from the pages instead of a field of its own; isHidden() finds the right page
// even while the whole panel is off screen.
std::string HeroPanel::current_tab() const {
    for (const auto& [id, page] : tab_pages)
        if (!page->isHidden()) return id;
    return {};
}

// A locked hero is a normal case: the port then has no snapshot, and slots and emblems are filled
// but disabled. The selection is either a piece's key or, for an empty slot, an empty key and the
// slot's kind.
void HeroPanel::refresh(const std::string& hero_id, const std::string& selected_key, const std::string& selected_kind) {
    // 1. The hero and whether the game knows him
    _selected_uid = selected_key;
    _hero_id = hero_id;
    const std::optional<sim::PartySnapshot> hero = sim_.hero_details(hero_id);
    const bool available = hero.has_value();
    std::string class_id = hero ? hero->class_id : std::string();
    // The snapshot names the class of an unlocked hero; for a locked one the roster supplies it,
    // so the header can still show the class.
    if (class_id.empty())
        for (const sim::RosterEntry& e : sim_.roster())
            if (e.hero_id == hero_id) class_id = e.class_id;
    const sim::Json cls = sim_.hero_class(class_id);
    const QString class_name = cls.is_object() && cls.contains("name") && cls["name"].is_string()
                                   ? qv::ui::tr(cls["name"].get<std::string>()) : QString();
    // 2. Header: class and level
    header->setText(class_name + " · " +
                    (available ? Texts::qtr_fill("Level %d", {hero->level}) : qv::ui::tr("Locked")));
    // 3.-4. The equipment ring, one slot per kind
    const std::vector<sim::LootView> loot = sim_.loot();
    for (const char* k : KINDS) {
        PanelCell* cell = ring_slots[k];
        const std::optional<sim::LootView> worn = available ? details::worn_of(loot, hero_id, k) : std::nullopt;
        cell->setEnabled(available);
        cell->set_grade(worn ? int(worn->grad) : 0, !worn);
        cell->count->setText(worn ? Texts::qtr_fill("+%.0f%%", {worn->bonus * 100.0}) : QString());
        const std::string key = worn ? ItemCard::key(*worn) : std::string();
        // An occupied slot is marked only by its own piece's key. An empty one is marked when no
        // key is selected and the kind is its own, so choosing an empty blade slot marks that slot
        // and no piece.
        cell->set_selected(worn ? key == selected_key : (selected_key.empty() && selected_kind == k));
        cell->setProperty("tip_key", QString::fromStdString(key));
        cell->setProperty("tip_hero", QString::fromStdString(hero_id));
        const std::string kind_name = ItemCard::art_name(k).toStdString();
        if (!available) cell->setToolTip(Texts::qtr_fill("%s · Unlock this fighter first", {kind_name}));
        else if (!worn) cell->setToolTip(Texts::qtr_fill("%s · Choose equipment", {kind_name}));
        else
            cell->setToolTip(Texts::qtr_fill("%s %s · +%.0f%%", {worn->name, kind_name, worn->bonus * 100.0}) + "\n" +
                             qv::ui::tr("Inspect equipment"));
        cell->relayout();
    }
    // 5. Equipment sets
    sets_slot->setEnabled(available);
    sets_slot->setToolTip(available ? qv::ui::tr("Save or apply this fighter's equipment sets") : unavailable());
    // 6.-7. Class and element emblems
    if (class_button) {
        class_button->setEnabled(available);
        class_button->setText(cls.is_object() && cls.contains("kanji") && cls["kanji"].is_string()
                                  ? QString::fromStdString(cls["kanji"].get<std::string>()) : QString("?"));
        class_button->setToolTip(available ? qv::ui::tr("Open this fighter's earned training and abilities") : unavailable());
    }
    if (element_button) {
        // Filled in the order dominant_element() expects; -1 stands for a branch the tree doesn't
        // have, or for a locked hero.
        std::array<int, 4> ranks{-1, -1, -1, -1};
        if (available) {
            const sim::ElementTree e = sim_.elements(hero_id);
            static constexpr std::array<const char*, 4> ORDER = {"fire", "frost", "lightning", "wind"};
            for (size_t i = 0; i < ORDER.size(); ++i)
                if (const auto b = e.branches.find(ORDER[i]); b != e.branches.end()) ranks[i] = int(b->second.rank);
        }
        const auto [element, best] = dominant_element(ranks);
        // With no rank above 0 the icon is dimmed to 0.55; for four zeros it is fire, only because
        // fire comes first.
        element_button->set_icon_texture(MenuStyle::icon(element), best > 0 ? 1.0 : 0.55);
        element_button->setEnabled(available);
        if (!available) element_button->setToolTip(unavailable());
        else if (best > 0) element_button->setToolTip(Texts::qtr_fill("Runes · %s", {capital(element)}));
        else element_button->setToolTip(qv::ui::tr("Runes · no element ranks yet"));
    }
    // 8. Loose pieces and materials
    _loot_auffrischen(hero_id);
    _materials_auffrischen();
}

// Lists the cells in the layout's item order; _auffuellen() relies on this to keep the pieces
// sorted. Fillers and items without a widget fail the cast and are left out.
std::vector<PanelCell*> HeroPanel::cells_of(QGridLayout* grid) {
    std::vector<PanelCell*> out;
    for (int i = 0; i < grid->count(); ++i)
        if (auto* c = dynamic_cast<PanelCell*>(grid->itemAt(i)->widget())) out.push_back(c);
    return out;
}

int HeroPanel::fillers_of(QGridLayout* grid) {
    int n = 0;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget(); w && w->property(FILLER).toBool()) ++n;
    return n;
}

void HeroPanel::_loot_auffrischen(const std::string& hero_id) {
    const std::vector<sim::LootView> pieces = loose_pieces(sim_.loot());
    // 2. The list's signature
    sim::StateJson sig = sim::StateJson::array();
    // Holds key, grade, bonus and lock of each piece in display order, so a new, lost or changed
    // piece leads to a rebuild. The language is added because the tooltips contain translated
    // text. Selection and hero are not in it; they are written to the cells on every refresh,
    // further down.
    for (const sim::LootView& l : pieces) sig.push_back(sim::StateJson::array({ItemCard::key(l), l.grad, l.bonus, l.locked}));
    const std::string signature = sim::StateJson::array({sig, Texts::language()}).dump();
    loot_empty->setVisible(pieces.empty());
    // 3. Rebuild the cells only when it changed
    if (signature != _loot_sig) {
        _loot_sig = signature;
        // Has to be read before the cells are deleted; fokus_zurueck() gets it once the new ones
        // exist, each with its key in the KARTE property.
        const std::optional<QString> karte = MenuStyle::fokus_karte(loot_host);
        while (QLayoutItem* item = loot_grid->takeAt(0)) {
            if (QWidget* w = item->widget()) delete w;
            delete item;
        }
        for (const sim::LootView& l : pieces) {
            const std::string key = ItemCard::key(l);
            QString name = QString::fromStdString("HeroLoot_" + key);
            name.replace('#', 'i');
            auto* cell = new PanelCell(CELL, name);
            cell->setProperty("uid", QString::fromStdString(key));
            cell->setProperty(MenuStyle::KARTE, QString::fromStdString(key));
            cell->set_icon_texture(MenuStyle::icon(l.art));
            cell->set_grade(int(std::clamp<int64_t>(l.grad, 0, 3)), false);
            // Badge and frame use the grade held to 0 to 3, so ROMAN needs four entries; the
            // tooltip gives the grade as it is.
            cell->badge->setText(ROMAN[size_t(std::clamp<int64_t>(l.grad, 0, 3))]);
            cell->count->setText(Texts::qtr_fill("+%.0f%%", {l.bonus * 100.0}));
            cell->setToolTip(Texts::qtr_fill("%s %s · %s", {l.name, ItemCard::art_name(l.art).toStdString(),
                                                            Texts::tr_fill("Grade %d", {l.grad})}) +
                             "\n" +
                             Texts::qtr_fill("+%.0f%% · %s", {l.bonus * 100.0, std::string(l.locked ? "Locked" : "Not carried")}));
            cell->relayout();
            const QString k = QString::fromStdString(key);
            connect(cell, &QPushButton::clicked, this, [this, k] { Q_EMIT item_pressed(k); });
            loot_grid->addWidget(cell);
            cell->show();
        }
        // Forgets the count and columns noted for this grid. If one piece replaced another, 7
        // pieces in 5 columns would still be 7 in 5, and _auffuellen() would return without
        // placing the new cells or adding fillers.
        filled_.erase(loot_grid);
        MenuStyle::fokus_zurueck(loot_host, karte);
    }
    // 4. Selection and tooltips
    for (PanelCell* cell : cells_of(loot_grid)) {
        const QString key = cell->property("uid").toString();
        cell->set_selected(!_selected_uid.empty() && key.toStdString() == _selected_uid);
        cell->setProperty("tip_key", key);
        cell->setProperty("tip_hero", QString::fromStdString(hero_id));
    }
    // 5. Grid columns for the width
    _grids_anpassen();
}

void HeroPanel::_materials_auffrischen() {
    struct Row {
        std::string id, icon, text;
        QString tip;
        view::Color color = view::Color::white();
    };
    std::vector<Row> rows;
    const sim::EconomySnapshot eco = sim_.economy();
    rows.push_back({"tamahagane", "ingot", std::to_string(eco.tamahagane),
                    Texts::qtr_fill("Tamahagane · %d", {eco.tamahagane}) + "\n" +
                        qv::ui::tr("Salvage equipment to gain Tamahagane. Used for engraving and conversion.")});
    rows.push_back({"gold", "coin", ItemCard::_kurz(eco.gold).toStdString(), Texts::qtr_fill("Gold · %d", {eco.gold})});
    const std::map<std::string, int64_t> stock = sim_.gem_stock();
    // By gem id (the catalogue's map is sorted).
    for (const auto& [g, def] : sim_.gem_catalog()) {
        const auto s = stock.find(g);
        // A gem that isn't in the stock map still gets a cell, with 0, so the grid shows every gem
        // in the catalogue.
        const int64_t n = s == stock.end() ? 0 : s->second;
        const int64_t price = def.cost;
        Row r{g, g, std::to_string(n), Texts::qtr_fill("%s · %d owned · buy price %d gold", {capital(g), n, price})};
        r.color = gem_color(g);
        rows.push_back(r);
    }
    sim::StateJson sig = sim::StateJson::array();
    // The tooltip belongs in the signature: the cell shows gold through _kurz, while the tooltip
    // has the full number, so a small change may show there alone. Gem prices are likewise only in
    // the tooltip.
    for (const Row& r : rows) sig.push_back(sim::StateJson::array({r.id, r.text, r.tip.toStdString()}));
    const std::string signature = sig.dump();
    // Returning here leaves no grid unfitted, as refresh() runs _loot_auffrischen() first and that
    // fits both grids.
    if (signature == _material_sig) return;
    _material_sig = signature;
    while (QLayoutItem* item = material_grid->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    for (const Row& r : rows) {
        auto* cell = new PanelCell(CELL, QString::fromStdString("HeroMaterial_" + r.id));
        cell->set_grade(0, false);
        auto* icon = new IconScript(cell);
        icon->set_kind(r.icon == "coin" || r.icon == "ingot" ? r.icon : "gem");
        icon->set_color(r.color);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setGeometry(14, 10, CELL - 28, CELL - 24);
        // Sets the stacking order: icon at the bottom, then the count, and the selection frame on
        // top, so the icon covers neither.
        icon->lower();
        cell->count->setText(QString::fromStdString(r.text));
        cell->count->raise();
        cell->sel->raise();
        cell->relayout();
        cell->setFocusPolicy(Qt::StrongFocus);
        if (r.id == "gold") {
            cell->setEnabled(false);
            cell->setToolTip(r.tip + "\n" + qv::ui::tr("Display only — spend gold in upgrades and shops."));
        } else {
            cell->setToolTip(r.tip);
            const QString mode = r.id == "tamahagane" ? "Engraving" : "Decoration";
            connect(cell, &QPushButton::clicked, this, [this, mode] { Q_EMIT workshop_pressed(mode); });
        }
        material_grid->addWidget(cell);
        cell->show();
    }
    filled_.erase(material_grid);
    _grids_anpassen();
}

// Places the cells row by row and pads the grid with fillers. The cell count and columns last used
// are noted for each grid, so a resize that gives the same columns ends at once; force skips that
// check.
void HeroPanel::_auffuellen(QGridLayout* grid, bool force) {
    const std::vector<PanelCell*> cells = cells_of(grid);
    const int n = int(cells.size());
    const int c = columns_;
    const auto it = filled_.find(grid);
    if (!force && it != filled_.end() && it->second == std::make_pair(n, c)) return;
    filled_[grid] = {n, c};
    std::vector<QWidget*> fillers;
    // Collected first and removed afterwards, since removing items while counting through the
    // layout would shift the indexes and skip some.
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget(); w && w->property(FILLER).toBool()) fillers.push_back(w);
    for (QWidget* w : fillers) {
        grid->removeWidget(w);
        delete w;
    }
    // removeWidget() only takes a cell out of the layout; the widget and its connections stay, so
    // a new column count needs no new cells.
    for (PanelCell* cell : cells) grid->removeWidget(cell);
    int i = 0;
    for (PanelCell* cell : cells) {
        grid->addWidget(cell, i / c, i % c);
        ++i;
    }
    const int total = filled_cells(n, c);
    // i goes on from the last cell, so the fillers follow directly: 7 cells in 5 columns end at
    // row 1, column 1, and 3 fillers complete the 10 places.
    for (; i < total; ++i) {
        auto* f = new FillerFrame;
        grid->addWidget(f, i / c, i % c);
        f->show();
    }
}

void HeroPanel::_grids_anpassen() {
    const int width = tab_scroll && tab_scroll->viewport() ? tab_scroll->viewport()->width() : 600;
    columns_ = columns_for(width);
    // Both grids share columns_, so both are checked, also the one on a hidden page.
    _auffuellen(loot_grid, false);
    _auffuellen(material_grid, false);
}

bool HeroPanel::eventFilter(QObject* watched, QEvent* event) {
    if (tab_scroll && watched == tab_scroll->viewport() && event->type() == QEvent::Resize) _grids_anpassen();
    // The resize is only watched, not consumed: the base class's answer goes back, so the viewport
    // still handles the event.
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv::ui
