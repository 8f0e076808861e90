// The full load path: the refusal table and the ordered repairs, on images
// without a checkpoint taken from a played game over the packaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "save_support.h"

namespace {

using save_test::Game;
using save_test::StateJson;
using qv::sim::SimCore;

using Edit = std::function<void(StateJson&)>;

// A plain image (no checkpoint) of a game with a party of three.
const StateJson& base_image() {
    // The game is played once, on the first call, and the image is then shared. It is const, so
    // each test edits its own copy and can't affect another.
    static const StateJson image = [] {
        Game g;
        save_test::play(*g.core, 606, 600.0);
        StateJson i = g.core->to_save();
        i.erase("replay_checkpoint");
        return i;
    }();
    return image;
}

// A complete, valid piece, so that a test which changes one field knows that field decides the
// outcome. The uid is text, not a number, and an empty held means that nobody wears the piece.
StateJson piece(const std::string& uid, const std::string& art, const std::string& held = "") {
    return StateJson{{"uid", uid}, {"art", art}, {"grad", 1}, {"bonus", 0.06}, {"affixes", StateJson::array()},
                     {"held", held}, {"locked", false}, {"seen", true}};
}

bool loads(const StateJson& image, Game& g) { return g.core->from_save(image); }

// "unavailable_heroes" holding one hero set aside under `id`: a copy of the
// image's first party hero with that id and one key changed.
StateJson set_aside(const std::string& id, const StateJson& image, const char* key, const StateJson& value) {
    // Works on a copy, so the image keeps its first hero; the image needs a party that isn't
    // empty. The id is set before the key, so passing "hero_id" as the key would override it.
    StateJson hero = image["party"][0];
    hero["hero_id"] = id;
    hero[key] = value;
    return StateJson{{id, {{"hero", hero}, {"party_slot", 1}}}};
}

// Each edit gets its own copy of the image and its own game, so cases can't influence one another.
// Only the refusal itself is checked here, not the state of the game afterwards.
void expect_refused(const char* name, const Edit& edit) {
    StateJson image = base_image();
    edit(image);
    Game g;
    EXPECT_FALSE(loads(image, g)) << name;
}

// The ground for the refusal tests: if the unedited image failed to load, they would all pass for
// the wrong reason. Later tests also count on the party of three, through fixed indices and slots.
TEST(SaveRepair, BaseImageLoads) {
    Game g;
    ASSERT_TRUE(loads(base_image(), g));
    EXPECT_EQ(g.core->party.size(), 3u);
}

TEST(SaveRepair, ContainerKeysSetToANumberAreRefused) {
    const char* containers[] = {"equipment", "dojo", "best_times", "bench", "equipment_sets", "mastery",
                                "unavailable_heroes", "earned", "unlocked", "party", "rewards_claimed",
                                "chapter_rewards_claimed", "bound_server_ids", "foes", "loot", "sold_loot",
                                "stash", "gems", "deaths_by_stage", "attempt_gems", "attempt_loot"};
    // Here a number in place of a list or map refuses the whole save. The two keys in the next
    // loop are treated more gently: the save loads and they come out empty.
    for (const char* key : containers) expect_refused(key, [key](StateJson& i) { i[key] = 0; });
    for (const char* key : {"chronicle", "formation_presets"}) {
        StateJson image = base_image();
        image[key] = 0;
        Game g;
        ASSERT_TRUE(loads(image, g)) << key;
        // Each check counts only in the round for its own key; in the other round the comparison
        // of names is true and lets it pass.
        EXPECT_TRUE(g.core->chronicle.empty() || std::string(key) != "chronicle");
        EXPECT_TRUE(g.core->formation_presets.empty() || std::string(key) != "formation_presets");
    }
}

TEST(SaveRepair, BestTimesAreRefusedUnlessWellFormed) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Keys must be whole numbers from 1 up in plain form, without sign or leading zero, and times
    // must be finite numbers above 0. One bad entry refuses the save instead of being dropped.
    const std::vector<StateJson> bad = {
        0,  StateJson::array(), {{"1", "2"}}, {{"1", true}}, {{"1", -1.0}}, {{"1", 0.0}},
        {{"1", inf}}, {{"1", nan}}, {{"x", 2.0}}, {{"01", 2.0}}, {{"0", 2.0}}, {{"+1", 2.0}},
    };
    // The dump serves as the label. JSON has no infinity or NaN, so both of those cases show null
    // as their time.
    for (const auto& v : bad) expect_refused(v.dump().c_str(), [&v](StateJson& i) { i["best_times"] = v; });
    StateJson image = base_image();
    // A missing key is no error, unlike a malformed one: the game starts with no best times.
    image.erase("best_times");
    Game g;
    ASSERT_TRUE(loads(image, g));
    EXPECT_TRUE(g.core->best_times.empty());
}

