/*
 * Shows one page per fighter with stats, equipment, ability, training and skill slots, and turns
 * its buttons into calls on the simulation port. refresh() is the centre: timers, signals,
 * resizing and finished actions lead to it, and it reads fresh snapshots, rebuilds the pages when
 * the list of fighters changes, and then writes values into the widgets kept in _rows. _selected
 * decides which page is visible, _announced protects status messages from being overwritten, and
 * frame_built_ holds refresh() back until the constructor has made the widgets and timers. The
 * portrait has its own frame timer, which sync_portrait() starts and stops.
 */
#include "ui/heroes/skills_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "ui/frame/aux_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/hero_details.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/image_ops.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

constexpr const char* FIRST_STATUS = "Choose damage, health or faster Ki charging for each fighter.";
constexpr const char* HEAL_TIP = "Recover current health. This is not a permanent stat upgrade.";

QString plain(const std::string& s) { return QString::fromStdString(s); }


// An id without a picture gives an empty icon, and the button then shows only its text.
QIcon icon_of(const std::string& id) {
    if (const view::Texture t = MenuStyle::icon(id)) return QIcon(QPixmap::fromImage(*t));
    return {};
}

// The window's own buttons: at least 40 px high, icons at most 28 px wide.
QPushButton* own_button(const QString& text, const char* name, const std::string& icon = "") {
    // The button has no parent yet; the layout that receives it gives it one.
    auto* b = new QPushButton(text);
    if (name) b->setObjectName(name);
    b->setMinimumHeight(40);
    if (!icon.empty()) {
        b->setIcon(icon_of(icon));
        b->setIconSize(QSize(28, 28));
    }
    return b;
}

QLabel* label(const QString& text, const char* name = nullptr, bool wrap = false) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(name);
    l->setWordWrap(wrap);
    // Names and values are shown as plain text, so characters that look like markup appear as they
    // are.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Cuts a frame out of the shared sheet and describes it as a textured box with equal margins on
// all sides. If the cut fails, the texture stays unset and the margins still apply.
StyleBox sheet_box(const QRect& region, int slice, int content, bool centre) {
    StyleBox b;
    b.kind = StyleBox::Kind::TEXTURE;
    b.region = region;
    b.slice = QMargins(slice, slice, slice, slice);
    b.content = QMargins(content, content, content, content);
    b.draw_center = centre;
    const QImage cut = SkillsWindow::sheet_region(region);
    if (!cut.isNull()) b.texture = std::make_shared<const QImage>(cut);
    return b;
}

// The moonlit backdrop behind a portrait: the picture scaled to cover the
// area, cut at its edges; it asks for no size of its own.
class BackdropArea : public QWidget {
public:
    explicit BackdropArea(QImage image) : image_(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter p(this);
        p.setClipRect(rect());
        // The scaled picture is at least as large as the area in both directions. A 200 x 100
        // picture in a 100 x 100 area stays 200 x 100 and starts at x = -50, so both sides are cut
        // equally.
        const QSize cover = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
        p.drawImage(target, image_);
    }

private:
    QImage image_;
};

// The same factor goes to the three channels, so the picture gets lighter without a shift in hue.
QImage brightened(const QImage& src, double f) { return view::ImageOps::multiplied(src, f, f, f); }

// Names the item as a thing, so the ki kind reads "Charm" here, while kind_capital() gives "Ki"
// for the same kind. Other values than ki and guard read "Blade" in both.
QString kind_word(const std::string& art) {
    return qv::ui::tr(art == "ki" ? "Charm" : art == "guard" ? "Guard" : "Blade");
}

QString kind_capital(const std::string& art) {
    return qv::ui::tr(art == "ki" ? "Ki" : art == "guard" ? "Guard" : "Blade");
}

}  // namespace

// ---- SkillCellBox

SkillCellBox::SkillCellBox(StyleBox box, QWidget* parent) : QWidget(parent), box_(std::move(box)) {
    // The content margins of the box become the margins of the widget, which keeps a layout inside
    // it clear of the painted frame.
    setContentsMargins(box_.content);
}

void SkillCellBox::set_box(StyleBox box) {
    box_ = std::move(box);
    // A new box may have other content margins, so they are set again together with the box.
    setContentsMargins(box_.content);
    update();
}

void SkillCellBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    box_.paint(p, QRectF(rect()));
}

// ---- Opening

QImage SkillsWindow::sheet_region(const QRect& region) {
    // The cuts are kept for the life of the program and shared by its callers. The asset root is
    // part of the key, so another root does not return pictures from the old one.
    static std::map<std::tuple<std::string, int, int, int, int>, QImage> cache;
    const auto key = std::make_tuple(view::Assets::root().string(), region.x(), region.y(), region.width(), region.height());
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const view::Texture sheet = view::Assets::load(SHEET);
    // A sheet that fails to load is not remembered, so the next call tries again.
    if (!sheet) return {};
    return cache.emplace(key, sheet->copy(region)).first->second;
}

// Several abilities share a picture: both "iai" and "nagi" use the blade. An unknown kind gets the
// general skills icon.
std::string SkillsWindow::ability_icon(const std::string& kind) {
    if (kind == "iai" || kind == "nagi") return "blade";
    if (kind == "beam") return "ki";
    if (kind == "feuer") return "fire";
    if (kind == "frost") return "frost";
    return "skills";
}

SkillsWindow* SkillsWindow::find_open() { return AuxWindowLayout::find_open<SkillsWindow>(); }

SkillsWindow* SkillsWindow::oeffnen(QWidget*) {
    // Set only when the factory really builds a window. With no simulation the factory returns
    // null and this stays false, so the call on the window below is skipped.
    bool fresh = false;
    SkillsWindow* window = AuxWindow::open_single<SkillsWindow>(
        DESTINATION,
        [&fresh]() -> SkillsWindow* {
            view::SimPort* sim = WindowContext::get().sim;
            if (sim == nullptr) return nullptr;
            fresh = true;
            return new SkillsWindow(*sim);
        },
        [](SkillsWindow* open) { open->setFocus(Qt::ActiveWindowFocusReason); });
    // A new window puts the keyboard focus on the selected fighter; for a window that was already
    // open, the callback above focuses the window itself.
    if (fresh) window->_show_selected_fighter(true);
    return window;
}

