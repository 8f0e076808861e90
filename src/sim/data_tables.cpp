/*
 * Loads the game's JSON data at construction, keeps the records and derives typed tables from
 * them, so that frequent lookups need not search JSON. A missing file or a refused entry clears
 * ok_, but loading goes on with the rest. The order of loading matters: balance numbers are
 * resolved before the equipment tiers read them, and base heroes are in place before packs are
 * checked against them. Lookups answer with a default, an empty record or a null pointer when
 * nothing fits. Many of them return references or pointers into the stored tables, which live no
 * longer than those tables do.
 */
#include "sim/data_tables.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <utility>

#include "sim/bounded_json.h"
#include "sim/det_math.h"
#include "sim/json_read.h"
#include "sim/sim_json.h"

namespace qv::sim {

namespace {

const Json& empty_list() {
    // Static, so that the returned reference stays valid after the call.
    static const Json list = Json::array();
    return list;
}

// Changes only A to Z and ignores the locale; the bytes of a UTF-8 umlaut pass through unchanged
// and must match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // Equal sizes are also what makes reading b[i] in the loop below valid.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

bool text_field_equals_ignoring_case(const Json& record, const char* key, std::string_view want) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() && equals_ignoring_case(it->get_ref<const std::string&>(), want);
}

// The load checks refuse slots without these numbers; the defaults only
// matter for a balance that was never checked.
double number_or(const Json& record, const char* key, double fallback) {
    auto it = record.find(key);
    return (it != record.end() && it->is_number()) ? it->get<double>() : fallback;
}

// Only a JSON true counts. A number 1 or the text "true" reads as false, as does an absent key.
bool is_true(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The reading of a data file (bounded_json.h): nullopt for text that is not
// JSON, holds a NUL byte or nests deeper than JSON_MAX_DEPTH, so no later
// walk or copy of a table can exhaust the stack.
std::optional<Json> parse_data_file(std::string_view text) { return parse_bounded<Json>(text); }

}  // namespace

// Stands in wherever a record is absent, so callers can look up fields without testing for null
// first. It is one shared object that lives until the program ends.
const Json& DataTables::empty_record() {
    static const Json record = Json::object();
    return record;
}

const Json& DataTables::inventory() const {
    const Json* v = jr::member(balance_, "inventory");
    return v != nullptr && v->is_object() ? *v : empty_record();
}

Json EquipmentTier::to_json() const {
    // A tier not marked present, such as the placeholder that tier() returns for an unknown slot,
    // becomes an empty object instead of a record full of defaults.
    if (!present) return Json::object();
    return Json{{"index", index}, {"stat", stat},   {"value", value},
                {"cost", cost},   {"label", label}, {"material_index", material_index}};
}

// ---- Loading ----------------------------------------------------------------

DataTables::DataTables(const DataSource& source, LogSink& log) {
    // resolve_balance runs in both branches. Without a readable file it fills the resolved arrays
    // from the built-in defaults, so they have their full length either way.
    if (auto file = load_file(source, "data/balance.json", log)) {
        balance_ = std::move(*file);
        resolve_balance();
        check_balance(log);
    } else {
        resolve_balance();
    }
    if (auto file = load_file(source, "data/classes.json", log)) {
        classes_ = std::move(*file);
        check_classes(log);
    }
    if (auto file = load_file(source, "data/leagues.json", log)) {
        leagues_ = std::move(*file);
        check_leagues(log);
    }
    if (auto file = load_file(source, "data/heroes.json", log)) heroes_ = std::move(*file);
    // Must come before the next two steps: it leaves heroes_ with a "heroes" array even if the
    // file failed to load, and both of them go through that array.
    take_base_heroes(log);
    // Runs before the packs are loaded, so it changes heroes of the base file only.
    make_free_heroes();
    load_hero_packs(source, log);
    if (auto file = load_file(source, "data/achievements.json", log)) achievements_ = std::move(*file);
    build_achievement_defs();
    // Tiers are built only when nothing before was refused; otherwise the table stays empty and
    // tier() answers with its placeholder.
    if (ok_) build_equipment_tiers();
}

// On failure the caller's table keeps the value it had, since each caller assigns only a returned
// result.
std::optional<Json> DataTables::load_file(const DataSource& source, const std::string& path, LogSink& log) {
    const std::optional<std::string> text = source.read_text(path);
    if (!text) {
        refuse(log, "DataTables: " + path + " fehlt");
        return std::nullopt;
    }
    std::optional<Json> parsed = parse_data_file(*text);
    // Valid JSON of another kind, such as a top-level list, is refused too, because the tables are
    // read by key.
    if (!parsed || !parsed->is_object()) {
        refuse(log, "DataTables: " + path + " ist kein gültiges JSON-Objekt");
        return std::nullopt;
    }
    return parsed;
}

void DataTables::refuse(LogSink& log, const std::string& message) {
    // Nothing during loading sets ok_ back to true, so one refusal marks the whole load.
    ok_ = false;
    log.error(message);
}

void DataTables::refuse_entry(LogSink& log, std::string_view file, std::string_view key, std::string_view what) {
    std::string message = "DataTables: ";
    message.append(file).append(": \"").append(key).append("\" ").append(what);
    refuse(log, message);
}

// The list "heroes" of data/heroes.json becomes the hero list. It must be a
// list of records: rule code reads fields of every definition.
void DataTables::take_base_heroes(LogSink& log) {
    auto it = heroes_.find("heroes");
    // An absent list is not an error and becomes an empty one, while a value of another kind under
    // the key is refused below.
    if (it == heroes_.end()) {
        heroes_["heroes"] = Json::array();
        return;
    }
    if (!it->is_array()) {
        refuse_entry(log, "data/heroes.json", "heroes", "ist keine Liste");
        *it = Json::array();
        return;
    }
    // Good records move into a new list, so the loop index still names the position in the file.
    // From a record, a 5 and a record, two are kept and the message names heroes[1].
    Json kept = Json::array();
    for (std::size_t i = 0; i < it->size(); ++i) {
        Json& hero = (*it)[i];
        if (hero.is_object()) {
            kept.push_back(std::move(hero));
        } else {
            refuse_entry(log, "data/heroes.json", "heroes[" + std::to_string(i) + "]", "ist kein Objekt");
        }
    }
    *it = std::move(kept);
}

// These heroes are recruited for free and without a gate, whatever the file
// says.
void DataTables::make_free_heroes() {
    static constexpr std::array<std::string_view, 9> FREE_HEROES = {
        "azure_knight",  "blossom_ghost",   "crimson_ronin", "crimson_warlord", "dust_scout",
        "forest_guardian", "horned_wanderer", "ivory_empress", "white_wolf_oni"};
    for (Json& hero : heroes_["heroes"]) {
        auto id = hero.find("id");
        if (id == hero.end() || !id->is_string()) continue;
        const std::string& text = id->get_ref<const std::string&>();
        if (std::find(FREE_HEROES.begin(), FREE_HEROES.end(), text) == FREE_HEROES.end()) continue;
        // The assignment also adds the key when the record lacks it, so the hero does not depend
        // on a reader's default cost.
        hero["unlock_cost"] = 0;
        hero.erase("requires");
    }
}

void DataTables::load_hero_packs(const DataSource& source, LogSink& log) {
    // No listing simply means no packs; it does not clear ok_.
    std::optional<std::vector<std::string>> names = source.list_dir("data/dlc");
    if (names) {
        // The order of the names decides the order of the heroes and which pack keeps an id that
        // two packs use, so it must not depend on how the folder happens to be listed.
        std::sort(names->begin(), names->end());
        for (const std::string& name : *names) {
            // The last dot splits the name: "north.v2.JSON" is taken and its pack id is
            // "north.v2". A name without a dot is skipped.
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || !equals_ignoring_case(std::string_view(name).substr(dot + 1), "json")) {
                continue;
            }
            if (auto pack = load_file(source, "data/dlc/" + name, log)) load_pack(name, name.substr(0, dot), *pack, log);
        }
    }
    hero_index_.clear();
    // No list can have this size, so the next hero_by_id builds its index anew.
    hero_index_built_for_ = SIZE_MAX;
}

