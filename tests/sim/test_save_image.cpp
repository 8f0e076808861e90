// The save image and its checkpoint: the exact round trip through the save
// file's text, the entry refusals, the choice between the exact restore and
// the full path, the checkpoint's own tests, the save stamp, non-finite reals,
// the load transaction, and the image covering every state field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "save_support.h"

namespace {

using save_test::Game;
using save_test::hash;
using save_test::play;
using save_test::StateJson;
using save_test::through_text;
using qv::sim::SimCore;
using qv::sim::SimState;

TEST(SaveImage, TextRoundTripRestoresExactlyAndPlaysOnTheSame) {
    Game a;
    play(*a.core, 4242, 900.0);
    ASSERT_GT(a.core->kills, 0);
    const StateJson image = through_text(a.core->to_save());

    Game b;
    ASSERT_TRUE(b.core->from_save(image));
    EXPECT_EQ(b.core->sim_tick, a.core->sim_tick);  // exact path: the tick comes from the checkpoint
    EXPECT_EQ(hash(*b.core), hash(*a.core)) << save_test::state_diff(*a.core, *b.core);

    a.core->fast_forward(3600.0);
    b.core->fast_forward(3600.0);
    EXPECT_EQ(b.core->gold, a.core->gold);
    EXPECT_EQ(b.core->kills, a.core->kills);
    EXPECT_EQ(hash(*b.core), hash(*a.core));
}

// Saved and reloaded into a fresh core every simulated hour, the game ends
// the day where the game that was never saved ends it. The sanitizer build
// plays one hour saved every 20 minutes: the same comparison, only shorter.
TEST(SaveImage, HourlySaveAndReloadEqualsContinuousPlay) {
#ifdef NDEBUG
    const int hours = 24;
    const double span = 3600.0;
#else
    const int hours = 3;
    const double span = 1200.0;
#endif
    Game continuous;
    continuous.core->debug_reset(777);
    std::unique_ptr<Game> reloaded = std::make_unique<Game>();
    reloaded->core->debug_reset(777);
    for (int h = 0; h < hours; ++h) {
        continuous.core->fast_forward(span);
        reloaded->core->fast_forward(span);
        const StateJson image = through_text(reloaded->core->to_save());
        reloaded = std::make_unique<Game>();
        ASSERT_TRUE(reloaded->core->from_save(image)) << "hour " << h;
        ASSERT_EQ(hash(*reloaded->core), hash(*continuous.core)) << "hour " << h;
    }
    EXPECT_EQ(reloaded->core->gold, continuous.core->gold);
    EXPECT_EQ(reloaded->core->kills, continuous.core->kills);
}

TEST(SaveImage, EntryRefusesImagesItCannotRead) {
    Game src;
    play(*src.core, 5, 120.0);
    const StateJson good = src.core->to_save();
    const std::vector<std::pair<const char*, std::function<void(StateJson&)>>> cases = {
        {"version 0", [](StateJson& i) { i["version"] = 0; }},
        {"version 3", [](StateJson& i) { i["version"] = 3; }},
        {"no version", [](StateJson& i) { i.erase("version"); }},
        {"version text", [](StateJson& i) { i["version"] = "2"; }},
        {"no gold", [](StateJson& i) { i.erase("gold"); }},
        {"no party", [](StateJson& i) { i.erase("party"); }},
        {"checkpoint is 0", [](StateJson& i) { i["replay_checkpoint"] = 0; }},
        {"not a record", [](StateJson& i) { i = StateJson::array(); }},
    };
    Game target;
    play(*target.core, 99, 60.0);
    const std::string before = hash(*target.core);
    for (const auto& [name, edit] : cases) {
        StateJson image = good;
        edit(image);
        EXPECT_FALSE(target.core->from_save(image)) << name;
        EXPECT_EQ(hash(*target.core), before) << name;
    }
    EXPECT_TRUE(target.rig.log.errors.empty());
}

TEST(SaveImage, FullPathWhenTheCheckpointCannotBeUsed) {
    Game src;
    play(*src.core, 31, 300.0);
    src.core->_attempt_seconds = 12.5;  // a timed attempt: only the checkpoint carries it
    const StateJson good = src.core->to_save();
    const int64_t gold = src.core->gold;

    {  // no checkpoint: a fresh core keeps its tick counter, the attempt is untimed
        StateJson image = good;
        image.erase("replay_checkpoint");
        Game g;
        ASSERT_TRUE(g.core->from_save(image));
        EXPECT_EQ(g.core->sim_tick, 0);
        EXPECT_EQ(g.core->_attempt_seconds, -1.0);
        EXPECT_EQ(g.core->gold, gold);
    }
    {  // another rules version
        StateJson image = good;
        image["replay_checkpoint"]["sim_version"] = "0000000000000000";
        Game g;
        ASSERT_TRUE(g.core->from_save(image));
        EXPECT_EQ(g.core->sim_tick, 0);
    }
    {  // the state part edited: the two differ, the edit wins
        StateJson image = good;
        image["gold"] = gold + 1000;
        Game g;
        ASSERT_TRUE(g.core->from_save(image));
        EXPECT_EQ(g.core->sim_tick, 0);
        EXPECT_EQ(g.core->gold, gold + 1000);
    }
    {  // no stamp: the checkpoint is not used either
        StateJson image = good;
        image.erase("saved_at");
        Game g;
        ASSERT_TRUE(g.core->from_save(image));
        EXPECT_EQ(g.core->sim_tick, 0);
        EXPECT_EQ(g.core->_last_saved_unix, 0);
    }
    {  // the exact path
        Game g;
        ASSERT_TRUE(g.core->from_save(good));
        EXPECT_EQ(g.core->sim_tick, src.core->sim_tick);
        EXPECT_EQ(g.core->_attempt_seconds, 12.5);
    }
}

TEST(SaveImage, RestoreCheckpointRefusesBrokenPrivateValues) {
    Game src;
    play(*src.core, 8, 120.0);
    const StateJson good = src.core->checkpoint();
    const std::vector<std::pair<const char*, std::function<void(StateJson&)>>> cases = {
        {"gold_rest 1.0", [](StateJson& c) { c["gold_rest"] = 1.0; }},
        {"gold_rest -0.1", [](StateJson& c) { c["gold_rest"] = -0.1; }},
        {"countdown 11", [](StateJson& c) { c["achievement_countdown"] = 11; }},
        {"countdown 2.5", [](StateJson& c) { c["achievement_countdown"] = 2.5; }},
        {"negative tick", [](StateJson& c) { c["sim_tick"] = -1; }},
        {"tick 9e15", [](StateJson& c) { c["sim_tick"] = 9e15; }},
        {"rng as number", [](StateJson& c) { c["rng_state"] = 5; }},
        {"rng text +5", [](StateJson& c) { c["rng_state"] = "+5"; }},
        {"version", [](StateJson& c) { c["sim_version"] = "x"; }},
        {"paused 1", [](StateJson& c) { c["paused"] = 1; }},
        {"catching_up absent", [](StateJson& c) { c.erase("catching_up"); }},
        {"focus -2", [](StateJson& c) { c["focus_slot"] = -2; }},
        {"danger_timer -1", [](StateJson& c) { c["danger_timer"] = -1.0; }},
        {"last_band -2", [](StateJson& c) { c["last_band"] = -2; }},
        {"attempt_seconds -1.5", [](StateJson& c) { c["attempt_seconds"] = -1.5; }},
        {"attempt_stage 3", [](StateJson& c) { c["attempt_stage"] = 3; }},
        {"xp_rest 1.0", [](StateJson& c) { c["xp_rest"] = StateJson{{"x", 1.0}}; }},
        {"xp_rest list", [](StateJson& c) { c["xp_rest"] = StateJson::array(); }},
        {"state refused", [](StateJson& c) { c["party"] = 0; }},
    };
    Game target;
    play(*target.core, 3, 60.0);
    const std::string before = hash(*target.core);
    for (const auto& [name, edit] : cases) {
        StateJson c = good;
        edit(c);
        EXPECT_FALSE(target.core->restore_checkpoint(c)) << name;
        EXPECT_EQ(hash(*target.core), before) << name;
    }
    EXPECT_TRUE(target.core->restore_checkpoint(good));
    EXPECT_EQ(hash(*target.core), hash(*src.core)) << save_test::state_diff(*target.core, *src.core);
    EXPECT_EQ(hash(*target.core), hash(*src.core));
    EXPECT_TRUE(target.core->input_log.empty());
}

TEST(SaveImage, StampNeverFallsAndCountsOwedTime) {
    Game g;
    play(*g.core, 2, 60.0);
    const int64_t first = g.core->to_save()["saved_at"].get<int64_t>();
    g.rig.clock.advance_ms(-3'600'000);  // clock set back an hour
    EXPECT_GE(g.core->to_save()["saved_at"].get<int64_t>(), first);

    g.core->_offline_rest = 100.0;  // catch-up still owed, efficiency 0.5
    const int64_t now = first;
    EXPECT_EQ(g.core->saved_at_fuer_stand(), now - 200);
    g.core->_offline_rest = 0.0;
    g.core->standby_schuld = 7200;
    EXPECT_EQ(g.core->saved_at_fuer_stand(), now - 7200);
}

TEST(SaveImage, NonFiniteRealsAreLoggedAndReplacedSoTheFileLoads) {
    Game g;
    play(*g.core, 17, 120.0);
    g.core->party[0].hp = std::numeric_limits<double>::quiet_NaN();
    g.core->party[0].x = std::numeric_limits<double>::infinity();
    g.core->best_times["3"] = std::numeric_limits<double>::infinity();
    g.core->playtime = -std::numeric_limits<double>::infinity();
    const StateJson image = g.core->to_save();
    EXPECT_FALSE(g.rig.log.errors.empty());
    const std::string text = qv::sim::write_json_full_precision(image);
    EXPECT_EQ(text.find("null"), std::string::npos);
    Game h;
    ASSERT_TRUE(h.core->from_save(through_text(image)));
    EXPECT_EQ(h.core->party[0].hp, 0.0);
    EXPECT_EQ(h.core->best_times.count("3"), 0u);
}

// A refused load leaves the live game as it was and emits nothing; a load
// that succeeds emits its signals on the target's facade afterwards.
TEST(SaveImage, LoadIntoTheLiveFacadeIsTransactional) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(12);
    sim->debug_fast_forward(120.0);
    int seen_signals = 0;
    int gold_signals = 0;
    sim->loot_seen_changed.connect([&](int64_t) { ++seen_signals; });
    sim->gold_changed.connect([&](int64_t, int64_t) { ++gold_signals; });