TEST(SaveRepair, RefusalTable) {
    // Each entry breaks one rule on a fresh image. To add a case, keep the rest of the image
    // valid, or the refusal may come from another rule than the one its name gives.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"hero without name", [](StateJson& i) { i["party"][0].erase("name"); }},
        {"hero level text", [](StateJson& i) { i["party"][0]["level"] = "5"; }},
        {"hero level 0", [](StateJson& i) { i["party"][0]["level"] = 0; }},
        {"hero xp -1", [](StateJson& i) { i["party"][0]["xp"] = -1; }},
        {"hero hp absent", [](StateJson& i) { i["party"][0].erase("hp"); }},
        {"hero ki text", [](StateJson& i) { i["party"][0]["ki"] = "full"; }},
        {"hero lives -1", [](StateJson& i) { i["party"][0]["lives"] = -1; }},
        {"hero x 1e300", [](StateJson& i) { i["party"][0]["x"] = 1e300; }},
        {"unknown upgrade path", [](StateJson& i) { i["party"][0]["upgrade_flying"] = 1; }},
        {"upgrade rank 9", [](StateJson& i) { i["party"][0]["upgrade_attack"] = 9; }},
        {"bench hero not a map", [](StateJson& i) { i["bench"]["x"] = 3; }},
        {"honor -1", [](StateJson& i) { i["honor"] = -1; }},
        {"wave 0", [](StateJson& i) { i["wave"] = 0; }},
        {"kills text", [](StateJson& i) { i["kills"] = "many"; }},
        {"playtime 1e16", [](StateJson& i) { i["playtime"] = 1e16; }},
        {"dojo level -1", [](StateJson& i) { i["dojo"]["tor"] = -1; }},
        {"foe without hp", [](StateJson& i) { i["foes"] = {{{"x", 1.0}, {"cooldown", 1.0}}}; }},
        {"loot grade 99", [](StateJson& i) { i["loot"] = StateJson::array({piece("5", "blade")}); i["loot"][0]["grad"] = 99; }},
        {"loot grade text", [](StateJson& i) { i["loot"] = StateJson::array({piece("5", "blade")}); i["loot"][0]["grad"] = "1"; }},
        {"loot uid 007", [](StateJson& i) { i["loot"] = StateJson::array({piece("007", "blade")}); }},
        {"loot uid twice", [](StateJson& i) { i["loot"] = {piece("5", "blade"), piece("5", "guard")}; }},
        {"21 sold", [](StateJson& i) {
             // The loot is emptied so that the uids 1 to 21 can't clash with pieces from the
             // played game. That leaves the number of sold pieces as the reason for the refusal.
             i["loot"] = StateJson::array();
             i["sold_loot"] = StateJson::array();
             for (int n = 1; n <= 21; ++n) i["sold_loot"].push_back({{"item", piece(std::to_string(n), "ki")}, {"price", 5}});
         }},
        {"sold shares uid", [](StateJson& i) {
             // Uids are unique across loot and sold pieces together, not just within each list:
             // uid 5 is used once in either.
             i["loot"] = StateJson::array({piece("5", "blade")});
             i["sold_loot"] = {{{"item", piece("5", "ki")}, {"price", 5}}};
         }},
        {"sold price 1.5", [](StateJson& i) {
             // Without loot there is no uid to clash with, so the fractional price is what gets
             // refused.
             i["loot"] = StateJson::array();
             i["sold_loot"] = {{{"item", piece("5", "ki")}, {"price", 1.5}}};
         }},
        {"next uid 0", [](StateJson& i) { i["next_loot_uid"] = "0"; }},
        {"uid past ceiling", [](StateJson& i) { i["loot"] = StateJson::array({piece("999999999000000", "blade")}); }},
        {"set kind", [](StateJson& i) { i["equipment_sets"] = {{"x", {{"0", {{"shoe", "5"}}}}}}; }},
        {"set slot 3", [](StateJson& i) { i["equipment_sets"] = {{"x", {{"3", {{"ki", "5"}}}}}}; }},
        {"server id twice", [](StateJson& i) { i["bound_server_ids"] = {"a", "a"}; }},
        {"server id long", [](StateJson& i) { i["bound_server_ids"] = {std::string(129, 'a')}; }},
        {"deaths 3 of 2", [](StateJson& i) { i["deaths"] = 3; i["deaths_by_stage"] = {{"12", 1}, {"13", 1}}; }},
        {"deaths stage 0", [](StateJson& i) { i["deaths"] = 1; i["deaths_by_stage"] = {{"0", 1}}; }},
        {"attempt gold > gold", [](StateJson& i) { i["gold"] = 400; i["attempt_gold"] = 500; }},
        {"attempt gem unknown", [](StateJson& i) { i["attempt_gems"] = {{"nope", 1}}; }},
        {"attempt loot bad uid", [](StateJson& i) { i["attempt_loot"] = {"x"}; }},
        {"best stage too far", [](StateJson& i) { i["best_stage"] = 1000000; }},
        // A hero set aside is checked as strictly as one in the party: it may
        // come back into the party at a later load.
        {"set-aside hero level text", [](StateJson& i) { i["unavailable_heroes"] = set_aside("ghost", i, "level", "5"); }},
        {"set-aside hero without hp", [](StateJson& i) {
             // set_aside has to change some key, so a harmless new name is given and the hp is
             // then taken out of the finished entry.
             i["unavailable_heroes"] = set_aside("ghost", i, "name", "x");
             i["unavailable_heroes"]["ghost"]["hero"].erase("hp");
         }},
        {"set-aside hero upgrade rank 9", [](StateJson& i) { i["unavailable_heroes"] = set_aside("ghost", i, "upgrade_attack", 9); }},
    };
    for (const auto& [name, edit] : cases) expect_refused(name, edit);
    StateJson ok = base_image();
    // The counterpart of the case with 3 deaths against 1 + 1: here the stages add up, 2 + 1 = 3,
    // and the image loads.
    ok["deaths"] = 3;
    ok["deaths_by_stage"] = {{"12", 2}, {"13", 1}};
    Game g;
    EXPECT_TRUE(loads(ok, g));
    EXPECT_EQ(g.core->deaths, 3);
}

