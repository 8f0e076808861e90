// The workshop's Salvage mode: several free, unprotected pieces selected at
// once, previewed in the shrine's tray and dismantled together into
// Tamahagane; and its Convert sub-mode, in which one piece changes its kind
// for Tamahagane. Yields, costs and refusals are the game's.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "ui/items/reforge_reference_view.h"
#include "ui/items/salvage_reference_view.h"
#include "ui/items/workshop_window.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// Edge length of a tray slot. The icon is 8 pixels smaller, 36 in all, which leaves 4 pixels on
// each side of a square icon for the slot's border and some air.
constexpr int TRAY_PX = 44;

// A kind without a texture gives a null pixmap, so its slot looks empty although the tooltip still
// names the piece.
QPixmap tray_icon(const std::string& kind) {
    const view::Texture t = MenuStyle::icon(kind);
    if (!t) return {};
    return QPixmap::fromImage(t->scaled(TRAY_PX - 8, TRAY_PX - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

// _clear has to exist before this runs, as it is connected and given its tooltip here. The view's
// signals lead to the sub-mode, convert and quick-select handlers further down.
void Workshop::build_salvage_widgets() {
    _salvage_view = new SalvageReferenceView;
    connect(_salvage_view, &SalvageReferenceView::mode_changed, this, [this](const QString& m) { _alchemy_mode(m); });
    connect(_salvage_view, &SalvageReferenceView::convert_target_chosen, this,
            [this](const QString& kind) { _convert_choose(kind.toStdString()); });
    connect(_salvage_view, &SalvageReferenceView::quick_select_requested, this, [this] { _salvage_quick_select(); });
    connect(_clear, &QPushButton::clicked, this, [this] { _salvage_clear(); });

    _shrine = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    _shrine->setObjectName("WorkshopShrine");
    auto* col = new QVBoxLayout(_shrine);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);
    auto* tray = new QHBoxLayout;
    tray->setSpacing(6);
    // The loop variable is a reference to the pointer, so the new labels end up in _tray itself,
    // where the selection refresh and tray_tooltips() find them.
    for (QLabel*& slot : _tray) {
        slot = new QLabel;
        slot->setObjectName("WorkshopTraySlot");
        slot->setFixedSize(TRAY_PX, TRAY_PX);
        slot->setAlignment(Qt::AlignCenter);
        slot->setStyleSheet("background: #0d0e11; border: 1px solid #78613c; border-radius: 6px;");
        tray->addWidget(slot);
    }
    tray->addStretch(1);
    col->addLayout(tray);
    _shrine_state = new QLabel;
    _shrine_state->setObjectName("WorkshopShrineState");
    _shrine_state->setFont(MenuStyle::font(14));
    _shrine_state->setStyleSheet(QString("color: #%1;").arg(items::TEXT));
    _shrine_state->setWordWrap(true);
    col->addWidget(_shrine_state);
    col->addStretch(1);

    _salvage_line = new QLabel;
    _salvage_line->setObjectName("WorkshopSalvageLine");
    _salvage_line->setFont(MenuStyle::font(14));
    _salvage_line->setStyleSheet(QString("color: #%1;").arg(items::TEXT));
    _salvage_line->setWordWrap(true);
    _clear->setToolTip(qv::ui::tr("Clear the preview selection. Equipment stays in inventory."));
}

bool Workshop::salvage_preview_on() const {
    // The test of _salvage_view makes this usable before the widgets are built. The methods that
    // work on several selected pieces use it as their gate, so they do nothing in Convert.
    return _current_mode == "Salvage" && _salvage_view && _salvage_view->current_mode() == "Salvage";
}

QStringList Workshop::tray_tooltips() const {
    QStringList out;
    for (const QLabel* l : _tray) out << l->toolTip();
    return out;
}

// ---- sub-modes

void Workshop::_alchemy_mode(const QString& sub_mode) {
    if (_current_mode != "Salvage") return;
    _description->setText(qv::ui::tr(sub_mode == "Convert" ? CONVERT_TEXT : MODES[6].description));
    // A placeholder for the button. The _update_salvage call further down replaces it with the
    // state of the sub-mode that is now active.
    set_action(Texts::qtr_fill("%s unavailable", {sub_mode.toStdString()}), false, qv::ui::tr(UNAVAILABLE_TIP));
    const bool single = sub_mode == "Convert";
    if (single && _list->selectionMode() != QAbstractItemView::SingleSelection) {
        // Only the last selected row in list order stays.
        QListWidgetItem* last = nullptr;
        for (int r = 0; r < _list->count(); ++r)
            if (_list->item(r)->isSelected()) last = _list->item(r);
        // The selection mode and the selection change together with signals blocked. Otherwise the
        // list's handlers could run in between, with the kept row not yet selected again.
        const QSignalBlocker block(_list);
        _list->setSelectionMode(QAbstractItemView::SingleSelection);
        _list->clearSelection();
        if (last) last->setSelected(true);
    } else {
        _list->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::MultiSelection);
    }
    // A kind chosen earlier belongs to an earlier visit, so Convert opens without a target.
    _convert_target.clear();
    // This reads the view's sub-mode. On a change to Convert it counts no rows, which empties the
    // tray, the previews and the total.
    _salvage_selection_refresh();
    _layout();
    _update_salvage();
    _detail_scroll->verticalScrollBar()->setValue(0);
}

// ---- selection

void Workshop::_salvage_selection_refresh() {
    // These pointers lead into _items, so nothing called in this method while they are in use may
    // rebuild that vector.
    std::vector<const sim::LootView*> rows;
    const bool counting = salvage_preview_on();
    _salvage_previews.clear();
    _salvage_total = 0;
    if (counting)
        for (int r = 0; r < _list->count(); ++r) {
            if (!_list->item(r)->isSelected()) continue;
            const int64_t i = _list->item(r)->data(Qt::UserRole).toLongLong();
            if (i < 0 || i >= int64_t(_items.size())) continue;
            rows.push_back(&_items[size_t(i)]);
            // A piece without a preview still counts as selected and can take a tray slot, but it
            // adds nothing to the total and is missing from _salvage_previews, which _salvage
            // works through.
            if (const auto preview = sim_.salvage_preview(i)) {
                _salvage_previews.push_back({i, *preview});
                _salvage_total += preview->shards;
            }
        }
    // Each slot is emptied first and then filled in list order. Pieces beyond the last slot are
    // not drawn, yet they remain in the count and the total.
    for (size_t k = 0; k < _tray.size(); ++k) {
        _tray[k]->clear();
        _tray[k]->setToolTip(qv::ui::tr("Empty preview slot"));
        if (k < rows.size()) {
            const sim::LootView& p = *rows[k];
            _tray[k]->setPixmap(tray_icon(p.art));
            _tray[k]->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · Preview only",
                                                 {qv::ui::tr(p.name).toStdString(), display_name(p.art).toStdString(),
                                                  p.bonus * 100.0}));
        }
    }
    _clear->setEnabled(!rows.empty());
    const int64_t n = int64_t(rows.size());
    const QString count = Texts::qtr_fill(n == 1 ? "%d item selected" : "%d items selected", {n});
    const QString gain = Texts::qtr_fill("+%d Tamahagane", {_salvage_total});
    _shrine_state->setText(rows.empty() ? qv::ui::tr("No equipment selected") : count + " · " + gain);
    // The previews are complete at this point, so the estimate and the button can be worked out
    // from them.
    _update_salvage();
    QString line = rows.empty() ? qv::ui::tr("No equipment selected for preview.") : count + " · " + gain;
    if (n > 5) line += " " + qv::ui::tr("First five shown in the shrine.");
    _salvage_line->setText(line);
    if (!counting) return;
    // With nothing selected the details are reset as well: no selected index, no portrait, and a
    // default piece in the reference view. _update_salvage runs again because the selected index
    // has changed since the call above.
    if (rows.empty()) {
        _selected_index = -1;
        _portrait->clear();
        set_no_selection_text();
        _reference->set_equipment(sim::LootView{});
        _update_salvage();
        return;
    }
    // The details stay on their piece while it is still selected; otherwise they move to the last
    // selected row. With pieces 2, 5 and 7 selected and 5 shown, adding a row changes nothing,
    // while deselecting 5 shows 7.
    for (const sim::LootView* p : rows)
        if (p->index == _selected_index) return;
    _select(rows.back()->index);
}