// A pack hero needs a non-empty id that no hero loaded so far has, and a "dlc" field equal to the
// pack's id. It may be neither a starter nor tradable.
bool DataTables::pack_hero_acceptable(const Json& hero, std::string_view pack_id) const {
    auto id = hero.find("id");
    if (id == hero.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
    const std::string& hero_id = id->get_ref<const std::string&>();
    for (const Json& known : hero_list()) {
        auto other = known.find("id");
        if (other != known.end() && other->is_string() && other->get_ref<const std::string&>() == hero_id) return false;
    }
    auto dlc = hero.find("dlc");
    if (dlc == hero.end() || !dlc->is_string() || dlc->get_ref<const std::string&>() != pack_id) return false;
    if (is_true(hero, "starter") || is_true(hero, "tradable")) return false;
    // The mere presence of either key refuses the hero, even when its value is null.
    return !hero.contains("server_item") && !hero.contains("server_item_id");
}

void DataTables::load_pack(const std::string& file_name, const std::string& pack_id, const Json& pack, LogSink& log) {
    auto list = pack.find("heroes");
    // A pack without the key "heroes" adds nothing and is not refused.
    if (list == pack.end()) return;
    if (!list->is_array()) {
        refuse_entry(log, "data/dlc/" + file_name, "heroes", "ist keine Liste");
        return;
    }
    for (const Json& hero : *list) {
        if (!hero.is_object()) {
            ok_ = false;  // skipped without a message
            continue;
        }
        if (!pack_hero_acceptable(hero, pack_id)) {
            refuse(log, "DataTables: ungueltiger DLC-Held in " + file_name);
            continue;
        }
        // Appended at once, so the duplicate check of the next hero already sees this one. If a
        // pack lists an id twice, the first entry stays and the second is refused.
        heroes_["heroes"].push_back(hero);
    }
}

// ---- Balance ------------------------------------------------------------------

// Every numeric leaf of the balance by its slash path. A key that itself holds
// "/" can never be reached by splitting a path, so it is left out; walking
// iteratively keeps a deeply nested file from exhausting the stack.
void DataTables::resolve_balance() {
    balance_numbers_.clear();
    // The pointers lead into balance_, which must not change while the walk runs.
    std::vector<std::pair<const Json*, std::string>> pending;
    pending.emplace_back(&balance_, std::string());
    // Tells the root from a nested record whose key is empty, as both have an empty prefix. A
    // number "a" under such a record gets the path "/a", not "a".
    bool top = true;
    while (!pending.empty()) {
        auto [node, prefix] = std::move(pending.back());
        pending.pop_back();
        for (auto it = node->begin(); it != node->end(); ++it) {
            const std::string& key = it.key();
            if (key.find('/') != std::string::npos) continue;
            std::string path = top ? key : prefix + "/" + key;
            // Records are walked further and numbers are stored. Lists, texts and booleans are
            // passed over, so no path leads into a list.
            if (it->is_object()) {
                pending.emplace_back(&*it, std::move(path));
            } else if (it->is_number()) {
                balance_numbers_.insert_or_assign(std::move(path), it->get<double>());
            }
        }
        top = false;
    }
    // Both arrays run parallel to BALANCE_DEFAULTS: entry i holds the value for the path of
    // default i, once as a real and once as a whole number.
    resolved_real_.assign(BALANCE_DEFAULT_COUNT, 0.0);
    resolved_whole_.assign(BALANCE_DEFAULT_COUNT, 0);
    for (std::size_t i = 0; i < BALANCE_DEFAULT_COUNT; ++i) {
        const BalanceDefault& entry = BALANCE_DEFAULTS[i];
        const int64_t whole_fallback = checked_trunc_i64(entry.fallback).value_or(0);
        auto found = balance_numbers_.find(entry.path);
        if (found == balance_numbers_.end()) {
            resolved_real_[i] = entry.fallback;
            resolved_whole_[i] = whole_fallback;
        } else {
            resolved_real_[i] = found->second;
            // The two readings can come from different sources. 2.7 in the file gives 2.7 and 2,
            // but 1e300 stays as the real while the whole number takes the default, since it does
            // not fit.
            resolved_whole_[i] = checked_trunc_i64(found->second).value_or(whole_fallback);
        }
    }
    // The item tables come from the same balance_, so rebuilding them here keeps them in step with
    // the numbers when set_balance swaps it.
    resolve_item_data();
}

namespace {

// All three fields must be there with the right kind. An incomplete gem yields nullopt, and
// read_catalogue then leaves it out.
std::optional<GemDef> read_gem(const std::string& id, const Json& def) {
    if (!def.is_object()) return std::nullopt;
    const Json* stat = jr::member(def, "stat");
    const Json* value = jr::member(def, "value");
    const Json* cost = jr::member(def, "cost");
    if (stat == nullptr || !stat->is_string() || value == nullptr || !value->is_number() || cost == nullptr ||
        !cost->is_number()) {
        return std::nullopt;
    }
    return GemDef{id, stat->get<std::string>(), value->get<double>(), cost->get<double>()};
}

std::optional<EngravingDef> read_engraving(const std::string& id, const Json& def) {
    if (!def.is_object()) return std::nullopt;
    const std::string stat = jr::text_or(def, "stat", "");
    const Json* value = jr::member(def, "value");
    const Json* shards = jr::member(def, "shards");
    // An engraving with any other stat is dropped here, so gravur_von later treats its id as
    // unknown.
    if ((stat != "gold_mult" && stat != "xp_mult") || value == nullptr || !value->is_number() || shards == nullptr ||
        !shards->is_number()) {
        return std::nullopt;
    }
    return EngravingDef{id, stat, value->get<double>(), shards->get<double>()};
}

std::optional<InscriptionDef> read_inscription(const std::string& id, const Json& def) {
    if (!def.is_object()) return std::nullopt;
    const std::string stat = jr::text_or(def, "stat", "");
    if (stat != "power_mult" && stat != "crit_add" && stat != "shard_mult") return std::nullopt;
    double numbers[3] = {0.0, 0.0, 0.0};
    const char* keys[3] = {"value", "cap", "shards"};
    for (int k = 0; k < 3; ++k) {
        const Json* v = jr::member(def, keys[k]);
        // Stricter than gems and engravings: each number must also be finite, so neither the bonus
        // sum nor its cap can become infinite or NaN through an entry.
        if (v == nullptr || !v->is_number() || !std::isfinite(v->get<double>())) return std::nullopt;
        numbers[k] = v->get<double>();
    }
    // The price is cut to a whole number, so 40.9 becomes 40. If it does not convert within the
    // bound, the whole entry is dropped.
    const std::optional<int64_t> shards = checked_trunc(numbers[2], COMMAND_INT_BOUND);
    if (!shards) return std::nullopt;
    return InscriptionDef{id, stat, numbers[0], numbers[1], *shards};
}

// The entries of a catalogue record that read as entries, in file order.
template <class Def, class Read>
void read_catalogue(const Json& section, Read read, std::vector<Def>& out) {
    for (auto it = section.begin(); it != section.end(); ++it) {
        if (auto def = read(it.key(), it.value())) out.push_back(std::move(*def));
    }
}

// A per-grade list as whole numbers (0 for an entry that is no number), each
// at least `floor`.
void read_per_grade(const Json* list, int64_t floor, std::vector<int64_t>& out) {
    // A null list ends the loop at once and leaves the output empty. With a floor of 0 the list
    // [2, "x", -1] reads as 2, 0, 0, so each entry keeps its grade's position.
    for (std::size_t g = 0; list != nullptr && g < list->size(); ++g) {
        out.push_back(std::max(floor, jr::entry_whole_9e15(list, static_cast<int64_t>(g)).value_or(0)));
    }
}

// Searches in order and returns a pointer into the vector, so the result must not be held across a
// call that rebuilds the tables, such as set_balance.
template <class Def>
const Def* by_id(const std::vector<Def>& defs, std::string_view id) {
    for (const Def& def : defs) {
        if (def.id == id) return &def;
    }
    return nullptr;
}

}  // namespace

// The item rules read these on every stat computation, drop and offer; typed
// here so that they do not search the balance records each time.
void DataTables::resolve_item_data() {
    // The readers below only append, so without these clears a second balance would add its
    // entries behind those of the first.
    affix_defs_.clear();
    grade_defs_.clear();
    sockets_per_grade_.clear();
    affixes_per_grade_.clear();
    salvage_per_grade_.clear();
    gem_defs_.clear();
    engraving_defs_.clear();
    inscription_defs_.clear();
    const Json& inv = inventory();
    for (const Json& grade : jr::list_or_empty(inv, "grades")) {
        // A grade without a proper name is still added, marked as unnamed. Leaving it out would
        // shift all later grades to a lower index.
        const Json* name = jr::member(grade, "name");
        const bool named = name != nullptr && name->is_string();
        grade_defs_.push_back({named ? name->get<std::string>() : std::string(), named,
                               jr::num_or(grade, "bonus", 0.06), jr::num_or(grade, "weight", 1.0)});
    }
    const Json& sockets = jr::object_or_empty(inv, "sockets");
    const Json& affixes = jr::object_or_empty(inv, "affixes");
    read_per_grade(jr::list_or_null(sockets, "per_grade"), 0, sockets_per_grade_);
    // The lowest int64 as floor means no floor: a negative affix count is kept as written, while
    // sockets and salvage are raised to 0.
    read_per_grade(jr::list_or_null(affixes, "per_grade"), INT64_MIN, affixes_per_grade_);
    read_per_grade(jr::list_or_null(jr::object_or_empty(inv, "salvage"), "shards_per_grade"), 0, salvage_per_grade_);
    read_catalogue(jr::object_or_empty(sockets, "gems"), read_gem, gem_defs_);
    read_catalogue(jr::object_or_empty(inv, "engravings"), read_engraving, engraving_defs_);
    read_catalogue(jr::object_or_empty(inv, "inscriptions"), read_inscription, inscription_defs_);
    const Json& pool = jr::object_or_empty(affixes, "pool");
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        if (!it->is_object()) continue;
        // A pool entry that is a record is kept even when fields are absent; it then has an empty
        // stat or adds 0 per grade.
        affix_defs_.push_back({it.key(), jr::text_or(*it, "stat", ""), jr::num_or(*it, "per_grade", 0.0)});
    }
}

