// Load checks of DataTables: data that the rules cannot run on (a wave
// without foes, an equipment slot without prices) is refused here with a
// message naming file and key, instead of failing later in the middle of a
// tick.
#include <algorithm>
#include <string>

#include "sim/data_tables.h"

namespace qv::sim {

namespace {

constexpr std::string_view BALANCE_FILE = "data/balance.json";
constexpr std::string_view LEAGUES_FILE = "data/leagues.json";
constexpr std::string_view CLASSES_FILE = "data/classes.json";

// More tiers than this per slot is a typing error, not a balance choice; the
// tier build would otherwise try to allocate them all.
constexpr int64_t MAX_EQUIPMENT_TIERS = 1000;

// Encounter sizes beyond these would spawn more foes than a wave can hold in
// memory or fight through in time: reinforcements as a share of the starting
// foes, and the ambush count range.
constexpr double MAX_REINFORCEMENT_SHARE = 10.0;
constexpr double MAX_AMBUSH_COUNT = 100.0;

// Defaults of the rest event's pause range.
constexpr double PAUSE_MIN_DEFAULT = 6.0;
constexpr double PAUSE_MAX_DEFAULT = 8.0;

const Json* child(const Json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

std::string indexed(std::string_view key, std::size_t index) {
    return std::string(key) + "[" + std::to_string(index) + "]";
}

}  // namespace

// A step rate below one step per second or a frame-time cap that is not
// above 0 is a broken balance file, not a choice: refused here. (The driver
// still raises a low rate to 1 and a cap below one step to one step, for a
// balance a tool sets later.) A value that is no number reads the default.
void DataTables::check_balance(LogSink& log) {
    if (const auto hz = lookup("tick/hz"); hz && !(*hz >= 1.0)) {
        refuse_entry(log, BALANCE_FILE, "tick/hz", "ist kleiner als 1");
    }
    if (const auto cap = lookup("tick/max_catchup_seconds"); cap && !(*cap > 0.0)) {
        refuse_entry(log, BALANCE_FILE, "tick/max_catchup_seconds", "ist nicht größer als 0");
    }
    if (const auto share = lookup("reinforcements/anteil"); share && *share > MAX_REINFORCEMENT_SHARE) {
        refuse_entry(log, BALANCE_FILE, "reinforcements/anteil", "ist größer als 10");
    }
    check_equipment(log);
    check_pacing(log);
    check_fighter_upgrades(log);
    if (const Json* dojo = child(balance_, "dojo")) {
        if (const Json* buildings = child(*dojo, "buildings"); buildings && buildings->is_object()) {
            for (auto it = buildings->begin(); it != buildings->end(); ++it) {
                if (!it->is_object()) refuse_entry(log, BALANCE_FILE, "dojo/buildings/" + it.key(), "ist kein Objekt");
            }
        }
    }
}

void DataTables::check_equipment(LogSink& log) {
    const Json* section = child(balance_, "equipment");
    if (!section || !section->is_object()) return;
    if (const Json* materials = child(*section, "materials")) {
        const bool texts = materials->is_array() &&
                           std::all_of(materials->begin(), materials->end(), [](const Json& m) { return m.is_string(); });
        if (!texts) {
            refuse_entry(log, BALANCE_FILE, "equipment/materials", "ist keine Liste von Texten");
        } else if (materials->empty()) {
            refuse_entry(log, BALANCE_FILE, "equipment/materials", "ist leer");
        }
    }
    if (bi("equipment/tiers", 14) > MAX_EQUIPMENT_TIERS) {
        refuse_entry(log, BALANCE_FILE, "equipment/tiers",
                     "ist größer als " + std::to_string(MAX_EQUIPMENT_TIERS));
    }
    const Json* slots = child(*section, "slots");
    if (!slots) return;
    if (!slots->is_object()) {
        refuse_entry(log, BALANCE_FILE, "equipment/slots", "ist kein Objekt");
        return;
    }
    for (auto slot = slots->begin(); slot != slots->end(); ++slot) {
        const std::string key = "equipment/slots/" + slot.key();
        if (!slot->is_object()) {
            refuse_entry(log, BALANCE_FILE, key, "ist kein Objekt");
            continue;
        }
        std::string missing;
        for (const char* number : {"base", "mult", "cost0", "cost_mult"}) {
            const Json* value = child(*slot, number);
            if (value && value->is_number()) continue;
            missing += missing.empty() ? "" : ", ";
            missing += std::string("\"") + number + "\"";
        }
        if (!missing.empty()) refuse_entry(log, BALANCE_FILE, key, "fehlt " + missing);
    }
}

// A pause range whose upper end lies below its lower end has no length to
// draw from; entries without either key use the rest event's defaults.
void DataTables::check_pacing(LogSink& log) {
    const Json* pacing = child(balance_, "pacing");
    if (!pacing) return;
    auto check_range = [&](const Json& entry, const std::string& key) {
        if (!entry.is_object()) return;
        const Json* lo = child(entry, "pause_min");
        const Json* hi = child(entry, "pause_max");
        const bool has_lo = lo && lo->is_number();
        const bool has_hi = hi && hi->is_number();
        if (!has_lo && !has_hi) return;
        const double min = has_lo ? lo->get<double>() : PAUSE_MIN_DEFAULT;
        const double max = has_hi ? hi->get<double>() : PAUSE_MAX_DEFAULT;
        if (max < min) refuse_entry(log, BALANCE_FILE, key, "hat pause_max unter pause_min");
    };
    if (const Json* events = child(*pacing, "events")) {
        if (const Json* types = child(*events, "types"); types && types->is_object()) {
            for (auto it = types->begin(); it != types->end(); ++it) check_range(*it, "pacing/events/types/" + it.key());
        }
    }
    for (const char* key : {"pacing/events/types/hinterhalt/count_min", "pacing/events/types/hinterhalt/count_max"}) {
        if (const auto count = lookup(key); count && *count > MAX_AMBUSH_COUNT) {
            refuse_entry(log, BALANCE_FILE, key, "ist größer als 100");
        }
    }
    if (const Json* leagues = child(*pacing, "leagues"); leagues && leagues->is_array()) {
        for (std::size_t i = 0; i < leagues->size(); ++i) {
            const Json& entry = (*leagues)[i];
            const std::string key = indexed("pacing/leagues", i);
            check_range(entry, key);
            if (const Json* variants = child(entry, "variants"); variants && variants->is_array()) {
                for (std::size_t v = 0; v < variants->size(); ++v) check_range((*variants)[v], indexed(key + "/variants", v));
            }
        }
    }
}

void DataTables::check_fighter_upgrades(LogSink& log) {
    const Json* section = child(balance_, "fighter_upgrades");
    const Json* paths = section ? child(*section, "paths") : nullptr;
    if (!paths || !paths->is_object()) return;
    for (auto it = paths->begin(); it != paths->end(); ++it) {
        const std::string key = "fighter_upgrades/paths/" + it.key();
        if (!it->is_object()) {
            refuse_entry(log, BALANCE_FILE, key, "ist kein Objekt");
            continue;
        }
        const Json* cost = child(*it, "cost");
        if (!cost || !cost->is_number()) refuse_entry(log, BALANCE_FILE, key, "fehlt \"cost\"");
    }
}

void DataTables::check_classes(LogSink& log) {
    for (auto it = classes_.begin(); it != classes_.end(); ++it) {
        if (!it->is_object()) refuse_entry(log, CLASSES_FILE, it.key(), "ist kein Objekt");
    }
}

void DataTables::check_leagues(LogSink& log) {
    if (const Json* leagues = child(leagues_, "leagues")) {
        if (!leagues->is_array()) {
            refuse_entry(log, LEAGUES_FILE, "leagues", "ist keine Liste");
        } else {
            for (std::size_t i = 0; i < leagues->size(); ++i) {
                const Json& league = (*leagues)[i];
                const std::string key = indexed("leagues", i);
                if (!league.is_object()) {
                    refuse_entry(log, LEAGUES_FILE, key, "ist kein Objekt");
                    continue;
                }
                // Other shapes are mended when a wave spawns; a smallest count
                // below one would make a plain wave without foes.
                const Json* count = child(league, "foe_count");
                if (count && count->is_array() && count->size() >= 2 && (*count)[0].is_number() &&
                    (*count)[1].is_number() &&
                    std::min((*count)[0].get<double>(), (*count)[1].get<double>()) < 1.0) {
                    refuse_entry(log, LEAGUES_FILE, key + "/foe_count", "hat einen kleinsten Wert unter 1");
                }
            }
        }
    }
    const Json* archetypes = child(leagues_, "foe_archetypes");
    if (!archetypes || !archetypes->is_array() || archetypes->empty()) {
        refuse_entry(log, LEAGUES_FILE, "foe_archetypes", "fehlt oder ist leer");
        return;
    }
    for (std::size_t i = 0; i < archetypes->size(); ++i) {
        if (!(*archetypes)[i].is_object()) refuse_entry(log, LEAGUES_FILE, indexed("foe_archetypes", i), "ist kein Objekt");
    }
}

}  // namespace qv::sim