// ---- Salvage

void Workshop::_update_salvage() {
    if (_current_mode != "Salvage") return;
    // Both sub-modes enter here, so callers need not know which one is active.
    if (_salvage_view->current_mode() == "Convert") {
        _update_convert();
        return;
    }
    set_action(qv::ui::tr("Salvage"), false, qv::ui::tr("Select free, unprotected equipment to salvage."));
    const int64_t shards_now = sim_.economy().tamahagane;
    if (_salvage_previews.empty()) {
        _salvage_view->set_estimate(qv::ui::tr("Select equipment to see the Tamahagane yield.") + "\n" +
                                        Texts::qtr_fill("Tamahagane: %d", {shards_now}),
                                    qv::ui::tr("Select equipment to compare with its sell value."));
        return;
    }
    int64_t total = 0, value = 0, gems = 0, engraved = 0, inscribed = 0;
    std::string reason;
    std::vector<int64_t> indices;
    for (const Preview& p : _salvage_previews) {
        total += p.p.shards;
        if (p.index >= 0 && p.index < int64_t(_items.size())) value += _items[size_t(p.index)].wert;
        gems += p.p.gems;
        engraved += p.p.engraving.empty() ? 0 : 1;
        inscribed += p.p.inscription.empty() ? 0 : 1;
        // The first reason found blocks the whole batch: one protected piece among four disables
        // the button for all four.
        if (reason.empty()) reason = p.p.reason;
        indices.push_back(p.index);
    }
    // The reasons above come from one preview per piece. This call judges the pieces together, as
    // several that fit one by one may exceed the storage in sum. It is asked only for two or more
    // pieces with no reason found so far.
    if (reason.empty() && indices.size() > 1 && sim_.salvage_selection_full(indices)) reason = "materials_full";
    QString yields = Texts::qtr_fill("+%s Tamahagane · You have %s", {Texts::tausender(total), Texts::tausender(shards_now)});
    if (gems > 0) yields += "\n" + Texts::qtr_fill("Gems returned: %d", {gems});
    if (engraved > 0) yields += "\n" + Texts::qtr_fill("Engravings lost: %d", {engraved});
    if (inscribed > 0) yields += "\n" + Texts::qtr_fill("Inscriptions lost: %d", {inscribed});
    _salvage_view->set_estimate(yields, Texts::qtr_fill("Selling instead: %s gold", {Texts::tausender(value)}));
    // A single piece leaves out the count. Three pieces yielding 4, 4 and 6 read "Salvage (3) ·
    // +14 Tamahagane".
    const QString text = indices.size() == 1
                             ? Texts::qtr_fill("Salvage · +%d Tamahagane", {total})
                             : Texts::qtr_fill("Salvage (%d) · +%d Tamahagane", {int64_t(indices.size()), total});
    // Null marks a reason without a sentence of its own here. The reason string itself then goes
    // through the translation and becomes the tooltip.
    const char* tip = reason == "assigned"         ? "Unequip this item before salvaging."
                      : reason == "protected"      ? "Unlock this item before salvaging."
                      : reason == "materials_full" ? "Material storage is full. Spend Tamahagane or gems first."
                      : reason.empty() ? "Removes the selected pieces for Tamahagane. Gems return to materials; engravings are lost."
                                       : nullptr;
    set_action(text, reason.empty(), tip ? qv::ui::tr(tip) : qv::ui::tr(reason));
}