// The current place counts toward the best stage, so a place beyond the last
// league would load into a game whose own next save is refused: it is refused
// at load. A place within the bound loads, and so does the save it leads to.
TEST(SaveRepair, PlaceBeyondTheLastLeagueIsRefusedSoEveryLoadedGameSavesLoadably) {
    // The sizes are read from a game rather than written down, so the places below move along when
    // the data gains leagues or waves.
    Game probe;
    const int64_t leagues = probe.core->d.league_count();
    const int64_t w = probe.core->waves_per_league();
    ASSERT_GT(leagues, 0);
    ASSERT_GT(w, 0);
    // Leagues count from 0 and waves from 1, and each league has w + 1 waves. With 3 leagues and w
    // = 10 the bound is 34: league 2, wave 11 is place 33 and league 3, wave 1 is place 34.
    const int64_t bound = leagues * (w + 1) + 1;
    struct Place {
        int64_t league;
        int64_t wave;
    };
    // With those sizes the places are 33, 34, 41, 67, 35 and 1. The first two and the last load;
    // 35 shows that a wave too high is refused even within the last league.
    for (const Place p : {Place{leagues - 1, w + 1}, Place{leagues, 1}, Place{leagues, 8}, Place{leagues + 3, 1},
                          Place{leagues - 1, w + 3}, Place{0, 1}}) {
        SCOPED_TRACE(std::to_string(p.league) + "/" + std::to_string(p.wave));
        StateJson image = base_image();
        image["league"] = p.league;
        image["wave"] = p.wave;
        Game g;
        const bool within = p.league * (w + 1) + p.wave <= bound;
        EXPECT_EQ(loads(image, g), within);
        if (!within) continue;
        Game again;
        // A second trip through save and load: accepting a place isn't enough, as the save made
        // from it must be accepted too.
        EXPECT_TRUE(loads(g.core->to_save(), again)) << "a loaded game saved an image the loader refuses";
    }
}

