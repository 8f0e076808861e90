// Records of the item rules that are not state: the market payload a binding
// reads, the offers and previews the workshop windows ask for, and the item views of the
// facade. Each has one JSON mapping (to_json), for windows that want a record.
//
// "Empty record" answers (no offer for this piece) are std::nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/records.h"

namespace qv::sim {

// ---- Market binding -------------------------------------------------------------

// The record the market server returns with a bound item, as the binding
// reads it; other fields of the payload are ignored.
struct MarketItemPayload {
    std::string itemId;
    std::string art;
    std::string grade;  // a grade name

    bool operator==(const MarketItemPayload&) const = default;
};

// Bounds of a payload that comes from the server: its serialized size and how
// deep records and lists may nest. A payload beyond them never reaches the
// state or the input log.
inline constexpr std::size_t MARKET_PAYLOAD_MAX_BYTES = 64 * 1024;
inline constexpr int MARKET_PAYLOAD_MAX_DEPTH = 16;
inline constexpr std::size_t MARKET_ITEM_ID_MAX = 128;  // characters

// The one rule for a server item id, at binding and in a loaded save: not
// empty, valid UTF-8 (the save writer would store anything else altered) and
// at most MARKET_ITEM_ID_MAX characters.
bool valid_server_item_id(std::string_view id);

// The three fields of a payload that is a record within the bounds and
// holds them as valid UTF-8 texts; nullopt otherwise.
std::optional<MarketItemPayload> read_market_payload(const StateJson& payload);

// ---- Offers and previews -------------------------------------------------------------

struct ForgeOffer {
    int64_t grad = 0;  // target grade
    std::string name;
    double bonus = 0.0;
    int64_t liga = 0;  // league index from which the forge is allowed
    bool unlocked = false;
    int64_t preis = 0;

    bool operator==(const ForgeOffer&) const = default;
};

struct ForgeEffectPreview {
    std::string name;  // wearer
    std::string stat;  // "damage", "hp_max" or "ki_rate"
    double before = 0.0;
    double after = 0.0;
};

struct SynthesisOffer {
    std::string art;
    int64_t grad = 0;
    int64_t count = 0;
    std::vector<int64_t> indices;
    int64_t ziel_grad = 0;
    std::string name;
    double bonus = 0.0;
    std::optional<bool> gems_full;  // added by the facade

    bool operator==(const SynthesisOffer&) const = default;
};

struct EquipPreview {
    bool ok = false;
    std::string grund;
    std::map<std::string, double> vorher;
    std::map<std::string, double> nachher;
    std::string verliert;
};

struct EquipmentSetOffer {
    bool ok = false;
    bool saved = false;
    std::string reason = "Empty set slot.";
    std::vector<int64_t> indices;
    std::map<std::string, std::string> pieces;  // kind -> uid

    bool operator==(const EquipmentSetOffer&) const = default;
};

struct SalvagePreview {
    std::string uid;
    int64_t shards = 0;
    int64_t gems = 0;
    std::string engraving;
    std::string inscription;
    std::string reason;

    bool operator==(const SalvagePreview&) const = default;
};

struct EngravingBonuses {
    double gold_mult = 0.0;  // the party's
    double xp_mult = 0.0;    // the hero's own
};

// ---- Item views of the facade -------------------------------------------------------------

// An inventory piece as the windows see it.
struct LootView {
    int64_t index = 0;
    std::string uid;
    std::string art;
    int64_t grad = 0;
    double bonus = 0.0;
    std::vector<Affix> affixes;
    int64_t sockets = 0;
    std::vector<std::string> gems;
    std::string engraving;
    std::string inscription;
    std::string held;
    bool seen = true;
    bool locked = false;
    bool bound = true;
    bool tradable = false;
    std::string server_item_id;
    std::string traeger;  // wearer's name
    std::string name;     // grade name
    int64_t wert = 0;
    bool besser = false;  // an active hero would gain by wearing it
};

// A stash piece: the inventory view without wearer, seen, lock and hint.
struct StashView {
    int64_t index = 0;
    std::string uid;
    std::string art;
    int64_t grad = 0;
    std::string name;
    double bonus = 0.0;
    std::vector<Affix> affixes;
    int64_t sockets = 0;
    std::vector<std::string> gems;
    std::string engraving;
    std::string inscription;
    bool bound = true;
    bool tradable = false;
    std::string server_item_id;
    int64_t wert = 0;
};

// One entry of the buy-back list; "index" is its position in the core's list.
struct BuyBackView {
    int64_t index = 0;
    std::string uid;
    std::string art;
    int64_t grad = 0;
    double bonus = 0.0;
    std::string name;
    int64_t price = 0;
};

void to_json(StateJson& j, const MarketItemPayload& r);
void to_json(StateJson& j, const ForgeOffer& r);
void to_json(StateJson& j, const ForgeEffectPreview& r);
void to_json(StateJson& j, const SynthesisOffer& r);
void to_json(StateJson& j, const EquipPreview& r);
void to_json(StateJson& j, const EquipmentSetOffer& r);
void to_json(StateJson& j, const SalvagePreview& r);
void to_json(StateJson& j, const EngravingBonuses& r);
void to_json(StateJson& j, const LootView& r);
void to_json(StateJson& j, const StashView& r);
void to_json(StateJson& j, const BuyBackView& r);

// ---- Small rules shared by the item files ----------------------------------------------------

// v clamped into lo … hi; when the bounds come out reversed (lo > hi, say a
// negative cap from the data) the lower bound wins. NaN gives lo.
inline double clamp_low_wins(double v, double lo, double hi) {
    if (!(v > lo)) return lo;  // at or below the floor, or NaN
    if (v < hi) return v;
    return hi > lo ? hi : lo;
}
inline int64_t clamp_low_wins(int64_t v, int64_t lo, int64_t hi) {
    if (v <= lo) return lo;
    if (v < hi) return v;
    return hi > lo ? hi : lo;
}

}  // namespace qv::sim