void Workshop::_salvage() {
    if (!salvage_preview_on() || !_action->isEnabled()) return;
    if (stale()) {
        refresh();
        _description->setText(qv::ui::tr("Equipment changed. Review the selection again."));
        return;
    }
    // The button may have been enabled by an earlier pass. Running the update again checks the
    // previews against the storage as it is now, and the second test stops if that turned the
    // button off.
    _update_salvage();
    if (!_action->isEnabled()) return;
    // The uids first: each success rebuilds the list, so the loop reads
    // no row and finds each piece anew.
    std::vector<std::string> uids;
    for (const Preview& p : _salvage_previews) uids.push_back(p.p.uid);
    int64_t done = 0, gained = 0;
    for (const std::string& uid : uids) {
        // The loot is read again for each uid because a removal may shift the indices. Once piece
        // 2 is gone, the piece that was at 5 may sit at 4, so an index noted earlier could name a
        // different one.
        const std::vector<sim::LootView> loot = sim_.loot();
        const auto it = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) { return l.uid == uid; });
        // A piece without a uid, or one that is no longer there, is skipped and does not count as
        // done.
        if (uid.empty() || it == loot.end()) continue;
        // The yield has to be read before the command, since the piece is gone afterwards. It is
        // added only on success, so the closing message covers just the pieces that were really
        // dismantled: 2 of 3 reads "Salvaged 2".
        const auto preview = sim_.salvage_preview(it->index);
        const int64_t yield = preview ? preview->shards : 0;
        if (sim_.salvage_loot(it->index, uid)) {
            ++done;
            gained += yield;
        }
    }
    {
        // The old selection is dropped silently before the refresh, and the block ends with this
        // scope so that the list reacts normally again.
        const QSignalBlocker block(_list);
        _list->clearSelection();
    }
    refresh(true);
    _description->setText(done > 0 ? Texts::qtr_fill("Salvaged %d · +%d Tamahagane", {done, gained})
                                   : qv::ui::tr("Salvage failed. Equipment changed."));
}

