// Training cards (earned by levelling, spent on blade, guard or ki) and fighter
// upgrades (bought with gold per hero along four paths), with the gates,
// previews and offers the windows show, and the two multipliers the stat
// formulas read.
#include <algorithm>
#include <cmath>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// The gate, the preview and train_hero all test the kind here first, because card_stat and
// add_card_rank treat any text other than blade and guard as ki.
bool is_card_kind(std::string_view kind) {
    return std::find(SimCore::ARTEN.begin(), SimCore::ARTEN.end(), kind) != SimCore::ARTEN.end();
}

// A multiplier that broken data (a gain of -1 or less, an overflow) would make
// zero, negative or not finite counts as 1: the stat formulas multiply by it
// and the strike interval divides by it, so no hero value may become
// infinite or NaN.
double sound_factor(double mult) { return std::isfinite(mult) && mult > 0.0 ? mult : 1.0; }

// Returns a reference into the balance tables, so nothing is copied. The result cannot tell an
// absent path from an empty one, which is why has_upgrade_path looks at the member itself.
const Json& upgrade_path(const DataTables& d, std::string_view path) {
    return jr::object_or_empty(jr::object_or_empty(jr::object_or_empty(d.balance(), "fighter_upgrades"), "paths"), path);
}

bool has_upgrade_path(const DataTables& d, std::string_view path) {
    const Json* entry = jr::member(jr::object_or_empty(jr::object_or_empty(d.balance(), "fighter_upgrades"), "paths"), path);
    return entry != nullptr && entry->is_object();
}

}  // namespace

// ---- Ranks and multipliers ------------------------------------------------------

int64_t SimCore::_card_rank(const HeroRecord& h, std::string_view kind) {
    // A rank that was never set counts as 0, and so does an unknown kind.
    if (kind == "blade") return h.card_blade.value_or(0);
    if (kind == "guard") return h.card_guard.value_or(0);
    if (kind == "ki") return h.card_ki.value_or(0);
    return 0;
}

int64_t SimCore::_upgrade_rank(const HeroRecord& h, std::string_view path) {
    if (h.upgrades.empty()) return 0;  // most heroes: no key text to build
    auto it = h.upgrades.find(std::string(path));
    return it == h.upgrades.end() ? 0 : it->second;
}

// Card ranks add up linearly instead of compounding: with a table value of 0.05, rank 3 gives 1 +
// 3 * 0.05 = 1.15. A kind without a balance key leaves the stat unchanged.
double SimCore::_card_mult(const HeroRecord& h, std::string_view kind) const {
    const std::optional<BalanceKey> key = bal::card_key(kind);
    if (!key) return 1.0;
    return sound_factor(1.0 + static_cast<double>(_card_rank(h, kind)) * d.b(*key));
}

// Upgrade ranks compound, unlike card ranks: a gain of 0.1 at rank 2 gives 1.1 * 1.1 = 1.21.
double SimCore::_fighter_upgrade_mult(const HeroRecord& h, std::string_view path) const {
    const int64_t rank = _upgrade_rank(h, path);
    if (rank == 0) return 1.0;
    const double gain = jr::num_or(upgrade_path(d, path), "gain", 0.0);
    // Both checks are needed. A gain of -3 makes the base -2, whose square is 4 and would pass the
    // outer check, so the inner one turns the base into 1 first. The outer one catches a power
    // that overflows.
    return sound_factor(det_pow(sound_factor(1.0 + gain), static_cast<double>(rank)));
}

// ---- Training cards -------------------------------------------------------------

TrainingGate SimCore::training_gate(const std::string& hero_id, const std::string& kind) const {
    TrainingGate gate;
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr) {
        gate.reason = "unknown hero";
        return gate;
    }
    if (!is_card_kind(kind)) {
        gate.reason = "unknown kind";
        return gate;
    }
    // The gate describes the rank the next card would reach, not the current one: a hero at rank 2
    // is tested against the tier for rank 3.
    gate.rank = sat_add(_card_rank(*h, kind), 1);
    const StateJson tier = skill_tier_for_rank(gate.rank);
    // A rank without a tier asks only for level 1 and leaves both tier texts empty.
    gate.need_level = tier.empty() ? 1 : tier.value("min_level", int64_t{1});
    gate.tier = tier.empty() ? std::string() : tier.value("id", std::string());
    gate.tier_name = tier.empty() ? std::string() : tier.value("name", std::string());
    // Level is tested before points, so a hero short of both reports "level".
    // hero_training_preview and train_hero compare against that exact text, so it must change in
    // all three places together.
    if (h->level < gate.need_level) {
        gate.reason = "level";
    } else if (h->cards.value_or(0) <= 0) {
        gate.reason = "no point";
    }
    gate.ok = gate.reason.empty();
    return gate;
}

namespace {

double card_stat(const SimCore& core, const HeroRecord& h, std::string_view kind) {
    if (kind == "blade") return core.hero_damage(h);
    if (kind == "guard") return core.hero_hp_max(h);
    return core.hero_ki_rate(h);
}

void add_card_rank(HeroRecord& h, std::string_view kind) {
    std::optional<int64_t>* rank = kind == "blade" ? &h.card_blade : kind == "guard" ? &h.card_guard : &h.card_ki;
    *rank = sat_add(rank->value_or(0), 1);
}

}  // namespace