const AffixDef* DataTables::affix_def(std::string_view id) const { return by_id(affix_defs_, id); }
const GemDef* DataTables::gem_def(std::string_view id) const { return by_id(gem_defs_, id); }
const EngravingDef* DataTables::engraving_def(std::string_view id) const { return by_id(engraving_defs_, id); }
const InscriptionDef* DataTables::inscription_def(std::string_view id) const { return by_id(inscription_defs_, id); }

std::optional<double> DataTables::lookup(std::string_view path) const {
    // While the memo is on, its entry wins over balance_numbers_, so it has to be emptied whenever
    // the numbers change. Paths that are not found are not remembered and are searched again each
    // time.
    if (memo_on_) {
        if (auto hit = balance_memo_.find(path); hit != balance_memo_.end()) return hit->second;
    }
    auto found = balance_numbers_.find(path);
    if (found == balance_numbers_.end()) return std::nullopt;
    if (memo_on_) balance_memo_.emplace(std::string(path), found->second);
    return found->second;
}

double DataTables::b(std::string_view path, double fallback) const {
    return lookup(path).value_or(fallback);
}

// Cuts the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The fallback answers both for an
// absent path and for a number outside the int64 range.
int64_t DataTables::bi(std::string_view path, int64_t fallback) const {
    const std::optional<double> value = lookup(path);
    if (!value) return fallback;
    return checked_trunc_i64(*value).value_or(fallback);
}

