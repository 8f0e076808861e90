// Mastery (shared by the clan, earned by every level-up) and element runes
// (per hero, earned by level): views, raising ranks, the element reset and
// the repair of stored element ranks.
#include <algorithm>
#include <string>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// Uses find and not operator[], so asking for a rank never adds an entry; an absent id counts as
// rank 0.
int64_t rank_in(const std::map<std::string, int64_t>& ranks, const std::string& id) {
    auto it = ranks.find(id);
    return it == ranks.end() ? 0 : it->second;
}

// Sums every stored rank, whether or not the balance data still defines its id. The sum saturates
// instead of overflowing on huge stored values.
int64_t ranks_spent(const std::map<std::string, int64_t>& ranks) {
    int64_t spent = 0;
    for (const auto& [id, rank] : ranks) spent = sat_add(spent, rank);
    return spent;
}

// Writes the rank as stored, without limiting it to "max"; a definition without numbers shows 0
// for both "max" and "per_rank".
StateJson rank_entry(int64_t rank, const Json& def) {
    StateJson e = StateJson::object();
    e["rank"] = rank;
    e["max"] = jr::whole_or_i64(def, "max", 0);
    e["per_rank"] = jr::num_or(def, "per_rank", 0.0);
    e["effect"] = jr::text_or(def, "effect", "");
    return e;
}

}  // namespace

const Json& SimCore::_mastery_nodes() const {
    return jr::object_or_empty(jr::object_or_empty(d.balance(), "mastery"), "nodes");
}

const Json& SimCore::_element_branches() const {
    return jr::object_or_empty(jr::object_or_empty(d.balance(), "elements"), "branches");
}

// ---- Mastery ------------------------------------------------------------------------------

int64_t SimCore::_mastery_points_free() const {
    // The floor of 1 keeps a zero or negative setting from dividing by zero. With 3 levels per
    // point, 10 level-ups earn 10 / 3 = 3 points.
    const int64_t per_point = std::max<int64_t>(1, d.bi(bal::MASTERY_LEVELS_PER_POINT));
    const int64_t earned = std::max<int64_t>(0, mastery_level_ups) / per_point;
    int64_t spent = 0;
    const Json& nodes = _mastery_nodes();
    // Walks the defined nodes and not the stored ranks, so a rank kept under an id that the
    // balance data lacks costs no point.
    for (auto it = nodes.begin(); it != nodes.end(); ++it) spent = sat_add(spent, rank_in(mastery_ranks, it.key()));
    // Stored ranks can exceed what is earned, for instance when the data now asks for more levels
    // per point; the answer is then 0, not a debt.
    return std::max<int64_t>(0, earned - spent);
}

StateJson SimCore::mastery() const {
    const int64_t per_point = std::max<int64_t>(1, d.bi(bal::MASTERY_LEVELS_PER_POINT));
    StateJson out = StateJson::object();
    StateJson nodes = StateJson::object();
    const Json& defs = _mastery_nodes();
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        nodes[it.key()] = rank_entry(rank_in(mastery_ranks, it.key()), *it);
    }
    // Same formula as in _mastery_points_free(); the two must change together or the window's
    // earned and free points stop matching.
    out["points_earned"] = std::max<int64_t>(0, mastery_level_ups) / per_point;
    out["points_free"] = _mastery_points_free();
    out["level_ups"] = mastery_level_ups;
    out["levels_per_point"] = per_point;
    out["nodes"] = std::move(nodes);
    return out;
}

bool SimCore::raise_mastery(const std::string& node_id) {
    const Json* node = jr::member(_mastery_nodes(), node_id);
    if (node == nullptr || !node->is_object()) return false;
    if (_mastery_points_free() <= 0) return false;
    const int64_t rank = rank_in(mastery_ranks, node_id);
    // A node without a "max" reads as 0 and so can never be raised.
    if (rank >= jr::whole_or_i64(*node, "max", 0)) return false;
    // The first rank of a node creates its map entry here; the refresh follows so that it sees the
    // new rank.
    mastery_ranks[node_id] = rank + 1;
    _refresh_hp();
    return true;
}

// ---- Elements ---------------------------------------------------------------------------------

int64_t SimCore::_element_points(const HeroRecord& h) const {
    // Points follow from the current level and are not stored. At 10 levels per point, a level 25
    // hero has 2.
    const int64_t per_point = std::max<int64_t>(1, d.bi(bal::ELEMENTS_LEVELS_PER_POINT));
    return std::max<int64_t>(0, h.level) / per_point;
}

