/*
 * Builds an inventory window once from kept Qt widgets, then refills its contents from fresh
 * snapshots of the simulation port. Tab, search, type, rarity and sort controls, and the connected
 * simulation signals, lead to _auffrischen, which filters the loot, rewrites counts, rebuilds the
 * cards and ends in the layout pass _spalten_anpassen. Signals go through mark_dirty, so a burst
 * of them costs one rebuild. The filter state lives in the controls plus _filter for the tab; the
 * selection is kept as an index together with the piece's uid. The widgets must exist before
 * anything is wired or refreshed, and built_ holds back resize and language events until then.
 */
#include "ui/items/inventory_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/aux_window.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace items;

namespace {

// The id is the key of the button in _filter_knopfe, its "tab_id" property and the value held in
// _filter. The name becomes the Qt object name, by which focus can be found again after a rebuild.
// The visible label is not here because it carries live counts.
struct TabRow {
    const char* id;
    const char* tooltip;
    const char* name;
};
// The row order is the order of the buttons on screen. The ids appear again as literals in
// _auffrischen_inhalt, so changing one here means changing it there too.
constexpr TabRow TAB_ROWS[] = {
    {"all", "Show every loot piece", "InventoryAllFilter"},
    {"unassigned", "Show loot ready to equip or forge", "InventoryUnassignedFilter"},
    {"equipped", "Show loot currently carried by heroes", "InventoryEquippedFilter"},
    {"sold", "Buy back one of the last 20 sold items", "InventorySoldFilter"},
    {"stash", "Stored pieces give no bonus. Take them back to equip them.", "InventoryStashFilter"},
    {"materials", "View material catalog availability", "InventoryMaterialsFilter"},
};
// Kept as an untranslated key. Each use passes it through tr(), so it comes out in the language
// active at that moment.
constexpr const char* SELECT_HINT = "Select gear, then choose a fighter to compare before equipping.";

}  // namespace

InventoryWindow::InventoryWindow(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    // The window handles Escape itself (ist_zurueck: the open inspection
    // closes first), so the style's closer stays away.
    setProperty(MenuStyle::RAW_INPUT, true);
    AuxWindow::init(this, "inventory", {560, 360});
    // The build comes before wire(), which connects to these widgets and would otherwise be handed
    // null pointers.
    build_widgets();
    build_overlay();
    _vergleich_timer = new QTimer(this);
    _vergleich_timer->setSingleShot(true);
    // Integer division gives 142 ms, about seven steps a second. As the timer is single-shot, a
    // further step needs a new start.
    _vergleich_timer->setInterval(1000 / 7);
    connect(_vergleich_timer, &QTimer::timeout, this, [this] { vergleich_animate(true); });
    wire();
    // From here on resizeEvent and changeEvent may act. Qt can deliver either one earlier, when
    // the widgets they touch might not exist yet.
    built_ = true;
    // The first refresh runs after the current event.
    QTimer::singleShot(0, this, [this] { _auffrischen(); });
}

// This body runs before the QWidget base destructor deletes the children, so the members used here
// are still valid.
InventoryWindow::~InventoryWindow() {
    // Deleting the children moves the focus: the focus trap must not hear
    // of it from a window already half gone.
    disconnect(qApp, nullptr, this, nullptr);
    // A comparison panel not yet placed has no parent to take it along.
    if (_vergleich_panel && !_vergleich_panel->parentWidget()) delete _vergleich_panel.data();
}

// The parent argument is ignored. The lambda creates a window only when open_single calls for one,
// and a null result is passed on to the caller.
InventoryWindow* InventoryWindow::oeffnen(QWidget*, view::SimPort& sim) {
    InventoryWindow* w = AuxWindow::open_single<InventoryWindow>("inventory", [&] { return new InventoryWindow(sim); });
    // Setting an invalid QVariant removes a dynamic property, so an opened window no longer
    // carries the dock's hidden mark.
    if (w) w->setProperty(WindowOpeners::HIDDEN_BY_DOCK, QVariant());
    return w;
}

