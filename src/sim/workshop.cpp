// The gold and Tamahagane side of the workshop: the gem catalogue, sockets
// and gem insertion, the reforge of affixes, and salvage into Tamahagane.
// Gem stocks stop at GEM_MAX and Tamahagane at TAMAHAGANE_MAX: whatever would
// pass a cap is refused before anything changes.
#include <algorithm>
#include <cmath>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {

// ---- Gems and sockets ------------------------------------------------------------------------

std::vector<GemDef> SimCore::gem_catalog() const { return d.gem_defs(); }

int64_t SimCore::sockel_anzahl(const LootItem& piece) const { return d.socket_count(piece.grad); }

// The gems that count: unknown ids are skipped and the list ends at the socket number, so [a,
// unknown, b, c] with 2 sockets gives [a, b]. Cost, refund and insertion all go through here and
// therefore agree on what a piece holds.
std::vector<std::string> SimCore::steine_von(const LootItem& piece) const {
    std::vector<std::string> out;
    if (!piece.gems) return out;
    const auto sockets = static_cast<std::size_t>(sockel_anzahl(piece));
    for (const std::string& gem : *piece.gems) {
        if (out.size() >= sockets) break;
        if (_gem(gem)) out.push_back(gem);
    }
    return out;
}

int64_t SimCore::gem_cost(const std::string& gem_id) const {
    const GemDef* gem = _gem(gem_id);
    if (!gem) return 0;
    // Scales with the current league: a gem cost of 50 at league index 2 makes 150. An unknown gem
    // gives 0 above, so callers have to check the id before they treat the price as real.
    return std::max<int64_t>(1, safe_int(gem->cost * static_cast<double>(league + 1)));
}

bool SimCore::_steine_ueberlauf(const std::vector<const LootItem*>& pieces) const {
    std::map<std::string, int64_t> returned;
    for (const LootItem* piece : pieces) {
        // Adds up equal gems over all pieces before comparing. With room for 2 more, three pieces
        // holding one each overflow, although any of them alone would fit.
        for (const std::string& gem : steine_von(*piece)) returned[gem] += 1;
    }
    for (const auto& [gem, count] : returned) {
        auto it = gems.find(gem);
        const int64_t stock = it == gems.end() ? 0 : it->second;
        if (stock + count > GEM_MAX) return true;
    }
    return false;
}

void SimCore::_steine_zurueck(const std::vector<const LootItem*>& pieces) {
    for (const LootItem* piece : pieces) {
        for (const std::string& gem : steine_von(*piece)) {
            int64_t& stock = gems[gem];
            // The cap would silently drop a gem here, so zerlege_loot has the overflow ruled out
            // through the preview before it calls this.
            stock = std::min(GEM_MAX, stock + 1);
        }
    }
}

bool SimCore::kaufe_stein(const std::string& gem_id) {
    if (!_gem(gem_id)) return false;
    auto it = gems.find(gem_id);
    // Checked before the gold is spent, so a full stock costs nothing.
    if (it != gems.end() && it->second >= GEM_MAX) return false;
    const int64_t price = gem_cost(gem_id);
    if (!_spend_gold(price)) return false;
    gems[gem_id] += 1;
    sig().gold_changed.emit(gold, -price);
    return true;
}