SkillsWindow::SkillsWindow(view::SimPort& sim) : sim_(sim) {
    // Tells Qt not to clear the background first, which obliges paintEvent() to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    AuxWindow::init(this, DESTINATION, {660, 460});
    // Must be set before the first refresh(), because build_page() copies this frame into each
    // page.
    page_frame_ = sheet_box(PAGE_FRAME, 10, 14, false);
    build_frame();

    _refresh_timer = new QTimer(this);
    _refresh_timer->setInterval(REFRESH_MS);
    connect(_refresh_timer, &QTimer::timeout, this, [this] { refresh(); });
    _refresh_timer->start();
    _frame_timer = new QTimer(this);
    _frame_timer->setInterval(FRAME_MS);
    connect(_frame_timer, &QTimer::timeout, this, [this] { advance_frame(); });
    // The connection is stored so that the destructor can drop it; the callback uses this window.
    connections_.push_back(sim_.sim_signals().training_changed.connect_scoped([this] {
        // A signal of the tick: refresh after it, never inside it.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }));
    // Set only now that the widgets and both timers exist. A resize during the steps above would
    // otherwise reach refresh() and, through sync_portrait(), a frame timer that is not there yet.
    frame_built_ = true;
    refresh();
}

// Dropping the connections comes first, before the members that a training_changed callback would
// use are destroyed.
SkillsWindow::~SkillsWindow() { connections_.clear(); }

void SkillsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole window before the frame is drawn, as WA_OpaquePaintEvent requires.
    p.fillRect(rect(), palette().color(QPalette::Window));
    MenuStyle::frame().paint(p, QRectF(rect()));
}

// Builds the parts that last as long as the window: header, status lines, healing buttons, toolbar
// and two empty columns. The selectors and pages are put into those columns later by
// build_pages().
void SkillsWindow::build_frame() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 14, 18, 14);
    outer->setSpacing(8);
    MenuStyle::header(outer, this, "Skills", qv::ui::tr("CLAN / SKILLS & TRAINING"),
                      qv::ui::tr("Spend gold to grow stronger. Earned training points remain a separate bonus."),
                      true);
    // The header creates the plaque, so it is found by its object name; refresh() tests the
    // pointer before hiding it.
    _plaque = findChild<QWidget*>("TitlePlaque");

    _body = new QScrollArea;
    _body->setObjectName("SkillsBody");
    _body->setWidgetResizable(true);
    // With no horizontal bar and a resizable content widget, the pages have to fit the width;
    // layout_page() and _refresh_slots() rearrange them for that.
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName("SkillsContent");
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(10);

    _status = label(qv::ui::tr(FIRST_STATUS), "SkillsStatus", true);
    _status->setMinimumHeight(36);
    col->addWidget(_status);
    _deaths = label(QString(), "SkillsDeaths");
    col->addWidget(_deaths);

    auto* heals = new QWidget;
    heals->setObjectName("RecoveryChoices");
    auto* heal_flow = new FlowLayout(heals, 8, 8);
    heal_flow->setContentsMargins(0, 0, 0, 0);
    // The order is fixed: refresh() writes the price of the single heal to _recovery[0] and that
    // of the party heal to _recovery[1].
    for (bool focus : {true, false}) {
        // The icon "heal" is not in the shared set: these buttons show none.
        auto* b = own_button(QString(), focus ? "RecoveryFocus" : "RecoveryWave");
        b->setToolTip(qv::ui::tr(HEAL_TIP));
        connect(b, &QPushButton::clicked, this, [this, focus] { heal(focus); });
        heal_flow->addWidget(b);
        _recovery.push_back(b);
    }
    col->addWidget(heals);

    auto* toolbar = new QHBoxLayout;
    // "&" would mark a shortcut letter in a button text.
    _progression_button = own_button(qv::ui::tr("Mastery & runes").replace("&", "&&"), "SkillsProgressionNavigation",
                                     "skills");
    // The selected fighter is read at the click, not when the button is built, so the other window
    // opens on the present choice.
    connect(_progression_button, &QPushButton::clicked, this, [this] {
        if (ProgressionWindow* p = ProgressionWindow::oeffnen(this)) p->preview_mastery_fighter(_selected);
    });
    toolbar->addWidget(_progression_button);
    toolbar->addStretch(1);
    _include_reserve = new QCheckBox(qv::ui::tr("Include reserve fighters"));
    _include_reserve->setObjectName("SkillsIncludeReserve");
    _include_reserve->setMinimumHeight(36);
    // The toggled signal also comes when code changes the box, so preview_hero() sets off this
    // refresh as well.
    connect(_include_reserve, &QCheckBox::toggled, this, [this] { refresh(); });
    toolbar->addWidget(_include_reserve);
    col->addLayout(toolbar);

    workspace_ = new QHBoxLayout;
    workspace_->setSpacing(12);
    _selector_column = new QWidget;
    _selector_column->setObjectName("SkillsSelectors");
    selector_layout_ = new QVBoxLayout(_selector_column);
    selector_layout_->setContentsMargins(0, 0, 0, 0);
    selector_layout_->setSpacing(8);
    // The stretch stays the last entry of the column and pushes the selectors to the top;
    // build_pages() inserts each new one before it.
    selector_layout_->addStretch(1);
    workspace_->addWidget(_selector_column, 0, Qt::AlignTop);
    page_area_ = new QWidget;
    page_area_->setObjectName("SkillsPages");
    page_layout_ = new QVBoxLayout(page_area_);
    page_layout_->setContentsMargins(0, 0, 0, 0);
    page_layout_->setSpacing(10);
    workspace_->addWidget(page_area_, 1);
    col->addLayout(workspace_, 1);
    col->addStretch(0);

    _body->setWidget(content);
    outer->addWidget(_body, 1);
}

// ---- Building the pages

void SkillsWindow::clear_pages() {
    // Clearing this makes the next refresh() scroll to the selected fighter again, since the old
    // selector button is about to go.
    _revealed.clear();
    for (auto& [id, b] : _selectors) delete b;
    _selectors.clear();
    // Deleting the panel deletes its child widgets too, and the row holds pointers to them. The
    // rows must therefore be cleared right after.
    for (auto& [id, row] : _rows) delete row.panel;
    _rows.clear();
    delete _empty;
    delete _open_heroes;
    // Forgetting the animated fighter makes sync_portrait() start again at the first frame on the
    // new portrait label.
    _anim_hero.clear();
    _attack_hero.clear();
}