void DataTables::set_catchup_cache(bool on) {
    memo_on_ = on;
    // Cleared when switching on as well as off, so a new run of the cache starts without entries
    // from an earlier one.
    balance_memo_.clear();
    achievement_memo_.list.reset();
}

void DataTables::set_balance(Json balance) {
    balance_ = std::move(balance);
    ++balance_generation_;
    resolve_balance();
    // The memo may hold numbers of the former balance, and lookup asks it first.
    balance_memo_.clear();
    achievement_memo_.list.reset();
}

// ---- Equipment tiers ------------------------------------------------------------

void DataTables::build_equipment_tiers() {
    equipment_tiers_.clear();
    auto section = balance_.find("equipment");
    if (section == balance_.end() || !section->is_object()) return;
    std::vector<std::string> materials;
    if (auto list = section->find("materials"); list != section->end() && list->is_array()) {
        for (const Json& name : *list) {
            if (name.is_string()) materials.push_back(name.get<std::string>());
        }
    }
    // At least one name must exist: last_material would otherwise be -1 and the label below would
    // index an empty list.
    if (materials.empty()) materials.emplace_back("Stufe");
    auto slots = section->find("slots");
    if (slots == section->end() || !slots->is_object()) return;
    // A negative count becomes 0. The slots are then still entered, but with empty lists, which
    // tier() handles like an unknown slot.
    const int64_t count = std::max<int64_t>(0, bi(bal::EQUIPMENT_TIERS_BUILD));
    static constexpr std::array<const char*, 3> STEPS = {"I", "II", "III"};
    const int64_t last_material = static_cast<int64_t>(materials.size()) - 1;
    for (auto slot = slots->begin(); slot != slots->end(); ++slot) {
        const Json& s = *slot;
        auto stat = s.find("stat");
        const std::string stat_text = (stat != s.end() && stat->is_string()) ? stat->get<std::string>() : "damage";
        const double base = number_or(s, "base", 0.0);
        const double mult = number_or(s, "mult", 1.0);
        const double cost0 = number_or(s, "cost0", 0.0);
        const double cost_mult = number_or(s, "cost_mult", 1.0);
        std::vector<EquipmentTier> tiers;
        tiers.reserve(static_cast<std::size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            EquipmentTier t;
            t.index = i;
            t.stat = stat_text;
            // Tier 0 has the plain base value and each further tier multiplies it once more: base
            // 10 and mult 1.5 give 10, 15, 22.5.
            t.value = base * det_pow(mult, static_cast<double>(i));
            // The first tier is free and cost0 is the price of the second, hence the exponent i -
            // 1. With cost0 100 and cost_mult 2 the costs run 0, 100, 200, 400.
            t.cost = i == 0 ? 0 : safe_int(round_half_away(cost0 * det_pow(cost_mult, static_cast<double>(i - 1))));
            // Three steps share a material, and the last material serves all tiers beyond the
            // list. With two materials, index 4 is the second one's "II"; index 7 would need a
            // third, stays at the second and reads "II" again.
            t.material_index = std::min(i / 3, last_material);
            t.label = materials[static_cast<std::size_t>(t.material_index)] + " " + STEPS[static_cast<std::size_t>(i % 3)];
            t.present = true;
            tiers.push_back(std::move(t));
        }
        equipment_tiers_.insert_or_assign(slot.key(), std::move(tiers));
    }
}

