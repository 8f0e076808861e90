/*
 * Checks how the data tables are loaded, validated and looked up, without touching the real game
 * data. A test copies a fixture folder into a source held in memory, changes or removes single
 * files, and builds the tables from that source and a log sink. It then reads the validity flag,
 * the logged messages and the lookups, so the edits have to come before the tables are built.
 * Balance lookups are also compared with a plain walk through the JSON written here as a
 * reference. The last test needs no package and checks the built-in table of balance paths and
 * defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/folder_data_source.h"
#include "sim/data_tables.h"

namespace {

using qv::sim::BalanceKey;
using qv::sim::DataTables;
using qv::sim::Json;
using qv::sim::MemoryLogSink;
namespace bal = qv::sim::bal;

// QV_FIXTURES_DIR has to be defined by the build. Each fixture is a subfolder of this one and is
// named by its folder in add_fixture().
const std::filesystem::path FIXTURES = std::filesystem::path(QV_FIXTURES_DIR) / "datatables";

// The files add_fixture() looks for by name. A further data file has to be listed here, or no
// fixture will bring it along. Hero packs are not listed, because they are found by reading their
// folder.
const char* const FILES[] = {"data/balance.json", "data/classes.json", "data/leagues.json", "data/heroes.json",
                             "data/achievements.json"};

// Packaged data held in memory: each case starts from a fixture folder and
// changes, breaks or drops single files.
class MemorySource final : public qv::sim::DataSource {
public:
    // A file that is absent gives no value, while a file with empty text gives an empty string.
    // The tables report the two differently, as missing and as no valid JSON object.
    std::optional<std::string> read_text(std::string_view path) const override {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    // Folders exist only through the names of the files in them. For "data/dlc" the file
    // "data/dlc/gamma.json" yields "gamma.json", and anything with a further slash after the
    // prefix is left out. The names come in the sorted order of the map.
    std::optional<std::vector<std::string>> list_dir(std::string_view path) const override {
        const std::string prefix = std::string(path) + "/";
        std::vector<std::string> names;
        for (const auto& [name, text] : files) {
            if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos) {
                names.push_back(name.substr(prefix.size()));
            }
        }
        // Tells an empty folder from an absent one: without files the folder counts as present
        // only if `dirs` names it.
        if (names.empty() && !dirs.count(std::string(path))) return std::nullopt;
        return names;
    }

    // Copies the fixture folder's data files (and its data/dlc/ files).
    void add_fixture(const std::string& name) {
        // A second fixture is laid over the first. Files of the same name are replaced and all
        // others stay, so a fixture may hold only the files that differ.
        const qv::platform::FolderDataSource folder(FIXTURES / name);
        for (const char* file : FILES) {
            if (auto text = folder.read_text(file)) files[file] = *text;
        }
        if (auto packs = folder.list_dir("data/dlc")) {
            dirs.insert("data/dlc");
            // The text is dereferenced without a check, because the name was just listed from the
            // same folder.
            for (const auto& pack : *packs) files["data/dlc/" + pack] = *folder.read_text("data/dlc/" + pack);
        }
    }
    // Parses the file, lets the caller change the JSON and stores it as text again, so the tables
    // still go through their own parsing. The file must be present and well formed: at() throws
    // for an unknown name and parse() for broken text. Broken content is therefore written
    // straight into `files`.
    void edit(const std::string& file, const std::function<void(Json&)>& change) {
        Json parsed = Json::parse(files.at(file));
        change(parsed);
        files[file] = parsed.dump();
    }

    std::map<std::string, std::string> files;
    // Folders that exist even when no file lies in them. A test that wants the pack folder gone
    // has to clear this as well as erase the pack.
    std::set<std::string> dirs;
};

// Returns a new source on each call, so a test may change its copy freely.
MemorySource valid_source() {
    MemorySource source;
    source.add_fixture("valid");
    return source;
}

// The balance walk exactly as described: key by key through records, a
// number at the end, else the fallback.
double walk(const Json& balance, const std::string& path, double fallback) {
    // Points into the caller's JSON and moves one level down per key, so nothing is copied on the
    // way.
    const Json* node = &balance;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // Without a further slash the key is the rest of the path. "economy/" therefore splits
        // into "economy" and an empty key, and the empty path is a single empty key.
        const std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Covers a path that goes on after a number, a text or a list has been reached, as in
        // "economy/hero_lives/more".
        if (!node->is_object()) return fallback;
        auto it = node->find(key);
        if (it == node->end()) return fallback;
        node = &*it;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Bools and texts are not numbers in JSON, so they give the fallback just as records and lists
    // do.
    return node->is_number() ? node->get<double>() : fallback;
}

// A record without an id shows up as "?" in the comparison instead of ending the test with an
// exception.
std::vector<std::string> ids_of(const std::vector<const Json*>& records) {
    std::vector<std::string> ids;
    for (const Json* r : records) ids.push_back(r->value("id", std::string("?")));
    return ids;
}

// Does the same as ids_of() for the hero list, which holds the records themselves and not pointers
// to them.
std::vector<std::string> hero_ids(const DataTables& d) {
    std::vector<std::string> ids;
    for (const Json& h : d.hero_list()) ids.push_back(h.value("id", std::string("?")));
    return ids;
}

// ---- A valid package ------------------------------------------------------------

class ValidTables : public ::testing::Test {
protected:
    // The source and the log must stay above `d`, because members are initialised in declaration
    // order and `d` is built from both.
    MemorySource source = valid_source();
    MemoryLogSink log;
    DataTables d{source, log};
};

TEST_F(ValidTables, LoadsWithoutMessages) {
    EXPECT_TRUE(d.is_valid());
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(ValidTables, BalanceLookupFollowsRecordsToNumbers) {
    // The stored 7 wins over the fallback. The two numbers differ so that the test can tell which
    // of them was returned.
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 7.0);
    EXPECT_EQ(d.b("combat/crit_multiplier", 2.2), 2.2);  // stored as a text
    EXPECT_EQ(d.b("nosuch/hero_lives", 5.0), 5.0);       // absent section
    EXPECT_EQ(d.b("combat/flag", 1.5), 1.5);             // a bool
    EXPECT_EQ(d.b("economy", 1.5), 1.5);                 // a record
    EXPECT_EQ(d.b("probe/list", 1.5), 1.5);              // a list
    EXPECT_EQ(d.b("probe/deep/er/value"), 4.0);
    EXPECT_EQ(d.b("economy/hero_lives/more", -1.0), -1.0);
    EXPECT_EQ(d.b("odd/a/b", -1.0), -1.0);  // a key holding "/" cannot be reached
    // The path splits into "odd", an empty key and "x", and an empty key is looked up like any
    // other.
    EXPECT_EQ(d.b("odd//x", -1.0), 5.0);    // an empty key can
    EXPECT_EQ(d.bi("probe/pos"), 2);
    EXPECT_EQ(d.bi("probe/neg"), -2);
    EXPECT_EQ(d.bi("probe/huge", 9), 9);  // beyond the 64-bit range
    EXPECT_EQ(d.bi("nosuch", -4), -4);
}

TEST_F(ValidTables, FlatLookupAgreesWithTheRecordWalk) {
    // Paths at the edges of the splitting rule: empty, with a slash at the start, the end or
    // doubled, ending on a record, and leading to a number too large for 64 bits.
    std::vector<std::string> paths = {"",           "economy",          "economy/",          "/economy",
                                      "odd",        "odd/",             "odd//x",            "odd/a/b",
                                      "probe/huge", "probe/deep/er",    "combat/boss_threat", "economy/hero_lives"};
    for (const auto& entry : qv::sim::BALANCE_DEFAULTS) paths.emplace_back(entry.path);
    for (const auto& path : paths) {
        // Both sides get the same fallback. If only one of them finds a value, -123.0 stands
        // against the stored number and the check fails.
        EXPECT_EQ(d.b(path, -123.0), walk(d.balance(), path, -123.0)) << path;
    }
    // Reads each entry once more through its typed key, which is an index into the defaults table.
    // This time no fallback is passed, so the entry's own default has to be used when the package
    // stores nothing usable.
    for (std::size_t i = 0; i < qv::sim::BALANCE_DEFAULT_COUNT; ++i) {
        const auto& entry = qv::sim::BALANCE_DEFAULTS[i];
        EXPECT_EQ(d.b(BalanceKey{i}), walk(d.balance(), std::string(entry.path), entry.fallback)) << entry.path;
    }
}

// A typed key carries a path together with the default of the place that reads it. One path can
// have several keys: "equipment/tiers" has an entry for the view and one for the tier build, with
// different defaults, and these matter only while the package stores no number there.
TEST_F(ValidTables, TypedKeysUseTheirSiteDefault) {
    EXPECT_EQ(d.bi(bal::ECONOMY_HERO_LIVES), 7);
    EXPECT_EQ(d.b(bal::ECONOMY_REVIVE_BASE_COST), 2500.5);
    EXPECT_EQ(d.b(bal::COMBAT_CRIT_MULTIPLIER), 2.2);  // text in the file
    EXPECT_EQ(d.b(bal::TICK_HZ), 20.0);
    EXPECT_EQ(d.bi(bal::EQUIPMENT_TIERS_BUILD), 7);  // both sites see the stored value
    EXPECT_EQ(d.bi(bal::EQUIPMENT_TIERS_VIEW), 7);
    EXPECT_EQ(d.b(bal::HONOR_SCALE_CAP), 6.0);
    EXPECT_EQ(d.bi(bal::HONOR_SCALE_CAP_VIEW), 9);
    EXPECT_EQ(d.b(bal::FIELD_HERO_START_FRESH), 8.0);
    EXPECT_EQ(d.b(bal::FIELD_HERO_START_AMBUSH), 4.0);
    EXPECT_EQ(d.b(bal::key("power/card_ki", "rules")), 0.08);
    EXPECT_EQ(d.b(bal::POWER_CARD_KI_VIEW), 0.0);
    EXPECT_EQ(d.b(bal::COMBAT_BOSS_THREAT), 0.9);
    // The card name is turned into a key at run time and must lead to the same table entry as the
    // constant. An unknown name gives no key.
    EXPECT_EQ(bal::card_key("guard")->index, bal::POWER_CARD_GUARD.index);
    EXPECT_FALSE(bal::card_key("spear").has_value());
}

TEST_F(ValidTables, MemoHoldsFoundValuesOnlyWhileOn) {
    // The memo is off at first, so a successful lookup leaves nothing behind.
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 7.0);
    EXPECT_EQ(d.balance_memo_size(), 0u);
    (void)d.achievement_list();
    EXPECT_FALSE(d.achievement_memo_held());

    d.set_catchup_cache(true);
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 7.0);
    // The same path a second time must not add a second entry, so the size below is 1.
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 7.0);
    EXPECT_EQ(d.balance_memo_size(), 1u);
    EXPECT_EQ(d.b("nosuch/path", 3.0), 3.0);
    // Two callers may pass different fallbacks for one path. If the first 3.0 were remembered, the
    // second call would wrongly get it instead of 4.0.
    EXPECT_EQ(d.b("nosuch/path", 4.0), 4.0);  // a fallback is never remembered
    // A stored text counts as not found too, so this lookup also leaves the memo at one entry.
    EXPECT_EQ(d.bi("combat/crit_multiplier", 2), 2);
    EXPECT_EQ(d.balance_memo_size(), 1u);
    const auto first = d.achievement_list();
    EXPECT_TRUE(d.achievement_memo_held());
    // The lists hold pointers, so this equality means the same records in the same order and not
    // merely equal contents.
    EXPECT_EQ(d.achievement_list(), first);

    // Switching off empties both memos at once, and the lookup after it must not fill them again.
    d.set_catchup_cache(false);
    EXPECT_EQ(d.balance_memo_size(), 0u);
    EXPECT_FALSE(d.achievement_memo_held());
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 7.0);
    EXPECT_EQ(d.balance_memo_size(), 0u);
}

TEST_F(ValidTables, CopyHandsOutItsOwnRecords) {
    // The achievement list is read before copying so that the original already holds remembered
    // pointers. A copy that took those over unchanged would hand out records of `d`.
    d.set_catchup_cache(true);
    (void)d.achievement_list();
    const DataTables copy = d;
    // Stops here if the list has the wrong size, since front() below needs at least one entry.
    ASSERT_EQ(copy.achievement_list().size(), 2u);
    // Addresses are compared, because equal contents would not show whose record was returned. The
    // same goes for the archetype and the hero below.
    EXPECT_EQ(copy.achievement_list().front(), &copy.achievements()["achievements"][0]);
    EXPECT_EQ(copy.foe_archetypes_for(copy.league_at(0)).front(), &copy.foe_archetypes()[1]);
    EXPECT_EQ(&copy.hero_by_id("kaede"), &copy.hero_list()[1]);
}

TEST_F(ValidTables, SetBalanceReresolvesAndEmptiesTheMemo) {
    // A real copy, not a reference, since the tables' own balance is replaced below and this one
    // is needed to restore it.
    const Json original = d.balance();
    Json changed = original;
    changed["combat"]["boss_threat"] = 500.0;
    d.set_catchup_cache(true);
    // Puts the old 0.9 into the memo first. Without this read a memo that survived set_balance()
    // would go unnoticed.
    EXPECT_EQ(d.b("combat/boss_threat"), 0.9);
    d.set_balance(changed);
    EXPECT_EQ(d.balance_memo_size(), 0u);
    // The typed key and the path text are checked separately, so both ways of reading must follow
    // the new balance.
    EXPECT_EQ(d.b(bal::COMBAT_BOSS_THREAT), 500.0);
    EXPECT_EQ(d.b("combat/boss_threat"), 500.0);
    d.set_balance(original);
    EXPECT_EQ(d.b(bal::COMBAT_BOSS_THREAT), 0.9);
}

TEST_F(ValidTables, LeaguesClampAndCount) {
    EXPECT_EQ(d.league_count(), 3);
    EXPECT_EQ(d.waves_per_league(), 6);
    // With three leagues the index is held between 0 and 2, so -1 gives the first and 99 the last.
    EXPECT_EQ(d.league_at(-1)["id"], "holz");
    EXPECT_EQ(d.league_at(1)["id"], "eisen");
    EXPECT_EQ(d.league_at(99)["id"], "gold");
    EXPECT_EQ(&d.league_at(0), &d.leagues()["leagues"][0]);  // the stored record, not a copy
}

TEST_F(ValidTables, ArchetypeSelection) {
    EXPECT_EQ(ids_of(d.foe_archetypes_for(d.league_at(0))), (std::vector<std::string>{"arch_b", "arch_c"}));
    // An entry that points at no archetype selects nothing, and an empty selection means the whole
    // list, so the league still has foes.
    EXPECT_EQ(ids_of(d.foe_archetypes_for(d.league_at(1))),
              (std::vector<std::string>{"arch_a", "arch_b", "arch_c"}));  // only an index outside
    // names ignoring case, an index's whole part, a bool skipped, a repeat kept
    EXPECT_EQ(ids_of(d.foe_archetypes_for(d.league_at(2))), (std::vector<std::string>{"arch_a", "arch_b", "arch_a"}));
    // A league without a list of foe types, or a value that is no record at all, also gets all
    // three archetypes.
    EXPECT_EQ(d.foe_archetypes_for(Json::object()).size(), 3u);
    EXPECT_EQ(d.foe_archetypes_for(Json::array()).size(), 3u);
    // The first match is arch_b, which is entry 1 of the stored list. The selection points at it
    // rather than at a copy.
    EXPECT_EQ(d.foe_archetypes_for(d.league_at(0)).front(), &d.foe_archetypes()[1]);
    // A selection is remembered per league record; a change through
    // leagues_mut() is seen at the next call.
    d.leagues_mut()["leagues"][0]["foe_types"] = Json::array({"ARCH_C"});
    // This record was asked for above, so its old selection may already be remembered. Getting
    // only arch_c shows that the selection was made anew after the change.
    EXPECT_EQ(ids_of(d.foe_archetypes_for(d.league_at(0))), (std::vector<std::string>{"arch_c"}));
}

TEST_F(ValidTables, EquipmentTiersFromMaterialsAndPrices) {
    EXPECT_EQ(d.equipment_slot_ids(), (std::vector<std::string>{"blade", "guard"}));
    ASSERT_EQ(d.tier_count("blade"), 7);
    const std::vector<std::string> labels = {"Holz I", "Holz II", "Holz III", "Eisen I", "Eisen II", "Eisen III", "Eisen I"};
    // Tier 0 is free. Tier 1 costs the base of 100 and each further tier doubles it, so tier 4
    // costs 100 × 2³ = 800.
    const std::vector<int64_t> costs = {0, 100, 200, 400, 800, 1600, 3200};
    const std::vector<int64_t> materials = {0, 0, 0, 1, 1, 1, 1};
    double value = 10.0;
    for (int64_t i = 0; i < 7; ++i) {
        const auto& t = d.tier("blade", i);
        EXPECT_TRUE(t.present);
        EXPECT_EQ(t.index, i);
        EXPECT_EQ(t.stat, "damage");
        EXPECT_EQ(t.label, labels[i]);
        EXPECT_EQ(t.cost, costs[i]);
        EXPECT_EQ(t.material_index, materials[i]);
        // The value grows by half per tier, from 10 at tier 0 to about 113.9 at tier 6. The
        // comparison allows for tiny rounding differences, as the tables may multiply in another
        // order.
        EXPECT_DOUBLE_EQ(t.value, value);
        value *= 1.5;
    }
    EXPECT_EQ(d.tier("guard", 2).stat, "hp");
    EXPECT_EQ(d.tier("guard", 3).cost, 113);  // 50 × 1.5² = 112.5, rounded half away from zero
    // An index outside the range is held at the nearest tier, and the very same stored tier is
    // returned.
    EXPECT_EQ(&d.tier("blade", 50), &d.tier("blade", 6));
    EXPECT_EQ(&d.tier("blade", -3), &d.tier("blade", 0));
    // An unknown slot still returns a tier, marked as not present and written out as an empty
    // record. Callers therefore check `present` rather than a null pointer.
    EXPECT_FALSE(d.tier("boots", 0).present);
    EXPECT_EQ(d.tier("boots", 0).to_json(), Json::object());
    EXPECT_EQ(d.tier_count("boots"), 0);
    EXPECT_EQ(d.tier("blade", 4).to_json()["label"], "Eisen II");
}

TEST_F(ValidTables, ClassesDojoAndAchievements) {
    EXPECT_EQ(d.hero_class("klinge")["kanji"], "刀");
    // An unknown class returns the one shared empty record. Comparing addresses proves this, where
    // comparing contents would also accept some other empty record.
    EXPECT_EQ(&d.hero_class("speer"), &DataTables::empty_record());
    EXPECT_EQ(d.dojo_building_ids(), (std::vector<std::string>{"halle", "schmiede", "tor"}));
    // The buildings are a view into the balance itself, not a copy of that part.
    EXPECT_EQ(&d.dojo_buildings(), &d.balance()["dojo"]["buildings"]);
    EXPECT_EQ(ids_of(d.achievement_list()), (std::vector<std::string>{"first_blood", "veteran"}));
}

TEST_F(ValidTables, HeroesFreeHeroesIndexAndStarters) {
    // Base heroes come first in file order, then those of the pack. The repeated id stays in the
    // list twice, and only the lookup by id has to choose between them.
    EXPECT_EQ(hero_ids(d), (std::vector<std::string>{"crimson_ronin", "kaede", "tomo", "tomo", "gamma_hero"}));
    const Json& ronin = d.hero_by_id("crimson_ronin");
    // This hero is one of the free ones: the tables give it a cost of 0 and no `requires` entry.
    // The hero after it keeps both its price and its condition.
    EXPECT_EQ(ronin["unlock_cost"], 0);
    EXPECT_FALSE(ronin.contains("requires"));
    const Json& kaede = d.hero_by_id("kaede");  // not one of the free heroes
    EXPECT_EQ(kaede["unlock_cost"], 300);
    EXPECT_TRUE(kaede.contains("requires"));
    EXPECT_EQ(d.hero_by_id("tomo")["name"], "Tomo");  // the later of two
    EXPECT_EQ(d.hero_by_id("gamma_hero")["dlc"], "gamma");
    EXPECT_EQ(&d.hero_by_id("nobody"), &DataTables::empty_record());
    EXPECT_EQ(d.starter_hero()["id"], "kaede");
    EXPECT_EQ(ids_of(d.starter_heroes()), (std::vector<std::string>{"kaede", "tomo"}));
}

TEST(DataTables, StarterFallbacksWithoutMarkedHeroes) {
    MemorySource source = valid_source();
    source.edit("data/heroes.json", [](Json& j) {
        // Erasing a key that is not there does nothing, so the loop needs no check for heroes that
        // were never marked.
        for (Json& h : j["heroes"]) h.erase("starter");
    });
    MemoryLogSink log;
    DataTables d(source, log);
    // Without a marked hero the first one in the list takes the part, both as the single starter
    // and as the only entry of the starter list.
    EXPECT_EQ(d.starter_hero()["id"], "crimson_ronin");
    EXPECT_EQ(ids_of(d.starter_heroes()), (std::vector<std::string>{"crimson_ronin"}));

    source.files["data/heroes.json"] = R"({"heroes": []})";
    source.dirs.clear();
    // The pack has to go as well, or gamma_hero would still fill the list and be picked as the
    // starter.
    source.files.erase("data/dlc/gamma.json");
    DataTables none(source, log);
    // An empty hero list is allowed. The starter lookups must then answer with an empty list and
    // the shared empty record.
    EXPECT_TRUE(none.is_valid());
    EXPECT_TRUE(none.starter_heroes().empty());
    EXPECT_EQ(&none.starter_hero(), &DataTables::empty_record());
}

TEST(DataTables, NoLeaguesAndDefaultMaterial) {
    MemorySource source = valid_source();
    source.edit("data/leagues.json", [](Json& j) {
        // Leagues and the wave count may be absent without making the tables invalid. The
        // archetypes in the same file may not, as the refusal cases further down show.
        j.erase("leagues");
        j.erase("waves_per_league");
    });
    source.edit("data/balance.json", [](Json& j) { j["equipment"].erase("materials"); });
    MemoryLogSink log;
    DataTables d(source, log);
    ASSERT_TRUE(d.is_valid());
    EXPECT_EQ(d.league_count(), 0);
    // The built-in default, different from the 6 stored in the fixture.
    EXPECT_EQ(d.waves_per_league(), 8);
    EXPECT_EQ(&d.league_at(0), &DataTables::empty_record());
    // Without a material list there is a single material named "Stufe". Tier 4 is the second step
    // of its group of three, hence II, and the material index stays 0 for want of a second
    // material.
    EXPECT_EQ(d.tier("blade", 4).label, "Stufe II");
    EXPECT_EQ(d.tier("blade", 4).material_index, 0);
}

// ---- Hero packs ---------------------------------------------------------------------

TEST(DataTables, HeroPacksRefuseBadHeroesAndKeepTheRest) {
    MemorySource source = valid_source();
    // The valid fixture's own pack is removed first, so that only the heroes of the two new packs
    // join the base list.
    source.files.erase("data/dlc/gamma.json");
    source.add_fixture("packs");
    MemoryLogSink log;
    DataTables d(source, log);

    EXPECT_FALSE(d.is_valid());
    // A refused hero does not take its pack down: the good heroes from both packs are still in the
    // list, in pack order.
    EXPECT_EQ(hero_ids(d), (std::vector<std::string>{"crimson_ronin", "kaede", "tomo", "tomo", "alpha_one", "alpha_two",
                                                      "beta_one"}));
    // Counts exact matches of a whole message, since one refusal text can occur many times for the
    // same pack.
    const auto count = [&](const std::string& message) { return std::count(log.errors.begin(), log.errors.end(), message); };
    EXPECT_EQ(count("DataTables: ungueltiger DLC-Held in alpha.json"), 1);
    // earlier pack's id, base file's id, starter, tradable, server_item, server_item_id,
    // empty id, no id, the second beta_one; the bare number is refused silently
    EXPECT_EQ(count("DataTables: ungueltiger DLC-Held in beta.JSON"), 9);
    // One message for alpha and nine for beta make ten, so the bare number in the pack added none.
    // The odd spelling of beta.JSON also shows that the ending is matched without regard to case.
    EXPECT_EQ(log.errors.size(), 10u);
    // Among pack heroes the first of two equal ids is kept and the second refused. In the base
    // file it is the other way round, where the later one wins the lookup.
    EXPECT_EQ(d.hero_by_id("beta_one")["name"], "Beta");
    EXPECT_EQ(d.tier_count("blade"), 0);  // tiers are built only for valid tables
}

TEST(DataTables, NonRecordPackHeroInvalidatesSilently) {
    MemorySource source = valid_source();
    // The first entry is no record and the second is a good hero. The bad one makes the tables
    // invalid without a message, and the good one after it must still be read.
    source.files["data/dlc/gamma.json"] = R"({"heroes": [7, {"id": "gamma_hero", "dlc": "gamma"}]})";
    MemoryLogSink log;
    DataTables d(source, log);
    EXPECT_FALSE(d.is_valid());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(d.hero_by_id("gamma_hero")["dlc"], "gamma");
}

TEST(DataTables, WithoutDlcFolderThereAreNoPacks) {
    MemorySource source = valid_source();
    source.files.erase("data/dlc/gamma.json");
    // Without this the folder would still be listed, only empty, and the case of an absent folder
    // would not be reached.
    source.dirs.clear();
    MemoryLogSink log;
    DataTables d(source, log);
    EXPECT_TRUE(d.is_valid());
    EXPECT_EQ(d.hero_list().size(), 4u);
}

// ---- Missing and malformed files --------------------------------------------------------

TEST(DataTables, EveryBrokenFileIsReported) {
    // Each file is broken in its own way: text cut off, a list at the top level, a missing file, a
    // bare number, an empty text and a pack cut off in the middle. Loading must go on after each
    // of them.
    MemorySource source = valid_source();
    source.files["data/balance.json"] = "{\"economy\": {";
    source.files["data/classes.json"] = "[1, 2]";
    source.files.erase("data/leagues.json");
    source.files["data/heroes.json"] = "42";
    source.files["data/achievements.json"] = "";
    source.files["data/dlc/broken.json"] = "{\"heroes\": [";
    MemoryLogSink log;
    DataTables d(source, log);

    EXPECT_FALSE(d.is_valid());
    // The whole list is compared, so the order of loading is fixed too: the packs are read after
    // the heroes and before the achievements. Only the erased file is called missing, and the
    // empty one counts as malformed.
    EXPECT_EQ(log.errors, (std::vector<std::string>{
                              "DataTables: data/balance.json ist kein gültiges JSON-Objekt",
                              "DataTables: data/classes.json ist kein gültiges JSON-Objekt",
                              "DataTables: data/leagues.json fehlt",
                              "DataTables: data/heroes.json ist kein gültiges JSON-Objekt",
                              "DataTables: data/dlc/broken.json ist kein gültiges JSON-Objekt",
                              "DataTables: data/achievements.json ist kein gültiges JSON-Objekt",
                          }));
    // The lookups still answer, from empty records.
    EXPECT_EQ(d.b("economy/hero_lives", 5.0), 5.0);
    // No balance could be read, so the typed key answers with its own default.
    EXPECT_EQ(d.bi(bal::PARTY_MAX_SIZE), 4);
    EXPECT_EQ(d.league_count(), 0);
    // The intact pack is still read although the base hero file and the other pack are broken.
    EXPECT_EQ(hero_ids(d), (std::vector<std::string>{"gamma_hero"}));
    EXPECT_TRUE(d.achievement_list().empty());
    EXPECT_EQ(d.tier_count("blade"), 0);
}

// ---- Refused contents -----------------------------------------------------------------------

struct RefusalCase {
    // Also used as the name of the generated test, so it may hold only letters, digits and
    // underscores and must be unique among the cases.
    const char* name;
    const char* file;
    // Changes the parsed file in place. It is applied to a valid package, so the refusal can come
    // only from this change.
    std::function<void(Json&)> change;
    const char* message;  // nullptr: the change is accepted
};

// Each case makes one edit and names the exact message it must cause. Pairs of cases mark the
// limits: a tick rate of 1 passes and 0.5 does not, a share of 10 and a count of 100 still pass. A
// pause_max of 5 alone is refused because it is compared with the default pause_min, which is
// larger.
const RefusalCase REFUSALS[] = {
    {"no_archetypes", "data/leagues.json", [](Json& j) { j.erase("foe_archetypes"); },
     "DataTables: data/leagues.json: \"foe_archetypes\" fehlt oder ist leer"},
    {"empty_archetypes", "data/leagues.json", [](Json& j) { j["foe_archetypes"] = Json::array(); },
     "DataTables: data/leagues.json: \"foe_archetypes\" fehlt oder ist leer"},
    {"archetype_not_record", "data/leagues.json", [](Json& j) { j["foe_archetypes"][2] = "monk"; },
     "DataTables: data/leagues.json: \"foe_archetypes[2]\" ist kein Objekt"},
    {"foe_count_below_one", "data/leagues.json", [](Json& j) { j["leagues"][1]["foe_count"] = {3, 0}; },
     "DataTables: data/leagues.json: \"leagues[1]/foe_count\" hat einen kleinsten Wert unter 1"},
    {"foe_count_fraction", "data/leagues.json", [](Json& j) { j["leagues"][0]["foe_count"] = {0.5, 2}; },
     "DataTables: data/leagues.json: \"leagues[0]/foe_count\" hat einen kleinsten Wert unter 1"},
    {"foe_count_short_mended_later", "data/leagues.json", [](Json& j) { j["leagues"][0]["foe_count"] = {3}; },
     nullptr},
    {"foe_count_text_mended_later", "data/leagues.json", [](Json& j) { j["leagues"][0]["foe_count"] = "many"; },
     nullptr},
    {"league_not_record", "data/leagues.json", [](Json& j) { j["leagues"][2] = 3; },
     "DataTables: data/leagues.json: \"leagues[2]\" ist kein Objekt"},
    {"slot_without_cost0", "data/balance.json", [](Json& j) { j["equipment"]["slots"]["blade"].erase("cost0"); },
     "DataTables: data/balance.json: \"equipment/slots/blade\" fehlt \"cost0\""},
    {"slot_with_text_numbers", "data/balance.json",
     [](Json& j) {
         // Two faults in one slot, a text instead of a number and a missing key. Both count as
         // missing and are named together in a single message.
         j["equipment"]["slots"]["guard"]["base"] = "20";
         j["equipment"]["slots"]["guard"].erase("cost_mult");
     },
     "DataTables: data/balance.json: \"equipment/slots/guard\" fehlt \"base\", \"cost_mult\""},
    {"slot_not_record", "data/balance.json", [](Json& j) { j["equipment"]["slots"]["blade"] = 1; },
     "DataTables: data/balance.json: \"equipment/slots/blade\" ist kein Objekt"},
    {"empty_materials", "data/balance.json", [](Json& j) { j["equipment"]["materials"] = Json::array(); },
     "DataTables: data/balance.json: \"equipment/materials\" ist leer"},
    {"materials_not_texts", "data/balance.json", [](Json& j) { j["equipment"]["materials"] = {"Holz", 2}; },
     "DataTables: data/balance.json: \"equipment/materials\" ist keine Liste von Texten"},
    {"too_many_tiers", "data/balance.json", [](Json& j) { j["equipment"]["tiers"] = 1e9; },
     "DataTables: data/balance.json: \"equipment/tiers\" ist größer als 1000"},
    {"rest_pause_reversed", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["ruhe"] = {{"pause_min", 9}, {"pause_max", 7}}; },
     "DataTables: data/balance.json: \"pacing/events/types/ruhe\" hat pause_max unter pause_min"},
    {"rest_pause_max_below_default_min", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["ruhe"] = {{"pause_max", 5}}; },
     "DataTables: data/balance.json: \"pacing/events/types/ruhe\" hat pause_max unter pause_min"},
    {"rest_pause_equal", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["ruhe"] = {{"pause_min", 7}, {"pause_max", 7}}; }, nullptr},
    {"league_pause_reversed", "data/balance.json",
     [](Json& j) {
         // A reference into the parsed file, so the two assignments change the file itself and not
         // a copy.
         Json& variant = j["pacing"]["leagues"][0]["variants"][0];
         variant["pause_min"] = 3.0;
         variant["pause_max"] = 2.5;
     },
     "DataTables: data/balance.json: \"pacing/leagues[0]/variants[0]\" hat pause_max unter pause_min"},
    {"upgrade_path_without_cost", "data/balance.json",
     [](Json& j) { j["fighter_upgrades"]["paths"]["speed"] = {{"name", "Speed"}, {"gain", 0.05}}; },
     "DataTables: data/balance.json: \"fighter_upgrades/paths/speed\" fehlt \"cost\""},
    {"upgrade_path_text_cost", "data/balance.json",
     [](Json& j) { j["fighter_upgrades"]["paths"]["attack"]["cost"] = "100"; },
     "DataTables: data/balance.json: \"fighter_upgrades/paths/attack\" fehlt \"cost\""},
    // A rate below one step per second and a frame cap of 0 or less are
    // refused; a text reads the default, a cap below one step is raised by
    // the driver.
    {"tick_hz_below_one", "data/balance.json", [](Json& j) { j["tick"]["hz"] = 0.5; },
     "DataTables: data/balance.json: \"tick/hz\" ist kleiner als 1"},
    {"tick_hz_zero", "data/balance.json", [](Json& j) { j["tick"]["hz"] = 0; },
     "DataTables: data/balance.json: \"tick/hz\" ist kleiner als 1"},
    {"tick_hz_one", "data/balance.json", [](Json& j) { j["tick"]["hz"] = 1; }, nullptr},
    {"tick_hz_text_reads_default", "data/balance.json", [](Json& j) { j["tick"]["hz"] = "0"; }, nullptr},
    {"catchup_zero", "data/balance.json", [](Json& j) { j["tick"]["max_catchup_seconds"] = 0; },
     "DataTables: data/balance.json: \"tick/max_catchup_seconds\" ist nicht größer als 0"},
    {"catchup_negative", "data/balance.json", [](Json& j) { j["tick"]["max_catchup_seconds"] = -0.25; },
     "DataTables: data/balance.json: \"tick/max_catchup_seconds\" ist nicht größer als 0"},
    {"catchup_below_one_step", "data/balance.json", [](Json& j) { j["tick"]["max_catchup_seconds"] = 0.01; }, nullptr},
    {"dojo_building_not_record", "data/balance.json", [](Json& j) { j["dojo"]["buildings"]["tor"] = 5; },
     "DataTables: data/balance.json: \"dojo/buildings/tor\" ist kein Objekt"},
    // Values that would exhaust memory or time in the first encounters.
    {"reinforcement_share_huge", "data/balance.json", [](Json& j) { j["reinforcements"]["anteil"] = 1e308; },
     "DataTables: data/balance.json: \"reinforcements/anteil\" ist größer als 10"},
    {"reinforcement_share_ten", "data/balance.json", [](Json& j) { j["reinforcements"]["anteil"] = 10; }, nullptr},
    {"ambush_count_min_huge", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["hinterhalt"] = {{"count_min", 1e15}}; },
     "DataTables: data/balance.json: \"pacing/events/types/hinterhalt/count_min\" ist größer als 100"},
    {"ambush_count_max_huge", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["hinterhalt"] = {{"count_max", 1e300}}; },
     "DataTables: data/balance.json: \"pacing/events/types/hinterhalt/count_max\" ist größer als 100"},
    {"ambush_count_hundred", "data/balance.json",
     [](Json& j) { j["pacing"]["events"]["types"]["hinterhalt"] = {{"count_min", 100}, {"count_max", 100}}; }, nullptr},
    {"class_not_record", "data/classes.json", [](Json& j) { j["beam"] = "Beam"; },
     "DataTables: data/classes.json: \"beam\" ist kein Objekt"},
    {"heroes_not_list", "data/heroes.json", [](Json& j) { j["heroes"] = Json::object(); },
     "DataTables: data/heroes.json: \"heroes\" ist keine Liste"},
    {"hero_not_record", "data/heroes.json", [](Json& j) { j["heroes"][1] = "kaede"; },
     "DataTables: data/heroes.json: \"heroes[1]\" ist kein Objekt"},
};

// Adds nothing to the base class. It only gives the parameterised test its own name.
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesFileAndKeyAndInvalidates) {
    const RefusalCase& c = GetParam();
    MemorySource source = valid_source();
    source.edit(c.file, c.change);
    MemoryLogSink log;
    DataTables d(source, log);
    // The accepted cases end here. Their tiers must have been built, which happens only for valid
    // tables.
    if (c.message == nullptr) {
        EXPECT_TRUE(d.is_valid());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        EXPECT_EQ(d.tier_count("blade"), 7);
        return;
    }
    EXPECT_FALSE(d.is_valid());
    // Exactly one message is expected, so one wrong value must not set off further reports.
    EXPECT_EQ(log.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(d.tier_count("blade"), 0);
    // What was read still answers.
    EXPECT_EQ(d.bi(bal::ECONOMY_HERO_LIVES), 7);
    // Matters most for the case that puts a text in place of a hero: such an entry must not reach
    // the list, because readers treat every hero as a record.
    for (const Json& hero : d.hero_list()) EXPECT_TRUE(hero.is_object());
}

// Makes one test per case and names it after the case, so that a failure shows which one without
// counting.
INSTANTIATE_TEST_SUITE_P(DataTables, Refusal, ::testing::ValuesIn(REFUSALS),
                         [](const auto& info) { return std::string(info.param.name); });

// A file nested far deeper than any table is refused as unreadable, without
// exhausting the stack on the way (parsing, copying or destroying it).
TEST(DataTables, DeeplyNestedFileIsRefusedNotACrash) {
    const std::size_t depth = 200'000;
    // 200,000 opened lists closed again, which is well-formed JSON. Only the depth can be the
    // reason for refusing it.
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // The deep part sits at three places: as the hero list itself, inside a hero's extra field,
    // and beside an otherwise usable balance. The last two are in fields no table needs, and the
    // file is still refused as a whole.
    const std::pair<const char*, std::string> cases[] = {
        {"data/heroes.json", "{\"heroes\":" + deep + "}"},
        {"data/heroes.json", "{\"heroes\":[{\"id\":\"kaede\",\"name\":\"Kaede\",\"notes\":" + deep + "}]}"},
        {"data/balance.json", "{\"tick\":{\"hz\":20},\"notes\":" + deep + "}"},
    };
    for (const auto& [file, text] : cases) {
        // Adds the file's name to any failure inside the loop, since the checks themselves look
        // alike for all three cases.
        SCOPED_TRACE(file);
        MemorySource source = valid_source();
        source.files[file] = text;
        MemoryLogSink log;
        DataTables d(source, log);
        // Copying is part of the test, as it too would descend through nested values. Both objects
        // are destroyed at the end of each round, which covers that way as well.
        const DataTables copy = d;  // as a core's tables are copied
        EXPECT_FALSE(copy.is_valid());
        EXPECT_EQ(log.errors, std::vector<std::string>{"DataTables: " + std::string(file) + " ist kein gültiges JSON-Objekt"});
    }
}

TEST(DataTables, SeveralRefusalsAreAllReported) {
    MemorySource source = valid_source();
    // Two faults in the same file and one in another. Three messages show that checking goes on
    // both within a file and across files.
    source.edit("data/balance.json", [](Json& j) {
        j["equipment"]["materials"] = Json::array();
        j["fighter_upgrades"]["paths"]["attack"]["cost"] = "100";
    });
    source.edit("data/leagues.json", [](Json& j) { j.erase("foe_archetypes"); });
    MemoryLogSink log;
    DataTables d(source, log);
    EXPECT_FALSE(d.is_valid());
    EXPECT_EQ(log.errors.size(), 3u);
}

// ---- The balance path table -----------------------------------------------------------------------

TEST(BalancePaths, TableIsWellFormed) {
    // A fixed count, so a path that is added or removed has to be confirmed here.
    EXPECT_EQ(qv::sim::balance_paths().size(), 91u);
    for (const auto& entry : qv::sim::BALANCE_DEFAULTS) {
        const std::string path(entry.path);
        // Only lower-case letters, underscores and slashes are allowed, so a digit or a capital in
        // a path fails the test.
        EXPECT_TRUE(std::all_of(path.begin(), path.end(), [](char c) { return c == '_' || c == '/' || std::islower(c); }))
            << path;
        // An empty key is a legal step in a lookup, so a stray slash would raise no error. It
        // would quietly look for a key named "" and usually end in the fallback, which is why
        // doubled, leading and trailing slashes are ruled out here.
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
        EXPECT_NE(path.front(), '/') << path;
        EXPECT_NE(path.back(), '/') << path;
        // Entries marked as whole numbers must not have a default with a fraction.
        if (entry.whole) {
            EXPECT_EQ(entry.fallback, std::trunc(entry.fallback)) << path;
        }
    }
    // The second argument picks the entry by its place of use, which is needed because this path
    // stands in the table more than once.
    const auto* view = qv::sim::find_balance_default("equipment/tiers", "economy view");
    const auto* build = qv::sim::find_balance_default("equipment/tiers", "tier build");
    // Both pointers are checked before they are dereferenced, since a path or place that is not in
    // the table gives null.
    ASSERT_TRUE(view && build);
    EXPECT_NE(view->fallback, build->fallback);
    EXPECT_EQ(qv::sim::find_balance_default("no/such/path"), nullptr);
}

}  // namespace