// Makes a selector and a hidden page for each listed fighter, or a note with a button to the
// roster when the list is empty. refresh() then decides which page is shown.
void SkillsWindow::build_pages(const std::vector<sim::PartySnapshot>& list) {
    clear_pages();
    if (list.empty()) {
        _empty = label(QString(), "SkillsEmpty", true);
        _empty->setFont(MenuStyle::font(18));
        _empty->setMinimumHeight(80);
        page_layout_->addWidget(_empty);
        _open_heroes = own_button(qv::ui::tr("Open Heroes"), "SkillsOpenHeroes", "heroes");
        connect(_open_heroes, &QPushButton::clicked, this, [this] { RosterWindow::oeffnen(this); });
        page_layout_->addWidget(_open_heroes, 0, Qt::AlignLeft);
        return;
    }
    for (const sim::PartySnapshot& f : list) {
        auto* sel = new QPushButton;
        sel->setObjectName(plain("SkillsSelector_" + f.hero_id));
        sel->setCheckable(true);
        sel->setMinimumSize(108, 52);
        QString text = qv::ui::tr(f.name);
        // A negative slot marks a fighter who is not deployed.
        if (f.slot < 0) text += " · " + qv::ui::tr("Reserve");
        // refresh() shortens the button text to the width at hand, so the full text is kept here
        // to start from each time.
        sel->setProperty("full_text", text);
        sel->setToolTip(text);
        const std::string id = f.hero_id;
        connect(sel, &QPushButton::clicked, this, [this, id] {
            // select() only records the choice; the refresh at the end makes the page visible.
            // Scrolling to the top lets the new page start at its beginning.
            select(id);
            if (_body) _body->verticalScrollBar()->setValue(0);
            refresh();
        });
        // The index before the last entry is the place just above the stretch, which keeps the
        // selectors in list order.
        selector_layout_->insertWidget(selector_layout_->count() - 1, sel);
        _selectors[f.hero_id] = sel;
        build_page(f);
    }
}

void SkillsWindow::build_page(const sim::PartySnapshot& f) {
    SkillsRow& row = _rows[f.hero_id];
    // Must be set before build_status_box(), which reads the id from the row for its details
    // button.
    row.hero_id = f.hero_id;
    auto* panel = new SkillCellBox(page_frame_);
    panel->setObjectName(plain("SkillsPage_" + f.hero_id));
    row.panel = panel;
    row.body = new QHBoxLayout(panel);
    row.body->setSpacing(12);
    const sim::PowerAttackInfo info = sim_.power_attack_info(f.hero_id, f.class_id);

    row.portrait_column = build_portrait_column(row, f);
    row.column = new QWidget;
    row.column->setObjectName("SkillsInfoColumn");
    row.column_layout = new QVBoxLayout(row.column);
    row.column_layout->setContentsMargins(0, 0, 0, 0);
    row.column_layout->setSpacing(6);
    auto* cl = row.column_layout;
    // The gold paths, heading, hint and ability card take the positions 0 to 3, so the status box
    // lands at 4. layout_page() puts it back at that index, so a new widget above it means
    // changing that number.
    cl->addWidget(build_gold_paths(row, f.hero_id));
    const std::string& ability_name = info.name;
    auto* heading = label(qv::ui::tr(f.name) + "  /  " + qv::ui::tr(ability_name), "SkillsHeading", true);
    heading->setFont(MenuStyle::title_font(18));
    MenuStyle::set_text_colour(heading, QColor("#e6bc73"));
    cl->addWidget(heading);
    cl->addWidget(label(qv::ui::tr(info.hint), "SkillsAbilityHint", true));
    cl->addWidget(build_ability_card(row, info));
    row.state = build_status_box(row);
    cl->addWidget(row.state);

    row.charge = new QProgressBar;
    row.charge->setObjectName("SkillsCharge");
    // The bar counts whole percent; refresh_values() turns the Ki fraction into this range.
    row.charge->setRange(0, 100);
    row.charge->setFixedHeight(20);
    row.charge->setTextVisible(true);
    cl->addWidget(row.charge);
    const std::string icon = ability_icon(info.id);
    row.release = own_button(qv::ui::tr("Release ability"), "SkillsRelease", icon);
    // A copy of the id for the two lambdas, which outlive the snapshot passed in.
    const std::string id = f.hero_id;
    connect(row.release, &QPushButton::clicked, this, [this, id] { _act(id, "release"); });
    cl->addWidget(row.release);
    // The icon "recruit" is not in the shared set: the button shows none.
    row.revive = own_button(qv::ui::tr("Revive"), "SkillsRevive");
    connect(row.revive, &QPushButton::clicked, this, [this, id] { _act(id, "revive"); });
    cl->addWidget(row.revive);
    cl->addWidget(build_training(row, f.hero_id));
    cl->addWidget(build_slots(row, f.hero_id));
    cl->addStretch(1);

    row.body->addWidget(row.portrait_column, 0, Qt::AlignTop);
    row.body->addWidget(row.column, 1);
    // Names the order just built: portrait at the left, and the status box inside the info column.
    // layout_page() compares against it and moves the columns only for another mode.
    row.layout = "narrow";
    // Pages start hidden; refresh() shows the one whose id is selected.
    panel->setVisible(false);
    page_layout_->addWidget(panel);
}

// Builds the portrait with the equipment buttons below it. The first idle picture is shown at
// once, so there is something to see before the animation runs.
QWidget* SkillsWindow::build_portrait_column(SkillsRow& row, const sim::PartySnapshot& f) {
    auto* pc = new QWidget;
    pc->setObjectName("SkillsPortraitColumn");
    auto* v = new QVBoxLayout(pc);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // The moonlit backdrop behind the portrait, clipped at the area's edges.
    auto* area = new BackdropArea(sheet_region(BACKDROP));
    area->setObjectName("SkillsPortraitArea");
    row.portrait_area = area;
    auto* al = new QVBoxLayout(area);
    al->setContentsMargins(4, 4, 4, 4);
    row.portrait = new QLabel;
    row.portrait->setObjectName(plain("SkillPortrait_" + f.hero_id));
    row.portrait->setAlignment(Qt::AlignCenter);
    row.portrait->setMinimumSize(104, 120);
    row.portrait->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QImage first = SpriteStrip::portrait(SpriteStrip::strip(f.hero_id, "idle"));
    if (!first.isNull()) {
        const QImage bright = brightened(first, PORTRAIT_BRIGHT);
        // The brightened picture is kept at full size, so layout_page() can scale from it and not
        // from an already reduced pixmap. A fighter without a picture has no such property and the
        // label stays blank.
        row.portrait->setProperty("first_picture", bright);
        row.portrait->setPixmap(QPixmap::fromImage(bright.scaled(QSize(104, 120), Qt::KeepAspectRatio)));
    }
    al->addWidget(row.portrait);
    v->addWidget(area);

    const std::string id = f.hero_id;
    row.equipment = own_button(qv::ui::tr("Choose equipment"), "SkillsEquipment", "inventory");
    row.equipment->setMinimumHeight(56);
    connect(row.equipment, &QPushButton::clicked, this, [this, id] { _open_equipment(id); });
    v->addWidget(row.equipment);
    auto* slots = new QHBoxLayout;
    slots->setSpacing(6);
    for (const char* kind : KINDS) {
        // The plus sign stands for an empty slot; refresh_equipment() removes it when the fighter
        // holds an item of that kind.
        auto* b = new QPushButton("+");
        b->setObjectName(QString("EquipmentSlot_") + kind);
        b->setFixedSize(44, 44);
        b->setIcon(icon_of(kind));
        b->setIconSize(QSize(24, 24));
        const std::string k = kind;
        // Opens the equipment for this one kind, while the large button above passes no kind.
        connect(b, &QPushButton::clicked, this, [this, id, k] { _open_equipment(id, k); });
        slots->addWidget(b);
        row.equipment_slots[kind] = b;
    }
    slots->addStretch(1);
    v->addLayout(slots);
    auto* sets = own_button(qv::ui::tr("Equipment sets"), "SkillsEquipmentSets", "inventory");
    connect(sets, &QPushButton::clicked, this, [this, id] {
        // The fighter may have gone since the page was built. In that case the window is refreshed
        // and the sets are not opened.
        if (!sim_.hero_details(id)) {
            refresh();
            return;
        }
        HeroWindows::equipment_sets_open(this, id);
    });
    v->addWidget(sets);
    v->addStretch(1);
    return pc;
}