TEST(SaveRepair, PiecesLoadWithTheirFlagsFreshUidsAndSoundWearers) {
    StateJson image = base_image();
    const std::string hero = image["party"][0]["hero_id"];
    // The hero gets two blades and a guard, and a hero who doesn't exist gets one of each. A hero
    // can wear one piece of a kind, and the earlier one in the list keeps its wearer.
    image["loot"] = {piece("20", "blade", hero), piece("21", "guard", hero), piece("22", "blade", hero),
                     piece("23", "blade", "ghost"), piece("24", "guard", "ghost")};
    // The three flag repairs: a missing seen becomes true, and a text in place of a flag counts as
    // true whatever it says, even "false".
    image["loot"][0].erase("seen");
    image["loot"][1]["seen"] = "false";
    image["loot"][2]["locked"] = "yes";
    StateJson no_uid = piece("1", "ki");
    no_uid.erase("uid");
    image["loot"].push_back(no_uid);
    image["stash"] = StateJson::array({piece("40", "ki")});
    image["sold_loot"] = {{{"item", piece("30", "ki")}, {"price", 9}}};
    // The highest uid of the image, 50, stands only in an equipment set and belongs to no piece.
    // Loot ends at 24, sold at 30 and stash at 40, so the new uid is 51 only if the sets are
    // searched as well.
    image["equipment_sets"] = {{hero, {{"0", {{"ki", "50"}}}}}};
    // A stored counter that lags behind the uids in use. Handing out 12 and counting on would soon
    // reach 20, which is taken.
    image["next_loot_uid"] = "12";
    Game g;
    ASSERT_TRUE(loads(image, g));
    const auto& loot = g.core->loot;
    // The five worn pieces and the one without a uid; the stash piece doesn't move into the loot.
    ASSERT_EQ(loot.size(), 6u);
    EXPECT_TRUE(loot[0].seen);
    EXPECT_TRUE(loot[1].seen);
    EXPECT_TRUE(loot[2].locked);
    EXPECT_EQ(loot[0].held, hero);
    EXPECT_EQ(loot[1].held, hero);
    EXPECT_EQ(loot[2].held, "");  // a second blade on the same hero
    EXPECT_EQ(loot[3].held, "");  // a wearer that does not exist
    EXPECT_EQ(loot[4].held, "");
    EXPECT_EQ(loot[5].uid, "51");  // above every uid of the image
    EXPECT_EQ(g.core->next_loot_uid, 52);
}

TEST(SaveRepair, HeroesAreRefreshedRestoredAndLimited) {
    {  // name and class come from the definition
        StateJson image = base_image();
        // Both values are valid in form, so the image isn't refused; they are simply replaced from
        // the hero's definition.
        image["party"][0]["name"] = "Someone";
        image["party"][0]["class_id"] = "frost";
        Game g;
        ASSERT_TRUE(loads(image, g));
        const auto& def = g.core->d.hero_by_id(g.core->party[0].hero_id);
        EXPECT_EQ(g.core->party[0].name, def["name"].get<std::string>());
        EXPECT_EQ(g.core->party[0].class_id, def["class"].get<std::string>());
    }
    {  // a party entirely out of lives: the first hero stands again
        StateJson image = base_image();
        for (auto& h : image["party"]) {
            h["out"] = true;
            h["lives"] = 0;
        }
        Game g;
        ASSERT_TRUE(loads(image, g));
        // Only the first hero is brought back, with full lives and full hp, and the second stays
        // out. That is just enough for the party to have someone standing.
        EXPECT_FALSE(g.core->party[0].out);
        EXPECT_EQ(g.core->party[0].lives, g.core->hero_lives());
        EXPECT_EQ(g.core->party[0].hp, g.core->hero_hp_max(g.core->party[0]));
        EXPECT_TRUE(g.core->party[1].out);
        // The repair is reported exactly once, and the test looks for a part of the German
        // message, so rewording that message means changing this test.
        ASSERT_EQ(g.rig.log.errors.size(), 1u);
        EXPECT_NE(g.rig.log.errors[0].find("EIN Held wiederhergestellt"), std::string::npos);
    }
    {  // a party past the party size, with a hero twice: repaired, not loaded as is
        StateJson image = base_image();
        const StateJson first = image["party"][0];
        image["party"].push_back(first);  // the same hero again
        StateJson extra = first;
        // The party is now six long: three heroes, a repeat and two more. Dropping the repeat
        // leaves five for four places, so dust_scout takes the last and kaede moves to the bench
        // and counts as unlocked. The played party must hold neither of the two.
        for (const char* id : {"dust_scout", "kaede"}) {
            extra["hero_id"] = id;
            image["party"].push_back(extra);
        }
        Game g;
        ASSERT_TRUE(loads(image, g));
        ASSERT_EQ(g.core->party.size(), 4u);
        std::set<std::string> ids;
        for (const auto& h : g.core->party) EXPECT_TRUE(ids.insert(h.hero_id).second) << h.hero_id;
        EXPECT_EQ(g.core->party[3].hero_id, "dust_scout");
        ASSERT_EQ(g.core->bench.count("kaede"), 1u);
        EXPECT_NE(std::find(g.core->unlocked.begin(), g.core->unlocked.end(), "kaede"), g.core->unlocked.end());
    }
}

