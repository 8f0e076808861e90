// What the rules, the roster pacing and the self-checks require of the hero
// list (data/heroes.json) and the hero packs (data/dlc/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "packaged_data.h"

namespace qv::datatest {
namespace {

// Reads the hero list and the pack files as parsed JSON and checks them with GoogleTest for
// identity, completeness, recruit pacing and pack rules. The small accessors turn an absent or
// wrongly typed value into an empty text, false or a fallback, so a bad record shows up as a
// failed expectation with its file and id. Tests that concern the whole roster walk the combined
// list from all_heroes(), while the pacing and party tests use the main list alone, where position
// matters. No state passes between tests; each gathers its own sets and counters.
constexpr const char* HEROES = "data/heroes.json";

// Recruited for free and without a gate, whatever the file says.
const std::set<std::string> FREE_HEROES = {"azure_knight",    "blossom_ghost",   "crimson_ronin",
                                           "crimson_warlord", "dust_scout",      "forest_guardian",
                                           "horned_wanderer", "ivory_empress",   "white_wolf_oni"};

// Hero ids that the rules, the battle view and the capture tools name.
const char* const NAMED_HEROES[] = {"orvellin", "brellig", "tessul", "yorra_quor", "zintel", "gloamix",
                                    "crimson_ronin", "blossom_ghost", "drowned_spirit"};

// Compared with the whole display name, case included. The ids "tessul" and "brellig" above
// therefore stay valid while a hero shown as "Tessul" fails.
const char* const RETIRED_NAMES[] = {"Tessul", "Yorra", "Brellig"};

// An absent key and a value that is not a string both come back as empty text, so callers test for
// empty instead of telling the two apart.
std::string text_of(const Json& record, const char* key) {
    auto it = record.find(key);
    return (it != record.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Only a real JSON true counts. A value of 1 or "true" reads as false, so a hero marked that way
// is not counted as a starter.
bool flag(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The fallback also replaces a value of the wrong type: a cost written as "500" in quotes yields
// the fallback, not 500.
double number_or(const Json& record, const char* key, double fallback) {
    auto it = record.find(key);
    return (it != record.end() && it->is_number()) ? it->get<double>() : fallback;
}

// A missing list reads as an empty one, so loops over it run zero times and pass silently. The
// minimum size check in the first test is what catches that case.
const Json& hero_list() { return list_or_empty(at_path(heroes_file(), "heroes")); }

// An unknown class id counts as not ranged here; EveryHeroIsComplete is the test that reports it.
bool ranged_class(const std::string& class_id) {
    const Json* c = at_path(classes(), class_id);
    return c && c->is_object() && flag(*c, "ranged");
}

// For messages only. Records without an id all share "?", so uniqueness checks use text_of()
// instead.
std::string label(const Json& hero) {
    const std::string id = text_of(hero, "id");
    return id.empty() ? std::string("?") : id;
}

// Every hero of heroes.json followed by every hero of the packs, each with
// the file it came from.
struct SourcedHero {
    std::string file;
    // Not owned: points into the parsed document, which must stay loaded for as long as the entry
    // is used.
    const Json* hero;
};
// Entries are taken over unchecked, even ones that are no record, so callers have to test
// is_object() or stay with the tolerant accessors.
std::vector<SourcedHero> all_heroes() {
    std::vector<SourcedHero> out;
    for (const Json& h : hero_list()) out.push_back({HEROES, &h});
    for (const std::string& pack : pack_file_names()) {
        for (const Json& h : list_or_empty(at_path(data_file("dlc/" + pack), "heroes"))) out.push_back({"data/dlc/" + pack, &h});
    }
    return out;
}

// ---- The list ------------------------------------------------------------------------------

TEST(Heroes, ListHoldsEnoughRecordsWithUniqueIds) {
    EXPECT_GE(hero_list().size(), 30u) << HEROES << ": \"heroes\" needs at least 30 heroes for the roster pacing";
    std::set<std::string> ids;
    for (const SourcedHero& s : all_heroes()) {
        ASSERT_TRUE(s.hero->is_object()) << s.file << ": a \"heroes\" entry is no record";
        const std::string id = text_of(*s.hero, "id");
        EXPECT_FALSE(id.empty()) << s.file << ": a hero has no \"id\"";
        // One set spans the main list and the packs, so a pack hero that reuses an id of the main
        // list fails just like a repeat within one file.
        EXPECT_TRUE(ids.insert(id).second) << s.file << ": hero id \"" << id << "\" is used twice";
    }
}

TEST(Heroes, EveryNamedHeroExists) {
    std::set<std::string> ids;
    // Pack heroes are left out on purpose of the lookup: a named or free hero that exists only in
    // a pack counts as missing.
    for (const Json& h : hero_list()) ids.insert(text_of(h, "id"));
    for (const std::string& id : FREE_HEROES) EXPECT_TRUE(ids.count(id)) << HEROES << ": free hero \"" << id << "\" is missing";
    for (const char* id : NAMED_HEROES) EXPECT_TRUE(ids.count(id)) << HEROES << ": hero \"" << id << "\" is missing";
}

TEST(Heroes, EveryHeroIsComplete) {
    const Json* buildings = at_path(balance(), "dojo/buildings");
    const Json* attacks = at_path(balance(), "power/attacks");
    const double league_count = double(list_or_empty(at_path(leagues(), "leagues")).size());
    std::set<std::string> names;
    for (const SourcedHero& s : all_heroes()) {
        const Json& h = *s.hero;
        // Entries that are no record are already reported by ListHoldsEnoughRecordsWithUniqueIds.
        if (!h.is_object()) continue;
        const std::string id = label(h);
        const std::string name = text_of(h, "name");
        EXPECT_FALSE(name.empty()) << s.file << ": \"" << id << "/name\" is missing";
        EXPECT_TRUE(names.insert(name).second) << s.file << ": display name \"" << name << "\" is used twice";
        const std::string voice = text_of(h, "voice");
        EXPECT_TRUE(voice == "m" || voice == "f") << s.file << ": \"" << id << "/voice\" must be \"m\" or \"f\"";
        EXPECT_FALSE(text_of(h, "flavour").empty()) << s.file << ": \"" << id << "/flavour\" is missing";
        // A hero without "class" counts as "klinge". StartersAndRangedHeroes applies the same
        // default, so the two must change together.
        const std::string class_id = h.contains("class") ? text_of(h, "class") : "klinge";
        const Json* c = at_path(classes(), class_id);
        EXPECT_TRUE(c && c->is_object()) << s.file << ": \"" << id << "/class\" \"" << class_id << "\" is no class";
        if (h.contains("favours")) {
            const std::string building = text_of(h, "favours");
            EXPECT_TRUE(buildings && buildings->contains(building))
                << s.file << ": \"" << id << "/favours\" \"" << building << "\" is no dojo building";
            EXPECT_FALSE(text_of(h, "favours_building").empty()) << s.file << ": \"" << id << "/favours_building\" is missing";
        }
        if (h.contains("power_attack")) {
            EXPECT_TRUE(attacks && attacks->contains(text_of(h, "power_attack")))
                << s.file << ": \"" << id << "/power_attack\" is not in data/balance.json \"power/attacks\"";
        }
        // Null stands for an absent price, which is accepted here. For a non-starter of the main
        // list, the rising cost test still reads it as 0 and reports it.
        const Json* cost = h.contains("unlock_cost") ? &h["unlock_cost"] : nullptr;
        EXPECT_TRUE(!cost || (is_whole(*cost) && cost->get<double>() >= 0))
            << s.file << ": \"" << id << "/unlock_cost\" must be a whole amount >= 0";
        // Every recruit gate must be reachable: a league that exists and a
        // level of at most 50.
        if (h.contains("requires")) {
            const Json& r = h["requires"];
            // A failed ASSERT leaves the whole test, so heroes after this one stay unchecked until
            // the record is repaired.
            ASSERT_TRUE(r.is_object()) << s.file << ": \"" << id << "/requires\" is no record";
            // An absent limit becomes 0, which lies inside both ranges below. With five leagues
            // the accepted indexes run from 0 to 4.
            const double league = number_or(r, "league", 0);
            const double level = number_or(r, "level_max", 0);
            EXPECT_TRUE(league >= 0 && league < league_count) << s.file << ": \"" << id << "/requires/league\" " << league
                                                              << " is no league index";
            EXPECT_TRUE(level >= 0 && level <= 50) << s.file << ": \"" << id << "/requires/level_max\" " << level
                                                   << " lies outside 0 to 50";
        }
    }
}

TEST(Heroes, NoRetiredDisplayNames) {
    for (const SourcedHero& s : all_heroes()) {
        for (const char* retired : RETIRED_NAMES) {
            EXPECT_NE(text_of(*s.hero, "name"), retired) << s.file << ": \"" << label(*s.hero) << "\" carries the retired name";
        }
    }
}

TEST(Heroes, StartersAndRangedHeroes) {
    int starters = 0;
    int ranged_starters = 0;
    int ranged_others = 0;
    for (const Json& h : hero_list()) {
        // Same default class as in EveryHeroIsComplete.
        const bool ranged = ranged_class(h.contains("class") ? text_of(h, "class") : "klinge");
        if (flag(h, "starter")) {
            ++starters;
            ranged_starters += ranged ? 1 : 0;
        } else {
            ranged_others += ranged ? 1 : 0;
        }
    }
    EXPECT_EQ(starters, 3) << HEROES << ": exactly three heroes must be \"starter\"";
    EXPECT_GE(ranged_starters, 1) << HEROES << ": one starter must be of a ranged class";
    EXPECT_GE(ranged_others, 3) << HEROES << ": at least three recruitable heroes must be of a ranged class";
}

// ---- Roster pacing -----------------------------------------------------------------------------

TEST(Heroes, UnlockCostsRiseThroughTheList) {
    // Starting at 0 means the first non-starter already needs a price above 0. Heroes in
    // FREE_HEROES are not exempt, as the listed price is what is compared.
    double highest = 0;
    std::string falls;
    for (const Json& h : hero_list()) {
        if (!h.is_object() || flag(h, "starter")) continue;
        const double cost = number_or(h, "unlock_cost", 0);
        if (cost <= highest) {
            falls.append(" ").append(label(h)).append(" (").append(std::to_string(int64_t(cost)));
            falls.append(" <= ").append(std::to_string(int64_t(highest))).append(")");
        }
        // Keeps the peak, not the previous price. After 1600000, both 1500000 and a following
        // 1550000 are reported, although the last one rises again.
        highest = std::max(highest, cost);
    }
    EXPECT_TRUE(falls.empty()) << HEROES << ": unlock costs of non-starters must rise strictly:" << falls;
}

TEST(Heroes, PricesOfPositionsFiveToThirtyFollowTheIncomeCurve) {
    const Json& list = hero_list();
    // Guards the indexing below, which would otherwise read past the end of a short list.
    ASSERT_GE(list.size(), std::size_t(ROSTER_LAST_PRICED));
    // The target days grow by a constant ratio per position. From position 5 to 30 there are 25
    // steps, so this factor raised to the 25th power spans the first day to the last.
    const double factor = std::pow(ROSTER_LAST_DAY / ROSTER_FIRST_DAY, 1.0 / (ROSTER_LAST_PRICED - ROSTER_FIRST_PRICED));
    // Begins one step before the first priced position, so income up to that point counts as
    // already used and only later income pays for hero 5.
    double running = roster_income_until(ROSTER_FIRST_DAY / factor * ROSTER_HOURS_PER_DAY);
    for (const PlannedPrice& p : roster_price_plan()) {
        // Plan positions count from 1 and include the starters: position 5 is index 4.
        const Json& h = list[std::size_t(p.position - 1)];
        const int64_t cost = int64_t(number_or(h, "unlock_cost", 0));
        EXPECT_EQ(cost, p.cost) << HEROES << ": hero " << p.position << " (\"" << label(h) << "\") \"unlock_cost\"";
        // Adds the price from the file, not the planned one, so the day checks below judge what
        // the data really costs.
        running += double(cost);
        const double day = roster_hours_for_income(running) / ROSTER_HOURS_PER_DAY;
        if (p.position == ROSTER_FIRST_PRICED) {
            EXPECT_TRUE(day >= 5 && day <= 10) << HEROES << ": hero 5 is reached on day " << day << ", planned 5 to 10";
        }
        if (p.position == ROSTER_LAST_PRICED) {
            EXPECT_TRUE(day >= 90 && day <= 180) << HEROES << ": hero 30 is reached on day " << day << ", planned 90 to 180";
        }
    }
}

// The plan itself, against the figures it is known to give.
TEST(RosterPlan, KnownAnswers) {
    EXPECT_EQ(roster_income_until(0.0), 0.0);
    // Income within the hour is the mean of its two end rates: (5000 + 5157) / 2 = 5078.5.
    EXPECT_NEAR(roster_income_until(1.0), (5000.0 + 5157.0) / 2.0, 1e-9);
    EXPECT_NEAR(roster_income_until(50.0) - roster_income_until(48.0), 2 * 576362.0, 1e-6);
    // Turning hours into income and back must return the same hours, since the pacing test relies
    // on both directions.
    EXPECT_NEAR(roster_hours_for_income(roster_income_until(10.0)), 10.0, 1e-6);
    const std::vector<PlannedPrice> plan = roster_price_plan();
    // Positions 5 to 30, both included, make 26 prices.
    ASSERT_EQ(plan.size(), 26u);
    EXPECT_EQ(plan.front().position, 5);
    EXPECT_EQ(plan.front().cost, 1600000);
    EXPECT_EQ(plan.back().position, 30);
    EXPECT_EQ(plan.back().cost, 37000000);
}

// The self-checks fill a fresh party by recruiting in list order with 10
// million gold, and later bench one more hero with a billion.
TEST(Heroes, FreshGameCanFillItsParty) {
    const double max_size = number_at(balance(), "party/max_size").value_or(4);
    double starters = 0;
    for (const Json& h : hero_list()) starters += flag(h, "starter") ? 1 : 0;
    // Starters beyond the party size do not count, so the party may be full before any recruiting.
    double party = std::min(starters, max_size);
    double gold = 10'000'000;
    for (const Json& h : hero_list()) {
        if (party >= max_size) break;
        if (flag(h, "starter")) continue;
        // Free heroes skip both the gate and the price, which matches what the loaded tables
        // report for them.
        const bool free = FREE_HEROES.count(text_of(h, "id")) == 1;
        const Json* r = h.contains("requires") ? &h["requires"] : nullptr;
        // League 0 and level 1 are met by a fresh game, so a "requires" with only those values
        // does not gate. League 1 or level 2 does.
        const bool gated = !free && r && r->is_object() &&
                           (number_or(*r, "league", -1) > 0 || number_or(*r, "level_max", 0) > 1);
        if (gated) continue;  // skipped by the recruit order
        const double cost = free ? 0 : number_or(h, "unlock_cost", 0);
        // Recruiting goes strictly in list order: an unaffordable hero ends the test, even if a
        // cheaper one follows. Gold is spent along the way, so a first recruit at 1600000 leaves
        // 8400000 for the next.
        ASSERT_LE(cost, gold) << HEROES << ": \"" << label(h) << "\" is the next recruit of a fresh game but costs " << cost;
        gold -= cost;
        party += 1;
    }
    EXPECT_GE(party, max_size) << HEROES << ": a fresh game cannot fill its party by recruiting";
    int affordable = 0;
    for (const Json& h : hero_list()) {
        if (flag(h, "starter")) continue;
        const bool free = FREE_HEROES.count(text_of(h, "id")) == 1;
        // Each price is held against the full billion on its own, not summed, and gates are
        // ignored.
        affordable += (free || number_or(h, "unlock_cost", 0) <= 1e9) ? 1 : 0;
    }
    // With a party of 4 and 3 starters, 4 + 1 - 3 = 2 heroes are needed: one for the last place
    // and one for the bench.
    EXPECT_GE(affordable, max_size + 1 - std::min(starters, max_size)) << HEROES << ": too few recruitable heroes for a full party and a bench";
}

// ---- Hero packs ---------------------------------------------------------------------------------

TEST(HeroPacks, EveryPackHeroIsAcceptable) {
    const std::vector<std::string> packs = pack_file_names();
    EXPECT_FALSE(packs.empty()) << "data/dlc/ holds no hero pack";
    std::set<std::string> ids;
    // Seeded with the main list, then extended by each pack, so clashes between two packs are
    // found as well.
    for (const Json& h : hero_list()) ids.insert(text_of(h, "id"));
    for (const std::string& file : packs) {
        const std::string where = "data/dlc/" + file;
        // Cuts at the last dot only: "a.b.json" gives "a.b".
        const std::string pack_id = file.substr(0, file.rfind('.'));
        const Json& pack = data_file("dlc/" + file);
        ASSERT_TRUE(pack.is_object()) << where << " is no JSON object";
        const Json& list = list_or_empty(at_path(pack, "heroes"));
        EXPECT_FALSE(list.empty()) << where << ": \"heroes\" is empty";
        for (const Json& h : list) {
            ASSERT_TRUE(h.is_object()) << where << ": a hero is no record";
            const std::string id = label(h);
            EXPECT_TRUE(ids.insert(text_of(h, "id")).second) << where << ": hero id \"" << id << "\" is already used";
            EXPECT_EQ(text_of(h, "dlc"), pack_id) << where << ": \"" << id << "/dlc\" must equal the file name";
            EXPECT_FALSE(flag(h, "starter")) << where << ": \"" << id << "\" must not be a starter";
            EXPECT_FALSE(flag(h, "tradable")) << where << ": \"" << id << "\" must not be tradable";
            // The mere presence of either key fails, whatever its value, unlike the two flags
            // above, which fail only on true.
            EXPECT_FALSE(h.contains("server_item") || h.contains("server_item_id"))
                << where << ": \"" << id << "\" must not carry a server item";
        }
    }
}

}  // namespace
}  // namespace qv::datatest