// Fills the card from the ability data once, while the page is built. Only the icon is kept in the
// row, because layout_page() resizes or hides it.
QWidget* SkillsWindow::build_ability_card(SkillsRow& row, const sim::PowerAttackInfo& info) {
    auto* card = new BoxPanel(MenuStyle::thin_frame());
    card->setObjectName("AbilityDetailCard");
    auto* v = new QVBoxLayout(card);
    v->setSpacing(6);
    auto* head = label(qv::ui::tr("ABILITY DETAILS"));
    MenuStyle::set_text_colour(head, QColor("#e5cfac"));
    v->addWidget(head);
    auto* h = new QHBoxLayout;
    row.ability_icon = new QLabel;
    row.ability_icon->setObjectName("AbilityDetailIcon");
    row.ability_icon->setScaledContents(true);
    if (const view::Texture t = MenuStyle::icon(ability_icon(info.id)))
        row.ability_icon->setPixmap(QPixmap::fromImage(*t));
    h->addWidget(row.ability_icon, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const double mult = info.damage_mult;
    const int64_t targets = info.targets;
    const int64_t hits = info.hits;
    // Each entry is a caption to translate, an object name and a finished value. A multiplier of
    // 1.5 becomes "150% of attack damage".
    const std::vector<std::tuple<const char*, const char*, QString>> rows = {
        {"Damage / hit", "AbilityDamageMultiplier", Texts::qtr_fill("%.0f%% of attack damage", {mult * 100.0})},
        {"Target limit", "AbilityTargets", QString::number(targets)},
        {"Hits / target", "AbilityHits", QString::number(hits)},
        {"Cooldown", "AbilityCooldown", qv::ui::tr("No fixed cooldown")},
        {"Mana cost", "AbilityManaCost", qv::ui::tr("None")},
    };
    int r = 0;
    for (const auto& [caption, name, value] : rows) {
        grid->addWidget(label(qv::ui::tr(caption), nullptr, true), r, 0);
        grid->addWidget(label(value, name, true), r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    h->addLayout(grid, 1);
    v->addLayout(h);
    v->addWidget(label(qv::ui::tr("Manual release at full Ki. Damage applies per target and per hit."), nullptr, true));
    return card;
}

// Builds three groups of captions with empty value labels. refresh_values() finds those labels by
// caption.
QWidget* SkillsWindow::build_status_box(SkillsRow& row) {
    auto* box = new BoxPanel(MenuStyle::box(QColor("#15161a"), QColor("#3d3a35")).with_content(QMargins(10, 8, 10, 8)));
    box->setObjectName("SkillsStatusBox");
    box->setMinimumWidth(176);
    auto* v = new QVBoxLayout(box);
    v->setSpacing(6);
    auto* head = label(qv::ui::tr("STATUS"));
    MenuStyle::set_text_colour(head, QColor("#e5cfac"));
    v->addWidget(head);
    // The lambda adds one titled group to the box. With xp set, it also places the experience text
    // and bar between title and captions and stores them in the row, so only one group may ask for
    // it.
    const auto group = [&](const char* name, const char* title, std::vector<const char*> captions, bool xp) {
        auto* g = new QWidget;
        g->setObjectName(name);
        auto* gl = new QGridLayout(g);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setVerticalSpacing(3);
        int r = 0;
        auto* t = label(qv::ui::tr(title));
        MenuStyle::set_text_colour(t, QColor("#b9b19f"));
        gl->addWidget(t, r++, 0, 1, 2);
        if (xp) {
            row.experience_text = label(QString(), "SkillsXpText");
            gl->addWidget(row.experience_text, r++, 0, 1, 2);
            row.experience = new QProgressBar;
            row.experience->setObjectName("SkillsXp");
            row.experience->setFixedHeight(10);
            row.experience->setTextVisible(false);
            gl->addWidget(row.experience, r++, 0, 1, 2);
        }
        for (const char* c : captions) {
            gl->addWidget(label(qv::ui::tr(c)), r, 0);
            auto* value = label(QString());
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gl->addWidget(value, r, 1);
            // The key is the untranslated caption, so it stays the same in each language. The
            // strings in refresh_values() must match it exactly, because a misspelt key finds no
            // label; captions must also differ between the groups.
            row.stat_values[QString::fromUtf8(c)] = value;
            ++r;
        }
        v->addWidget(g);
    };
    group("ProgressionStats", "PROGRESSION", {"Level", "Training points"}, true);
    group("OffenseStats", "OFFENSE", {"Damage", "Attack interval", "Ki / hit"}, false);
    group("DefenseStats", "DEFENSE", {"Health", "Lives"}, false);
    auto* details = own_button(qv::ui::tr("Detailed Stats"), "SkillHeroDetails", "heroes");
    // The id is copied out of the row, so the lambda does not depend on the row itself.
    const std::string id = row.hero_id;
    connect(details, &QPushButton::clicked, this, [this, id] { open_details(id); });
    v->addWidget(details);
    return box;
}

// ---- Refresh

void SkillsWindow::set_status(const QString& text) {
    if (_status) _status->setText(text);
}

void SkillsWindow::select(const std::string& hero_id) { _selected = hero_id; }

// Brings the whole window in line with the simulation. The order matters: the rows are rebuilt
// before the selection is checked against them, and the selection is settled before pages are
// shown and the portrait is chosen.
void SkillsWindow::refresh() {
    // The constructor can cause events before its widgets exist; until it is done, a refresh does
    // nothing.
    if (!frame_built_) return;
    ++refresh_count;
    const sim::WorldSnapshot world = sim_.world();
    const sim::EconomySnapshot eco = sim_.economy();
    const std::vector<sim::PartySnapshot> party = sim_.party();
    // 1. Deaths line
    _deaths->setText(Texts::qtr_fill("Deaths: %s · This wave: %s · At risk: %s gold",
                                     {Texts::tausender(world.deaths), Texts::tausender(world.wave_deaths),
                                      Texts::tausender(world.attempt_gold)}));
    // 2. Healing buttons
    const bool injured = std::any_of(party.begin(), party.end(),
                                     [](const sim::PartySnapshot& h) { return !h.is_down && h.hp < h.hp_max; });
    // The price is fetched once and used for both the text and the gold check below, so the two
    // agree.
    const int64_t focus_cost = sim_.heal_focus_cost();
    _recovery[0]->setText(Texts::qtr_fill("Mend weakest to full · %s gold", {Texts::tausender(focus_cost)}));
    _recovery[1]->setText(
        Texts::qtr_fill("Heal party +60%% health · %s gold", {Texts::tausender(eco.heal_wave_cost)}));
    // A heal needs the gold and at least one standing party member below full health. Fighters who
    // are down do not count as injured here.
    _recovery[0]->setEnabled(injured && eco.gold >= focus_cost);
    _recovery[1]->setEnabled(injured && eco.gold >= eco.heal_wave_cost);
    // 3. Frame widths
    const bool wide_frame = width() >= 1000;
    // The selector column and the gap beside it shrink below 1000 px, which leaves more width to
    // the page.
    _selector_column->setMinimumWidth(wide_frame ? 125 : 116);
    workspace_->setSpacing(wide_frame ? 12 : 6);
    if (_plaque) _plaque->setVisible(height() >= 600);
    // 4. Fighters listed
    const bool reserve = _include_reserve->isChecked();
    const std::vector<sim::PartySnapshot> all = sim_.training_fighters();
    // A reference to one of two local lists, both of which live until the end of this function;
    // nothing is copied.
    const std::vector<sim::PartySnapshot>& list = reserve ? all : party;
    _status->setVisible(!list.empty());
    // With nobody listed the last announcement is forgotten, so a fighter who appears later is
    // announced even if it is the same one.
    if (list.empty()) _announced.clear();
    // 5. Rows rebuilt when the list changed
    QString signature;
    // Only the ids and their order count, so "a:b:" and "b:a:" differ. Changed health, gold or
    // ranks leave the pages standing and are written into the existing widgets below.
    for (const auto& f : list) signature += plain(f.hero_id) + ":";
    // language_changed() clears built_ to force a rebuild while the list of fighters stays the
    // same.
    if (!built_ || signature != signature_) {
        built_ = true;
        signature_ = signature;
        build_pages(list);
    }
    // 6. Empty-list note
    _selector_column->setVisible(!list.empty());
    if (list.empty() && _empty) {
        // If reserves exist but are not included, the note points to the check box; otherwise it
        // points to recruiting.
        _empty->setText(!reserve && !all.empty()
                            ? qv::ui::tr("No fighters deployed.\nEnable Include reserve fighters to train your "
                                         "reserves,\nor open Heroes to deploy a fighter.")
                            : qv::ui::tr("No fighters in your party.\nOpen Heroes to recruit and deploy a fighter."));
    }
    // 7. Selection kept, else the first
    if (!_rows.count(_selected)) {
        // The selected fighter may have left the list, for example when reserves are switched off.
        // The first one listed takes over, and an empty list clears the selection.
        _selected = list.empty() ? std::string() : list.front().hero_id;
        if (_body) _body->verticalScrollBar()->setValue(0);
    }
    // 8. The selected fighter revealed
    if (_selected != _revealed && _selectors.count(_selected)) {
        // Recorded at once, so each selection scrolls into view a single time. Without it, the
        // repeated refresh would keep pulling the view back while the user scrolls.
        _revealed = _selected;
        _show_selected_fighter(false);
    }
    // 9. Rows refreshed
    const bool foes = !sim_.foes().empty();
    // Foes and loot are read once, ahead of the loop, and shared by the rows.
    const std::vector<sim::LootView> loot = sim_.loot();
    for (const sim::PartySnapshot& f : list) {
        // The entry exists for each listed fighter, because a changed list was rebuilt above.
        SkillsRow& row = _rows[f.hero_id];
        _refresh_gold_paths(row, f.hero_id, eco.gold);
        const bool shown = f.hero_id == _selected;
        row.panel->setVisible(shown);
        // The greeting is written only when another fighter comes into view. Messages set by an
        // action therefore survive the refreshes that follow.
        if (shown && _announced != f.hero_id) {
            _announced = f.hero_id;
            set_status(Texts::qtr_fill(f.slot < 0 ? "Reserve training for %s." : "Training and abilities for %s.",
                                       {f.name}));
        }
        if (QPushButton* sel = _selectors[f.hero_id]) {
            // The checked state follows the selection and not the click, so pressing the selected
            // button again cannot switch it off for good.
            sel->setChecked(shown);
            const QString full = sel->property("full_text").toString();
            // The text gets the button width less 16 px. At the minimum width of 108 px this
            // leaves 92 px for the shortened name.
            const int room = std::max(sel->width(), sel->minimumWidth()) - 16;
            sel->setText(sel->fontMetrics().elidedText(full, Qt::ElideRight, room));
        }
        // Sizes come before values, so the portrait has its final size when sync_portrait() draws
        // into it at the end.
        layout_page(row);
        refresh_equipment(row, loot);
        refresh_values(row, f);
        refresh_battle(row, f, foes, eco.gold, eco.next_revive_cost);
        _refresh_tiers(row, f);
        _refresh_slots(row, f);
        refresh_training(row, f);
    }
    // 10. Portrait
    sync_portrait();
}

// Chooses one of three arrangements from the window size. The portrait size is checked on each
// call, while widgets move only when the mode changes.
void SkillsWindow::layout_page(SkillsRow& row) {
    const int w = width(), h = height();
    // Both limits must be met: a window of 1600 x 650 is too low for "reference" and becomes
    // "wide", and one of 1600 x 500 becomes "narrow".
    const QString mode = (w >= 1500 && h >= 700) ? "reference" : (w >= 1000 && h >= 600) ? "wide" : "narrow";
    // The portrait grows with the window height but keeps a lower limit. In "wide" a height of 700
    // gives 326, while 600 would give 226 and is raised to 266.
    const QSize portrait = mode == "narrow" ? QSize(104, 120)
                           : mode == "wide" ? QSize(220, std::max(266, h - 374))
                                            : QSize(360, std::max(380, h - 440));
    // Tested before the early return on the mode, because the height can change the portrait while
    // the mode stays the same.
    if (row.portrait->minimumSize() != portrait) {
        row.portrait->setMinimumSize(portrait);
        // The still picture follows the size; an animated one is redrawn by its timer.
        const QImage first = row.portrait->property("first_picture").value<QImage>();
        if (!first.isNull()) row.portrait->setPixmap(QPixmap::fromImage(first.scaled(portrait, Qt::KeepAspectRatio)));
    }
    if (mode == row.layout) return;
    row.layout = mode;
    row.ability_icon->setVisible(mode != "narrow");
    const int icon = mode == "reference" ? 72 : 48;
    row.ability_icon->setFixedSize(icon, icon);
    row.state->setMinimumWidth(mode == "reference" ? 260 : 176);
    // Both columns are taken out and added again, since their order differs between the modes.
    // They are not deleted by this.
    row.body->removeWidget(row.portrait_column);
    row.body->removeWidget(row.column);
    if (mode == "narrow") {
        // The parent tells where the status box is now. It moves only if it is not already in the
        // info column, so a change between the two larger modes leaves it alone.
        if (row.state->parentWidget() != row.column) {
            row.body->removeWidget(row.state);
            // Position 4 is just below the ability card, where build_page() put it first.
            row.column_layout->insertWidget(4, row.state);
        }
        row.body->addWidget(row.portrait_column, 0, Qt::AlignTop);
        row.body->addWidget(row.column, 1);
        return;
    }
    if (row.state->parentWidget() != row.panel) {
        row.column_layout->removeWidget(row.state);
        // In the larger modes the status box becomes the first column of the page, with the other
        // two added after it.
        row.body->insertWidget(0, row.state, 0, Qt::AlignTop);
    }
    if (mode == "wide") {
        // The "wide" order is status, portrait, info; "reference" ends with the portrait at the
        // right.
        row.body->addWidget(row.portrait_column, 0, Qt::AlignTop);
        row.body->addWidget(row.column, 1);
    } else {
        row.body->addWidget(row.column, 1);
        row.body->addWidget(row.portrait_column, 0, Qt::AlignTop);
    }
}

// Sets the buttons to the empty state first and then writes the held items over it, so an item
// taken off leaves no trace.
void SkillsWindow::refresh_equipment(SkillsRow& row, const std::vector<sim::LootView>& loot) {
    QPushButton* eq = row.equipment;
    eq->setIcon(QIcon());
    eq->setText(qv::ui::tr("Choose equipment"));
    eq->setToolTip(qv::ui::tr("Open inventory to equip this fighter."));
    eq->setEnabled(true);
    for (const char* kind : KINDS) {
        QPushButton* b = row.equipment_slots[kind];
        b->setText("+");
        b->setToolTip(kind_word(kind) + " · " + qv::ui::tr("Empty · Choose equipment"));
    }
    QStringList lines;
    for (const sim::LootView& item : loot) {
        // Loot held by others or by nobody is skipped; the holder is matched by hero id.
        if (item.held != row.hero_id) continue;
        const double pct = item.bonus * 100.0;
        // An item whose kind has no slot button changes no button here, but it still counts in the
        // lines below.
        if (auto it = row.equipment_slots.find(item.art); it != row.equipment_slots.end()) {
            it->second->setText(QString());
            it->second->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · Inspect equipment",
                                                   {item.name, kind_word(item.art).toStdString(), pct}));
        }
        lines << Texts::qtr_fill("%s %s · +%.0f%%", {item.name, kind_word(item.art).toStdString(), pct});
        // Each held item overwrites the large button, so this text lasts only when there is
        // exactly one item; more of them are summed up after the loop.
        eq->setIcon(icon_of(item.art));
        eq->setText(kind_capital(item.art));
        eq->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · Open in inventory",
                                       {item.name, kind_capital(item.art).toStdString(), pct}));
    }
    // Two items read "Equipment 2 / 3", and the tooltip lists one item per line.
    if (lines.size() > 1) {
        eq->setText(Texts::qtr_fill("Equipment %d / 3", {int64_t(lines.size())}));
        eq->setIcon(icon_of("inventory"));
        eq->setToolTip(lines.join("\n"));
    }
}

