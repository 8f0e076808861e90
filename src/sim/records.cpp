/*
 * Turns the game state's records into JSON and back, driven by one constant table per record type.
 * to_json and read_record of a type hand the same table to the templates in record_fields.h, so a
 * new member needs one new table entry to be both written and read. Nested records lead back here:
 * a SoldEntry reads its LootItem, which reads its Affix list, each by its own table. Plain members
 * end in the four value readers at the top, which check the JSON kind before taking a value and
 * report a mismatch as false.
 */
#include "sim/records.h"

#include <cmath>
#include <string_view>

#include "sim/det_math.h"
#include "sim/record_fields.h"

namespace qv::sim {

// ---- value readers -------------------------------------------------------------

bool read_whole(const StateJson& j, int64_t& out) {
    if (j.is_number_integer()) {
        // nlohmann counts unsigned numbers as integers too. One above INT64_MAX, such as
        // 9223372036854775808, would turn negative as an int64_t, so it is refused.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // Infinity passes through trunc unchanged, so it needs the finite test. 3.0 goes on as 3;
        // 3.5 truncates to 3, differs and is refused.
        if (!std::isfinite(v) || std::trunc(v) != v) return false;
        // The cast of a double outside the int64_t range is undefined, so the bound is tested
        // first. It applies to reals alone; the integer branch above has no such limit.
        auto whole = checked_trunc(v, COMMAND_INT_BOUND);
        if (!whole) return false;
        out = *whole;
        return true;
    }
    return false;
}

// Integers count as reals: 5 arrives as 5.0, and a whole number beyond 2^53 may be rounded. out
// changes only on success.
bool read_real(const StateJson& j, double& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

bool read_text(const StateJson& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

// No conversion takes place: 0 and 1 are numbers in JSON and are refused.
bool read_flag(const StateJson& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// ---- The field lists ------------------------------------------------------------
// Reading follows the table's order; a nested list or record comes last, so
// a failed read has filled the plain fields first.

namespace {

using fields::field;

// An absent key leaves its member as it was, so a record that is read into twice can keep old
// optional values. The prefixed entry differs: it clears upgrades first and then scans the keys.
// An upgrades entry "a" of 2 is written as "upgrade_a": 2, and reading cuts the eight prefix
// characters off again; a bare "upgrade_" is skipped.
constexpr auto HERO_FIELDS = std::make_tuple(
    field("hero_id", &HeroRecord::hero_id), field("name", &HeroRecord::name),
    field("class_id", &HeroRecord::class_id), field("level", &HeroRecord::level), field("xp", &HeroRecord::xp),
    field("ki", &HeroRecord::ki), field("hp", &HeroRecord::hp), field("cooldown", &HeroRecord::cooldown),
    field("down", &HeroRecord::down), field("lives", &HeroRecord::lives),
    field("last_life_loss", &HeroRecord::last_life_loss), field("out", &HeroRecord::out), field("x", &HeroRecord::x),
    field("elements", &HeroRecord::elements), field("power_ready", &HeroRecord::power_ready),
    field("power_timer", &HeroRecord::power_timer), field("cards", &HeroRecord::cards),
    field("card_blade", &HeroRecord::card_blade), field("card_guard", &HeroRecord::card_guard),
    field("card_ki", &HeroRecord::card_ki), field("skill_slots", &HeroRecord::skill_slots),
    // Fighter-upgrade rank per path, as "upgrade_" + path.
    fields::prefixed("upgrade_", &HeroRecord::upgrades));

// The entries from ereignis on are optional and appear only when set; those before them are
// written for every foe, defaults included.
constexpr auto FOE_FIELDS = std::make_tuple(
    field("slot", &FoeRecord::slot), field("name", &FoeRecord::name), field("sprite", &FoeRecord::sprite),
    field("kampfart", &FoeRecord::kampfart), field("hp", &FoeRecord::hp), field("hp_max", &FoeRecord::hp_max),
    field("damage", &FoeRecord::damage), field("cooldown", &FoeRecord::cooldown), field("gold", &FoeRecord::gold),
    field("xp", &FoeRecord::xp), field("is_boss", &FoeRecord::is_boss), field("is_midboss", &FoeRecord::is_midboss),
    field("height", &FoeRecord::height), field("ranged", &FoeRecord::ranged), field("x", &FoeRecord::x),
    field("ereignis", &FoeRecord::ereignis), field("flieht", &FoeRecord::flieht),
    field("attack_count", &FoeRecord::attack_count), field("special_kind", &FoeRecord::special_kind),
    field("special_variant", &FoeRecord::special_variant));

// The value of a must be a JSON list. A missing t or c is no error at this level, so a caller that
// needs them has to check for the keys itself, as the segment rerun does.
constexpr auto INPUT_LOG_FIELDS = std::make_tuple(field("t", &InputLogEntry::t), field("c", &InputLogEntry::c),
                                                  field("a", &InputLogEntry::a));

constexpr auto CHRONICLE_FIELDS =
    std::make_tuple(field("t", &ChronicleEntry::t), field("text", &ChronicleEntry::text),
                    field("n", &ChronicleEntry::n), field("args", &ChronicleEntry::args));

constexpr auto WIPE_FIELDS = std::make_tuple(
    field("from_wave", &WipeReport::from_wave), field("wave", &WipeReport::wave),
    field("deaths", &WipeReport::deaths), field("wave_deaths", &WipeReport::wave_deaths),
    field("lost_gold", &WipeReport::lost_gold), field("lost_loot", &WipeReport::lost_loot));

constexpr auto AFFIX_FIELDS = std::make_tuple(field("id", &Affix::id), field("value", &Affix::value));

// A bad third affix leaves the first two in the list, with the other members already read. A gems
// list that is set but empty is written as [], while unset gems write no key, so the two stay
// distinct after a round trip.
constexpr auto LOOT_FIELDS = std::make_tuple(
    field("uid", &LootItem::uid), field("art", &LootItem::art), field("grad", &LootItem::grad),
    field("bonus", &LootItem::bonus), field("held", &LootItem::held), field("locked", &LootItem::locked),
    field("seen", &LootItem::seen), field("gems", &LootItem::gems), field("engraving", &LootItem::engraving),
    field("inscription", &LootItem::inscription), field("bound", &LootItem::bound),
    field("server_item_id", &LootItem::server_item_id), field("affixes", &LootItem::affixes));

constexpr auto SOLD_FIELDS = std::make_tuple(field("price", &SoldEntry::price), field("item", &SoldEntry::item));

constexpr auto UNAVAILABLE_FIELDS =
    std::make_tuple(field("party_slot", &UnavailableHero::party_slot), field("hero", &UnavailableHero::hero));

// The writer uses emplace, which keeps the first value and silently drops a second one under the
// same key, so a clash must stop the build. A plain hero field "upgrade_x" would fail here because
// it starts with the prefix. This list is kept by hand: a new table is checked only once it is
// added.
static_assert(fields::distinct_keys(HERO_FIELDS) && fields::distinct_keys(FOE_FIELDS) &&
              fields::distinct_keys(INPUT_LOG_FIELDS) && fields::distinct_keys(CHRONICLE_FIELDS) &&
              fields::distinct_keys(WIPE_FIELDS) && fields::distinct_keys(AFFIX_FIELDS) &&
              fields::distinct_keys(LOOT_FIELDS) && fields::distinct_keys(SOLD_FIELDS) &&
              fields::distinct_keys(UNAVAILABLE_FIELDS));

}  // namespace

// write_fields replaces j with a new object first, so nothing that j held before survives.
void to_json(StateJson& j, const HeroRecord& r) { fields::write_fields(j, r, HERO_FIELDS); }
bool read_record(const StateJson& j, HeroRecord& out) { return fields::read_fields(j, out, HERO_FIELDS); }

void to_json(StateJson& j, const FoeRecord& r) { fields::write_fields(j, r, FOE_FIELDS); }
bool read_record(const StateJson& j, FoeRecord& out) { return fields::read_fields(j, out, FOE_FIELDS); }

void to_json(StateJson& j, const InputLogEntry& r) { fields::write_fields(j, r, INPUT_LOG_FIELDS); }
bool read_record(const StateJson& j, InputLogEntry& out) { return fields::read_fields(j, out, INPUT_LOG_FIELDS); }

void to_json(StateJson& j, const ChronicleEntry& r) { fields::write_fields(j, r, CHRONICLE_FIELDS); }
bool read_record(const StateJson& j, ChronicleEntry& out) { return fields::read_fields(j, out, CHRONICLE_FIELDS); }

void to_json(StateJson& j, const WipeReport& r) { fields::write_fields(j, r, WIPE_FIELDS); }
bool read_record(const StateJson& j, WipeReport& out) { return fields::read_fields(j, out, WIPE_FIELDS); }

void to_json(StateJson& j, const Affix& r) { fields::write_fields(j, r, AFFIX_FIELDS); }
bool read_record(const StateJson& j, Affix& out) { return fields::read_fields(j, out, AFFIX_FIELDS); }

void to_json(StateJson& j, const LootItem& r) { fields::write_fields(j, r, LOOT_FIELDS); }
// The affixes are read through the Affix overload, which is found by argument lookup from its
// declaration in records.h, so the order of the definitions here does not matter.
bool read_record(const StateJson& j, LootItem& out) { return fields::read_fields(j, out, LOOT_FIELDS); }

void to_json(StateJson& j, const SoldEntry& r) { fields::write_fields(j, r, SOLD_FIELDS); }
bool read_record(const StateJson& j, SoldEntry& out) { return fields::read_fields(j, out, SOLD_FIELDS); }

void to_json(StateJson& j, const UnavailableHero& r) { fields::write_fields(j, r, UNAVAILABLE_FIELDS); }
bool read_record(const StateJson& j, UnavailableHero& out) { return fields::read_fields(j, out, UNAVAILABLE_FIELDS); }

}  // namespace qv::sim
