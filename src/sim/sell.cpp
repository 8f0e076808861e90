// Selling pieces singly or in bulk, and the buy-back list of the last twenty
// sales. A sale returns the piece's gems to the stock first, so a sale that
// would push a gem stock past its cap is refused.
#include <algorithm>
#include <functional>

#include "sim/capped.h"
#include "sim/sim_core.h"

namespace qv::sim {

// Both factors count from one, so grade 0 in league 0 still pays the base: grade 2 in league 1 is
// worth 3 * 2 = 6 times it. The floor of 1 keeps a small base from rounding down to nothing.
int64_t SimCore::_wert_fuer_grad(int64_t grade) const {
    const double raw = d.b(bal::INVENTORY_SELL_BASE) * static_cast<double>(grade + 1) * static_cast<double>(league + 1);
    return std::max<int64_t>(1, safe_int(raw));
}

// An index outside the inventory gives 0, which no real piece is worth because of the floor above.
int64_t SimCore::loot_wert(int64_t index) const {
    if (!_in_range(loot, index)) return 0;
    return _wert_fuer_grad(loot[static_cast<std::size_t>(index)].grad);
}

// Keeps a copy without wearer, lock and gems. Callers return the gems to the stock before this, as
// the entry no longer knows them.
void SimCore::_push_sold(const LootItem& piece, int64_t price) {
    SoldEntry entry;
    entry.item = piece;
    entry.item.held = "";
    entry.item.locked = false;
    entry.item.seen = true;
    entry.item.gems.reset();  // they went back to the stock
    entry.price = price;
    // The newest sale sits at the back and the oldest falls off the front, so a full list shifts
    // its indices with each sale.
    sold_loot.push_back(std::move(entry));
    while (sold_loot.size() > SOLD_LOOT_MAX) sold_loot.erase(sold_loot.begin());
}

// Pays a single sold piece (inventory or stash): the gold, the attempt's
// share, the earned total and the journal line. Returns the gold added.
int64_t SimCore::_pay_for_sold(const LootItem& piece, int64_t value) {
    // Only the gold that fitted under the cap counts for the attempt and the earned total; the
    // journal line names the full value.
    const int64_t added = add_capped(gold, value);
    _sold_attempt(piece.uid, added, 0);
    add_capped(gold_earned, added);
    note("Sold %s %s for %s gold",
         StateJson::array({_grade_name(piece.grad), _kind_word(piece.art), std::to_string(value)}));
    return added;
}

bool SimCore::_verkaufe_loot(int64_t index, bool report) {
    if (!_in_range(loot, index)) return false;
    // A copy, because the erase below would leave a reference pointing at another piece.
    const LootItem piece = loot[static_cast<std::size_t>(index)];
    if (piece.locked || _steine_ueberlauf({&piece})) return false;

    const int64_t unseen_before = unseen_loot();
    // Priced while the index still names this piece; after the erase it names the next one.
    const int64_t value = loot_wert(index);
    _steine_zurueck({&piece});
    _push_sold(piece, value);
    loot.erase(loot.begin() + index);
    const int64_t added = _pay_for_sold(piece, value);
    // This path does not test held, so the piece may have been worn until now.
    _refresh_hp();
    sig().gold_changed.emit(gold, added);
    if (report) _emit_loot_seen_changed(unseen_before);
    return true;
}

int64_t SimCore::verkaufe_viele(const std::vector<int64_t>& indices) {
    const int64_t unseen_before = unseen_loot();
    std::vector<int64_t> order = indices;
    // Highest index first, so an erase never moves a piece still to be sold: for {1, 3}, piece 3
    // goes and 1 stays where it was. Sorting also puts duplicates side by side for the test below.
    std::stable_sort(order.begin(), order.end(), std::greater<>());
    int64_t sum = 0;
    int64_t count = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int64_t index = order[k];
        if (k > 0 && index == order[k - 1]) continue;
        if (!_in_range(loot, index)) continue;
        const LootItem piece = loot[static_cast<std::size_t>(index)];
        // An unsuitable piece is skipped, not a reason to stop. The gem test runs for each piece
        // anew, because the pieces sold before it have already raised the stock.
        if (piece.locked || !piece.held.empty() || _steine_ueberlauf({&piece})) continue;
        const int64_t value = loot_wert(index);
        _steine_zurueck({&piece});
        _push_sold(piece, value);
        _sold_attempt(piece.uid, value, 0);
        loot.erase(loot.begin() + index);
        sum = sat_add(sum, value);
        count += 1;
    }
    // Each sold piece is worth at least 1, so a zero sum means nothing was sold. The gold arrives
    // in one step, with one journal line and one signal for the whole batch.
    if (sum > 0) {
        const int64_t added = add_capped(gold, sum);
        add_capped(gold_earned, added);
        note("Sold %s equipment pieces for %s gold", StateJson::array({std::to_string(count), std::to_string(sum)}));
        _refresh_hp();
        sig().gold_changed.emit(gold, added);
    }
    _emit_loot_seen_changed(unseen_before);
    // The sum before the cap, so it can exceed the gold really added.
    return sum;
}

bool SimCore::kaufe_zurueck(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(sold_loot.size()) || !_inventar_frei()) return false;
    const SoldEntry entry = sold_loot[static_cast<std::size_t>(index)];
    // A negative price would pay the player for taking the piece back.
    if (entry.price < 0 || gold < entry.price) return false;
    // Equipment sets find pieces by uid, so a second piece with the same uid must not enter the
    // inventory.
    if (std::any_of(loot.begin(), loot.end(), [&](const LootItem& p) { return p.uid == entry.item.uid; })) {
        return false;
    }
    const int64_t unseen_before = unseen_loot();
    _spend_gold(entry.price);
    sold_loot.erase(sold_loot.begin() + index);
    // Stripped again, so the piece returns unworn, unlocked and without gems whatever the entry
    // holds.
    LootItem piece = entry.item;
    piece.seen = true;
    piece.held = "";
    piece.locked = false;
    piece.gems.reset();
    loot.push_back(std::move(piece));
    sig().gold_changed.emit(gold, -entry.price);
    _emit_loot_seen_changed(unseen_before);
    return true;
}

}  // namespace qv::sim