void SkillsWindow::refresh_values(SkillsRow& row, const sim::PartySnapshot& f) {
    // The bar value is kept within 0 to 100, while the tooltip shows the unclamped figure: a Ki of
    // 1.2 fills the bar and reads 120%.
    const double ki = std::clamp(f.ki * 100.0, 0.0, 100.0);
    row.charge->setValue(int(std::lround(ki)));
    row.charge->setToolTip(Texts::qtr_fill("Ki charge: %d%%", {int64_t(std::lround(f.ki * 100.0))}));
    // At least 1, because a progress bar with both ends at 0 shows a busy animation in place of a
    // value.
    row.experience->setMaximum(int(std::max<int64_t>(f.xp_needed, 1)));
    row.experience->setValue(int(std::clamp<int64_t>(f.xp, 0, std::max<int64_t>(f.xp_needed, 1))));
    row.experience_text->setText(Texts::qtr_fill("XP %d / %d", {f.xp, f.xp_needed}));
    // These keys must match the captions given to build_status_box() letter by letter.
    row.stat_values["Level"]->setText(QString::number(f.level));
    row.stat_values["Training points"]->setText(QString::number(f.cards));
    row.stat_values["Health"]->setText(Texts::qtr_fill("%.0f / %.0f", {f.hp, f.hp_max}));
    row.stat_values["Lives"]->setText(Texts::qtr_fill("%d / %d", {f.lives, f.lives_max}));
    row.stat_values["Damage"]->setText(Texts::qtr_fill("%.1f", {f.damage}));
    row.stat_values["Attack interval"]->setText(Texts::qtr_fill("%.2f s", {f.attack_speed}));
    // The rate is a fraction per hit, so 0.05 reads 5.00%.
    row.stat_values["Ki / hit"]->setText(Texts::qtr_fill("%.2f%%", {f.ki_rate * 100.0}));
}

