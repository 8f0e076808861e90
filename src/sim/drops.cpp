// One drop: a fresh piece for the inventory, with the overflow that sheds the
// weakest free piece into the stash (or sells it when the stash is full too),
// and the gem drop of bosses. The draws of a drop follow a fixed order (grade
// unless forced, kind, one per affix, then the gem drop), which replays rely on.
#include <algorithm>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {


// Walks inventory, sockets, gem_drop and gives nullptr as soon as a level is missing or the last
// one is no object; the caller takes that as no gem drop at all.
const Json* gem_drop_setting(const DataTables& d) {
    const Json* sockets = jr::member(d.inventory(), "sockets");
    const Json* drop = sockets != nullptr ? jr::member(*sockets, "gem_drop") : nullptr;
    return drop != nullptr && drop->is_object() ? drop : nullptr;
}

bool listed(const std::vector<LootItem>& items, const std::string& uid) {
    return std::any_of(items.begin(), items.end(), [&](const LootItem& p) { return p.uid == uid; });
}

}  // namespace

// Index of the free piece with the lowest grade, or -1 when every piece is locked, worn or ruled
// out below. The strict comparison keeps the earliest of equals: for grades 2, 1, 1 it gives index
// 1. A fresh piece sits at the end, so it goes only when it is strictly weaker than every other
// candidate.
int64_t SimCore::_weakest_overflow_candidate() const {
    const bool stash_full = !_lager_frei();
    int64_t best = -1;
    for (std::size_t i = 0; i < loot.size(); ++i) {
        const LootItem& piece = loot[i];
        if (piece.locked || !piece.held.empty()) continue;
        // Such a piece would be sold, and its gems could not go back.
        if (stash_full && _steine_ueberlauf({&piece})) continue;
        if (best < 0 || piece.grad < loot[static_cast<std::size_t>(best)].grad) best = static_cast<int64_t>(i);
    }
    return best;
}

// A negative forced_grade asks for a rolled grade, which only bosses get; other foes drop nothing
// without a forced one. A forced grade above the top is lowered to it: with 5 grades, 9 becomes 4.
// The early returns also skip the gem drop at the end.
void SimCore::_beute(bool is_boss, int64_t foe_slot, int64_t forced_grade) {
    const int64_t grades = _grade_count();
    if (is_boss && !jr::flag_or(d.inventory(), "drop_from_boss", true)) return;
    if (!is_boss && forced_grade < 0) return;
    if (grades == 0) return;

    const int64_t grade = forced_grade >= 0 ? std::min(forced_grade, grades - 1) : _wuerfle_grad();
    const int64_t unseen_before = unseen_loot();

    LootItem piece;
    piece.uid = _allocate_loot_uid();
    piece.art = std::string(ARTEN[rng.pick(static_cast<uint32_t>(ARTEN.size()))]);
    piece.grad = grade;
    piece.bonus = _grade_bonus(grade);
    piece.affixes = _wuerfle_affixe(grade);
    // Copied before the move below empties the piece; the rest of the function finds the drop by
    // uid, since its index may shift.
    const std::string uid = piece.uid;
    const std::string kind = piece.art;
    loot.push_back(std::move(piece));
    attempt_loot.push_back(uid);
    add_capped(loot_found, 1);

    const int64_t slots = d.bi(bal::INVENTORY_SLOTS);
    bool retained = true;
    // Each pass sheds one piece, so an inventory already over its limit can lose several. It stays
    // over the limit when no candidate is left or the sale is refused.
    while (static_cast<int64_t>(loot.size()) > slots) {
        const int64_t at = _weakest_overflow_candidate();
        if (at < 0) break;
        // A reference into loot, so the uid and the names are read before the piece is moved or
        // sold.
        const LootItem& out = loot[static_cast<std::size_t>(at)];
        const bool was_new = out.uid == uid;
        if (_lager_frei()) {
            note("Moved %s %s to stash", StateJson::array({_grade_name(out.grad), _kind_word(out.art)}));
            _ins_lager(at);
            if (_holt_nach) add_capped(_offline_lager, 1);
        } else if (!_verkaufe_loot(at, false)) {
            break;
        }
        if (was_new) retained = false;
    }

    if (retained) {
        for (LootItem& p : loot) {
            if (p.uid == uid) p.seen = false;
        }
        if (_holt_nach) {
            // Entries whose piece has since left the inventory go first, then a copy of the new
            // one is added, so the list names only pieces still held.
            std::erase_if(_offline_loot, [this](const LootItem& p) { return !listed(loot, p.uid); });
            for (const LootItem& p : loot) {
                if (p.uid == uid) _offline_loot.push_back(p);
            }
        }
    }
    _emit_loot_seen_changed(unseen_before);
    if (retained && !_holt_nach) sig().loot_kept.emit(grade, foe_slot);
    // The top grade is announced even when the piece itself was shed above.
    if (grade == grades - 1) note("%s %s found", StateJson::array({_grade_name(grade), _kind_charm_word(kind)}));
    sig().loot_found.emit(grade, kind);
    if (is_boss) _wuerfle_stein_drop();
}

// Takes one draw for the chance, even when the chance is 0, then one draw per gem.
void SimCore::_wuerfle_stein_drop() {
    const Json* setting = gem_drop_setting(d);
    if (setting == nullptr) return;
    const double chance = clamp_low_wins(jr::num_or(*setting, "chance", 0.0), 0.0, 1.0);
    if (!(rng.randf() < chance)) return;

    const Json* weights = jr::member(*setting, "weights");
    if (weights == nullptr || !weights->is_object()) return;
    auto weight_of = [](const Json& w) { return std::max(0.0, w.is_number() ? w.get<double>() : 0.0); };
    double total = 0.0;
    for (auto it = weights->begin(); it != weights->end(); ++it) {
        // Unknown gems are left out here and in the pick below; both must skip the same keys or
        // the shares no longer match the total.
        if (_gem(it.key())) total += weight_of(it.value());
    }
    if (!(total > 0.0)) return;

    const int64_t amount = clamp_low_wins(jr::whole_or_9e15(*setting, "amount", 1), int64_t{1}, GEM_MAX);
    int64_t found = 0;
    for (int64_t n = 0; n < amount; ++n) {
        // With weights 3 and 1 the total is 4: a draw of 0.8 gives 3.2, the first gem leaves 0.2,
        // the second goes below zero and is chosen.
        double rest = rng.randf() * total;
        std::string chosen;
        for (auto it = weights->begin(); it != weights->end(); ++it) {
            if (!_gem(it.key())) continue;
            chosen = it.key();  // rounding may leave a remainder: the last gem then
            rest -= weight_of(it.value());
            if (rest <= 0.0) break;
        }
        int64_t& stock = gems[chosen];
        // A gem already at GEM_MAX is forfeited and not counted, but its draw is spent, so the
        // number of draws does not depend on the stock.
        if (stock >= GEM_MAX) continue;
        stock += 1;
        attempt_gems[chosen] += 1;
        found += 1;
    }
    if (found == 0) return;
    if (_holt_nach) {
        add_capped(_offline_gems, found);
    } else {
        note("Boss dropped %s gems", StateJson::array({std::to_string(found)}));
    }
}

}  // namespace qv::sim