const EquipmentTier& DataTables::tier(std::string_view slot, int64_t index) const {
    static const EquipmentTier none;
    auto it = equipment_tiers_.find(slot);
    if (it == equipment_tiers_.end() || it->second.empty()) return none;
    const int64_t last = static_cast<int64_t>(it->second.size()) - 1;
    // An index outside the list is moved to the nearest end: -1 gives the first tier, and anything
    // past the end gives the last.
    return it->second[static_cast<std::size_t>(std::clamp<int64_t>(index, 0, last))];
}

int64_t DataTables::tier_count(std::string_view slot) const {
    auto it = equipment_tiers_.find(slot);
    return it == equipment_tiers_.end() ? 0 : static_cast<int64_t>(it->second.size());
}

std::vector<std::string> DataTables::equipment_slot_ids() const {
    std::vector<std::string> ids;
    ids.reserve(equipment_tiers_.size());
    for (const auto& [id, tiers] : equipment_tiers_) ids.push_back(id);
    return ids;
}

// ---- Classes, leagues, foes ---------------------------------------------------------

const Json& DataTables::hero_class(std::string_view class_id) const {
    auto it = classes_.find(class_id);
    return (it != classes_.end() && it->is_object()) ? *it : empty_record();
}

const Json& DataTables::league_list() const {
    auto it = leagues_.find("leagues");
    return (it != leagues_.end() && it->is_array()) ? *it : empty_list();
}