void SkillsWindow::refresh_battle(SkillsRow& row, const sim::PartySnapshot& f, bool foes, int64_t gold,
                                  int64_t revive_cost) {
    const bool active = f.slot >= 0;
    // Releasing needs four things at once: a deployed fighter, full power, a fighter who is
    // standing, and at least one foe.
    const bool ready = active && f.power_ready && !f.is_down && foes;
    row.release->setEnabled(ready);
    QString text;
    // The first matching case wins, so the order is a ranking. Being out is tested before being
    // down, so a defeated fighter shows no recovery time; what remains is a fighter still
    // charging.
    if (!active) text = qv::ui::tr("Deploy fighter to use ability");
    else if (ready) text = qv::ui::tr("Release ability");
    else if (f.is_out) text = qv::ui::tr("Fighter defeated");
    else if (f.is_down) text = Texts::qtr_fill("Recovering · %.1f s", {f.revive_in});
    else if (!foes) text = qv::ui::tr("Waiting for enemies");
    else text = qv::ui::tr("Charging Ki");
    row.release->setText(text);
    row.release->setToolTip(ready ? QString() : Texts::qtr_fill("Not ready yet: %s", {text.toStdString()}));

    // The button appears only for a deployed fighter who is out; for others it takes no room on
    // the page.
    row.revive->setVisible(active && f.is_out);
    row.revive->setEnabled(f.is_out && gold >= revive_cost);
    row.revive->setText(Texts::qtr_fill("Revive · %d gold", {revive_cost}));
    // The price on display is stored with the button, so _act() can compare it with the current
    // one before any gold is spent.
    row.revive->setProperty("quoted_cost", qlonglong(revive_cost));
    row.revive->setToolTip(gold < revive_cost
                               ? qv::ui::tr("Not enough gold.")
                               : qv::ui::tr("Return this fighter to battle with restored health and lives."));
}

