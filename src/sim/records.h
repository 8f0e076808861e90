// The typed records of the game state. Each has one JSON mapping (to_json
// here, read_record for the way back), used by the save image, the checkpoint,
// the state hash and the views, so that the three never disagree.
//
// Keys that a record may lack are std::optional and are left out of the JSON
// while empty.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/json_types.h"

namespace qv::sim {

// One hero; lives in the party or on the bench and is saved whole.
struct HeroRecord {
    std::string hero_id;
    std::string name = "?";
    std::string class_id = "klinge";
    int64_t level = 1;
    int64_t xp = 0;
    double ki = 0.0;  // power charge, 0 to 1
    double hp = 0.0;
    double cooldown = 0.0;  // seconds to the next basic strike
    double down = 0.0;      // seconds until a fallen hero stands up; 0 = standing
    int64_t lives = 0;
    double last_life_loss = 0.0;  // playtime of the last life lost
    bool out = false;             // out of lives until revived
    double x = 8.0;
    std::map<std::string, int64_t> elements;  // element branch -> rank
    std::optional<bool> power_ready;
    std::optional<double> power_timer;
    std::optional<int64_t> cards;
    std::optional<int64_t> card_blade;
    std::optional<int64_t> card_guard;
    std::optional<int64_t> card_ki;
    std::optional<std::vector<std::string>> skill_slots;
    // Fighter-upgrade rank per path, written as "upgrade_" + path.
    std::map<std::string, int64_t> upgrades;

    bool operator==(const HeroRecord&) const = default;
};

// One foe standing on the field.
struct FoeRecord {
    int64_t slot = 0;
    std::string name;
    std::string sprite = "foe";
    std::string kampfart;
    double hp = 0.0;
    double hp_max = 0.0;
    double damage = 0.0;
    double cooldown = 0.0;
    int64_t gold = 0;
    int64_t xp = 0;
    bool is_boss = false;
    bool is_midboss = false;
    int64_t height = 40;
    bool ranged = false;
    double x = 0.0;
    std::optional<std::string> ereignis;  // "elite", "beute", "hinterhalt"
    std::optional<double> flieht;         // treasure spirit: seconds before it escapes
    std::optional<int64_t> attack_count;
    std::optional<std::string> special_kind;
    std::optional<int64_t> special_variant;

    bool operator==(const FoeRecord&) const = default;
};

// One applied command of the input log.
struct InputLogEntry {
    int64_t t = 0;           // sim_tick when applied
    std::string c;           // command name
    StateJson a = StateJson::array();  // normalised arguments

    bool operator==(const InputLogEntry&) const = default;
};

// One journal line: an untranslated format text with its arguments.
struct ChronicleEntry {
    double t = 0.0;  // playtime when written or last repeated
    std::string text;
    int64_t n = 1;              // times written in a row
    StateJson args = StateJson::array();  // texts, except the level of the level line

    bool operator==(const ChronicleEntry&) const = default;
};

// What a party defeat cost; the payload of party_defeated.
struct WipeReport {
    int64_t from_wave = 0;
    int64_t wave = 0;
    int64_t deaths = 0;
    int64_t wave_deaths = 0;
    int64_t lost_gold = 0;
    int64_t lost_loot = 0;

    bool operator==(const WipeReport&) const = default;
};

struct Affix {
    std::string id;
    double value = 0.0;

    bool operator==(const Affix&) const = default;
};

// One equipment piece of the inventory, the stash or the buy-back list.
struct LootItem {
    std::string uid;
    std::string art;  // "blade", "guard" or "ki"
    int64_t grad = 0;
    double bonus = 0.0;
    std::vector<Affix> affixes;
    std::string held;  // wearer's hero id, "" for none
    bool locked = false;
    bool seen = true;
    std::optional<std::vector<std::string>> gems;
    std::optional<std::string> engraving;
    std::optional<std::string> inscription;
    std::optional<bool> bound;
    std::optional<std::string> server_item_id;

    bool operator==(const LootItem&) const = default;
};

// One entry of the buy-back list.
struct SoldEntry {
    LootItem item;
    int64_t price = 0;

    bool operator==(const SoldEntry&) const = default;
};

// A hero set aside because no data file defines its id any more.
struct UnavailableHero {
    HeroRecord hero;
    int64_t party_slot = -1;  // former party slot, -1 = bench

    bool operator==(const UnavailableHero&) const = default;
};

// hero id -> set slot ("0".."2") -> kind -> uid.
using EquipmentSets = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

// ---- JSON mapping -------------------------------------------------------------
// nlohmann finds these by argument lookup, so containers of records convert
// too (StateJson j = party;).
void to_json(StateJson& j, const HeroRecord& r);
void to_json(StateJson& j, const FoeRecord& r);
void to_json(StateJson& j, const InputLogEntry& r);
void to_json(StateJson& j, const ChronicleEntry& r);
void to_json(StateJson& j, const WipeReport& r);
void to_json(StateJson& j, const Affix& r);
void to_json(StateJson& j, const LootItem& r);
void to_json(StateJson& j, const SoldEntry& r);
void to_json(StateJson& j, const UnavailableHero& r);

// The way back, never throwing. A key that is absent keeps the record's
// default; a key of the wrong kind makes the read fail (false, the record
// partly filled). Whole numbers may arrive as reals without fractional part
// (a save read back by a plain JSON reader). Unknown keys are ignored.
bool read_record(const StateJson& j, HeroRecord& out);
bool read_record(const StateJson& j, FoeRecord& out);
bool read_record(const StateJson& j, InputLogEntry& out);
bool read_record(const StateJson& j, ChronicleEntry& out);
bool read_record(const StateJson& j, WipeReport& out);
bool read_record(const StateJson& j, Affix& out);
bool read_record(const StateJson& j, LootItem& out);
bool read_record(const StateJson& j, SoldEntry& out);
bool read_record(const StateJson& j, UnavailableHero& out);

// Value readers shared with the save loader: true when j holds that kind.
bool read_whole(const StateJson& j, int64_t& out);  // integer, or whole real below 9e15
bool read_real(const StateJson& j, double& out);    // any finite number
bool read_text(const StateJson& j, std::string& out);
bool read_flag(const StateJson& j, bool& out);

}  // namespace qv::sim
