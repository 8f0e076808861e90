// The clan: recruiting heroes behind their league and level gates, swapping
// party members with the bench, and the three formation presets. Heroes keep
// their whole record (health, lives, ki) wherever they move.
#include <algorithm>
#include <set>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

constexpr int64_t PRESET_SLOTS = 3;

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// ---- Gates ---------------------------------------------------------------------------

int64_t SimCore::highest_hero_level() const {
    // Party and bench both count, so benching the strongest hero closes no level gate. With no
    // heroes at all the result is 0.
    int64_t best = 0;
    for (const HeroRecord& h : party) best = std::max(best, h.level);
    for (const auto& [id, h] : bench) best = std::max(best, h.level);
    return best;
}

// A definition without a "requires" object returns early with HeroGate's initial values. Otherwise
// ok is derived from kind, which stays empty as long as no condition fails.
HeroGate SimCore::hero_gate_of(const Json& definition) const {
    HeroGate gate;
    const Json* requires_ = jr::member(definition, "requires");
    if (requires_ == nullptr || !requires_->is_object()) return gate;
    gate.league = jr::whole_or_i64(*requires_, "league", -1);
    gate.level_max = jr::whole_or_i64(*requires_, "level_max", 0);
    if (gate.league >= 0 && gate.league < d.league_count()) {
        gate.league_name = jr::text_or(d.league_at(gate.league), "name", "");
    }
    // The league is tested first, so a hero who fails both conditions reports "league". The
    // fallbacks -1 and 0 switch a missing condition off. With level_max 20 and a best hero of
    // level 19 the kind is "level"; at 20 the gate opens.
    if (gate.league >= 0 && best_league < gate.league) {
        gate.kind = "league";
    } else if (gate.level_max > 0 && highest_hero_level() < gate.level_max) {
        gate.kind = "level";
    }
    gate.ok = gate.kind.empty();
    return gate;
}

HeroGate SimCore::hero_gate(const std::string& hero_id) const {
    const Json& def = d.hero_by_id(hero_id);
    if (def.empty()) return HeroGate{false, "unknown", -1, "", 0};
    return hero_gate_of(def);
}

// ---- Recruiting ---------------------------------------------------------------------------

bool SimCore::unlock_hero(const std::string& hero_id) {
    const Json& def = d.hero_by_id(hero_id);
    if (hero_id.empty() || def.empty() || contains(unlocked, hero_id)) return false;
    const int64_t cost = std::max<int64_t>(0, jr::whole_or_i64(def, "unlock_cost", 0));
    // Paying comes last among the checks, so a closed gate costs nothing, and nothing below this
    // line can refuse once the gold is spent.
    if (!_hero_gate_ok(def) || !_spend_gold(cost)) return false;
    unlocked.push_back(hero_id);
    HeroRecord hero = _make_hero(def);
    int64_t slot = -1;
    // The slot stays -1 when the party is full; hero_recruited then carries -1 for a hero who went
    // to the bench.
    if (static_cast<int64_t>(party.size()) < d.bi(bal::PARTY_MAX_SIZE)) {
        // The size before the push is the index the new hero will have, and the anchor is computed
        // for that index.
        slot = static_cast<int64_t>(party.size());
        hero.x = _anchor_x(slot, hero);
        party.push_back(std::move(hero));
    } else {
        bench[hero_id] = std::move(hero);
    }
    sig().gold_changed.emit(gold, -cost);
    note("%s joined the clan", StateJson::array({jr::text_or(def, "name", hero_id)}));
    sig().hero_recruited.emit(slot, hero_id);
    return true;
}

std::string SimCore::next_recruit() const {
    // List order decides, and gold plays no part here; unlock_hero checks the price.
    for (const Json& def : d.hero_list()) {
        const std::string id = jr::text_or(def, "id", "");
        if (id.empty() || contains(unlocked, id) || !_hero_gate_ok(def)) continue;
        return id;
    }
    return {};
}

bool SimCore::recruit_next_hero() {
    // The first eligible hero decides: no later one is tried when gold is short.
    const std::string id = next_recruit();
    return !id.empty() && unlock_hero(id);
}

// ---- Party swaps ------------------------------------------------------------------------