const Json& DataTables::league_at(int64_t index) const {
    const Json& list = league_list();
    // Must come before the clamp: an empty list would make the upper bound -1, below the lower
    // bound 0, which std::clamp does not allow.
    if (list.empty()) return empty_record();
    const int64_t last = static_cast<int64_t>(list.size()) - 1;
    return list[static_cast<std::size_t>(std::clamp<int64_t>(index, 0, last))];
}

int64_t DataTables::league_count() const { return static_cast<int64_t>(league_list().size()); }

int64_t DataTables::waves_per_league() const {
    auto it = leagues_.find("waves_per_league");
    // A league file without this number, or with one that does not fit an int64, means 8 waves.
    if (it == leagues_.end() || !it->is_number()) return 8;
    return checked_trunc_i64(it->get<double>()).value_or(8);
}

const Json& DataTables::foe_archetypes() const {
    auto it = leagues_.find("foe_archetypes");
    return (it != leagues_.end() && it->is_array()) ? *it : empty_list();
}

// Remembers the choice per league by the address of its record, not by its content. The entries
// point into the league tables, so both the records and the archetypes must stay where they are.
std::vector<const Json*> DataTables::foe_archetypes_for(const Json& league) const {
    for (const auto& [record, chosen] : archetype_memo_.entries) {
        if (record == &league) {
            // Chooses again and compares, but only in builds with assertions; with NDEBUG the
            // remembered list is returned directly.
            assert(chosen == select_foe_archetypes(league) && "stale foe archetype memo");
            return chosen;
        }
    }
    std::vector<const Json*> chosen = select_foe_archetypes(league);
    // Only records of these tables are kept (a caller's own record may not live as long).
    const Json& list = league_list();
    // Compares addresses, so a copy of a league with equal content does not count as one of these
    // records and is chosen anew each time.
    const bool ours = list.is_array() && std::any_of(list.begin(), list.end(), [&](const Json& lg) { return &lg == &league; });
    if (ours) archetype_memo_.entries.emplace_back(&league, chosen);
    return chosen;
}