bool Workshop::quick_selectable(const sim::LootView& piece) const {
    // Grades 0 and 1 qualify, and then only with a preview that has no reason against it. Quick
    // select therefore adds no piece that would block the batch by its own reason.
    if (piece.grad != 0 && piece.grad != 1) return false;
    const auto preview = sim_.salvage_preview(piece.index);
    return preview && preview->reason.empty();
}

void Workshop::_update_salvage_quick_select() {
    const std::vector<std::string> names = sim_.loot_grade_names();
    // Names for grades 0 and 1 are needed. With fewer than two, the quick-select control stays as
    // it is.
    if (names.size() < 2) return;
    // This looks at _items and not at the rows, so a piece without a row still makes the control
    // available.
    const bool any = std::any_of(_items.begin(), _items.end(), [&](const sim::LootView& l) { return quick_selectable(l); });
    _salvage_view->set_quick_select(names, any);
}

void Workshop::_salvage_quick_select() {
    if (!salvage_preview_on()) return;
    // The search is cleared first, so matching pieces that it hid get a row and can be selected.
    // Its signal is blocked because the refresh is called here directly.
    if (!_search->text().isEmpty()) {
        const QSignalBlocker block(_search);
        _search->clear();
        refresh(true);
    }
    // Without the block each setSelected below could start a full recount. It lasts to the end of
    // the method, and the one call at the end does the work for the whole selection.
    const QSignalBlocker block(_list);
    _list->clearSelection();
    if (sim_.loot_grade_names().size() >= 2)
        for (int r = 0; r < _list->count(); ++r) {
            const int64_t i = _list->item(r)->data(Qt::UserRole).toLongLong();
            if (i >= 0 && i < int64_t(_items.size()) && quick_selectable(_items[size_t(i)])) _list->item(r)->setSelected(true);
        }
    _salvage_selection_refresh();
}

void Workshop::_salvage_clear() {
    if (!salvage_preview_on()) return;
    {
        // The block ends before the refresh below, which finds no selected row and resets the
        // tray, the estimate and the details.
        const QSignalBlocker block(_list);
        _list->clearSelection();
    }
    _salvage_selection_refresh();
}

// ---- Convert