    Game src;
    play(*src.core, 50, 900.0);
    StateJson image = src.core->to_save();
    image.erase("replay_checkpoint");
    for (auto& piece : image["loot"]) piece["seen"] = false;
    image["earned"] = StateJson::array();
    image["rewards_claimed"] = StateJson::array();

    StateJson late = image;  // refused only after most values were taken over
    late["attempt_gold"] = late["gold"].get<int64_t>() + 1;
    const std::string before = hash(sim->core());
    EXPECT_FALSE(sim->from_save(late));
    EXPECT_EQ(hash(sim->core()), before);
    EXPECT_EQ(seen_signals + gold_signals, 0);

    ASSERT_FALSE(image["loot"].empty());
    ASSERT_TRUE(sim->from_save(image));
    EXPECT_EQ(seen_signals, 1);
    EXPECT_EQ(sim->core().unseen_loot(), static_cast<int64_t>(image["loot"].size()));
}

// Every field of SimState is either carried by the image (or the
// checkpoint's private part) or listed here as not saved, with the reason.
// A new field makes the count differ: add its key to _state_keys in
// sim_state_json.cpp (and its loading to save_repair.cpp), then list it here.
struct Any {
    template <class T>
    operator T&() const;
    template <class T>
    operator T&&() const;
};
template <class T, class... A>
concept Braces = requires { T{std::declval<A>()...}; };
template <class T, std::size_t... I>
constexpr bool braces_n(std::index_sequence<I...>) {
    return Braces<T, decltype((void)I, Any{})...>;
}
template <class T, std::size_t N = 0>
constexpr std::size_t field_count() {
    if constexpr (braces_n<T>(std::make_index_sequence<N + 1>{})) {
        return field_count<T, N + 1>();
    } else {
        return N;
    }
}