bool InventoryWindow::ist_zurueck(const QEvent* event) {
    if (event == nullptr || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Auto-repeat does not count for Escape. Otherwise one long press would close the inspection
    // and then, with the next repeat, the whole window.
    if (key->key() == Qt::Key_Escape) return !key->isAutoRepeat();
    // The game-pad's B button arrives as the back key.
    return key->key() == Qt::Key_Back;
}

// ---- build

void InventoryWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _root = new BoxPanel(MenuStyle::frame());
    _root->setObjectName("InventoryRoot");
    outer->addWidget(_root);
    _layout_column = new QVBoxLayout(_root);
    _layout_column->setContentsMargins(30, 30, 30, 30);
    _layout_column->setSpacing(10);

    // The item count before the call is the position at which header() puts its first item, so the
    // header can be found afterwards without header() returning it.
    const int before = _layout_column->count();
    MenuStyle::header(_layout_column, this, "Inventory", qv::ui::tr("ARMORY  /  INVENTORY"),
                      qv::ui::tr("Equip your party. Forge stronger gear and combine matching items."), true);
    // If no header item or plaque is found, the pointers stay null; the refresh and the layout
    // pass test them before use.
    if (_layout_column->count() > before && _layout_column->itemAt(before)->widget())
        _header_plaque = _layout_column->itemAt(before)->widget()->findChild<QWidget*>("TitlePlaque");
    if (_header_plaque) {
        // The first label found is taken as the heading and the second as the subtitle; further
        // ones are left alone. _auffrischen_inhalt rewrites both when the tab changes.
        const QList<QLabel*> labels = _header_plaque->findChildren<QLabel*>();
        for (QLabel* l : labels) {
            if (!_inventory_heading) _inventory_heading = l;
            else if (!_inventory_subtitle) _inventory_subtitle = l;
        }
    }
    // Only a placeholder: the first refresh replaces it with gold, Tamahagane and piece counts.
    _kopf = _text(qv::ui::tr("Inventory"), palette::qcolor(TEXT), 15);
    _kopf->setObjectName("InventoryStatus");
    _kopf->setMinimumHeight(24);
    // The last argument switches off the shrinking width policy of _text, since this label wraps
    // over several lines instead.
    _anleitung = _text(qv::ui::tr("FIND: defeat bosses.  EQUIP: choose a hero.  FORGE: spend gold.") + "\n" +
                           qv::ui::tr("COMBINE: 3 matching, unequipped items become 1 higher-grade item."),
                       palette::qcolor(palette::GOLD), 14, false);
    _anleitung->setWordWrap(true);
    _anleitung->setMinimumHeight(48);
    _feedback = _text(qv::ui::tr(SELECT_HINT), palette::qcolor(TEXT), 14, false);
    _feedback->setObjectName("InventoryFeedback");
    _feedback->setWordWrap(true);
    _feedback->setMinimumHeight(36);
    for (QLabel* l : {_kopf, _anleitung, _feedback}) _layout_column->addWidget(l);
    build_filter_rows(_layout_column);
    _suchstand = _text(QString(), palette::qcolor(DIM), 14);
    _suchstand->setObjectName("InventoryCount");
    _suchstand->setMinimumHeight(18);
    _layout_column->addWidget(_suchstand);
    build_content_row(_layout_column);

    _fusszeile(_layout_column);
}

// Makes two rows: the tabs with the rarity filter, and the type, search and sort controls. The
// rarity filter only starts in the first row; the layout pass may move it to the second.
void InventoryWindow::build_filter_rows(QVBoxLayout* column) {
    _filter_reihe = new QWidget;
    _filter_flow = new FlowLayout(_filter_reihe, 6, 6);
    _filter_flow->setContentsMargins(0, 0, 0, 0);
    _tab_group = new QButtonGroup(this);
    _tab_group->setExclusive(true);
    for (const TabRow& t : TAB_ROWS) {
        // Created without text, because the label includes a count that only _auffrischen_inhalt
        // knows.
        QPushButton* b = _knopf(QString(), t.name);
        b->setCheckable(true);
        b->setToolTip(qv::ui::tr(t.tooltip));
        b->setProperty("tab_id", t.id);
        _tab_group->addButton(b);
        _filter_flow->addWidget(b);
        _filter_knopfe[t.id] = b;
    }
    _rarity_filter = new QComboBox;
    _rarity_filter->setObjectName("InventoryRarity");
    _rarity_filter->setFont(MenuStyle::font(14));
    _rarity_filter->setMinimumHeight(36);
    _filter_flow->addWidget(_rarity_filter);
    column->addWidget(_filter_reihe);

    _suchzeile = new QWidget;
    _search_layout = new QHBoxLayout(_suchzeile);
    _search_layout->setContentsMargins(0, 0, 0, 0);
    _search_layout->setSpacing(8);
    _typ_filter = new QComboBox;
    _typ_filter->setObjectName("InventoryType");
    _sortierung = new QComboBox;
    _sortierung->setObjectName("InventorySort");
    for (QComboBox* c : {_typ_filter, _sortierung}) {
        c->setFont(MenuStyle::font(14));
        c->setMinimumHeight(36);
    }
    _suche = new QLineEdit;
    _suche->setObjectName("InventorySearch");
    _material_search = new QLineEdit;
    _material_search->setObjectName("MaterialSearch");
    for (QLineEdit* e : {_suche, _material_search}) {
        e->setFont(MenuStyle::font(14));
        e->setClearButtonEnabled(true);
        e->setMinimumHeight(36);
    }
    _search_layout->addWidget(_typ_filter);
    _search_layout->addWidget(_suche, 1);
    // Both search fields share the row with equal stretch. The refresh decides by tab which of
    // them is visible.
    _search_layout->addWidget(_material_search, 1);
    _search_layout->addWidget(_sortierung);
    column->addWidget(_suchzeile);
    // Fills the three combo boxes for the first time. It needs the boxes, search fields and tab
    // buttons from above, while the detail tabs and the footer do not exist yet.
    retranslate_fixed();
    // Routes Left and Right on these boxes through eventFilter to _option_keyboard.
    for (QComboBox* c : {_rarity_filter, _typ_filter, _sortierung}) c->installEventFilter(this);
}