void Workshop::_convert_choose(const std::string& kind) {
    // The kind is stored unchecked. _update_convert drops it again if it equals the piece's own
    // kind.
    _convert_target = kind;
    _update_salvage();
}

void Workshop::_update_convert() {
    set_action(qv::ui::tr("Convert"), false, QString());
    const int64_t shards = sim_.economy().tamahagane;
    const sim::LootView* p = selected();
    if (p == nullptr) {
        _action->setToolTip(qv::ui::tr("Select equipment to convert."));
        _salvage_view->set_convert({}, {}, qv::ui::tr("Select equipment to convert.") + "\n" +
                                               Texts::qtr_fill("Tamahagane: %d", {shards}));
        return;
    }
    // The piece's own kind counts as no choice. This also covers a newly selected piece that
    // already has the kind chosen for the previous one.
    if (_convert_target == p->art) _convert_target.clear();
    const int64_t cost = sim_.convert_cost(p->index);
    // The block reason needs a target kind. Before one is chosen, a kind that differs from the
    // piece's own takes its place: "guard" for a blade, "blade" for anything else. Obstacles such
    // as an assigned piece thus show up before the player picks a type.
    const std::string probe = _convert_target.empty() ? (p->art == "blade" ? "guard" : "blade") : _convert_target;
    const std::string reason = sim_.convert_block_reason(p->index, probe);
    const QString why = qv::ui::tr(reason == "assigned"                ? "Unequip this item before converting."
                                   : reason == "protected"             ? "Unlock this item before converting."
                                   : reason == "not enough tamahagane" ? "Not enough Tamahagane. Salvage equipment to gain more."
                                                                       : "Grade, effects, gems and engraving stay.");
    const QString price = Texts::qtr_fill("%s Tamahagane · Available: %s", {Texts::tausender(cost), Texts::tausender(shards)});
    if (_convert_target.empty()) {
        // An assigned or protected piece needs action before any choice helps, so that reason goes
        // into the tooltip. In other cases the tooltip asks for the type, and a lack of Tamahagane
        // is told in the view's text.
        set_action(qv::ui::tr("Choose a new type"), false,
                   reason == "assigned" || reason == "protected" ? why : qv::ui::tr("Choose the new type above."));
        _salvage_view->set_convert(p->art, {}, price + "\n" + why);
        return;
    }
    // The button is enabled only if the game gave no reason against this exact target. The tooltip
    // shows that reason, or what the conversion leaves unchanged.
    set_action(Texts::qtr_fill("Convert to %s · %d Tamahagane", {display_name(_convert_target).toStdString(), cost}),
               reason.empty(), why);
    _salvage_view->set_convert(p->art, _convert_target,
                               Texts::qtr_fill("%s %s → %s\n%s\n%s",
                                               {qv::ui::tr(p->name).toStdString(), display_name(p->art).toStdString(),
                                                display_name(_convert_target).toStdString(), price.toStdString(),
                                                why.toStdString()}));
}

void Workshop::_convert() {
    // The target is tested as well as the button, because the command needs a kind to convert to.
    if (_current_mode != "Salvage" || _salvage_view->current_mode() != "Convert" || !_action->isEnabled() ||
        !selection_valid() || _convert_target.empty())
        return;
    if (stale()) {
        refresh();
        _description->setText(qv::ui::tr("Equipment changed. Review the selection again."));
        return;
    }
    const sim::LootView piece = _items[size_t(_selected_index)];
    const std::string target = _convert_target;
    // The choice is cleared after copying it and before refresh(), so the update step starts
    // without a target. It is used up even if the game refuses, and the player has to choose
    // again.
    _convert_target.clear();
    // The uid goes along with the index, so the command names the piece itself and not just its
    // place in the list.
    const bool ok = sim_.convert_loot(piece.index, piece.uid, target);
    refresh();
    _description->setText(qv::ui::tr(ok ? "Converted. Grade, effects, gems and engraving stayed."
                                        : "Not converted. Equipment or Tamahagane changed."));
}

}  // namespace qv::ui
