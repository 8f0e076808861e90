// The stash: a second, larger list of stored pieces. Stored pieces are never
// worn or locked and give no bonus; they can be taken back, sold or salvaged
// directly, and loading rebuilds the list from a save with every piece made
// valid.
#include <algorithm>

#include "sim/capped.h"
#include "sim/sim_core.h"

namespace qv::sim {

// The saturating sum keeps a huge table value from wrapping, and the floor of 0 keeps the cast to
// size_t in _lade_lager valid. A table value of 40 gives 64 places, one of -30 gives 0.
int64_t SimCore::lager_deckel() const { return std::max<int64_t>(0, sat_add(d.bi(bal::INVENTORY_STASH_SLOTS), 24)); }

bool SimCore::_inventar_frei() const { return static_cast<int64_t>(loot.size()) < d.bi(bal::INVENTORY_SLOTS); }

bool SimCore::_lager_frei() const { return static_cast<int64_t>(stash.size()) < lager_deckel(); }

// The index alone is not enough, since every removal shifts the pieces behind it. The uid must
// still match, so a stale index is refused instead of hitting the neighbour.
bool SimCore::_lager_ok(int64_t stash_index, const std::string& expected_uid) const {
    return _in_range(stash, stash_index) && _valid_loot_uid(expected_uid) &&
           stash[static_cast<std::size_t>(stash_index)].uid == expected_uid;
}

// Checks nothing itself: the caller must have made sure that the index is valid, the piece may go
// and the stash has room. The piece is copied out first because erase moves its successors over
// its place.
void SimCore::_ins_lager(int64_t index) {
    LootItem piece = loot[static_cast<std::size_t>(index)];
    loot.erase(loot.begin() + index);
    piece.held = "";
    piece.locked = false;
    piece.seen = true;
    stash.push_back(std::move(piece));
}

std::string SimCore::einlager_grund(int64_t index) const {
    if (!_in_range(loot, index)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (!piece.held.empty()) return "assigned";
    if (piece.locked) return "protected";
    if (!_lager_frei()) return "stash full";
    return "";
}

bool SimCore::einlagern(int64_t index, const std::string& expected_uid) {
    if (!store_refusal(index, expected_uid).empty()) return false;
    // Counted before the move, which marks the piece as seen and takes it out of the inventory.
    const int64_t unseen_before = unseen_loot();
    _ins_lager(index);
    _emit_loot_seen_changed(unseen_before);
    return true;
}

// Each pass either shortens the inventory or advances i, so the loop ends. Pieces that are held or
// locked stay where they are. With [held, free, free] and one place left, the second piece moves,
// the third stays and the result is 1.
int64_t SimCore::alle_einlagern() {
    const int64_t unseen_before = unseen_loot();
    int64_t moved = 0;
    std::size_t i = 0;
    while (i < loot.size() && _lager_frei()) {
        if (einlager_grund(static_cast<int64_t>(i)).empty()) {
            _ins_lager(static_cast<int64_t>(i));  // the next piece slides into i
            moved += 1;
        } else {
            i += 1;
        }
    }
    if (moved > 0) _emit_loot_seen_changed(unseen_before);
    return moved;
}

// The piece joins the end of the inventory, not its former place. Stored pieces already carry seen
// = true, so no seen signal is sent here.
bool SimCore::auslagern(int64_t stash_index, const std::string& expected_uid) {
    if (!_lager_ok(stash_index, expected_uid) || !_inventar_frei()) return false;
    loot.push_back(stash[static_cast<std::size_t>(stash_index)]);
    stash.erase(stash.begin() + stash_index);
    return true;
}

// Takes from the front, so the pieces keep their stash order, and stops when the inventory is
// full.
int64_t SimCore::alle_auslagern() {
    int64_t moved = 0;
    while (!stash.empty() && _inventar_frei()) {
        loot.push_back(stash.front());
        stash.erase(stash.begin());
        moved += 1;
    }
    return moved;
}

int64_t SimCore::lager_wert(int64_t stash_index) const {
    if (!_in_range(stash, stash_index)) return 0;
    return _wert_fuer_grad(stash[static_cast<std::size_t>(stash_index)].grad);
}

bool SimCore::verkaufe_lager(int64_t stash_index, const std::string& expected_uid) {
    if (!_lager_ok(stash_index, expected_uid)) return false;
    // A copy, because the payment below still needs the piece after it has left the stash. The
    // value is likewise read before the erase, when the index still names this piece.
    const LootItem piece = stash[static_cast<std::size_t>(stash_index)];
    // Tested before anything changes, so a refusal leaves the stash and the gold as they were.
    if (_steine_ueberlauf({&piece})) return false;
    const int64_t value = lager_wert(stash_index);
    _steine_zurueck({&piece});
    stash.erase(stash.begin() + stash_index);
    const int64_t added = _pay_for_sold(piece, value);
    sig().gold_changed.emit(gold, added);
    return true;
}

int64_t SimCore::lager_shards(int64_t stash_index) const {
    if (!_in_range(stash, stash_index)) return 0;
    return _shards_fuer_grad(stash[static_cast<std::size_t>(stash_index)].grad);
}

// A bad index answers false, the same as "not full", so callers check the index separately, as
// zerlege_lager does through _lager_ok.
bool SimCore::lager_zerlegen_voll(int64_t stash_index) const {
    if (!_in_range(stash, stash_index)) return false;
    return _materialien_voll(stash[static_cast<std::size_t>(stash_index)], lager_shards(stash_index));
}

bool SimCore::zerlege_lager(int64_t stash_index, const std::string& expected_uid) {
    if (!_lager_ok(stash_index, expected_uid) || lager_zerlegen_voll(stash_index)) return false;
    const LootItem piece = stash[static_cast<std::size_t>(stash_index)];
    const int64_t yield = lager_shards(stash_index);
    _steine_zurueck({&piece});
    stash.erase(stash.begin() + stash_index);
    _sold_attempt(piece.uid, 0, yield);
    // The saturating sum cannot wrap before the minimum applies the cap.
    tamahagane = std::min(TAMAHAGANE_MAX, sat_add(tamahagane, yield));
    note("Salvaged %s %s for %s Tamahagane",
         StateJson::array({_grade_name(piece.grad), _kind_word(piece.art), std::to_string(yield)}));
    return true;
}

// ---- Loading ------------------------------------------------------------------------------------------

std::optional<LootItem> SimCore::_lade_stueck(const StateJson& entry) const {
    // Kind, grade and uid decide whether there is a piece at all: if one is bad, the whole entry
    // is refused. Faults in the later fields cost only that field or list element.
    if (!entry.is_object()) return std::nullopt;
    LootItem piece;
    if (!read_text(entry.value("art", StateJson()), piece.art) || !_is_kind(piece.art)) return std::nullopt;
    const StateJson grade = entry.value("grad", StateJson());
    double grade_real = 0.0;
    if (!read_real(grade, grade_real)) return std::nullopt;
    // The grade may be stored as a real and counts by its whole part, so 2.7 loads as 2. The range
    // test then keeps it a valid grade index.
    const std::optional<int64_t> whole = checked_trunc(grade_real, COMMAND_INT_BOUND);
    if (!whole || *whole < 0 || *whole >= _grade_count()) return std::nullopt;
    const StateJson uid = entry.value("uid", StateJson());
    if (!_valid_loot_uid(uid)) return std::nullopt;

    piece.uid = uid.get<std::string>();
    piece.grad = *whole;
    // Worked out from the grade, so a bonus written in the save has no effect.
    piece.bonus = _grade_bonus(piece.grad);
    if (auto it = entry.find("affixes"); it != entry.end() && it->is_array()) {
        for (const auto& a : *it) {
            Affix affix;
            if (a.is_object() && read_record(a, affix) && a.contains("id") && a.contains("value")) {
                piece.affixes.push_back(affix);
            }
        }
        // affixe_von takes a whole piece, so the raw list is put on it first and then replaced by
        // the result. Gems, engraving and inscription follow the same two steps.
        piece.affixes = affixe_von(piece);
    }
    if (auto it = entry.find("gems"); it != entry.end()) {
        std::vector<std::string> texts;
        if (it->is_array()) {
            for (const auto& g : *it) {
                if (g.is_string()) texts.push_back(g.get<std::string>());
            }
        }
        piece.gems = texts;
        piece.gems = steine_von(piece);
    }
    std::string text;
    if (read_text(entry.value("engraving", StateJson()), text)) piece.engraving = text;
    if (piece.engraving) piece.engraving = gravur_von(piece);  // absent stays absent
    if (entry.contains("inscription")) {
        piece.inscription = read_text(entry["inscription"], text) ? text : "";
        piece.inscription = inschrift_von(piece);
    }
    bool flag = false;
    if (read_flag(entry.value("bound", StateJson()), flag)) piece.bound = flag;
    if (read_text(entry.value("server_item_id", StateJson()), text)) piece.server_item_id = text;
    // A stored piece is never worn, locked or new.
    piece.held = "";
    piece.locked = false;
    piece.seen = true;
    return piece;
}

void SimCore::_lade_lager(const StateJson& stored, std::set<std::string>& used) {
    stash.clear();
    if (!stored.is_array()) return;
    const auto capacity = static_cast<std::size_t>(lager_deckel());
    for (const auto& entry : stored) {
        if (stash.size() >= capacity) break;
        std::optional<LootItem> piece = _lade_stueck(entry);
        // The first piece with a uid wins. Skipped entries use up no place, because the capacity
        // is tested against the pieces accepted so far. The uid is recorded before the move below
        // empties the piece.
        if (!piece || used.count(piece->uid) > 0) continue;
        used.insert(piece->uid);
        stash.push_back(std::move(*piece));
    }
}

}  // namespace qv::sim