// The texts of the kept controls (built once, set again on a language change).
void InventoryWindow::retranslate_fixed() {
    // clear() and addItem() move the current index. With signals blocked, no listener mistakes the
    // refill for a choice.
    const QSignalBlocker b1(_rarity_filter), b2(_typ_filter), b3(_sortierung);
    // The positions are read before the boxes are emptied. A box without entries reports -1, which
    // becomes 0, so the first fill selects the top entry.
    const int rarity = std::max(0, _rarity_filter->currentIndex());
    const int type = std::max(0, _typ_filter->currentIndex());
    const int sort = std::max(0, _sortierung->currentIndex());
    _rarity_filter->clear();
    _rarity_filter->addItem(qv::ui::tr("All rarities"));
    // "All rarities" takes entry 0, so the first grade name sits at entry 1, the second at entry
    // 2, and so on.
    for (const std::string& g : sim_.loot_grade_names()) _rarity_filter->addItem(qv::ui::tr(g));
    _rarity_filter->setToolTip(qv::ui::tr("Filter by equipment rarity"));
    _typ_filter->clear();
    // filter_state passes on the position, not the text, as kind_entry. The order therefore
    // carries the meaning and must survive any rewording.
    for (const char* t : {"All types", "Blade", "Guard", "Ki"}) _typ_filter->addItem(qv::ui::tr(t));
    _typ_filter->setToolTip(qv::ui::tr("Filter equipment by type"));
    _sortierung->clear();
    // As with the types, the position is what reaches the filter as its sort mode.
    for (const char* t : {"Found order", "Grade: highest", "Value: highest", "Type"}) _sortierung->addItem(qv::ui::tr(t));
    _sortierung->setToolTip(qv::ui::tr("Sort visible equipment"));
    // This list's length comes from the simulation, so the old position is capped: a saved 5 with
    // only 4 entries left becomes 3. The other two lists have a fixed length and need no cap.
    _rarity_filter->setCurrentIndex(std::min(rarity, _rarity_filter->count() - 1));
    _typ_filter->setCurrentIndex(type);
    _sortierung->setCurrentIndex(sort);
    _suche->setPlaceholderText(qv::ui::tr("Search type, grade or owner"));
    _suche->setToolTip(qv::ui::tr("Search equipment type, grade or owner name. Fighter IDs are also supported."));
    _material_search->setPlaceholderText(qv::ui::tr("Search materials"));
    // Null during the first call, which comes from build_filter_rows before the content row is
    // built.
    if (_view_synthesis) _view_synthesis->setText(qv::ui::tr("Synthesis"));
    for (const TabRow& t : TAB_ROWS) _filter_knopfe[t.id]->setToolTip(qv::ui::tr(t.tooltip));
    // The sell button stands for the whole footer here: while it is null there are no footer texts
    // to set.
    if (_verkaufe_alle) retranslate_footer();
}