TEST(SaveRepair, MissingHeroIsSetAsideAndComesBack) {
    StateJson image = base_image();
    const std::string gone = image["party"][1]["hero_id"];
    spine_test::Rig without(spine_test::packaged_data());
    // The definition has to go before the core is created below, so that the core is built on data
    // that lacks this hero.
    without.source.edit("data/heroes.json", [&](nlohmann::json& j) {
        auto& list = j["heroes"];
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)["id"] == gone) {
                // Erasing invalidates the iterator, so the loop must end right here.
                list.erase(it);
                break;
            }
        }
    });
    auto core = without.core();
    ASSERT_TRUE(core->from_save(image));
    EXPECT_EQ(core->party.size(), 2u);
    ASSERT_EQ(core->unavailable_heroes.count(gone), 1u);
    // The slot is the hero's index in the saved party, kept so that he can return to the same
    // place.
    EXPECT_EQ(core->unavailable_heroes[gone].party_slot, 1);

    StateJson again = core->to_save();
    again.erase("replay_checkpoint");
    Game g;  // the definition is back
    ASSERT_TRUE(g.core->from_save(again));
    ASSERT_EQ(g.core->party.size(), 3u);
    // Back at index 1, between the two heroes who stayed, and not appended at the end. His level
    // survived both loads, and the entry set aside is gone.
    EXPECT_EQ(g.core->party[1].hero_id, gone);
    EXPECT_EQ(g.core->party[1].level, image["party"][1]["level"].get<int64_t>());
    EXPECT_TRUE(g.core->unavailable_heroes.empty());
}

TEST(SaveRepair, SetAsideEntriesThatHoldNoMatchingHeroAreDropped) {
    StateJson image = base_image();
    // Starts with one valid entry, ghost, and adds five more. An entry of the wrong shape or under
    // the wrong id is dropped and the save still loads, whereas a matching hero with a bad field
    // refuses the save, as the refusal table shows.
    StateJson aside = set_aside("ghost", image, "level", 7);
    aside["not_a_map"] = 3;
    aside["no_hero"] = {{"party_slot", 0}};
    aside["hero_not_a_map"] = {{"hero", "ghost"}, {"party_slot", 0}};
    // The inner record is a sound hero, but its hero_id is someone_else while its key is other_id.
    // The mismatch alone gets it dropped.
    aside["other_id"] = set_aside("someone_else", image, "level", 2)["someone_else"];
    aside["slot_text"] = set_aside("slot_text", image, "level", 4)["slot_text"];
    aside["slot_text"]["party_slot"] = "first";
    image["unavailable_heroes"] = aside;
    Game g;
    ASSERT_TRUE(loads(image, g));
    const auto& kept = g.core->unavailable_heroes;
    // Of six entries two remain: ghost, and slot_text, whose only flaw is the slot.
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept.count("ghost"), 1u);  // no data defines it: it stays aside with its progress
    EXPECT_EQ(kept.at("ghost").hero.level, 7);
    EXPECT_EQ(kept.at("ghost").party_slot, 1);
    ASSERT_EQ(kept.count("slot_text"), 1u);
    EXPECT_EQ(kept.at("slot_text").party_slot, -1);  // a slot that is no number means the bench
    EXPECT_EQ(g.core->party.size(), 3u);
}