struct FieldKey {
    const char* field;
    const char* key;  // "" = not saved
    bool private_part = false;
};

// In declaration order.
constexpr FieldKey SIM_STATE_FIELDS[] = {
    {"sim_tick", "sim_tick", true}, {"input_log", ""},  // emptied by every restore; segments carry it
    {"seed_value", "seed"}, {"rng", "rng_state"},
    {"league", "league"}, {"wave", "wave"}, {"encounter_in_wave", "encounter_in_wave"}, {"honor", "honor"},
    {"best_league", "best_league"}, {"best_stage", "best_stage"}, {"best_times", "best_times"},
    {"_attempt_stage", "attempt_stage", true}, {"_attempt_seconds", "attempt_seconds", true},
    {"playtime", "playtime"}, {"_paused", "paused", true},
    {"starter_selection_pending", "starter_selection_pending"}, {"boss_halten", "boss_halten"},
    {"focus_slot", "focus_slot", true}, {"_in_danger", "in_danger", true}, {"_danger_timer", "danger_timer", true},
    {"_holt_nach", "catching_up", true},
    {"foes", "foes"}, {"_wave_initial_foes", "wave_initial_foes"}, {"_reinforcements_done", "reinforcements_done"},
    {"_reinforcements_planned", "reinforcements_planned"}, {"_wave_gold", "wave_gold", true},
    {"deaths", "deaths"}, {"deaths_by_stage", "deaths_by_stage"}, {"_boss_pity_stage", "boss_pity_stage"},
    {"_boss_pity_failures", "boss_pity_failures"},
    {"_boss_pity_last_drop_playtime", "boss_pity_last_drop_playtime"},
    {"_wipe_streak_stage", "wipe_streak_stage"}, {"_wipe_streak", "wipe_streak"},
    {"attempt_gold", "attempt_gold"}, {"attempt_loot", "attempt_loot"}, {"attempt_gems", "attempt_gems"},
    {"attempt_tamahagane", "attempt_tamahagane"},
    {"gold", "gold"}, {"tamahagane", "tamahagane"}, {"gems", "gems"}, {"_gold_rest", "gold_rest", true},
    {"_xp_rest", "xp_rest", true}, {"kills", "kills"}, {"waves", "waves"}, {"gold_earned", "gold_earned"},
    {"power_attacks", "power_attacks"}, {"power_released", "power_released"},
    {"equipment_bought", "equipment_bought"}, {"cards_taken", "cards_taken"}, {"loot_found", "loot_found"},
    {"loot_worn", "loot_worn"}, {"heal_uses", "heal_uses"}, {"auto_revives", "auto_revives"},
    {"revive_uses", "revive_uses"},
    {"unlocked", "unlocked"}, {"party", "party"}, {"bench", "bench"}, {"unavailable_heroes", "unavailable_heroes"},
    {"formation_presets", "formation_presets"}, {"equipment", "equipment"}, {"dojo_levels", "dojo"},
    {"mastery_ranks", "mastery"}, {"mastery_level_ups", "mastery_level_ups"}, {"_last_band", "last_band", true},
    {"loot", "loot"}, {"stash", "stash"}, {"sold_loot", "sold_loot"}, {"equipment_sets", "equipment_sets"},
    {"next_loot_uid", "next_loot_uid"}, {"bound_server_ids", "bound_server_ids"},
    {"earned", "earned"}, {"rewards_claimed", "rewards_claimed"},
    {"chapter_rewards_claimed", "chapter_rewards_claimed"}, {"_earned_set", ""},  // rebuilt from "earned"
    {"_ach_slots", ""}, {"_ach_slots_for", ""},  // derived from _earned_set
    {"_ach_floor", ""}, {"_ach_floor_taken", ""},  // derived from _ach_slots
    {"_ach_countdown", "achievement_countdown", true}, {"chronicle", "chronicle"},
    // Stamps and the catch-up: a load measures its own span from "saved_at"
    // and starts a fresh catch-up; an image taken mid catch-up dates itself back.
    {"_last_saved_unix", ""}, {"_saved_at_boden", ""}, {"standby_schuld", ""}, {"_offline_rest", ""},
    {"_offline_gesamt", ""}, {"_offline_dt", ""}, {"_offline_before", ""}, {"_offline_away", ""},
    {"_offline_capped", ""}, {"_offline_gold_delta", ""}, {"_offline_kills_delta", ""},
    {"_offline_honor_delta", ""}, {"_offline_loot", ""}, {"_offline_lager", ""}, {"_offline_gems", ""},
};