// Three parts share the row: the card collection, which takes the spare width, the comparison dock
// and the detail column. The layout pass decides which of them show.
void InventoryWindow::build_content_row(QVBoxLayout* column) {
    _content_row = new QHBoxLayout;
    _content_row->setSpacing(16);
    _collection_scroll = new QScrollArea;
    _collection_scroll->setObjectName("InventoryCollection");
    _collection_scroll->setWidgetResizable(true);
    _collection_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _collection_scroll->setFrameShape(QFrame::NoFrame);
    _sammlung = new QWidget;
    _sammlung->setObjectName("InventoryGrid");
    auto* collection_column = new QVBoxLayout(_sammlung);
    collection_column->setContentsMargins(0, 0, 0, 0);
    _grid = new QGridLayout;
    _grid->setSpacing(10);
    collection_column->addLayout(_grid);
    // Takes the spare height below the grid, so a few cards stay at the top instead of spreading
    // out.
    collection_column->addStretch(1);
    _collection_scroll->setWidget(_sammlung);
    _content_row->addWidget(_collection_scroll, 1);

    // The comparison dock: the layout pass moves the comparison panel here.
    _vergleich_scroll = new QScrollArea;
    _vergleich_scroll->setObjectName("ComparisonDockScroll");
    _vergleich_scroll->setWidgetResizable(true);
    _vergleich_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _vergleich_scroll->setFrameShape(QFrame::NoFrame);
    _vergleich_dock = new QWidget;
    _vergleich_dock->setObjectName("ComparisonDock");
    _vergleich_dock_layout = new QVBoxLayout(_vergleich_dock);
    _vergleich_dock_layout->setContentsMargins(0, 0, 6, 0);
    // An expanding spacer that uses up the free height, which keeps whatever is placed above it at
    // the top of the dock.
    _vergleich_dock_tail = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    _vergleich_dock_layout->addItem(_vergleich_dock_tail);
    _vergleich_scroll->setWidget(_vergleich_dock);
    _vergleich_scroll->hide();
    _vergleich_dock->hide();
    _content_row->addWidget(_vergleich_scroll);

    _detail_column = new QWidget;
    auto* detail_col = new QVBoxLayout(_detail_column);
    detail_col->setContentsMargins(0, 0, 0, 0);
    _detail_views = new QWidget;
    _detail_views->setObjectName("InventoryDetailViews");
    auto* views = new QHBoxLayout(_detail_views);
    views->setContentsMargins(0, 0, 0, 0);
    views->setSpacing(6);
    auto* view_group = new QButtonGroup(this);
    view_group->setExclusive(true);
    _view_synthesis = _knopf(QString(), "InventorySynthesisView");
    _view_details = _knopf(QString(), "InventoryDetailsView");
    for (QPushButton* b : {_view_synthesis, _view_details}) {
        b->setCheckable(true);
        view_group->addButton(b);
        views->addWidget(b, 1);
    }
    _view_synthesis->setChecked(true);
    connect(_view_synthesis, &QPushButton::clicked, this, [this] { view_tab_pressed(false); });
    connect(_view_details, &QPushButton::clicked, this, [this] { view_tab_pressed(true); });
    // Stays hidden until a layout pass asks for the Synthesis and Details tabs.
    _detail_views->hide();
    detail_col->addWidget(_detail_views);
    _detail_scroll = new QScrollArea;
    _detail_scroll->setObjectName("InventoryDetailScroll");
    _detail_scroll->setWidgetResizable(true);
    _detail_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _detail_scroll->setFrameShape(QFrame::NoFrame);
    _detail_scroll->setMinimumWidth(inventory::KARTE_BREITE + 30);
    _details = new QWidget;
    _details->setObjectName("InventoryDetails");
    _details_layout = new QVBoxLayout(_details);
    _details_layout->setContentsMargins(0, 0, 6, 0);
    _details_layout->setSpacing(8);
    _detail_scroll->setWidget(_details);
    detail_col->addWidget(_detail_scroll);
    _content_row->addWidget(_detail_column);
    column->addLayout(_content_row, 1);
}

// Every click of the window, each to a named handler.
void InventoryWindow::wire() {
    // buttonClicked, activated and textEdited fire for user actions only. Code that sets a control
    // itself therefore triggers no refresh and has to call _auffrischen on its own.
    connect(_tab_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        _filter_setzen(b->property("tab_id").toString().toStdString());
    });
    connect(_typ_filter, &QComboBox::activated, this, [this] {
        if (_filter != "materials") feedback(qv::ui::tr(SELECT_HINT));
        _auffrischen();
    });
    for (QComboBox* c : {_rarity_filter, _sortierung}) connect(c, &QComboBox::activated, this, [this] { _auffrischen(); });
    connect(_suche, &QLineEdit::textEdited, this, [this] { _auffrischen(); });
    connect(_material_search, &QLineEdit::textEdited, this, [this] { _auffrischen(); });
    wire_footer();
    auto& s = sim_.sim_signals();
    // The generic lambda swallows whatever arguments a signal carries, so one handler fits them
    // all. It only marks the window dirty, as the refresh reads everything anew.
    const auto dirty = [this](auto&&...) { mark_dirty(); };
    connections_.push_back(s.loot_found.connect_scoped(dirty));
    connections_.push_back(s.loot_changed.connect_scoped(dirty));
    connections_.push_back(s.formation_changed.connect_scoped(dirty));
    connections_.push_back(s.training_changed.connect_scoped(dirty));
    connections_.push_back(s.hero_leveled.connect_scoped(dirty));
    connections_.push_back(s.league_changed.connect_scoped(dirty));
    connections_.push_back(s.gold_changed.connect_scoped(dirty));
    connections_.push_back(s.hero_recruited.connect_scoped(dirty));
}

// ---- callers

void InventoryWindow::set_auswahl(int64_t index) {
    // An index outside the list, such as -1, is still stored but leaves the uid empty. Nothing is
    // redrawn here; the callers start the refresh.
    _auswahl = index;
    const std::vector<sim::LootView> loot = sim_.loot();
    _auswahl_uid = index >= 0 && index < int64_t(loot.size()) ? loot[size_t(index)].uid : std::string();
}

