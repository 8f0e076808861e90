// Binding a piece bought on the player market into this game: all or
// nothing, never part of the attempt, at most once per server item id.
#include <algorithm>

#include "sim/json_read.h"
#include "sim/sim_core.h"
#include "sim/utf8.h"

namespace qv::sim {

namespace {

// Counts in full instead of stopping at the first match, because the binding demands exactly one
// piece after the insert. A piece without a server id never matches.
int64_t pieces_with_server_id(const std::vector<LootItem>& items, const std::string& id) {
    return static_cast<int64_t>(std::count_if(items.begin(), items.end(), [&](const LootItem& p) {
        return p.server_item_id.has_value() && *p.server_item_id == id;
    }));
}

}  // namespace

bool valid_server_item_id(std::string_view id) {
    return !id.empty() && utf8::valid(id) && utf8::length(id) <= MARKET_ITEM_ID_MAX;
}

bool SimCore::can_bind_market_item() const { return _inventar_frei() || _lager_frei(); }

bool SimCore::bind_market_item(const std::string& server_item_id, const StateJson& payload) {
    const std::string& id = server_item_id;
    if (!valid_server_item_id(id)) return false;
    // This list is checked apart from the pieces, so a recorded id stays refused even when no
    // piece in loot or stash carries it.
    if (std::find(bound_server_ids.begin(), bound_server_ids.end(), id) != bound_server_ids.end()) return false;
    if (!can_bind_market_item()) return false;
    const std::optional<MarketItemPayload> item = read_market_payload(payload);
    if (!item || item->itemId != id) return false;
    if (!_is_kind(item->art)) return false;
    // -1 means "not found" and keeps the search going, so the first named grade with this name
    // wins and its index becomes the piece's grade.
    int64_t grade = -1;
    const std::vector<GradeDef>& grades = d.grade_defs();
    for (std::size_t g = 0; g < grades.size() && grade < 0; ++g) {
        if (grades[g].named && grades[g].name == item->grade) grade = static_cast<int64_t>(g);
    }
    if (grade < 0) return false;
    if (pieces_with_server_id(loot, id) + pieces_with_server_id(stash, id) > 0) return false;

    // Taken back whole if the last test fails: uid counter and generator too.
    const int64_t uid_before = next_loot_uid;
    const int64_t rng_before = rng.state();
    LootItem piece = _new_piece(item->art, grade, _grade_bonus(grade));
    piece.bound = true;
    piece.server_item_id = id;
    // Read before the push, which may take the last free place. The inventory comes first; the
    // stash serves when it is full.
    const bool to_inventory = _inventar_frei();
    // Only a piece that lands in the inventory is marked unseen.
    piece.seen = !to_inventory;
    std::vector<LootItem>& target = to_inventory ? loot : stash;
    target.push_back(std::move(piece));
    if (pieces_with_server_id(loot, id) + pieces_with_server_id(stash, id) != 1) {
        target.pop_back();
        next_loot_uid = uid_before;
        rng.set_state(rng_before);
        return false;
    }
    // Recorded last, so every refusal above leaves the id free for another try.
    bound_server_ids.push_back(id);
    return true;
}

}  // namespace qv::sim
