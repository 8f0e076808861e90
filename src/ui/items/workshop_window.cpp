/*
 * Builds the workshop's widgets once, then moves them between the detail column and the stage to
 * suit the current mode and window size. refresh() is the path for data: it reads the loot,
 * compares it with _snapshot and the filter key, and either re-runs the modes' update steps or has
 * rebuild_list() refill _items and the list. Both ways of picking a piece, a row click and
 * preview_equipment(), end in _select(), which sets _selected_index, a position in _items. The
 * constructor must build the widgets, connect them and clear building_ before its first refresh().
 */
#include "ui/items/workshop_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "sim/canonical_json.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/items/engraving_codex_window.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "ui/items/reforge_reference_view.h"
#include "ui/items/salvage_reference_view.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

namespace {

constexpr int ROW_ICON = 28;
constexpr int TILE_ICON = 54;
constexpr int TILE_W = 104;

// These modes show the item list as a short strip inside the detail column. The others (Upgrade,
// Synthesis, Salvage) give it its own place on the stage.
bool selection_mode(const QString& m) {
    return m == "Engraving" || m == "Inscription" || m == "Decoration" || m == "Reforge";
}

// Yields a null pixmap when there is no icon for the kind, so rows and portraits are then drawn
// without a picture. The aspect ratio is kept, so the result can be narrower or lower than px.
QPixmap kind_pixmap(const std::string& kind, int px) {
    const view::Texture t = MenuStyle::icon(kind);
    if (!t) return {};
    return QPixmap::fromImage(t->scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Plain text format keeps Qt from reading names or translated strings as rich text. The label has
// no parent yet, so the caller must put it into a layout or reparent it.
QLabel* text_label(const char* name, const char* colour = items::TEXT, int px = 14) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The synthesis ring: a drawn circle with four icon places (three
// ingredients around, the result below), each 12 % of the ring's width and
// 16 % of its height.
class SynthesisRing : public QWidget {
public:
    // Fills the caller's array by reference and keeps a copy of the pointers, so the window can
    // set pixmaps and tooltips on the same labels the ring positions. The labels are children of
    // the ring and are deleted with it.
    explicit SynthesisRing(std::array<QLabel*, 4>& icons) {
        setObjectName("WorkshopSynthesisRing");
        for (QLabel*& icon : icons) {
            icon = new QLabel(this);
            icon->setAlignment(Qt::AlignCenter);
            icon->setObjectName("WorkshopRingIcon");
        }
        icons_ = icons;
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Centres as fractions of the ring's size, in the order of the icon array: three
        // ingredients, then the result. A ring of 400 x 300 gives icons of 48 x 48, and the first,
        // centred on (200, 60), gets its corner at (176, 36).
        static constexpr double CENTRES[4][2] = {{0.5, 0.2}, {0.25, 0.46}, {0.75, 0.46}, {0.5, 0.72}};
        const int w = int(width() * 0.12), h = int(height() * 0.16);
        for (int i = 0; i < 4; ++i)
            icons_[size_t(i)]->setGeometry(int(width() * CENTRES[i][0]) - w / 2, int(height() * CENTRES[i][1]) - h / 2,
                                           w, h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor gold = palette::qcolor(palette::GOLD);
        p.setPen(QPen(gold, 3));
        // Drawn before the icon frames and without a brush. The frames are filled and come later,
        // so they cover the circle's line where they meet it, and the icon labels, being child
        // widgets, paint over both.
        const QRectF circle(width() * 0.18, height() * 0.06, width() * 0.64, height() * 0.62);
        p.drawEllipse(circle);
        for (int i = 0; i < 4; ++i) {
            const QLabel* icon = icons_[size_t(i)];
            p.setPen(QPen(i == 3 ? gold : QColor(0x78, 0x61, 0x3c), 2));
            p.setBrush(QColor(0x15, 0x16, 0x1a));
            // The frame stands 3 px outside the label on each side, so it follows whatever
            // geometry resizeEvent() set.
            p.drawRoundedRect(icon->geometry().adjusted(-3, -3, 3, 3), 6, 6);
        }
    }

private:
    std::array<QLabel*, 4> icons_{};
};

}  // namespace

// ---- display rules

QString Workshop::_signed_percent(double fraction) { return items::signed_percent(fraction); }

QString Workshop::display_name(const std::string& id) { return items::title_case(id); }

// The wearer's name as the other windows show it (names are catalogue keys).
static QString wearer_of(const sim::LootView& p) {
    // Falls back to the raw id in held when the piece carries no name for its wearer. Callers test
    // held first, as an unassigned piece has nothing to show here.
    return p.traeger.empty() ? QString::fromStdString(p.held) : qv::ui::tr(p.traeger);
}

QString Workshop::_equipment_caption(const sim::LootView& p) {
    // The number shown is the inventory index plus one: index 4 reads "#5". Protection and wearer
    // are added only where they apply, and the name comes last. The search also matches against
    // this caption.
    QString out = "#" + QString::number(p.index + 1);
    if (p.locked) out += " · " + qv::ui::tr("Protected");
    if (!p.held.empty()) out += " · " + wearer_of(p);
    out += " · " + QString::fromStdString(view::piece_name(p.name, display_name(p.art).toStdString()).text());
    return out;
}

QString Workshop::_equipment_tile_label(const sim::LootView& p) {
    return display_name(p.art) + " #" + QString::number(p.index + 1);
}

// ---- build

Workshop::Workshop(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    AuxWindow::init(this, "workshop", {610, 460});
    build_widgets();
    wire();
    // refresh() returns at once while building_ is true, so this must come before the first
    // refresh and after all widgets exist.
    building_ = false;
    // The initial mode: no refresh here, as the mode does not change.
    _mode("Upgrade");
    refresh();
}

Workshop::~Workshop() = default;

Workshop* Workshop::oeffnen(QWidget* parent) {
    view::SimPort* sim = WindowContext::get().sim;
    return sim ? oeffnen(parent, *sim) : nullptr;
}

Workshop* Workshop::oeffnen(QWidget*, view::SimPort& sim) {
    // Writing an invalid QVariant removes the dynamic property, so the window no longer counts as
    // hidden by the dock.
    return AuxWindow::open_single<Workshop>("workshop", [&] { return new Workshop(sim); },
                                            [](Workshop* w) { w->setProperty(WindowOpeners::HIDDEN_BY_DOCK, QVariant()); });
}

void Workshop::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new BoxPanel(MenuStyle::frame());
    root->setObjectName("WorkshopRoot");
    outer->addWidget(root);
    _column = new QVBoxLayout(root);
    _column->setContentsMargins(16, 16, 16, 14);
    _column->setSpacing(6);
    MenuStyle::header(_column, this, "Inventory", qv::ui::tr("WORKSHOP / EQUIPMENT"),
                      qv::ui::tr("Inspect your equipment and available crafting systems."), true);

    // The tabs wrap onto a second line on a narrow window.
    auto* tabs = new QWidget;
    tabs->setObjectName("WorkshopTabs");
    auto* flow = new FlowLayout(tabs, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Mode& m : MODES) {
        auto* b = new QPushButton;
        b->setObjectName(QString("WorkshopTab_") + m.name);
        b->setProperty("mode", QString(m.name));
        b->setCheckable(true);
        b->setFont(MenuStyle::font(14));
        b->setMinimumHeight(34);
        _tabs.push_back(b);
        flow->addWidget(b);
    }
    _codex = new QPushButton;
    _codex->setObjectName("WorkshopCodex");
    _codex->setFont(MenuStyle::font(14));
    _codex->setMinimumHeight(34);
    flow->addWidget(_codex);
    _column->addWidget(tabs);
    _description = text_label("WorkshopDescription", palette::GOLD);
    _description->setMinimumHeight(20);
    _column->addWidget(_description);

    // The item panel: count line, search, list and the salvage "Clear".
    _item_panel = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    _item_panel->setObjectName("WorkshopItemPanel");
    auto* items_col = new QVBoxLayout(_item_panel);
    items_col->setContentsMargins(8, 8, 8, 8);
    items_col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    _count = text_label("WorkshopCount", items::DIM);
    _count->setWordWrap(false);
    head->addWidget(_count);
    _search = new QLineEdit;
    _search->setObjectName("WorkshopSearch");
    _search->setFont(MenuStyle::font(14));
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(30);
    head->addWidget(_search, 1);
    items_col->addLayout(head);
    _list = new ItemTipList(nullptr, &sim_);
    _list->setObjectName("WorkshopList");
    _list->setFont(MenuStyle::font(14));
    _list->setIconSize({ROW_ICON, ROW_ICON});
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setUniformItemSizes(true);
    items_col->addWidget(_list, 1);
    _clear = new QPushButton;
    _clear->setObjectName("WorkshopClear");
    _clear->setFont(MenuStyle::font(14));
    _clear->hide();
    items_col->addWidget(_clear);

    // The detail column, scrolling vertically.
    _detail = new QWidget;
    _detail->setObjectName("WorkshopDetail");
    _detail_column = new QVBoxLayout(_detail);
    _detail_column->setContentsMargins(6, 0, 6, 0);
    _detail_column->setSpacing(6);
    _target_heading = text_label("WorkshopTargetHeading", "e5cfac", 16);
    // The portrait stands beside the selection text.
    _portrait_row = new QWidget;
    _portrait_row->setObjectName("WorkshopPortraitRow");
    auto* portrait_row = new QHBoxLayout(_portrait_row);
    portrait_row->setContentsMargins(0, 0, 0, 0);
    portrait_row->setSpacing(12);
    _portrait = new QLabel;
    _portrait->setObjectName("WorkshopPortrait");
    _portrait->setAlignment(Qt::AlignCenter);
    _selection = text_label("WorkshopSelection");
    portrait_row->addWidget(_portrait, 0, Qt::AlignTop);
    portrait_row->addWidget(_selection, 1);
    _preview = text_label("WorkshopPreview");
    _ring = new SynthesisRing(_ring_icons);
    _detail_scroll = new QScrollArea;
    _detail_scroll->setObjectName("WorkshopDetailScroll");
    // The content takes the viewport's width, which makes the labels wrap instead of running past
    // the edge, where no horizontal bar could reach them.
    _detail_scroll->setWidgetResizable(true);
    _detail_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _detail_scroll->setFrameShape(QFrame::NoFrame);
    _detail_scroll->setWidget(_detail);

    _reference = new ReforgeReferenceView;
    _reference->build();
    _reference_scroll = new QScrollArea;
    _reference_scroll->setObjectName("WorkshopReferenceScroll");
    _reference_scroll->setWidgetResizable(true);
    _reference_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _reference_scroll->setFrameShape(QFrame::NoFrame);
    _reference_scroll->setWidget(_reference);

    _stage = new QHBoxLayout;
    _stage->setSpacing(12);
    _column->addLayout(_stage, 1);

    _action = new QPushButton;
    _action->setObjectName("WorkshopAction");
    _action->setFont(MenuStyle::font(15));
    _action->setMinimumHeight(40);
    _action->setEnabled(false);
    _column->addWidget(_action);
    // These three builders must run before the loop below, which dereferences the panels and
    // labels they create, and before retranslate_fixed(), which sets the text of
    // _materials_heading and the kind buttons.
    build_engraving_widgets();
    build_decoration_widgets();
    build_salvage_widgets();
    // Parts a mode leaves out of the layout stay children of the column.
    for (QWidget* w : {_ring, _kind_row, _materials_panel, _effects_panel, static_cast<QWidget*>(_after),
                       static_cast<QWidget*>(_cost), _hero_panel, static_cast<QWidget*>(_salvage_view), _shrine,
                       static_cast<QWidget*>(_salvage_line)}) {
        // A widget without a parent would open as a window of its own if shown. Hiding it as well
        // keeps it out of sight until _layout() places it.
        w->setParent(_detail);
        w->hide();
    }
    retranslate_fixed();
}

void Workshop::retranslate_fixed() {
    // The untranslated key stays in a property of the button, so the text can be set again after a
    // language change without reading the old translation back.
    for (QPushButton* b : _tabs) b->setText(qv::ui::tr(b->property("mode").toString().toStdString()));
    _search->setPlaceholderText(qv::ui::tr("Search equipment"));
    _codex->setText(qv::ui::tr("Engraving Codex"));
    _clear->setText(qv::ui::tr("Clear"));
    for (QPushButton* b : _kind_buttons) b->setText(qv::ui::tr(b->property("label").toString().toStdString()));
    _materials_heading->setText(qv::ui::tr("MATERIALS"));
}

void Workshop::wire() {
    for (QPushButton* b : _tabs)
        connect(b, &QPushButton::clicked, this, [this, b] { _mode(b->property("mode").toString()); });
    // Typing, the clear button and callers' clearing all drop the selection.
    connect(_search, &QLineEdit::textChanged, this, [this] { refresh(true); });
    connect(_list, &QListWidget::itemSelectionChanged, this, [this] {
        // One signal serves two selection modes. With multiple selection the marked rows form the
        // salvage batch and _selected_index is not touched; with single selection the one row goes
        // to _select(). An empty single selection is ignored, so the piece last shown stays
        // selected.
        if (_list->selectionMode() != QAbstractItemView::SingleSelection) {
            _salvage_selection_refresh();  // the salvage batch
            return;
        }
        const QList<QListWidgetItem*> rows = _list->selectedItems();
        if (!rows.isEmpty()) _select(rows.front()->data(Qt::UserRole).toLongLong());
    });
    connect(_action, &QPushButton::clicked, this, &Workshop::act);
    connect(_codex, &QPushButton::clicked, this, [this] { EngravingCodexWindow::oeffnen(this, sim_); });
    auto& s = sim_.sim_signals();
    // Takes any arguments, so one handler fits signals with different parameters. Frequent signals
    // cost little more than a comparison, as refresh() rebuilds the list only when something shown
    // in it has changed.
    const auto again = [this](auto&&...) { refresh(); };
    connections_.push_back(s.loot_found.connect_scoped(again));
    connections_.push_back(s.loot_changed.connect_scoped(again));
    connections_.push_back(s.gold_changed.connect_scoped(again));
    connections_.push_back(s.league_changed.connect_scoped(again));
    connections_.push_back(s.training_changed.connect_scoped(again));
    connections_.push_back(s.hero_leveled.connect_scoped(again));
}

QPushButton* Workshop::tab(const QString& mode) const {
    for (QPushButton* b : _tabs)
        if (b->property("mode").toString() == mode) return b;
    return nullptr;
}

// ---- modes

void Workshop::_mode(const QString& mode) {
    const auto it = std::find_if(MODES.begin(), MODES.end(), [&](const Mode& m) { return mode == m.name; });
    if (it == MODES.end()) return;
    // Read before _current_mode is overwritten. Pressing the current tab again still redoes the
    // texts, layout and updates, but skips the refresh and the scroll reset.
    const bool changed = _current_mode != mode;
    _current_mode = mode;
    // Entering Salvage starts its Salvage sub-mode (which lays the view out
    // again); the Salvage tab pressed again keeps the Convert sub-mode.
    if (changed && mode == "Salvage") _salvage_view->show_mode("Salvage");
    // Has to follow the sub-mode switch above, because salvage_preview_on() decides whether rows
    // are picked one at a time or marked as a batch.
    _list->setSelectionMode(salvage_preview_on() ? QAbstractItemView::MultiSelection
                                                 : QAbstractItemView::SingleSelection);
    const bool converting = mode == "Salvage" && !salvage_preview_on();
    _description->setText(qv::ui::tr(converting ? CONVERT_TEXT : it->description));
    // Puts the button into its disabled state first. The updates run afterwards, so a mode that
    // can act sets its own text and state over this, and one that doesn't leaves the button off.
    set_action(Texts::qtr_fill("%s unavailable", {std::string(it->name)}), false, qv::ui::tr(UNAVAILABLE_TIP));
    for (QPushButton* b : _tabs) b->setChecked(b->property("mode").toString() == mode);
    _layout();
    run_updates();
    if (!changed) return;
    _reforge_note_uid.clear();
    // The mode is part of filter_key(), so a list drawn for the previous mode is rebuilt here
    // under the new mode's filter. A selected piece survives if it still has a row.
    refresh();
    if (mode == "Salvage") {
        // The refresh may have highlighted the kept piece again, which in multiple selection would
        // already count as part of the batch. The batch has to start empty. With signals blocked
        // the list's handler does not run, hence the direct call to _salvage_selection_refresh()
        // below.
        const QSignalBlocker block(_list);
        _list->clearSelection();
    }
    _salvage_selection_refresh();
    _detail_scroll->verticalScrollBar()->setValue(0);
    _reference_scroll->verticalScrollBar()->setValue(0);
}

void Workshop::set_action(const QString& text, bool enabled, const QString& tooltip) {
    _action->setText(text);
    _action->setEnabled(enabled);
    _action->setToolTip(tooltip);
}

void Workshop::run_updates() {
    _update_synthesis();
    _update_upgrade();
    _update_reforge();
    _update_decoration();
    _update_salvage();
    _update_engraving();
}

// ---- refresh

std::vector<sim::LootView> Workshop::read_loot() const { return sim_.loot(); }

// Turns the pieces into one string, so two views can be compared in full without a field-by-field
// test. Without the value, two lists that differ only in "wert" compare equal, which lets
// refresh() keep the selection when nothing but prices moved.
std::string Workshop::serialise(const std::vector<sim::LootView>& loot, bool with_value) {
    sim::StateJson list = sim::StateJson::array();
    for (const sim::LootView& l : loot) {
        sim::StateJson one;
        sim::to_json(one, l);
        if (!with_value) one.erase("wert");
        list.push_back(std::move(one));
    }
    return sim::canonical_json(list);
}

std::string Workshop::filter_key() const {
    // Holds what changes the rows besides the loot itself: mode, engraving kind and language. With
    // kind "blade" in Engraving it starts "Engraving/blade/". The search text is not part of it,
    // so the search field asks for a rebuild through refresh(true).
    return _current_mode.toStdString() + "/" + _engraving_kind + "/" + Texts::language();
}

// Reads the port again and compares with the value included, so even a change of price alone makes
// the shown view stale.
bool Workshop::stale() const { return serialise(read_loot(), true) != _snapshot; }

bool Workshop::selection_valid() const {
    return _selected_index >= 0 && _selected_index < int64_t(_items.size());
}

const sim::LootView* Workshop::selected() const {
    // The pointer leads into _items, which rebuild_list() replaces. Don't hold it across a refresh
    // or across a command that may cause one.
    return selection_valid() ? &_items[size_t(_selected_index)] : nullptr;
}

void Workshop::refresh(bool clear_selection) {
    if (building_) return;
    const std::vector<sim::LootView> loot = read_loot();
    const std::string snapshot = serialise(loot, true);
    const std::string key = filter_key();
    // Nothing in the rows has changed, so the list, its scroll position and the selection stay as
    // they are. The updates still run, since signals such as gold_changed arrive here without any
    // change to the loot.
    if (rendered_once_ && snapshot == _snapshot && key == _rendered_filter && !clear_selection) {
        _update_upgrade();
        _update_reforge();
        _update_decoration();
        _update_salvage();
        _update_engraving();
        if (_current_mode == "Synthesis") _update_synthesis();
        return;
    }
    int64_t keep = -1;
    if (!clear_selection && selection_valid()) {
        // Same pieces in the same order, value aside: the old index still points at the same
        // piece, even one without a uid.
        if (serialise(loot, false) == serialise(_items, false)) {
            keep = _selected_index;
        } else if (const sim::LootView& old = _items[size_t(_selected_index)]; !old.uid.empty()) {
            // The list has changed, so the piece is looked up by uid. If piece 0 is gone, the
            // selected piece moves from index 2 to 1 and keep becomes 1. If its wearer has
            // changed, keep stays -1 and the selection is dropped, as it is for a changed list
            // when the piece has no uid.
            for (const sim::LootView& l : loot)
                if (l.uid == old.uid) {
                    if (l.held == old.held) keep = l.index;
                    break;
                }
        }
    }
    rebuild_list(loot, snapshot, keep);
}

void Workshop::rebuild_list(const std::vector<sim::LootView>& loot, const std::string& snapshot, int64_t keep) {
    ++rebuilds_;
    rendered_once_ = true;
    _snapshot = snapshot;
    _rendered_filter = filter_key();
    _items = loot;
    // Reset before the list is filled. It is set again only through _select() below, so a piece
    // that has lost its row to a filter doesn't stay selected unseen.
    _selected_index = -1;
    // Clearing and reselecting would otherwise emit itemSelectionChanged and run _select() or the
    // batch refresh on a half-filled list. The blocker holds to the end of the method, which calls
    // these steps itself.
    const QSignalBlocker block(_list);
    _list->clear();
    const QString needle = _search->text().trimmed().toLower();
    for (const sim::LootView& p : _items) {
        if (_current_mode == "Engraving" && p.art != _engraving_kind) continue;
        if (_current_mode == "Inscription" && p.grad < items::INSCRIPTION_MIN_GRADE) continue;
        const QString caption = _equipment_caption(p);
        if (!needle.isEmpty()) {
            // The raw fields are searched along with the translated caption, so both a catalogue
            // key and the displayed name find a piece. As it is a substring test, "#3" finds the
            // pieces with index 2 and index 29 alike.
            const QString hay = (QString::fromStdString(p.name) + " " + QString::fromStdString(p.art) + " " +
                                 QString::fromStdString(p.held) + " " + QString::fromStdString(p.traeger) + " " +
                                 caption)
                                    .toLower();
            if (!hay.contains(needle)) continue;
        }
        // The icon is made at tile size even for rows. The list can draw it smaller at ROW_ICON,
        // so switching to the grid needs no new icons.
        auto* row = new QListWidgetItem(QIcon(kind_pixmap(p.art, TILE_ICON)), grid_on_ ? _equipment_tile_label(p) : caption);
        // The row carries the inventory index, not its own position. If a filter leaves pieces 1
        // and 4, rows 0 and 1 hold the values 1 and 4. Code that starts from a row must read this
        // value.
        row->setData(Qt::UserRole, qlonglong(p.index));
        row->setToolTip(caption);
        _list->addItem(row);
    }
    _count->setText(Texts::qtr_fill("Equipment (%d / %d)", {int64_t(_list->count()), int64_t(_items.size())}));
    set_no_selection_text();
    _reference->set_equipment(sim::LootView{});
    _portrait->clear();
    _shrine_state->setText(qv::ui::tr("No equipment selected"));
    // keep may name a piece that the filter or search has left out. Then there is no row, the
    // selection is dropped and the updates run without a piece.
    QListWidgetItem* kept = keep >= 0 ? row_of(keep) : nullptr;
    if (kept) {
        kept->setSelected(true);
        // NoUpdate moves only the current item. The row has already been selected, and the default
        // command could alter the selection again.
        _list->setCurrentItem(kept, QItemSelectionModel::NoUpdate);
        _select(keep);
    } else {
        run_updates();
    }
    _update_salvage_quick_select();
    _salvage_selection_refresh();
}

void Workshop::set_no_selection_text() {
    const char* text = _items.empty()         ? "No equipment yet. Defeat bosses to find gear."
                       : _list->count() == 0 ? "No matching equipment. Clear or change your search."
                                             : "Select equipment to inspect it.";
    _selection->setText(qv::ui::tr(text));
}

QListWidgetItem* Workshop::row_of(int64_t index) const {
    for (int r = 0; r < _list->count(); ++r)
        if (_list->item(r)->data(Qt::UserRole).toLongLong() == index) return _list->item(r);
    return nullptr;
}

std::vector<int64_t> Workshop::row_indices() const {
    std::vector<int64_t> out;
    for (int r = 0; r < _list->count(); ++r) out.push_back(_list->item(r)->data(Qt::UserRole).toLongLong());
    return out;
}

QStringList Workshop::ring_tooltips() const {
    QStringList out;
    for (const QLabel* l : _ring_icons) out << l->toolTip();
    return out;
}

// ---- selection

void Workshop::_select(int64_t index) {
    if (index < 0 || index >= int64_t(_items.size())) return;
    // The value comes from a piece's index but is used as a position in _items, so the port's list
    // must have each piece at the place its index names.
    _selected_index = index;
    const sim::LootView& p = _items[size_t(index)];
    _reference->set_equipment(p);
    _shrine_state->setText(qv::ui::tr("Selected equipment · Inspection only"));
    // _layout() fixes the portrait's size, so its minimum height is its real height. A 64 px
    // portrait gets a 56 px icon, a 160 px one 152 px, and the icon never goes below 32 px.
    _portrait->setPixmap(kind_pixmap(p.art, std::max(32, _portrait->minimumHeight() - 8)));
    const QString wearer = p.held.empty() ? qv::ui::tr("Unassigned")
                                          : Texts::qtr_fill("Assigned to: %s", {wearer_of(p).toStdString()});
    QString text = Texts::qtr_fill("%s %s\nBonus: +%d%%\n%s",
                                   {qv::ui::tr(p.name).toStdString(), display_name(p.art).toStdString(),
                                    ReforgeReferenceView::whole_percent(p.bonus), wearer.toStdString()});
    if (p.locked) text += "\n" + qv::ui::tr("Protected from sale and synthesis.");
    _selection->setText(text);
    run_updates();
    if (_current_mode == "Salvage") _salvage_selection_refresh();
}

bool Workshop::preview_equipment(qint64 index) {
    if (index < 0 || index >= qint64(_items.size())) return false;
    if (QListWidgetItem* row = row_of(index)) {
        // The signal would call _select() a second time for the same row. A piece without a row in
        // the current list is still shown in the details and counts as success.
        const QSignalBlocker block(_list);
        _list->clearSelection();
        row->setSelected(true);
        _list->setCurrentItem(row, QItemSelectionModel::NoUpdate);
    }
    _select(index);
    return true;
}

// ---- layout

void Workshop::set_row_texts() {
    // Changes the text of the rows in place, so a switch between grid and rows keeps the selection
    // and the marked batch, which a rebuild would lose or reduce.
    for (int r = 0; r < _list->count(); ++r) {
        QListWidgetItem* row = _list->item(r);
        const int64_t i = row->data(Qt::UserRole).toLongLong();
        if (i < 0 || i >= int64_t(_items.size())) continue;
        const sim::LootView& p = _items[size_t(i)];
        row->setText(grid_on_ ? _equipment_tile_label(p) : _equipment_caption(p));
        row->setToolTip(_equipment_caption(p));
    }
}

void Workshop::_layout() {
    // A call that comes before build_widgets() has created the stage has nothing to arrange.
    if (_stage == nullptr) return;
    const QString& m = _current_mode;
    const bool wide = width() >= 1000 && height() >= 600;
    const bool salvage_preview = salvage_preview_on();
    const bool selecting = selection_mode(m);

    // Salvage grid: tiles on a large window, else one column of rows.
    const bool grid = salvage_preview && width() >= 1300 && height() >= 700;
    if (grid != grid_on_) {
        // Set before the call, as set_row_texts() reads it to choose between tile label and
        // caption.
        grid_on_ = grid;
        set_row_texts();
    }
    _list->setViewMode(grid ? QListView::IconMode : QListView::ListMode);
    _list->setIconSize(grid ? QSize(TILE_ICON, TILE_ICON) : QSize(ROW_ICON, ROW_ICON));
    // A tile cell is 104 x 94 px: the 54 px icon plus 40 px for the label. An invalid QSize turns
    // the grid off again, so the rows take their own height.
    _list->setGridSize(grid ? QSize(TILE_W, TILE_ICON + 40) : QSize());
    _list->setResizeMode(QListView::Adjust);
    _list->setWrapping(grid);
    _list->setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    _item_panel->setMinimumWidth(grid ? 480 : 0);
    _item_panel->setMaximumWidth(grid ? 480 : QWIDGETSIZE_MAX);

    // Take every placed part out, then put them in the mode's order.
    for (QBoxLayout* l : {static_cast<QBoxLayout*>(_detail_column), static_cast<QBoxLayout*>(_stage)})
        while (QLayoutItem* it = l->takeAt(0)) delete it;
    // Deleting the layout items above leaves their widgets alive. A narrow Decoration or Reforge
    // layout has moved the reference view out of its scroll area, so it is put back here, and each
    // pass starts from the same state.
    if (_reference_scroll->widget() != _reference) _reference_scroll->setWidget(_reference);

    _target_heading->setText(m == "Decoration" || m == "Reforge" ? qv::ui::tr("CURRENT EQUIPMENT")
                                                                  : qv::ui::tr("TARGET EQUIPMENT"));
    const bool ring = m == "Synthesis" && width() >= 800 && height() >= 600;
    const bool preview_first = m == "Upgrade" || m == "Synthesis";
    const bool portrait = !preview_first || wide;
    const bool reference = m == "Decoration" || m == "Reforge";
    const bool reference_column = reference && wide;
    _reference->set_mode(m);

    if (preview_first) {
        _detail_column->addWidget(_preview);
        if (ring) _detail_column->addWidget(_ring);
    }
    const bool marking = m == "Engraving" || m == "Inscription";
    if (m == "Decoration") _detail_column->addWidget(_hero_panel);
    if (selecting) {
        _detail_column->addWidget(_target_heading);
        if (m == "Engraving") _detail_column->addWidget(_kind_row);
        _item_panel->setFixedHeight(m == "Engraving" || m == "Inscription" ? 164 : 140);
        _detail_column->addWidget(_item_panel);
    } else {
        // setFixedHeight() in the other branch sets both minimum and maximum. Both must be
        // released here, or the list would stay a short strip after leaving a selecting mode.
        _item_panel->setMinimumHeight(0);
        _item_panel->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    _detail_column->addWidget(_portrait_row);
    if (marking) {
        _detail_column->addWidget(_after);
        _detail_column->addWidget(_cost);
        if (!wide) {
            _detail_column->addWidget(_materials_panel);
            _detail_column->addWidget(_effects_panel);
        }
    }
    if (!preview_first && !marking) _detail_column->addWidget(_preview);
    if (m == "Salvage") {
        _detail_column->addWidget(_salvage_view);
        if (salvage_preview) _detail_column->addWidget(_salvage_line);
    }
    if (reference && !reference_column) {
        // takeWidget() releases the view from the scroll area before the detail column adopts it.
        // The details then scroll as one piece instead of one scroll area inside another.
        _reference_scroll->takeWidget();
        _detail_column->addWidget(_reference);
    }
    _detail_column->addStretch(1);

    if (!selecting) _stage->addWidget(_item_panel, 1);
    if (salvage_preview && wide) {
        _stage->addWidget(_shrine);
        // About a third of the window within limits: at 1000 px wide the shrine gets 340 px, at
        // 1300 px the 442 px are cut to 420.
        _shrine->setFixedWidth(std::clamp(int(width() * 0.34), 290, 420));
    }
    if (marking && wide) {
        _stage->addWidget(_materials_panel);
        _stage->addWidget(_effects_panel);
        _materials_panel->setFixedWidth(int(width() * 0.29));
        _effects_panel->setFixedWidth(int(width() * 0.26));
    } else {
        // Undoes the fixed widths of the wide layout, so the panels can fill the detail column
        // when they are stacked there.
        for (QWidget* panel : {_materials_panel, _effects_panel}) {
            panel->setMinimumWidth(0);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    // The order of the calls sets the sides: Decoration has the reference to the left of the
    // details, Reforge to the right.
    if (reference_column && m == "Decoration") _stage->addWidget(_reference_scroll);
    _stage->addWidget(_detail_scroll, 1);
    if (reference_column && m == "Reforge") _stage->addWidget(_reference_scroll);
    if (reference_column) {
        _reference_scroll->setFixedWidth(std::max(200, int(width() * 0.30)));
    } else {
        _reference_scroll->setMinimumWidth(0);
        _reference_scroll->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    _item_panel->show();
    _detail_scroll->show();
    _target_heading->setVisible(selecting);
    _portrait->setVisible(portrait);
    // Decoration stacks the hero panel above the portrait, which keeps the
    // small size there so that the window's action stays in view.
    const int portrait_h = !wide ? 64 : m == "Reforge" ? 160 : (m == "Engraving" || m == "Inscription") ? 100 : 64;
    _portrait->setFixedSize(portrait_h, portrait_h);
    _preview->setVisible(preview_first);
    _kind_row->setVisible(m == "Engraving");
    _codex->setVisible(m == "Engraving");
    for (QWidget* w : {static_cast<QWidget*>(_after), static_cast<QWidget*>(_cost), _materials_panel, _effects_panel})
        w->setVisible(marking);
    _effects_heading->setText(qv::ui::tr(m == "Inscription" ? "INSCRIPTIONS" : "ENGRAVINGS"));
    if (marking) _materials_text->setText(_shards_text());
    _hero_panel->setVisible(m == "Decoration");
    if (m == "Decoration") {
        _refresh_decoration_hero();
        // start() on a running timer begins its interval anew. Without the check, a series of
        // resize events would keep putting the poll off.
        if (!_hero_poll->isActive()) _hero_poll->start();
    } else {
        // The hero panel shows only in Decoration, so neither timer should keep working behind the
        // other modes.
        _hero_poll->stop();
        _hero_anim->stop();
    }
    _ring->setVisible(ring);
    // Sizes the ring from the window, within limits: a window of 1000 x 600 gives a ring of 400 x
    // 181.
    if (ring)
        _ring->setFixedSize(std::clamp(int(width() * 0.40), 235, 450), std::clamp(int(height() * 0.302), 178, 340));
    _reference_scroll->setVisible(reference_column);
    _reference->setVisible(reference);
    _salvage_view->setVisible(m == "Salvage");
    _salvage_line->setVisible(salvage_preview);
    _clear->setVisible(salvage_preview);
    _shrine->setVisible(salvage_preview && wide);
    if (selection_valid()) {
        const sim::LootView& p = _items[size_t(_selected_index)];
        // The portrait may just have changed size, so the icon is scaled again from its source, by
        // the same rule as in _select().
        _portrait->setPixmap(kind_pixmap(p.art, std::max(32, portrait_h - 8)));
    }
}

void Workshop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layout();
}

void Workshop::changeEvent(QEvent* event) {
    // Until all tabs exist the event is only passed on, as the widgets to be retranslated may not
    // be there yet. Rows in the old language are replaced at the next refresh(), since
    // filter_key() contains the language.
    if (event->type() == QEvent::LanguageChange && _tabs.size() == MODES.size()) {
        retranslate_fixed();
        const QString mode = _current_mode;
        const auto it = std::find_if(MODES.begin(), MODES.end(), [&](const Mode& m) { return mode == m.name; });
        if (it != MODES.end()) _description->setText(qv::ui::tr(it->description));
        _layout();
    }
    QWidget::changeEvent(event);
}

// ---- action dispatch

void Workshop::act() {
    // Engraving and Inscription share one step. Salvage chooses by the same test that sets the
    // list's selection mode, so a marked batch goes to _salvage() and a single piece to
    // _convert().
    if (_current_mode == "Upgrade") _upgrade();
    else if (_current_mode == "Synthesis") _synthesize();
    else if (_current_mode == "Reforge") _reforge();
    else if (_current_mode == "Engraving" || _current_mode == "Inscription") _engrave();
    else if (_current_mode == "Decoration") _decorate();
    else if (_current_mode == "Salvage") salvage_preview_on() ? _salvage() : _convert();
}

}  // namespace qv::ui