std::vector<const Json*> DataTables::select_foe_archetypes(const Json& league) const {
    const Json& all = foe_archetypes();
    std::vector<const Json*> chosen;
    // A league that is no record gets its end iterator, which the next test treats like an absent
    // "foe_types".
    auto types = league.is_object() ? league.find("foe_types") : league.end();
    if (!all.empty() && types != league.end() && types->is_array()) {
        for (const Json& selector : *types) {
            if (selector.is_number()) {
                // A number selects by position and its fraction is cut, so 2.0 and 2.9 both mean
                // index 2. A position outside the list selects nothing.
                const std::optional<int64_t> index = checked_trunc_i64(selector.get<double>());
                if (index && *index >= 0 && *index < static_cast<int64_t>(all.size())) {
                    chosen.push_back(&all[static_cast<std::size_t>(*index)]);
                }
            } else if (selector.is_string()) {
                const std::string& name = selector.get_ref<const std::string&>();
                for (const Json& archetype : all) {
                    if (!archetype.is_object()) continue;
                    if (text_field_equals_ignoring_case(archetype, "id", name) ||
                        text_field_equals_ignoring_case(archetype, "name", name)) {
                        chosen.push_back(&archetype);
                        // A name takes only the first archetype that matches by id or name.
                        // Selectors are not compared with each other, so naming a foe twice puts
                        // it in the result twice.
                        break;
                    }
                }
            }
        }
    }
    // If no selector matched, or the league has none, every archetype is eligible, so the result
    // is empty only when the file lists no archetypes.
    if (chosen.empty()) {
        for (const Json& archetype : all) chosen.push_back(&archetype);
    }
    return chosen;
}

// ---- Achievements and dojo ------------------------------------------------------------