// The records inside the image carry every field too: a record with every
// field set (each optional present, one upgrade) writes one key per field and
// reads back equal. A new field makes the count differ: give it its key in
// records.cpp, set it below and raise the count.
TEST(SaveImage, CoversEveryRecordField) {
    static_assert(field_count<qv::sim::HeroRecord>() == 22, "HeroRecord has a field its save mapping may lack");
    static_assert(field_count<qv::sim::FoeRecord>() == 20, "FoeRecord has a field its save mapping may lack");
    static_assert(field_count<qv::sim::LootItem>() == 13, "LootItem has a field its save mapping may lack");
    static_assert(field_count<qv::sim::ChronicleEntry>() == 4, "ChronicleEntry has a field its save mapping may lack");

    qv::sim::HeroRecord h;
    h.hero_id = "kaede";
    h.elements = {{"fire", 2}};
    h.power_ready = true;
    h.power_timer = 1.5;
    h.cards = 3;
    h.card_blade = 1;
    h.card_guard = 1;
    h.card_ki = 1;
    h.skill_slots = std::vector<std::string>{"sweep"};
    h.upgrades = {{"attack", 2}};
    const StateJson hj = h;
    EXPECT_EQ(hj.size(), 22u) << hj.dump();
    qv::sim::HeroRecord hb;
    ASSERT_TRUE(qv::sim::read_record(hj, hb));
    EXPECT_EQ(hb, h);

    qv::sim::FoeRecord f;
    f.ereignis = "elite";
    f.flieht = 4.0;
    f.attack_count = 2;
    f.special_kind = "slam";
    f.special_variant = 1;
    const StateJson fj = f;
    EXPECT_EQ(fj.size(), 20u) << fj.dump();
    qv::sim::FoeRecord fb;
    ASSERT_TRUE(qv::sim::read_record(fj, fb));
    EXPECT_EQ(fb, f);

    qv::sim::LootItem p;
    p.uid = "9";
    p.art = "guard";
    p.affixes = {{"crit", 0.01}};
    p.gems = std::vector<std::string>{"ruby"};
    p.engraving = "e";
    p.inscription = "i";
    p.bound = true;
    p.server_item_id = "srv";
    const StateJson pj = p;
    EXPECT_EQ(pj.size(), 13u) << pj.dump();
    qv::sim::LootItem pb;
    ASSERT_TRUE(qv::sim::read_record(pj, pb));
    EXPECT_EQ(pb, p);

    const qv::sim::ChronicleEntry c{3.0, "%s", 2, {"x"}};
    EXPECT_EQ(StateJson(c).size(), 4u);
}

TEST(SaveImage, CoversEveryStateField) {
    static_assert(field_count<SimState>() == std::size(SIM_STATE_FIELDS),
                  "SimState has a field this table does not list: carry it in the save image or list it as not saved");
    Game g;
    play(*g.core, 1, 30.0);
    const StateJson image = g.core->to_save();
    const StateJson& cp = image["replay_checkpoint"];
    std::set<std::string> listed = {"version", "saved_at", "replay_checkpoint", "sim_version"};
    for (const FieldKey& f : SIM_STATE_FIELDS) {
        if (std::string(f.key).empty()) continue;
        listed.insert(f.key);
        EXPECT_TRUE(cp.contains(f.key)) << f.field << " is not in the checkpoint";
        if (!f.private_part) {
            EXPECT_TRUE(image.contains(f.key)) << f.field << " is not in the image";
        }
    }
    // Nor does the image carry a key that no field stands for.
    for (auto it = cp.begin(); it != cp.end(); ++it) EXPECT_TRUE(listed.count(it.key()) > 0) << it.key();
    for (auto it = image.begin(); it != image.end(); ++it) EXPECT_TRUE(listed.count(it.key()) > 0) << it.key();
}

}  // namespace