// An unknown hero still gets the complete branch list, with rank 0 everywhere, no points and level
// 1; "known" tells that answer apart from a real hero without ranks.
StateJson SimCore::elements(const std::string& hero_id) const {
    const HeroRecord* h = _find_hero(hero_id);
    StateJson out = StateJson::object();
    StateJson branches = StateJson::object();
    const Json& defs = _element_branches();
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        branches[it.key()] = rank_entry(h == nullptr ? 0 : rank_in(h->elements, it.key()), *it);
    }
    const int64_t earned = h == nullptr ? 0 : _element_points(*h);
    const int64_t spent = h == nullptr ? 0 : ranks_spent(h->elements);
    out["points_earned"] = earned;
    out["points_free"] = std::max<int64_t>(0, earned - spent);
    out["known"] = h != nullptr;
    out["level"] = h == nullptr ? 1 : h->level;
    out["levels_per_point"] = std::max<int64_t>(1, d.bi(bal::ELEMENTS_LEVELS_PER_POINT));
    out["branches"] = std::move(branches);
    return out;
}

bool SimCore::raise_element(const std::string& hero_id, const std::string& branch) {
    HeroRecord* h = _find_hero_mut(hero_id);
    if (h == nullptr) return false;
    const Json* def = jr::member(_element_branches(), branch);
    if (def == nullptr || !def->is_object()) return false;
    // Compares against all stored ranks, unlike mastery, so an undefined branch would hold points
    // until _sanitize_elements() drops it.
    if (_element_points(*h) - ranks_spent(h->elements) <= 0) return false;
    const int64_t rank = rank_in(h->elements, branch);
    if (rank >= jr::whole_or_i64(*def, "max", 0)) return false;
    h->elements[branch] = rank + 1;
    _refresh_hp();
    return true;
}

// 0 stands both for an unknown hero and for nothing to reset. With a base of 100 and 50 per point,
// 4 spent ranks cost 100 + 50 * 4 = 300.
int64_t SimCore::element_reset_cost(const std::string& hero_id) const {
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr) return 0;
    const int64_t spent = ranks_spent(h->elements);
    if (spent <= 0) return 0;
    return sat_add(d.bi(bal::ELEMENTS_RESET_COST_BASE), sat_mul(d.bi(bal::ELEMENTS_RESET_COST_PER_POINT), spent));
}

bool SimCore::reset_elements(const std::string& hero_id) {
    HeroRecord* h = _find_hero_mut(hero_id);
    if (h == nullptr) return false;
    const int64_t price = element_reset_cost(hero_id);
    // The price is taken before the ranks are cleared, since it is computed from them; a price of
    // 0 is a refusal.
    if (price <= 0 || gold < price) return false;
    _spend_gold(price);
    h->elements.clear();
    note("Element points reset for %s gold", StateJson::array({std::to_string(price)}));
    _refresh_hp();
    // Emitted last, so listeners find the ranks cleared and the gold already paid; the change is
    // passed as a negative amount.
    sig().gold_changed.emit(gold, -price);
    return true;
}

// Works in three steps: drop branches the data does not define, limit each rank to its own
// maximum, then cut the total to the points the hero's level gives.
void SimCore::_sanitize_elements(HeroRecord& h) const {
    const Json& defs = _element_branches();
    std::map<std::string, int64_t> clean;
    for (const auto& [id, rank] : h.elements) {
        const Json* def = jr::member(defs, id);
        if (def == nullptr || !def->is_object()) continue;
        const int64_t r = std::clamp<int64_t>(rank, 0, std::max<int64_t>(0, jr::whole_or_i64(*def, "max", 0)));
        if (r > 0) clean[id] = r;
    }
    // Negative or zero when the ranks fit, and then nothing is cut. With a = 3, b = 2 and 3 points
    // the excess is 2: b falls to 0 and is erased below, a keeps 3.
    int64_t excess = ranks_spent(clean) - _element_points(h);
    // Cut from the branch ids in descending text order until the ranks fit.
    for (auto it = clean.rbegin(); it != clean.rend() && excess > 0; ++it) {
        const int64_t cut = std::min(excess, it->second);
        it->second -= cut;
        excess -= cut;
    }
    std::erase_if(clean, [](const auto& e) { return e.second <= 0; });
    h.elements = std::move(clean);
}

}  // namespace qv::sim