// ---- Actions

void SkillsWindow::heal(bool focus) {
    // The simulation decides whether the heal is possible; the enabled state of the button may be
    // slightly out of date. The result picks the message.
    const bool ok = focus ? sim_.use_heal_focus() : sim_.use_heal_wave();
    set_status(qv::ui::tr(ok ? "Recovery used. Permanent upgrades are below."
                             : "Recovery unavailable. Check injuries and gold."));
    refresh();
}

void SkillsWindow::open_details(const std::string& hero_id) {
    // A fighter without details opens nothing, and the roster window is not brought up for it.
    if (!sim_.hero_details(hero_id)) return;
    RosterWindow* roster = RosterWindow::oeffnen(this);
    if (roster == nullptr) return;
    roster->_details_oeffnen(hero_id);
    roster->_details_view("Detailed Stats");
    if (roster->details_overlay())
        if (QPushButton* view = roster->details_overlay()->view_button("Detailed Stats")) view->setFocus(Qt::OtherFocusReason);
}

// Carries out a button press: "release", "revive" or a training kind. It checks the fighter, the
// deployment, the quoted price and the level gate in turn, and a failed check explains itself,
// refreshes and stops before the simulation is changed.
void SkillsWindow::_act(const std::string& hero_id, const std::string& action) {
    // This list is searched and not the party, since fighters in reserve can be trained too.
    const std::vector<sim::PartySnapshot> fighters = sim_.training_fighters();
    const auto it = std::find_if(fighters.begin(), fighters.end(),
                                 [&](const sim::PartySnapshot& f) { return f.hero_id == hero_id; });
    if (it == fighters.end()) {
        set_status(qv::ui::tr("This fighter is no longer in your party."));
        refresh();
        return;
    }
    const sim::PartySnapshot f = *it;
    const bool battle = action == "release" || action == "revive";
    // Battle actions address a fighter by slot, and a negative slot has no place in the battle.
    // Training goes by hero id and works without one.
    if (battle && f.slot < 0) {
        set_status(qv::ui::tr("Deploy this fighter before using battle actions."));
        refresh();
        return;
    }
    if (action == "revive") {
        const auto rit = _rows.find(hero_id);
        const QVariant tag = rit != _rows.end() && rit->second.revive ? rit->second.revive->property("quoted_cost")
                                                                      : QVariant();
        // With no row or no stored price the quote becomes -1, which differs from a normal price
        // and stops the payment.
        const int64_t quoted = tag.isValid() ? tag.toLongLong() : -1;
        // If the button showed 120 and the price is now 150, nothing is bought. The refresh stores
        // 150 on the button, so the next press is compared with the price the user has seen.
        if (quoted != sim_.economy().next_revive_cost) {
            refresh();
            set_status(qv::ui::tr("Revive cost changed. Review the new cost before continuing."));
            return;
        }
    }
    if (!battle) {
        const sim::TrainingGate gate = sim_.training_gate(hero_id, action);
        // Only the level reason gets its own message. With other reasons train_hero() is still
        // asked, and a refusal leads to the general text below.
        if (gate.reason == "level") {
            set_status(Texts::qtr_fill("Locked: rank %d needs hero level %d (%s tier).",
                                       {gate.rank, gate.need_level, gate.tier_name.value_or("")}));
            refresh();
            return;
        }
    }
    bool ok = false;
    if (action == "revive") ok = sim_.revive_hero(f.slot);
    else if (action == "release") ok = sim_.release_power(f.slot);
    else ok = sim_.train_hero(hero_id, action);
    // Marks the fighter as announced, so that the refresh below does not replace the result with
    // the usual greeting.
    _announced = hero_id;
    const char* key = !ok                   ? "Action unavailable for %s. The current state has been refreshed."
                      : action == "release" ? "%s released an ability."
                      : action == "revive"  ? "%s returned to battle."
                                            : "Training applied to %s.";
    set_status(Texts::qtr_fill(key, {f.name}));
    refresh();
    // Comes after the refresh, because a rebuild in there would clear the attack state again.
    if (ok && action == "release") _start_attack_preview(hero_id);
}

void SkillsWindow::_open_equipment(const std::string& hero_id, const std::string& kind) {
    HeroWindows::show_gear_of(sim_, this, hero_id, kind);
}

// Brings a given fighter into view for other windows and returns false, changing nothing, if the
// fighter cannot be found.
bool SkillsWindow::preview_hero(const std::string& hero_id) {
    const std::vector<sim::PartySnapshot> fighters = sim_.training_fighters();
    const auto it = std::find_if(fighters.begin(), fighters.end(),
                                 [&](const sim::PartySnapshot& f) { return f.hero_id == hero_id; });
    if (it == fighters.end()) return false;
    // A reserve fighter has a page only while reserves are included. Without this the refresh
    // would not find the id and would fall back to the first fighter.
    if (it->slot < 0 && !_include_reserve->isChecked()) _include_reserve->setChecked(true);
    select(hero_id);
    if (_body) _body->verticalScrollBar()->setValue(0);
    refresh();
    QPointer<SkillsWindow> self(this);
    // Delayed until the event loop runs again. The guarded pointer covers a window that is closed
    // in the meantime.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_show_selected_fighter(true);
    });
    return true;
}