void InventoryWindow::zeige_fuer(const std::string& hero, int kind_entry, int64_t auswahl, const std::string& tab) {
    _vergleich_held = hero;
    // clear() emits textChanged but not textEdited, so no refresh runs with half of the new
    // settings in place.
    _suche->clear();
    {
        const QSignalBlocker b1(_typ_filter), b2(_rarity_filter);
        // Out-of-range entries are pulled into the four existing ones: -1 becomes 0 and 7 becomes
        // 3.
        _typ_filter->setCurrentIndex(std::clamp(kind_entry, 0, 3));
        _rarity_filter->setCurrentIndex(0);
    }
    set_auswahl(auswahl);
    // Must come last, since it starts the refresh that shows the settings made above. The tab has
    // to be a known one, as _filter_setzen ignores others.
    _filter_setzen(tab);
}

bool InventoryWindow::preview_equipment(qint64 index) {
    const std::vector<sim::LootView> loot = sim_.loot();
    // A bad index is refused before anything changes, so the current filters and selection stay as
    // they are.
    if (index < 0 || index >= qint64(loot.size())) return false;
    const sim::LootView& piece = loot[size_t(index)];
    // For a worn piece its wearer becomes the hero to compare with; for a free piece the hero
    // chosen earlier stays.
    if (!piece.held.empty()) _vergleich_held = piece.held;
    _suche->clear();
    {
        const QSignalBlocker b1(_typ_filter), b2(_rarity_filter);
        _typ_filter->setCurrentIndex(0);
        _rarity_filter->setCurrentIndex(0);
    }
    // Together with the cleared search and the reset boxes, this keeps the piece from being
    // filtered out. Setting the tab directly also leaves the feedback line unchanged.
    _filter = "all";
    set_auswahl(index);
    // Queued ahead of the focus step, so that step searches the rebuilt cards and not those about
    // to be replaced.
    QTimer::singleShot(0, this, [this] { _auffrischen(); });
    _focus_equipment_card(index);
    return true;
}

void InventoryWindow::preview_fighter_slot(const std::string& hero_id, const std::string& kind) {
    if (!sim_.hero_details(hero_id)) return;
    // The search starts at the second entry, so the first entry of KINDS is never accepted as a
    // slot. An unknown hero or kind leaves the window untouched.
    const auto entry = std::find(inventory::KINDS.begin() + 1, inventory::KINDS.end(), kind);
    if (kind.empty() || entry == inventory::KINDS.end()) return;
    _material_equipment_open(hero_id, kind);
}

void InventoryWindow::_filter_setzen(const std::string& tab) {
    if (!inventory::known_tab(tab)) return;
    // Compares the old tab with the new one, so it has to run before _filter is overwritten.
    if (const auto text = inventory::feedback_on_switch(_filter, tab)) feedback(*text);
    _filter = tab;
    _auffrischen();
}

// ---- input