TEST(SaveRepair, MigrationsAndCounters) {
    {  // version 1 numbered W stages per league, without the boss wave
        StateJson image = base_image();
        image["version"] = 1;
        // The current place counts toward the best stage, so it is set to the very first one; a
        // later place could raise the result and hide the conversion.
        image["league"] = 0;
        image["wave"] = 1;
        Game g;
        const int64_t w = g.core->waves_per_league();
        image["best_stage"] = w + 1;  // league 1, wave 1 in the old numbering
        ASSERT_TRUE(loads(image, g));
        // With w = 10 the old number for league 1, wave 1 is 1 * 10 + 1 = 11, and the new one is 1
        // * 11 + 1 = 12. Leaving the number as it was would point at the last wave of league 0.
        EXPECT_EQ(g.core->best_stage, (w + 1) + 1);
    }
    {  // mastery level-ups counted from the heroes of an older image
        StateJson image = base_image();
        image.erase("mastery_level_ups");
        // The right side copies both heroes before the party is replaced, so reading from the same
        // list is fine.
        image["party"] = {image["party"][0], image["party"][1]};
        image["party"][0]["level"] = 5;
        image["party"][1]["level"] = 3;
        image["bench"] = StateJson::object();
        Game g;
        ASSERT_TRUE(loads(image, g));
        // Each level above the first counts as one level-up: (5 - 1) + (3 - 1) = 6. The bench was
        // emptied so that no hero there adds to the sum.
        EXPECT_EQ(g.core->mastery_level_ups, 6);
    }
    {  // clamps
        StateJson image = base_image();
        // From here on each value has the right type but lies outside its range or isn't whole.
        // These are pulled into range, unlike the negative honor or dojo level in the refusal
        // table.
        image["gold"] = -5.5;
        image["tamahagane"] = 5e12;
        image["auto_revives"] = 9999;
        image["encounter_in_wave"] = 50;
        image["saved_at"] = 9e12;
        image["equipment"]["blade"] = 999;
        image["equipment"]["armor"] = 1.75;  // its whole part
        image["dojo"]["schmiede"] = 999;
        Game g;
        ASSERT_TRUE(loads(image, g));
        // A tier ends one below its cap, while the dojo level below may equal its cap, so the two
        // checks differ by one on purpose.
        EXPECT_EQ(g.core->equipment["blade"], g.core->equipment_cap("blade") - 1);
        EXPECT_EQ(g.core->equipment["armor"], 1);
        EXPECT_EQ(g.core->dojo_levels["schmiede"], g.core->dojo_cap("schmiede"));
        EXPECT_EQ(g.core->gold, 0);
        EXPECT_EQ(g.core->tamahagane, SimCore::TAMAHAGANE_MAX);
        EXPECT_EQ(g.core->auto_revives, g.core->auto_revive_cap());
        // The number of encounters per wave in the packaged data; the 50 above is cut down to it.
        EXPECT_EQ(g.core->encounter_in_wave, 3);
        // A save time far in the future is pulled back to the present, so that the next save isn't
        // measured against it. The second value is cut less sharply: it may stay 604800 seconds,
        // seven days, ahead of the clock.
        EXPECT_EQ(g.core->_last_saved_unix, g.rig.clock.unix_seconds());
        EXPECT_EQ(g.core->_saved_at_boden, g.rig.clock.unix_seconds() + 604800);
    }
    {  // journal lines whose arguments do not fit their text are dropped
        StateJson image = base_image();
        // The first line fits: %s and %d take the two arguments and %% takes none. The second has
        // no argument for its %s and is dropped, and so is the bare 5. The third needs no
        // arguments and is kept, with its unreadable time set to 0.
        image["chronicle"] = {{{"text", "Found %s and %d%%"}, {"args", {"a", 2}}, {"t", 1.0}, {"n", 0}},
                              {{"text", "Found %s"}, {"args", StateJson::array()}},
                              {{"text", "Plain"}, {"t", "later"}}, 5};
        Game g;
        ASSERT_TRUE(loads(image, g));
        ASSERT_EQ(g.core->chronicle.size(), 2u);
        // The count stored as 0 is raised to 1, since a line in the journal happened at least
        // once.
        EXPECT_EQ(g.core->chronicle[0].n, 1);
        EXPECT_EQ(g.core->chronicle[1].text, "Plain");
        EXPECT_EQ(g.core->chronicle[1].t, 0.0);
    }
    {  // a non-finite journal argument (only an image built in memory holds
       // one) loads as the 0.0 a save would write, so the loaded game hashes
       // as its own save and reload does
        StateJson image = base_image();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        image["chronicle"] = StateJson::array(
            {{{"text", "Hit %s for %s"}, {"args", StateJson::array({"Aki", StateJson::array({nan})})}, {"t", 2.0}}});
        Game g;
        ASSERT_TRUE(loads(image, g));
        ASSERT_EQ(g.core->chronicle.size(), 1u);
        EXPECT_EQ(g.core->chronicle[0].args, StateJson::array({"Aki", StateJson::array({0.0})}));
        Game again;
        // If the NaN stayed in memory, the save would hold something else than the game, and the
        // two hashes below would differ.
        ASSERT_TRUE(again.core->from_save(save_test::through_text(g.core->to_save())));
        EXPECT_EQ(save_test::hash(*again.core), save_test::hash(*g.core));
    }
}

}  // namespace