// Returns the first reason against inserting the gem, or an empty string when it may go ahead. The
// uid is compared because an index can point to another piece once the list has changed.
std::string SimCore::stein_grund(int64_t index, const std::string& expected_uid, int64_t socket,
                                 const std::string& gem_id) const {
    if (!_in_range(loot, index) || !_valid_loot_uid(expected_uid)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (piece.uid != expected_uid) return "invalid item";
    if (!_gem(gem_id)) return "unknown gem";
    if (socket < 0 || socket >= sockel_anzahl(piece)) return "invalid socket";
    const std::vector<std::string> current = steine_von(piece);
    // Applies only to filled sockets; an empty one has no gem to compare with.
    if (socket < static_cast<int64_t>(current.size()) && current[static_cast<std::size_t>(socket)] == gem_id) {
        return "same gem";
    }
    auto it = gems.find(gem_id);
    const int64_t stock = it == gems.end() ? 0 : it->second;
    // Gold matters only when the stock is empty, since setze_stein then buys the gem on the spot.
    if (stock <= 0 && gold < gem_cost(gem_id)) return "not enough gold";
    return "";
}

bool SimCore::setze_stein(int64_t index, const std::string& expected_uid, int64_t socket,
                          const std::string& gem_id) {
    if (!stein_grund(index, expected_uid, socket, gem_id).empty()) return false;
    std::vector<std::string> current = steine_von(loot[static_cast<std::size_t>(index)]);
    auto it = gems.find(gem_id);
    // Buying raises the stock from 0 to 1 and the next line takes it out again, so both ways leave
    // through the same decrement and the stock never goes below 0.
    if ((it == gems.end() || it->second <= 0) && !kaufe_stein(gem_id)) return false;
    gems[gem_id] -= 1;
    // The gem a new one replaces is destroyed; sockets always fill front first.
    if (socket < static_cast<int64_t>(current.size())) {
        current[static_cast<std::size_t>(socket)] = gem_id;
    } else {
        // The requested number is not kept for an empty socket: with 3 sockets and one gem, a
        // request for socket 2 lands at index 1.
        current.push_back(gem_id);
    }
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    int64_t& found_in_attempt = attempt_gems[gem_id];
    // The gem may have been bought or owned before the attempt, so the tally of finds stops at 0.
    found_in_attempt = std::max<int64_t>(0, found_in_attempt - 1);
    // The list came from steine_von, so writing it back also removes unknown ids and entries
    // beyond the sockets.
    piece.gems = std::move(current);
    _refresh_hp();
    return true;
}

// ---- Reforge ------------------------------------------------------------------------------------------

int64_t SimCore::reforge_cost(int64_t index) const {
    if (!_in_range(loot, index)) return 0;
    // A base of 40 at grade 2 and league index 1 costs 40 * 3 * 2 = 240.
    const double raw = d.b(bal::INVENTORY_REFORGE_COST_BASE) *
                       static_cast<double>(loot[static_cast<std::size_t>(index)].grad + 1) *
                       static_cast<double>(league + 1);
    return std::max<int64_t>(1, safe_int(raw));
}

// Gives the first obstacle found, so a locked piece reports its protection even when gold is short
// too.
std::string SimCore::reforge_grund(int64_t index) const {
    if (!_in_range(loot, index)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (piece.locked) return "protected";
    if (d.affix_count(piece.grad) <= 0) return "no effects";
    if (gold < reforge_cost(index)) return "not enough gold";
    return "";
}

bool SimCore::reforge_loot(int64_t index, const std::string& expected_uid) {
    if (!reforge_refusal(index, expected_uid).empty()) return false;
    const int64_t price = reforge_cost(index);
    if (!_spend_gold(price)) return false;
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    // The whole list is rolled anew for the same grade; no old affix is carried over.
    piece.affixes = _wuerfle_affixe(piece.grad);
    _refresh_hp();
    note("Reforged %s %s", StateJson::array({_grade_name(piece.grad), _kind_word(piece.art)}));
    sig().gold_changed.emit(gold, -price);
    return true;
}

// ---- Salvage -------------------------------------------------------------------------------------------

int64_t SimCore::_shards_fuer_grad(int64_t grade) const {
    const int64_t base = d.salvage_shards(grade);
    const double raised = round_half_away(static_cast<double>(base) * (1.0 + _inschrift_bonus("shard_mult")));
    // The bonus can only add: 5 shards with 0.3 give 6.5, rounded to 7, while a negative bonus
    // leaves the 5.
    return std::max(base, safe_int(raised));
}

bool SimCore::_materialien_voll(const LootItem& piece, int64_t yield) const {
    return sat_add(tamahagane, yield) > TAMAHAGANE_MAX || _steine_ueberlauf({&piece});
}

// Empty only for a bad index. A piece that may not be salvaged still gets its full preview along
// with a reason, and zerlege_loot books the same shard number that was shown.
std::optional<SalvagePreview> SimCore::zerlege_vorschau(int64_t index) const {
    if (!_in_range(loot, index)) return std::nullopt;
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    SalvagePreview p;
    p.uid = piece.uid;
    p.shards = _shards_fuer_grad(piece.grad);
    p.gems = static_cast<int64_t>(steine_von(piece).size());
    p.engraving = gravur_von(piece);
    p.inscription = inschrift_von(piece);
    if (piece.locked) {
        p.reason = "protected";
    } else if (!piece.held.empty()) {
        p.reason = "assigned";
    } else if (_materialien_voll(piece, p.shards)) {
        p.reason = "materials_full";
    }
    return p;
}

bool SimCore::zerlege_loot(int64_t index, const std::string& expected_uid) {
    const std::optional<SalvagePreview> preview = zerlege_vorschau(index);
    if (!preview || !_valid_loot_uid(expected_uid) || preview->uid != expected_uid || !preview->reason.empty()) {
        return false;
    }
    // Counted before the piece leaves the list, as the closing call needs the earlier number.
    const int64_t unseen_before = unseen_loot();
    // A copy, because the erase below ends the element's life while its uid, grade and kind are
    // still needed.
    const LootItem piece = loot[static_cast<std::size_t>(index)];
    _steine_zurueck({&piece});
    loot.erase(loot.begin() + index);
    _sold_attempt(piece.uid, 0, preview->shards);
    tamahagane = std::min(TAMAHAGANE_MAX, sat_add(tamahagane, preview->shards));
    note("Salvaged %s %s for %s Tamahagane",
         StateJson::array({_grade_name(piece.grad), _kind_word(piece.art), std::to_string(preview->shards)}));
    _refresh_hp();
    _emit_loot_seen_changed(unseen_before);
    return true;
}

bool SimCore::zerlege_auswahl_voll(const StateJson& indices) const {
    if (!indices.is_array()) return false;
    std::set<int64_t> chosen;
    for (const auto& v : indices) {
        int64_t index = 0;
        // The set counts a repeated index once: [3, 3, 5] stands for two pieces. Entries that are
        // no whole number or out of range are ignored.
        if (read_whole(v, index) && _in_range(loot, index)) chosen.insert(index);
    }
    int64_t total = tamahagane;
    std::vector<const LootItem*> pieces;
    for (int64_t index : chosen) {
        const LootItem& piece = loot[static_cast<std::size_t>(index)];
        total = sat_add(total, _shards_fuer_grad(piece.grad));
        pieces.push_back(&piece);
    }
    // The selection is judged as a whole, since pieces that each fit alone can pass a cap
    // together.
    return total > TAMAHAGANE_MAX || _steine_ueberlauf(pieces);
}

}  // namespace qv::sim