void InventoryWindow::keyPressEvent(QKeyEvent* event) {
    if (ist_zurueck(event)) {
        // The open overlay closes first; the next Escape closes the window.
        event->accept();
        // inspecting() is asked at each press, so two presses are needed to leave the window from
        // an open inspection.
        if (inspecting()) _item_inspection_close();
        else close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool InventoryWindow::eventFilter(QObject* watched, QEvent* event) {
    // By name: the label may be half destroyed when its last Hide arrives,
    // and the typed pointer must not be read then.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        watched->objectName() == QLatin1String("CompareHeroPortrait"))
        QTimer::singleShot(0, this, [this] { vergleich_animate(false); });
    if (event->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<QComboBox*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key, so the box does not also handle it. Other keys and
        // other widgets go on to the base class.
        if (box && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            _option_keyboard(box, key == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InventoryWindow::_option_keyboard(QComboBox* box, int step) {
    if (!box->isEnabled() || box->count() < 2) return;
    const int n = box->count();
    // Wraps at both ends. With 4 entries, going left from 0 gives (-1 % 4 + 4) % 4 = 3, and going
    // right from 3 gives 0. Adding n is needed because % keeps the minus sign in C++.
    // setCurrentIndex does not emit activated, so the follow-up that wire() ties to a mouse choice
    // is done by hand below.
    box->setCurrentIndex(((box->currentIndex() + step) % n + n) % n);
    // The comparison's hero picker updates its panel only.
    if (box == _vg.picker) {
        vergleich_update();
        return;
    }
    if (box == _typ_filter && _filter != "materials") feedback(qv::ui::tr(SELECT_HINT));
    _auffrischen();
}

void InventoryWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && built_) {
        // The kept controls are translated at once; texts that carry counts or piece data follow
        // with the queued rebuild.
        retranslate_fixed();
        mark_dirty();
    }
}

void InventoryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size needs only the layout pass; the cards and texts stay as they are.
    if (built_) _spalten_anpassen();
}

// ---- refresh

void InventoryWindow::mark_dirty() {
    // Many signals in one frame (gold on every kill) rebuild once.
    if (dirty_) return;
    dirty_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct _auffrischen in the meantime has already cleared the flag, and the queued call
        // then has nothing to do.
        if (dirty_) _auffrischen();
    });
}

void InventoryWindow::_auffrischen() {
    // Cleared before the work starts, so a signal arriving during the rebuild queues another one
    // instead of being lost.
    dirty_ = false;
    // The name is noted before the rebuild, because the focused widget may not outlive it. Names
    // starting with "qt_" belong to Qt's own inner widgets and cannot stand for a control of this
    // window.
    QWidget* focused = QApplication::focusWidget();
    QString name;
    if (focused && isAncestorOf(focused) && !focused->objectName().isEmpty() &&
        !focused->objectName().startsWith("qt_"))
        name = focused->objectName();
    // A QPointer turns null when its widget is deleted. A widget that still exists but carries the
    // "gone" property is treated as removed too.
    const QPointer<QWidget> keep = focused;
    _auffrischen_inhalt();
    ++rebuilds_;
    // The rebuild removed the focused control: the rebuilt one of the same name takes it.
    if (!name.isEmpty() && (!keep || keep->property("gone").toBool())) {
        for (QWidget* w : findChildren<QWidget*>(name))
            if (!w->property("gone").toBool() && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
}

inventory::FilterState InventoryWindow::filter_state() const {
    inventory::FilterState f;
    f.tab = _filter;
    f.query = _suche->text();
    // A box without a selection reports -1, which is read as entry 0.
    f.kind_entry = std::max(0, _typ_filter->currentIndex());
    f.rarity_entry = std::max(0, _rarity_filter->currentIndex());
    f.sort = std::max(0, _sortierung->currentIndex());
    return f;
}

std::vector<sim::LootView> InventoryWindow::_filtern(const std::vector<sim::LootView>& loot) const {
    return inventory::filtern(loot, filter_state(), [](const sim::LootView& l) { return PieceTexts::tooltip(l, false); });
}

void InventoryWindow::_auffrischen_inhalt() {
    // The snapshots are taken once at the start, so the labels, counts and cards drawn from them
    // agree with each other.
    const std::vector<sim::LootView> loot = sim_.loot();
    const std::vector<sim::BuyBackView> sold = sim_.sold_loot();
    const sim::EconomySnapshot eco = sim_.economy();
    const std::vector<sim::LootView> shown = _filtern(loot);
    _angezeigt_uids.clear();
    for (const sim::LootView& l : shown) _angezeigt_uids.insert(l.uid);
    // The sellable figures cover the shown pieces only, while worn counts the whole inventory.
    // With 5 shown pieces, 2 of them worn and 1 of the others locked, 2 are sellable.
    int64_t sellable = 0, sellable_sum = 0, worn = 0;
    for (const sim::LootView& l : shown)
        if (l.held.empty() && !l.locked) ++sellable, sellable_sum += l.wert;
    for (const sim::LootView& l : loot) worn += !l.held.empty();
    const int64_t all = int64_t(loot.size());
    _kopf->setText(Texts::qtr_fill("%s gold   ·   %s Tamahagane   ·   %d loot pieces   ·   %d worn",
                                   {kurz(eco.gold).toStdString(), kurz(eco.tamahagane).toStdString(), all, worn}));
    _verkaufe_alle->setText(Texts::qtr_fill("Sell shown (%d)", {sellable}));
    _verkaufe_alle->setToolTip(Texts::qtr_fill(
        "Sell %d filtered, unassigned and unlocked items for %s gold. Hidden, equipped and protected items are kept.",
        {sellable, kurz(sellable_sum).toStdString()}));
    const int64_t stash_count = int64_t(sim_.stash().size());
    const int64_t stash_cap = sim_.stash_capacity();
    _filter_knopfe["all"]->setText(Texts::qtr_fill("All (%d)", {all}));
    // Derived rather than counted: 12 pieces with 3 worn leave 9 unassigned. Locked pieces are
    // included, so this can exceed the number for sale.
    _filter_knopfe["unassigned"]->setText(Texts::qtr_fill("Unassigned (%d)", {all - worn}));
    _filter_knopfe["equipped"]->setText(Texts::qtr_fill("Equipped (%d)", {worn}));
    _filter_knopfe["sold"]->setText(Texts::qtr_fill("Sold (%d)", {int64_t(sold.size())}));
    _filter_knopfe["stash"]->setText(Texts::qtr_fill("Stash %d/%d", {stash_count, stash_cap}));
    _filter_knopfe["materials"]->setText(qv::ui::tr("Materials"));
    {
        // The button is checked to match _filter, which can change without a click, as in
        // preview_equipment. The group stays silent meanwhile.
        const QSignalBlocker block(_tab_group);
        _filter_knopfe[_filter]->setChecked(true);
    }
    _suchstand->setText(Texts::qtr_fill("%d of %d items shown", {int64_t(shown.size()), all}));
    const bool listing = inventory::listing_tab(_filter);
    _suche->setVisible(listing);
    _suche->setReadOnly(!listing);
    _typ_filter->setVisible(listing);
    _rarity_filter->setVisible(listing);
    _sortierung->setVisible(listing);
    _material_search->setVisible(_filter == "materials");
    // The stash and sold tabs do not list the filtered loot, so their own text replaces the "items
    // shown" line set above.
    if (_filter == "stash")
        _suchstand->setText(Texts::qtr_fill("Stash %d/%d · Inventory %d/%d",
                                            {stash_count, stash_cap, all, sim_.inventory_capacity()}));
    if (_filter == "sold")
        _suchstand->setText(Texts::qtr_fill("%d sold items available to buy back", {int64_t(sold.size())}));
    const bool vault = _filter == "materials", sold_tab = _filter == "sold";
    if (_inventory_heading)
        _inventory_heading->setText(qv::ui::tr(vault ? "MATERIALS VAULT" : sold_tab ? "SOLD EQUIPMENT" : "ARMORY  /  INVENTORY"));
    if (_inventory_subtitle)
        _inventory_subtitle->setText(qv::ui::tr(vault      ? "Equipment materials and your Harmony band."
                                                : sold_tab ? "Buy back one of the last 20 sold items at its sale price."
                                                           : "Equip your party. Forge stronger gear and combine matching items."));
    // The tab is checked as well, because sellable comes from the inventory and can be above 0
    // while other goods are on display.
    _verkaufe_alle->setEnabled(sellable > 0 && !vault && !sold_tab);
    // The order matters: the rebuild creates the blocks, the overlay is matched to them, and the
    // layout pass then looks at which blocks exist.
    _neu_bauen(shown, sim_.equipment_recipients());
    overlay_after_refresh(shown);
    _spalten_anpassen();
}

void InventoryWindow::_focus_equipment_card(int64_t index) {
    // Several requests before the timer fires share one run, and the latest index wins.
    _focus_pending = index;
    if (focus_scheduled_) return;
    focus_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        focus_scheduled_ = false;
        for (QPushButton* b : _sammlung->findChildren<QPushButton*>()) {
            // A missing property would convert to 0 and pass for the card of loot index 0, hence
            // the isValid test.
            if (b->property("gone").toBool() || !b->property("loot_index").isValid()) continue;
            if (b->property("loot_index").toLongLong() != _focus_pending) continue;
            b->setFocus(Qt::OtherFocusReason);
            _sicht_sichern(_collection_scroll, b);
            // Measures where the card's lower edge lies in the viewport and scrolls on by the
            // overhang: an edge at 430 in a viewport 400 high moves the bar by 30.
            const int bottom = b->mapTo(_collection_scroll->viewport(), QPoint(0, b->height())).y();
            const int over = bottom - _collection_scroll->viewport()->height();
            if (over > 0) _collection_scroll->verticalScrollBar()->setValue(_collection_scroll->verticalScrollBar()->value() + over);
            break;
        }
    });
}

// ---- layout pass

void InventoryWindow::_spalten_anpassen() {
    // Collects size, tab and present blocks as plain values. decide() turns them into one
    // decision, and the rest of the method mostly applies it to the widgets.
    inventory::LayoutInputs in;
    in.w = width();
    in.h = height();
    in.item_view = _item_view;
    in.tab = _filter;
    in.inspecting = inspecting();
    // A block marked "gone" counts as absent, although its pointer may still be set.
    in.has_synthesis = _synthese_block && !_synthese_block->property("gone").toBool();
    in.has_comparison = _vergleich_panel && !_vergleich_panel->property("gone").toBool();
    const inventory::LayoutDecision d = inventory::decide(in);
    place_overlay(d.detail_place, d.inspect_margin, d.big_view);
    for (QWidget* b : _details->findChildren<QWidget*>("InventoryInspectItem"))
        if (!b->property("gone").toBool()) b->setVisible(d.show_inspect_button);
    _content_row->setSpacing(d.content_spacing);
    _collection_scroll->setVisible(d.show_collection);
    _detail_column->setVisible(d.show_detail_column);
    _filter_reihe->setVisible(!d.hide_upper_rows);
    _suchzeile->setVisible(!d.hide_upper_rows);
    _detail_views->setVisible(d.show_view_tabs);
    _view_details->setText(d.details_tab_text);
    _view_synthesis->setText(qv::ui::tr("Synthesis"));
    _view_details->setChecked(_item_view);
    _view_synthesis->setChecked(!_item_view);
    synthese_platzieren(d);
    vergleich_platzieren(d);
    // The rarity filter moves between the two rows by width.
    const bool in_search = _search_layout->indexOf(_rarity_filter) >= 0;
    // Moved only when the wanted row differs from the current one, so an ordinary resize does not
    // shuffle the layouts.
    if (d.rarity_in_search_row != in_search) {
        if (d.rarity_in_search_row) {
            _filter_flow->removeWidget(_rarity_filter);
            // Position 1 puts it directly after the type filter.
            _search_layout->insertWidget(1, _rarity_filter);
        } else {
            _search_layout->removeWidget(_rarity_filter);
            _filter_flow->addWidget(_rarity_filter);
        }
        // The visibility is set again after the move, so the filter shows only on tabs that list
        // equipment.
        _rarity_filter->setVisible(inventory::listing_tab(_filter));
    }
    _layout_column->setSpacing(d.column_spacing);
    _layout_column->setContentsMargins(d.margin_lr, d.margin_tb, d.margin_lr, d.margin_tb);
    if (_header_plaque) _header_plaque->setVisible(d.show_header);
    _kopf->setVisible(d.show_status);
    _suchstand->setVisible(d.show_count);
    _feedback->setVisible(d.show_feedback);
    _anleitung->setVisible(d.show_hint);
    if (d.grid_columns != _grid_columns) {
        _grid_columns = d.grid_columns;
        // Re-place the cards in the new number of columns, order kept.
        std::vector<QWidget*> cards;
        // takeAt() hands over the layout item, which must be deleted here; the card itself stays a
        // child of the collection. Emptying the grid first keeps cards out of their old cells.
        while (QLayoutItem* item = _grid->takeAt(0)) {
            if (item->widget()) cards.push_back(item->widget());
            delete item;
        }
        // Fills row by row: with 3 columns, card 4 lands in row 1, column 1, counted from 0. The
        // column count must be at least 1, as it is the divisor.
        for (size_t i = 0; i < cards.size(); ++i)
            _grid->addWidget(cards[i], int(i) / _grid_columns, int(i) % _grid_columns);
    }
    if (_filter == "materials") material_arrange(d.materials_two_columns);
    if (_synthese_ring) _synthese_ring->setMinimumHeight(ring_min_height());
    // Remembered even when no picture exists at the moment, so the value is there for one built
    // later.
    _art_height = d.art_height;
    if (_detail_bild) _detail_bild->setFixedHeight(_art_height);
    // Deferred so that the visibility and margin changes above reach the size hints before the
    // root is measured.
    QTimer::singleShot(0, this, [this] { _wurzel_einpassen(); });
}

void InventoryWindow::_wurzel_einpassen() {
    if (!_root) return;
    const QSize min = _root->minimumSizeHint();
    // The root is fitted only if its minimum size fits into the window. With a minimum height of
    // 500 in a window 400 high, its geometry is left to the layout.
    if (min.width() > width() || min.height() > height()) return;
    if (_root->size() != size()) _root->setGeometry(rect());
}

// ---- small helpers

QLabel* InventoryWindow::_text(const QString& text, const QColor& colour, int px, bool elide) {
    auto* l = new QLabel(text);
    // Font sizes below 14 are raised to 14.
    l->setFont(MenuStyle::font(std::max(14, px)));
    // Plain text shows names and messages literally, even if they contain characters that look
    // like markup.
    l->setTextFormat(Qt::PlainText);
    MenuStyle::set_text_colour(l, colour);
    // An ignored width policy lets the label become narrower than its text, so a long line cannot
    // force the window wider.
    if (elide) l->setMinimumWidth(0), l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QPushButton* InventoryWindow::_knopf(const QString& text, const QString& name, const std::string& tip_key) {
    QPushButton* b = nullptr;
    if (!tip_key.empty()) {
        // Only buttons with a tip key become tip slots. The hero is stored when the button is
        // made, so a later change of hero reaches it only through a rebuild.
        auto* slot = new ItemTipSlot(nullptr, &sim_);
        slot->setProperty("tip_key", QString::fromStdString(tip_key));
        slot->setProperty("tip_hero", QString::fromStdString(tip_hero()));
        b = slot;
        b->setText(text);
    } else {
        b = new QPushButton(text);
    }
    if (!name.isEmpty()) b->setObjectName(name);
    b->setFont(MenuStyle::font(14));
    b->setMinimumHeight(36);
    return b;
}

void InventoryWindow::_sicht_sichern(QScrollArea* area, QWidget* control) {
    // A control outside the area's content is ignored, as scrolling to it would have no meaning.
    if (!area || !control || !area->widget() || !area->widget()->isAncestorOf(control)) return;
    area->ensureWidgetVisible(control, 0, 0);
}

std::string InventoryWindow::tip_hero() const {
    // The hero picked for comparison comes first, then the first member of the party. With an
    // empty party the result is an empty string, which callers must expect.
    if (!_vergleich_held.empty()) return _vergleich_held;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    return party.empty() ? std::string() : party.front().hero_id;
}

void InventoryWindow::feedback(const QString& text) { _feedback->setText(text); }

}  // namespace qv::ui
