// The workshop's Upgrade, Synthesis and Reforge modes: each an update step
// (texts and the action's state from the current selection, run on every
// selection, mode or loot change) and an act step (the command behind the
// action button). The offers, prices and results are the game's.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <set>

#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "ui/items/reforge_reference_view.h"
#include "ui/items/workshop_window.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// The texture is scaled into a 40 by 40 box with its aspect ratio kept, so a non-square one fills
// the box in one direction only. A kind without a texture gives a null pixmap, which leaves the
// ring place blank.
QPixmap ring_icon(const std::string& kind) {
    const view::Texture t = MenuStyle::icon(kind);
    if (!t) return {};
    return QPixmap::fromImage(t->scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Background of the rows that feed the current recipe. _update_synthesis sets it and takes it away
// again at the start of its next pass.
const QColor INGREDIENT_HIGHLIGHT(0x5a, 0x46, 0x22);

}  // namespace

// ---- Upgrade

void Workshop::_update_upgrade() {
    if (_current_mode != "Upgrade") return;
    // The button starts disabled, so each early return below leaves it off. The last line of this
    // method is what may turn it on.
    set_action(qv::ui::tr("Upgrade"), false, qv::ui::tr("Improve this piece. Its owner stays assigned."));
    const sim::LootView* p = selected();
    // The offer is kept in a member so that _upgrade can compare what the player was shown with
    // the game's offer at the click. It is set before the null check, so losing the selection also
    // drops the old quote.
    _upgrade_quote = p ? sim_.forge_offer(p->index) : std::nullopt;
    if (p == nullptr) {
        _preview->setText(qv::ui::tr("Select equipment to preview an upgrade."));
        return;
    }
    if (!_upgrade_quote) {
        _preview->setText(qv::ui::tr("This grade cannot be upgraded at the forge."));
        return;
    }
    const sim::ForgeOffer& o = *_upgrade_quote;
    const int64_t gold = sim_.economy().gold;
    // A locked league takes precedence over missing gold. Null marks the locked case, whose text
    // needs a number and is filled in on the next statement: a liga of 2 reads "Reach league 3 to
    // unlock."
    const char* state = !o.unlocked      ? nullptr
                        : gold < o.preis ? "Not enough gold."
                                         : "Ready to upgrade.";
    const QString state_line = state ? qv::ui::tr(state) : Texts::qtr_fill("Reach league %d to unlock.", {o.liga + 1});
    // The bonus is a fraction and is shown as a whole percentage: 0.25 reads "+25%".
    QString text = Texts::qtr_fill("Result: %s · +%.0f%% bonus\nCost: %s gold · Available: %s\n%s",
                                   {qv::ui::tr(o.name).toStdString(), o.bonus * 100.0, Texts::tausender(o.preis), Texts::tausender(gold),
                                    state_line.toStdString()});
    // Without an effect preview the text simply ends with the state line. The ki_rate values are
    // fractions shown as percentages with two decimals, so 0.015 reads "1.50%", while the other
    // stats appear as plain numbers with one decimal.
    if (const auto effect = sim_.forge_effect_preview(p->index)) {
        const bool ki = effect->stat == "ki_rate";
        const char* label = effect->stat == "damage" ? "Damage" : effect->stat == "hp_max" ? "Max HP" : "Ki / hit";
        const QString values = ki ? Texts::qtr_fill("%.2f%% → %.2f%%", {effect->before * 100.0, effect->after * 100.0})
                                  : Texts::qtr_fill("%.1f → %.1f", {effect->before, effect->after});
        text += "\n" + Texts::qtr_fill("%s · %s: %s",
                                       {effect->name, qv::ui::tr(label).toStdString(), values.toStdString()});
    }
    _preview->setText(text);
    // These are the same two conditions that choose the state text, so the button is on exactly
    // when the text says "Ready to upgrade." Gold equal to the price is enough.
    _action->setEnabled(o.unlocked && gold >= o.preis);
}

void Workshop::_upgrade() {
    // The enabled button stands for the checks made in _update_upgrade. The selection must be
    // valid before _selected_index is used as a subscript below.
    if (_current_mode != "Upgrade" || !_action->isEnabled() || !selection_valid()) return;
    const sim::LootView piece = _items[size_t(_selected_index)];
    // stale() covers the equipment and the second test covers the offer. Both sides of that test
    // are optionals, so an offer that has since vanished counts as a change too. The message is
    // set after refresh() because the update step writes the same label.
    if (stale() || sim_.forge_offer(piece.index) != _upgrade_quote) {
        refresh();
        _preview->setText(qv::ui::tr("Equipment or price changed. Review the upgrade again."));
        return;
    }
    // The grade goes along with the index, so the command carries the grade the player saw and not
    // just a position in the list.
    const bool ok = sim_.forge_loot(piece.index, piece.grad);
    refresh();
    _preview->setText(qv::ui::tr(ok ? "Equipment upgraded. Character assignment preserved."
                                    : "Upgrade unavailable. Check gold and league requirements."));
}

// ---- Synthesis

void Workshop::_update_synthesis() {
    // The reset runs in every mode: empty ring places, rows without highlight.
    for (QLabel* icon : _ring_icons) {
        icon->clear();
        icon->setToolTip(qv::ui::tr("Empty recipe slot"));
    }
    for (int r = 0; r < _list->count(); ++r) {
        QListWidgetItem* row = _list->item(r);
        row->setBackground(QBrush());
        const int64_t i = row->data(Qt::UserRole).toLongLong();
        // The bounds check is needed because the row's stored number is used as a subscript into
        // _items. A valid row gets its normal caption back in place of an "Ingredient" tooltip
        // from an earlier recipe.
        if (i >= 0 && i < int64_t(_items.size())) row->setToolTip(_equipment_caption(_items[size_t(i)]));
    }
    // This return has to stay below the reset. Above it, the highlight and the ring icons of the
    // last recipe would remain after a change to another mode.
    if (_current_mode != "Synthesis") return;
    set_action(qv::ui::tr("Synthesize"), false,
               qv::ui::tr("Select three matching, unassigned pieces through their recipe preview."));
    const sim::LootView* p = selected();
    if (p == nullptr) {
        _preview->setText(qv::ui::tr("Select equipment to preview a combination."));
        return;
    }
    // The index is tested against the game's current loot, which may have become shorter than the
    // list on screen. An index past its end is treated like a piece without an offer.
    const std::optional<sim::SynthesisOffer> offer =
        p->index < int64_t(sim_.loot().size()) ? sim_.synthesis_offer(p->index) : std::nullopt;
    if (!offer) {
        _preview->setText(qv::ui::tr(
            "This piece cannot be combined. Choose unlocked, unassigned equipment below the highest grade."));
        return;
    }
    // The count is capped for display only: with five matching pieces the text reads "3 / 3". The
    // uncapped count decides what is missing, so a count of 2 asks for 1 more.
    const int64_t count = std::min<int64_t>(offer->count, 3);
    const int64_t pct = ReforgeReferenceView::whole_percent(offer->bonus);
    const QString need = offer->count >= 3 ? qv::ui::tr("Consumes three pieces.")
                                           : Texts::qtr_fill("Find %d more matching pieces.", {3 - offer->count});
    QString text = Texts::qtr_fill("%d / 3 matching unassigned pieces\nResult: %s %s · +%d%%\n%s",
                                   {count, qv::ui::tr(offer->name).toStdString(),
                                    display_name(offer->art).toStdString(), pct, need.toStdString()});
    QStringList positions;
    // At most three ingredients are drawn, since the fourth ring place belongs to the result.
    // Positions are shown one-based, so index 4 becomes "#5". An index outside _items is still
    // listed in the text but gets no icon or highlight.
    for (size_t k = 0; k < offer->indices.size() && k < 3; ++k) {
        const int64_t i = offer->indices[k];
        positions << "#" + QString::number(i + 1);
        if (i < 0 || i >= int64_t(_items.size())) continue;
        const sim::LootView& ingredient = _items[size_t(i)];
        _ring_icons[k]->setPixmap(ring_icon(ingredient.art));
        _ring_icons[k]->setToolTip(
            Texts::qtr_fill("Ingredient #%d: %s", {i + 1, qv::ui::tr(ingredient.name).toStdString()}));
        // A piece may have no row in the list. It then keeps its ring icon and just goes without
        // the highlight.
        if (QListWidgetItem* row = row_of(i)) {
            row->setBackground(INGREDIENT_HIGHLIGHT);
            row->setToolTip(Texts::qtr_fill("Ingredient %d / 3", {int64_t(k + 1)}));
        }
    }
    text += "\n" + Texts::qtr_fill("Ingredients: %s", {positions.join(", ").toStdString()});
    // The result is drawn even while ingredients are missing, so the player sees what the recipe
    // leads to.
    _ring_icons[3]->setPixmap(ring_icon(offer->art));
    _ring_icons[3]->setToolTip(Texts::qtr_fill("Result: %s · +%d%%", {qv::ui::tr(offer->name).toStdString(), pct}));
    const bool ready = offer->count >= 3;
    // A full gem stock blocks even a complete recipe, and the button's tooltip gives the reason.
    // An unset gems_full counts as not full. With fewer than three pieces neither branch runs and
    // the button stays off as set above.
    if (ready && offer->gems_full.value_or(false)) {
        const QString full = qv::ui::tr("Gem stock full (999): the socketed gems would be lost.");
        text += "\n" + full;
        set_action(qv::ui::tr("Synthesize"), false, full);
    } else if (ready) {
        set_action(qv::ui::tr("Synthesize"), true,
                   qv::ui::tr("Consumes the three matching unassigned pieces shown in the recipe."));
    }
    _preview->setText(text);
}

void Workshop::_synthesize() {
    if (_current_mode != "Synthesis" || !_action->isEnabled() || !selection_valid()) return;
    if (stale()) {
        refresh();
        _preview->setText(qv::ui::tr("Equipment changed. Select a piece to review the recipe again."));
        return;
    }
    const sim::LootView piece = _items[size_t(_selected_index)];
    // The offer is fetched again so that the ingredient indices belong to the loot as it is now.
    // This comes after the stale() check, which makes sure that piece.index still means the piece
    // the player chose.
    const std::optional<sim::SynthesisOffer> offer = sim_.synthesis_offer(piece.index);
    if (!offer) {
        _update_synthesis();
        return;
    }
    // The uids are noted before the command runs. Afterwards the new piece is recognised as the
    // one whose uid is not in this set.
    std::set<std::string> known;
    for (const sim::LootView& l : sim_.loot()) known.insert(l.uid);
    const bool ok = sim_.synthesize_loot(offer->indices, offer->art, piece.grad);
    // The search is emptied before refresh(), so a filter that does not match the new piece cannot
    // keep it out of the rebuilt list. After a failure the player's search text stays.
    if (ok) _search->clear();
    refresh();
    if (ok)
        for (const sim::LootView& l : _items)
            if (!known.count(l.uid)) {
                // Signals are blocked while the row is marked, so the selection handling runs
                // once, through _select below. NoUpdate moves the current row without altering the
                // selection just made.
                if (QListWidgetItem* row = row_of(l.index)) {
                    const QSignalBlocker block(_list);
                    _list->clearSelection();
                    row->setSelected(true);
                    _list->setCurrentItem(row, QItemSelectionModel::NoUpdate);
                    _list->scrollToItem(row);
                }
                _select(l.index);
                break;
            }
    // The message comes last because the update step, run for the refresh and the new selection,
    // writes to the same label.
    _preview->setText(qv::ui::tr(ok ? "Combined three pieces into one higher-grade item."
                                    : "Combination unavailable. Review your equipment and try again."));
}

// ---- Reforge

QString Workshop::_affix_lines(const sim::LootView& piece) const {
    QStringList lines;
    // An affix whose id has no entry in the table is left out. The "none" text therefore also
    // appears when a piece has affixes but none of them has a line format.
    for (const sim::Affix& a : piece.affixes)
        if (const auto format = items::lookup(items::AFFIX_ZEILEN, a.id))
            lines << Texts::qtr_fill(*format, {_signed_percent(a.value).toStdString()});
    return lines.isEmpty() ? qv::ui::tr("Affixes · none") : lines.join("\n");
}

void Workshop::_update_reforge() {
    if (_current_mode != "Reforge") return;
    set_action(qv::ui::tr("Reforge"), false, qv::ui::tr("Select equipment with effects to reforge it."));
    const QString options = qv::ui::tr("All effects are rerolled at once. Grade, bonus and owner stay.") + "\n" +
                            qv::ui::tr("Possible: damage, max HP, attack interval, Ki gain");
    const sim::LootView* p = selected();
    if (p == nullptr) {
        _reference->set_reforge(qv::ui::tr("Select equipment to see its effects."), options,
                                qv::ui::tr("Select equipment to see the cost."));
        return;
    }
    const int64_t cost = sim_.reforge_cost(p->index);
    const int64_t gold = sim_.economy().gold;
    const std::string reason = sim_.reforge_block_reason(p->index);
    // A successful _reforge notes the piece's uid, and the heading says "New effects" while that
    // piece is shown. The test for an empty uid keeps a piece without one from matching a note
    // that was never set.
    const QString heading = qv::ui::tr(!p->uid.empty() && _reforge_note_uid == p->uid ? "New effects" : "Current effects");
    const char* why = reason == "protected"         ? "Protected equipment cannot be reforged. Unlock it in Inventory."
                      : reason == "no effects"      ? "This grade has no effects to reforge."
                      : reason == "not enough gold" ? "Not enough gold."
                      : reason == "invalid item"    ? "Select equipment to see the cost."
                                                    : "Ready to reforge.";
    const QString reason_text = qv::ui::tr(why);
    _reference->set_reforge(heading + "\n" + _affix_lines(*p), options,
                            Texts::qtr_fill("Cost: %s gold · Available: %s", {Texts::tausender(cost), Texts::tausender(gold)}) + "\n" + reason_text);
    // An empty reason means that nothing blocks the reforge, and it alone enables the button.
    // Otherwise the tooltip repeats the text shown beside the cost.
    set_action(Texts::qtr_fill("Reforge · %s gold", {Texts::tausender(cost)}), reason.empty(),
               reason.empty() ? qv::ui::tr("Rerolls all effects. The owner stays assigned.") : reason_text);
}

void Workshop::_reforge() {
    if (_current_mode != "Reforge" || !_action->isEnabled() || !selection_valid()) return;
    // No snapshot comparison: the command names the piece by index and
    // uid, and the game checks both and the block reason again.
    const sim::LootView piece = _items[size_t(_selected_index)];
    const bool ok = sim_.reforge_loot(piece.index, piece.uid);
    // The note must be set before refresh(), whose update step reads it to choose the heading.
    // After a failure the previous note stays.
    if (ok) _reforge_note_uid = piece.uid;
    refresh();
    // The outcome goes into the description because _update_reforge fills the reference view and
    // leaves this label alone.
    _description->setText(qv::ui::tr(ok ? "Reforged. The new effects are shown."
                                        : "Reforge unavailable. Equipment or gold changed."));
}

}  // namespace qv::ui