bool SimCore::swap_party_member(int64_t slot, const std::string& hero_id) {
    const auto size = static_cast<int64_t>(party.size());
    // A slot equal to the party size means "add at the end" and counts only while there is room.
    // With 3 members and a maximum of 4, slot 3 appends and slot 4 is refused.
    const bool appending = slot == size && size < d.bi(bal::PARTY_MAX_SIZE);
    if (slot < 0 || (slot >= size && !appending)) return false;
    if (!contains(unlocked, hero_id)) return false;
    for (const HeroRecord& h : party) {
        if (h.hero_id == hero_id) return false;
    }
    auto on_bench = bench.find(hero_id);
    // An unlocked hero without a bench record is built fresh further down, which needs a
    // definition.
    if (on_bench == bench.end() && d.hero_by_id(hero_id).empty()) return false;
    // A hero who is out may come in only if some member other than the one being replaced still
    // stands; otherwise the swap would leave a party with nobody able to fight.
    if (on_bench != bench.end() && on_bench->second.out) {
        bool other_stands = false;
        for (int64_t i = 0; i < size; ++i) {
            if (!appending && i == slot) continue;
            other_stands = other_stands || !party[static_cast<std::size_t>(i)].out;
        }
        if (!other_stands) return false;
    }
    HeroRecord incoming;
    if (on_bench != bench.end()) {
        // The record is moved out before the erase, which destroys the bench entry and invalidates
        // the iterator.
        incoming = std::move(on_bench->second);
        bench.erase(on_bench);
    } else {
        incoming = _make_hero(d.hero_by_id(hero_id));
    }
    incoming.x = _anchor_x(slot, incoming);
    if (appending) {
        party.push_back(std::move(incoming));
    } else {
        HeroRecord& place = party[static_cast<std::size_t>(slot)];
        const std::string leaving = place.hero_id;
        // The leaving record must reach the bench before the incoming one takes its place, or it
        // would be overwritten and lost.
        bench[leaving] = std::move(place);
        place = std::move(incoming);
    }
    // The party's make-up feeds the element synergies, which may lower a
    // maximum; nobody keeps more health than the maximum allows.
    _refresh_hp();
    return true;
}

// ---- Formation presets ---------------------------------------------------------------------

bool SimCore::save_formation(int64_t preset) {
    if (preset < 0 || preset >= PRESET_SLOTS || party.empty()) return false;
    std::vector<std::string> ids;
    for (const HeroRecord& h : party) ids.push_back(h.hero_id);
    formation_presets[std::to_string(preset)] = std::move(ids);
    return true;
}

bool SimCore::clear_formation(int64_t preset) {
    if (preset < 0 || preset >= PRESET_SLOTS) return false;
    return formation_presets.erase(std::to_string(preset)) > 0;
}

// A preset fits only a party of exactly its size, so one saved with three heroes stops applying
// once a fourth joins. Each id must appear once, be unlocked and have a record in the party or on
// the bench, which is what lets apply_formation call pool.at without a missing key.
bool SimCore::can_apply_formation(int64_t preset) const {
    if (preset < 0 || preset >= PRESET_SLOTS) return false;
    auto it = formation_presets.find(std::to_string(preset));
    if (it == formation_presets.end()) return false;
    const std::vector<std::string>& ids = it->second;
    if (ids.empty() || ids.size() != party.size()) return false;
    std::set<std::string, std::less<>> seen;
    for (const std::string& id : ids) {
        if (!seen.insert(id).second || !contains(unlocked, id)) return false;
        const bool in_party = std::any_of(party.begin(), party.end(), [&](const HeroRecord& h) { return h.hero_id == id; });
        if (!in_party && bench.find(id) == bench.end()) return false;
    }
    return true;
}

bool SimCore::apply_formation(int64_t preset) {
    if (!can_apply_formation(preset)) return false;
    const std::vector<std::string> ids = formation_presets.at(std::to_string(preset));
    // The line-up is assembled from copies, so the refusal below, when everyone in it is out,
    // leaves party and bench untouched.
    std::map<std::string, HeroRecord> pool = bench;
    for (const HeroRecord& h : party) pool[h.hero_id] = h;
    std::vector<HeroRecord> lineup;
    bool any_fights = false;
    for (const std::string& id : ids) {
        lineup.push_back(pool.at(id));
        any_fights = any_fights || !lineup.back().out;
    }
    if (!any_fights) return false;
    for (std::size_t i = 0; i < lineup.size(); ++i) {
        lineup[i].x = _anchor_x(static_cast<int64_t>(i), lineup[i]);
        // What remains in the pool becomes the new bench. With party A, B and bench C, the preset
        // A, C leaves B in the pool.
        pool.erase(lineup[i].hero_id);
    }
    party = std::move(lineup);
    bench = std::move(pool);
    _refresh_hp();
    return true;
}

}  // namespace qv::sim