std::vector<const Json*> DataTables::achievement_list() const {
    // The caller gets a copy of the remembered list, but its pointers still lead into
    // achievements_.
    if (memo_on_ && achievement_memo_.list) return *achievement_memo_.list;
    std::vector<const Json*> list;
    auto entries = achievements_.find("achievements");
    if (entries != achievements_.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (!entry.is_object()) continue;
            auto id = entry.find("id");
            if (id != entry.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
                list.push_back(&entry);
            }
        }
    }
    if (memo_on_) achievement_memo_.list = list;
    return list;
}

// The same filter as achievement_list(); the check of every few ticks reads
// these instead of the records.
void DataTables::build_achievement_defs() {
    achievement_defs_.clear();
    auto entries = achievements_.find("achievements");
    if (entries == achievements_.end() || !entries->is_array()) return;
    // The position in the full list is stored, not the one among the kept entries, so
    // achievement_entry can find the record again. If entry 0 has no id, the entry after it is
    // first in the definitions but keeps index 1.
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const Json& entry = (*entries)[i];
        if (!entry.is_object()) continue;
        auto id = entry.find("id");
        if (id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
        achievement_defs_.push_back(
            {i, id->get<std::string>(), jr::text_or(entry, "stat", ""), jr::num_or(entry, "value", 0.0)});
    }
}

const Json& DataTables::achievement_entry(const AchievementDef& def) const {
    auto entries = achievements_.find("achievements");
    // Guards a definition whose index does not fit the list; it reads as an empty record.
    if (entries == achievements_.end() || !entries->is_array() || def.index >= entries->size()) return empty_record();
    return (*entries)[def.index];
}

const Json& DataTables::dojo_buildings() const {
    auto dojo = balance_.find("dojo");
    if (dojo == balance_.end() || !dojo->is_object()) return empty_record();
    auto buildings = dojo->find("buildings");
    return (buildings != dojo->end() && buildings->is_object()) ? *buildings : empty_record();
}

std::vector<std::string> DataTables::dojo_building_ids() const {
    std::vector<std::string> ids;
    const Json& buildings = dojo_buildings();
    for (auto it = buildings.begin(); it != buildings.end(); ++it) ids.push_back(it.key());
    // Sorted by id, so the result does not depend on the order in which the balance file lists the
    // buildings.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// ---- Heroes ------------------------------------------------------------------------------

const Json& DataTables::hero_list() const {
    auto it = heroes_.find("heroes");
    return (it != heroes_.end() && it->is_array()) ? *it : empty_list();
}

const Json& DataTables::hero_by_id(std::string_view hero_id) const {
    const Json& list = hero_list();
    // The index is built on first use and again when the number of heroes differs from the count
    // it was built for. A change that keeps the count is not noticed here, so it must reset
    // hero_index_built_for_ as load_hero_packs does.
    if (hero_index_built_for_ != list.size()) {
        hero_index_.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto id = list[i].find("id");
            // If two base heroes share an id, the later one replaces the earlier in the index.
            if (id != list[i].end() && id->is_string()) hero_index_.insert_or_assign(id->get<std::string>(), i);
        }
        hero_index_built_for_ = list.size();
    }
    auto it = hero_index_.find(hero_id);
    return it == hero_index_.end() ? empty_record() : list[it->second];
}

const Json& DataTables::starter_hero() const {
    const Json& list = hero_list();
    for (const Json& hero : list) {
        if (is_true(hero, "starter")) return hero;
    }
    // Without a marked starter the first hero of the list serves; only an empty list gives the
    // empty record.
    return list.empty() ? empty_record() : list[0];
}

std::vector<const Json*> DataTables::starter_heroes() const {
    const Json& list = hero_list();
    std::vector<const Json*> starters;
    for (const Json& hero : list) {
        if (is_true(hero, "starter")) starters.push_back(&hero);
    }
    // The same fallback as in starter_hero, so callers get at least one starter as long as there
    // is a hero at all.
    if (starters.empty() && !list.empty()) starters.push_back(&list[0]);
    return starters;
}

}  // namespace qv::sim