void SkillsWindow::_show_selected_fighter(bool focus) {
    // Requests made before the delayed step runs are merged into one. A call without focus
    // followed by one with focus scrolls once and sets the focus.
    reveal_focus_ = reveal_focus_ || focus;
    if (reveal_pending_) return;
    reveal_pending_ = true;
    QPointer<SkillsWindow> self(this);
    // The scroll waits for the event loop, which gives freshly built selectors time to get their
    // place in the layout.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        const bool with_focus = self->reveal_focus_;
        // Both flags are reset before the work, so a request made during it starts a new round and
        // is not lost.
        self->reveal_pending_ = false;
        self->reveal_focus_ = false;
        // The selection is looked up now and not when the request was made, so the latest choice
        // is the one revealed.
        const auto it = self->_selectors.find(self->_selected);
        if (it == self->_selectors.end() || !it->second) return;
        if (self->_body) self->_body->ensureWidgetVisible(it->second);
        if (with_focus) it->second->setFocus(Qt::OtherFocusReason);
    });
}

// ---- Portrait animation

const std::vector<QImage>& SkillsWindow::frames_of(const std::string& hero_id, const std::string& action) {
    // An empty list that outlives the call, so the function can return a reference even when there
    // are no pictures.
    static const std::vector<QImage> none;
    const std::string key = hero_id + ":" + action;
    if (auto it = strips_.find(key); it != strips_.end()) return it->second;
    std::vector<QImage> frames = SpriteStrip::frames(hero_id, action, SpriteStrip::PLAIN);
    if (frames.empty()) return none;  // looked up again at the next refresh
    // Brightening is done once, before the frames go into the cache, and not for each drawn frame.
    for (QImage& f : frames) f = brightened(f, PORTRAIT_BRIGHT);
    return strips_.emplace(key, std::move(frames)).first->second;
}

void SkillsWindow::show_frame(const std::string& hero_id, const std::vector<QImage>& frames, int index) {
    const auto it = _rows.find(hero_id);
    if (it == _rows.end() || frames.empty()) return;
    QLabel* p = it->second.portrait;
    // The index wraps around, so a value past the end still picks a frame: index 5 of 4 frames
    // shows frame 1.
    const QImage& img = frames[size_t(index) % frames.size()];
    // The minimum size is the one layout_page() sets, so frames follow the window size. Fast
    // transformation skips smoothing and is cheap enough for repeated drawing.
    p->setPixmap(QPixmap::fromImage(img.scaled(p->minimumSize(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    p->setProperty("frame_index", index % int(frames.size()));
}

// Draws the current frame of the selected fighter and decides whether the frame timer has to run.
// It does not advance the animation, so refresh() can call it as often as it likes.
void SkillsWindow::sync_portrait() {
    if (!_rows.count(_selected)) {
        _frame_timer->stop();
        _anim_hero.clear();
        _attack_hero.clear();
        return;
    }
    // A new selection starts at the first idle frame and drops an attack that was still playing
    // for the previous one.
    if (_anim_hero != _selected) {
        _anim_hero = _selected;
        _idle_index = 0;
        _attack_hero.clear();
        _attack_index = 0;
    }
    const bool attacking = _attack_hero == _selected;
    const std::vector<QImage>& frames = frames_of(_selected, attacking ? "attack" : "idle");
    if (frames.empty()) {
        _frame_timer->stop();
        return;
    }
    show_frame(_selected, frames, attacking ? _attack_index : _idle_index);
    // An attack needs the timer even with a single frame, since advance_frame() is what ends it.
    // One idle frame needs no timer.
    if (attacking || frames.size() > 1) {
        // A running timer is left alone: starting it again would reset its interval, and frequent
        // refreshes could then hold the animation back.
        if (!_frame_timer->isActive()) _frame_timer->start();
    } else {
        _frame_timer->stop();
    }
}

// One step of the frame timer: an attack plays through once, and the idle strip repeats.
void SkillsWindow::advance_frame() {
    if (!_rows.count(_selected)) {
        _frame_timer->stop();
        return;
    }
    if (_attack_hero == _selected && !_attack_hero.empty()) {
        const std::vector<QImage>& attack = frames_of(_selected, "attack");
        ++_attack_index;
        // With 4 attack frames the indexes 0 to 3 are shown; reaching 4 ends the attack and the
        // idle strip starts from its first frame.
        if (_attack_index >= int(attack.size())) {
            _attack_hero.clear();
            _attack_index = 0;
            _idle_index = 0;
        }
        // Draws from whichever strip now applies, and stops the timer if the attack is over and
        // the idle strip is a single picture.
        sync_portrait();
        return;
    }
    const std::vector<QImage>& idle = frames_of(_selected, "idle");
    if (idle.size() <= 1) {
        _frame_timer->stop();
        return;
    }
    // Wraps to the first frame after the last, so index 3 of 4 is followed by 0.
    _idle_index = (_idle_index + 1) % int(idle.size());
    show_frame(_selected, idle, _idle_index);
}

void SkillsWindow::_start_attack_preview(const std::string& hero_id) {
    // The attack plays only on the visible page and only if the fighter has attack pictures;
    // otherwise the idle portrait goes on.
    if (hero_id != _selected || !_rows.count(hero_id) || frames_of(hero_id, "attack").empty()) return;
    _attack_hero = hero_id;
    _attack_index = 0;
    sync_portrait();
}

// ---- Size and language

void SkillsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!frame_built_) return;
    // The arrangement of the pages and the slot columns depends on the window size, so both are
    // worked out again here and not only at the next timer tick.
    refresh();
    // Keeps the selected fighter in view after the change of size, without taking the keyboard
    // focus.
    _show_selected_fighter(false);
}

void SkillsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first pages exist there is nothing to rebuild. The work is delayed because it
    // deletes widgets, which should not happen while the event is still being delivered.
    if (event->type() == QEvent::LanguageChange && built_) {
        QPointer<SkillsWindow> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->language_changed();
        });
    }
}

void SkillsWindow::language_changed() {
    QWidget* focused = QApplication::focusWidget();
    // Asked before the rebuild, because the focused widget may be one of those about to be
    // deleted.
    const bool had_focus = focused && isAncestorOf(focused);
    _include_reserve->setText(qv::ui::tr("Include reserve fighters"));
    // Makes refresh() build the pages again, which translates the texts that are set only once
    // there.
    built_ = false;
    // With no fighter announced, the refresh writes the greeting again, now in the new language.
    _announced.clear();
    refresh();
    // The old widget may be gone, so the focus goes to the selector of the chosen fighter, and
    // only if this window had it before.
    if (had_focus) _show_selected_fighter(true);
}

}  // namespace qv::ui