std::optional<TrainingPreview> SimCore::hero_training_preview(const std::string& hero_id,
                                                              const std::string& kind) const {
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr || !is_card_kind(kind)) return std::nullopt;
    const TrainingGate gate = training_gate(hero_id, kind);
    // The rank is raised on a copy and both records go through the same stat formula, so the
    // preview follows the real calculation and the hero stays untouched.
    HeroRecord trained = *h;
    add_card_rank(trained, kind);
    TrainingPreview p;
    p.before = card_stat(*this, *h, kind);
    p.after = card_stat(*this, trained, kind);
    // Read from the hero directly, since a gate reason of "level" hides whether a point is there.
    p.available = h->cards.value_or(0) > 0;
    p.blocked = gate.reason == "level";
    p.need_level = gate.need_level;
    p.tier = gate.tier.value_or("");
    p.tier_name = gate.tier_name.value_or("");
    p.next_rank = gate.rank;
    return p;
}

std::optional<TrainingPreview> SimCore::training_preview(int64_t slot, const std::string& kind) const {
    // The range is checked while slot is still signed; cast first, -1 would become a huge index.
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return std::nullopt;
    return hero_training_preview(party[static_cast<std::size_t>(slot)].hero_id, kind);
}

bool SimCore::train_hero(const std::string& hero_id, const std::string& kind) {
    HeroRecord* h = _find_hero_mut(hero_id);
    if (h == nullptr || !is_card_kind(kind) || h->cards.value_or(0) <= 0) return false;
    // Missing points were ruled out above, so level is the only gate reason left to test. Nothing
    // has been changed up to here.
    if (training_gate(hero_id, kind).reason == "level") return false;
    h->cards = h->cards.value_or(0) - 1;
    add_card_rank(*h, kind);
    cards_taken = sat_add(cards_taken, 1);
    // Runs after the new rank is stored, because a guard card changes maximum health.
    _refresh_hp();
    return true;
}

bool SimCore::take_card(int64_t slot, const std::string& kind) {
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return false;
    return train_hero(party[static_cast<std::size_t>(slot)].hero_id, kind);
}

// ---- Fighter upgrades -------------------------------------------------------------

namespace {

// The stat a path raises: strikes per second for speed.
double upgrade_stat(const SimCore& core, const HeroRecord& h, std::string_view path) {
    if (path == "attack") return core.hero_damage(h);
    if (path == "health") return core.hero_hp_max(h);
    if (path == "ability") return core.hero_ki_rate(h);
    if (path == "speed") {
        // The cooldown is inverted so that a faster hero shows a higher number: going from 2.0 to
        // 1.6 reads as 0.5 to 0.625, a gain of 25 percent.
        const double cooldown = core.hero_cooldown(h);
        return cooldown > 0.0 ? 1.0 / cooldown : 0.0;
    }
    return 0.0;
}

}  // namespace

std::optional<FighterUpgradeOffer> SimCore::fighter_upgrade_offer(const std::string& hero_id,
                                                                  const std::string& path) const {
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr || !has_upgrade_path(d, path)) return std::nullopt;
    const Json& entry = upgrade_path(d, path);
    FighterUpgradeOffer o;
    o.name = jr::text_or(entry, "name", path);
    o.rank = _upgrade_rank(*h, path);
    o.max_rank = d.bi(bal::FIGHTER_UPGRADES_MAX_RANK);
    // The price grows with the ranks already owned: cost 100 and growth 1.5 at rank 2 give 100 *
    // 2.25 = 225.
    const double price = jr::num_or(entry, "cost", 0.0) *
                         det_pow(d.b(bal::FIGHTER_UPGRADES_COST_GROWTH), static_cast<double>(o.rank));
    o.cost = std::max<int64_t>(0, safe_int(round_half_away(price)));
    HeroRecord raised = *h;
    // Rank 3 of 5 previews 4, while 5 of 5 stays at 5 and shows no gain. The inner max keeps a
    // rank already above the limit, such as 7 of 5, from being previewed as a drop.
    raised.upgrades[path] = std::min(sat_add(o.rank, 1), std::max(o.rank, o.max_rank));
    o.before = upgrade_stat(*this, *h, path);
    o.after = upgrade_stat(*this, raised, path);
    const double ratio = o.before > 0.0 ? o.after / o.before : 1.0;
    o.gain_percent = std::isfinite(ratio) ? (ratio - 1.0) * 100.0 : 0.0;
    // A path at its limit still yields an offer, only marked as not available; nullopt is kept for
    // an unknown hero or path.
    o.available = o.rank < o.max_rank;
    o.affordable = gold >= o.cost;
    o.hero_id = hero_id;
    o.kind = path;
    return o;
}

bool SimCore::buy_fighter_upgrade(const std::string& hero_id, const std::string& path) {
    const std::optional<FighterUpgradeOffer> offer = fighter_upgrade_offer(hero_id, path);
    if (!offer || !offer->available || !offer->affordable) return false;
    HeroRecord* h = _find_hero_mut(hero_id);
    // Must be read before the rank is written, or the health difference below would be zero.
    const double old_max = hero_hp_max(*h);
    // Gold is taken before the rank is raised, so a failed payment leaves the hero as it was.
    if (!_spend_gold(offer->cost)) return false;
    h->upgrades[path] = sat_add(offer->rank, 1);
    // Current health rises by as much as the maximum: 60 of 100 becomes 70 of 110. A hero at zero
    // health or marked out gets nothing, so buying health does not revive anyone.
    if (path == "health" && h->hp > 0.0 && !h->out) h->hp += hero_hp_max(*h) - old_max;
    _refresh_hp();
    // Signals go out last, so listeners see the new rank, health and gold. The second value is the
    // change, negative for spending.
    sig().gold_changed.emit(gold, -offer->cost);
    sig().training_changed.emit();
    return true;
}

}  // namespace qv::sim
