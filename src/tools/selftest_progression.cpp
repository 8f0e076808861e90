// Progression checks of the headless self-check: the stage index and travel
// between stages; every dojo level survives a save through the real save
// service; every dojo building and
// every equipment tier is worth something; the automatic play of the
// balance runs takes level cards and puts on found pieces.
#include <cmath>
#include <limits>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "services/save_game.h"

#include "sim/core_door.h"
#include "sim/json_read.h"
#include "tools/auto_rules.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace {

// Points the save service back at the live core when the scope ends, on
// every path: a freed private core never stays bound.
class BindBack {
public:
    // The guard keeps references only, so the save service and the live core must both outlive it.
    // It doesn't bind anything itself: the caller binds another core after the guard exists.
    BindBack(services::SaveGame& save, sim::SimCore& live) : save_(save), live_(live) {}
    // Runs on a normal exit, an early return and an exception alike. The guard has to stand in a
    // scope that ends before the private core dies.
    ~BindBack() { save_.bind(live_); }
    // A copy would bind the live core a second time whenever it happened to die, perhaps in the
    // middle of another binding.
    BindBack(const BindBack&) = delete;
    BindBack& operator=(const BindBack&) = delete;

private:
    services::SaveGame& save_;
    sim::SimCore& live_;
};

}  // namespace

namespace {

// The core's balance with `progression` holding only encounters_per_wave,
// and the damage scale when one is given.
void set_pacing(sim::SimCore& k, std::optional<int64_t> encounters, std::optional<double> damage_scale) {
    // The change is made on a copy and handed back whole through set_balance. An argument left as
    // nullopt leaves its part of the table as it was, so pacing and damage can be set in separate
    // calls.
    sim::Json b = k.d.balance();
    if (encounters) b["progression"] = sim::Json{{"encounters_per_wave", *encounters}};
    if (damage_scale) b["combat"]["foe_damage_scale"] = *damage_scale;
    k.d.set_balance(std::move(b));
    // Comes after the new table is in place, because the core's stats depend on it.
    k.stat_inputs_changed();
}

// An empty field gives -1.0, which no real foe deals. Callers also ask for a value above 0,
// otherwise two empty fields would compare as equal and pass.
double first_foe_damage(const sim::SimCore& k) { return k.foes.empty() ? -1.0 : k.foes.front().damage; }

}  // namespace

// Wins the current fight in a chosen time: one tick supplies the whole duration, then the foes are
// killed by hand. Planned reinforcements are switched off first, so that no new foes join during
// the tick.
void _timed_test_victory(sim::SimCore& k, double seconds) {
    k._reinforcements_planned = false;
    // Cooldowns end one second after the tick: for 4.0 seconds they are 5.0. Neither side strikes
    // meanwhile, so the fight can't end early and its length is exactly the value passed in.
    for (sim::HeroRecord& h : k.party) h.cooldown = seconds + 1.0;
    for (sim::FoeRecord& f : k.foes) f.cooldown = seconds + 1.0;
    k.tick(seconds);
    // The foes of the fight, each killed once; the last kill ends the wave.
    const std::size_t n = k.foes.size();
    // The number of kills is fixed beforehand because the last kill may already bring the next
    // wave into the same list. A loop that ran until the list was empty would go on killing that
    // wave too. Index 0 is used each time since the list shrinks from the front.
    for (std::size_t i = 0; i < n && !k.foes.empty(); ++i) k._kill_foe(0);
}

// One core is carried through nearly all steps, and later steps rely on the times and the signal
// count that earlier ones left. Inserting a victory in between therefore changes what the
// following checks expect.
void _check_best_times(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = bare_core(c.sim);
    sim::SimCore& k = *core;
    // With one encounter per wave a single victory clears the stage. With more, the first victory
    // would only move on to the next encounter.
    set_pacing(k, 1, std::nullopt);
    k.debug_reset(20260910);
    struct Cleared {
        std::string league;
        int64_t wave;
        double seconds;
        bool record;
    };
    std::vector<Cleared> w;
    // The signal belongs to the shared simulation, not to the private core. The handler writes
    // into `w`, so `w` is declared first and outlives the connection.
    const sim::ScopedConnection listen = c.sim.wave_cleared.connect_scoped(
        [&w](const std::string& league, int64_t wave, double seconds, bool record) { w.push_back({league, wave, seconds, record}); });
    const int64_t p = k.waves_per_league();
    const int64_t leagues = k.d.league_count();
    const std::string l0 = sim::jr::text_or(k.d.league_at(0), "id", "");

    // Regular waves run from 1 to p and the boss is p + 1, so p + 2 is the first wave beyond the
    // league. Leagues count from 0, which makes `leagues` itself the first invalid one.
    _check(c, "Stage time: fresh stage and invalid coordinates return 0",
           k.best_time(0, 1) == 0.0 && k.best_time(-1, 1) == 0.0 && k.best_time(0, 0) == 0.0 &&
               k.best_time(leagues, 1) == 0.0 && k.best_time(0, p + 2) == 0.0);
    _timed_test_victory(k, 4.0);
    _check(c, "Stage time: victory records 4 s and emits exactly 1 matching record",
           k.best_time(0, 1) == 4.0 && w.size() == 1 && w[0].league == l0 && w[0].wave == 1 && w[0].seconds == 4.0 &&
               w[0].record);
    // Goes back to the same stage, so that the 2 s compete with the stored 4 s under the same key.
    k.travel_to(0, 1);
    _timed_test_victory(k, 2.0);
    _check(c, "Stage time: faster victory replaces 4 s with 2 s", k.best_time(0, 1) == 2.0 && w.size() == 2 && w.back().record);
    k.travel_to(0, 1);
    _timed_test_victory(k, 6.0);
    _check(c, "Stage time: slower victory keeps 2 s and emits 6 s without record",
           k.best_time(0, 1) == 2.0 && w.size() == 3 && w.back().seconds == 6.0 && !w.back().record);

    // The reference for all checks up to the catch-up: until then no step may add a time or a
    // signal.
    const std::map<std::string, double> t = k.best_times;
    const std::size_t count = w.size();
    k.tick(0.25);
    // Stage index 3 is league 0, wave 3, just enough to allow the journey on the next line.
    k.best_stage = 3;
    const bool travelled = k.travel_to(0, 3);
    _check(c, "Stage time: travel to unrecorded stage creates 0 records and 0 clear signals",
           travelled && k.wave == 3 && k.best_time(0, 3) == 0.0 && k.best_times == t && w.size() == count);
    // The fight has already run for 0.25 s when it is lost, so there is a time that could wrongly
    // be stored.
    k.tick(0.25);
    k._wipe();
    _check(c, "Stage time: wipe creates 0 records and 0 clear signals", k.best_times == t && w.size() == count);

    // Goes through JSON text and back, as a save file would. If parsing fails, an empty object
    // keeps the key lookups below valid and the version check fails.
    const std::optional<sim::StateJson> s_image = plain_json(k.to_save().dump());
    sim::StateJson s = s_image && s_image->is_object() ? *s_image : sim::StateJson::object();
    sim::StateJson partial = s;
    // Without the checkpoint the loaded fight has no known beginning. The 1 s victory below would
    // beat the stored 2 s, so a time taken anyway would show up as a changed map.
    partial.erase("replay_checkpoint");
    const bool loaded = k.from_save(partial);
    const bool version2 = s.contains("version") && s["version"].is_number() && s["version"].get<double>() == 2.0;
    _check(c, "Stage time: JSON save version 2 preserves 2 s", version2 && loaded && k.best_time(0, 1) == 2.0);
    _timed_test_victory(k, 1.0);
    _check(c, "Stage time: loaded partial fight has no time basis; 0 records or signals", k.best_times == t && w.size() == count);
    // While this flag is set the core counts as catching up. The first victory is won entirely
    // under it; its last kill starts another fight, which is then finished with the flag off. That
    // second fight began offline, so it may not count either.
    k._holt_nach = true;
    k._spawn_wave();
    _timed_test_victory(k, 0.5);
    k._holt_nach = false;
    _timed_test_victory(k, 0.5);
    _check(c, "Stage time: offline victory and its partial live continuation create 0 records or signals",
           k.best_times == t && w.size() == count);

    // Pretends that the last save was 120 seconds ago, which gives the catch-up a span to play
    // through.
    k._last_saved_unix = c.sim.env().clock.unix_seconds() - 120;
    if (!k.foes.empty()) {
        // One foe with a single hit point makes sure that the catch-up wins at least one wave.
        // Without a win, unchanged records would prove nothing, hence also the comparison with
        // `waves_before`.
        k.foes.resize(1);
        k.foes.front().hp = 1.0;
    }
    k._reinforcements_planned = false;
    const int64_t waves_before = k.waves;
    const sim::StateJson report = k.apply_offline_progress(0);
    _check(c, "Stage time: real catch-up runs without records or clear signals",
           report.is_object() && !report.empty() && k.best_times == t && w.size() == count && k.waves > waves_before);

    sim::StateJson old = s;
    old.erase("best_times");
    auto fresh = bare_core(c.sim);
    _check(c, "Stage time: old save loads with 0 records", fresh->from_save(old) && fresh->best_times.empty());

    using J = sim::StateJson;
    const double inf = std::numeric_limits<double>::infinity();
    // The cases cover containers that are no object, times that are no number, times that are
    // negative, zero, infinite or NaN, and bad keys. A key must be a plain positive whole number:
    // "1.0", "01" and "0" are refused as much as "x".
    const std::vector<J> malformed = {
        J(0),           J::array(),           J{{"1", "2"}},        J{{"1", true}},      J{{"1", -1.0}},    J{{"1", 0.0}},
        J{{"1", inf}},  J{{"1", std::nan("")}}, J{{"x", 2.0}},      J{{"1.0", 2.0}},     J{{"01", 2.0}},    J{{"0", 2.0}},
    };
    int refused = 0;
    for (const J& times : malformed) {
        J bad = s;
        bad["best_times"] = times;
        // A new core for each case, so that nothing left by one refused load can affect the next.
        auto probe = bare_core(c.sim);
        refused += probe->from_save(bad) ? 0 : 1;
    }
    _check(c, strf("Stage time: rejects %d malformed record containers, keys or times", static_cast<int>(malformed.size())),
           refused == static_cast<int>(malformed.size()));

    // The reset also has to drop the earlier times. The 2 s of stage 1 would otherwise still be
    // found when honor goes back to 0 below.
    k.debug_reset(20260910);
    k.honor = 1;
    k._spawn_wave();
    _timed_test_victory(k, 3.0);
    _check(c, "Stage time: honor 1 records 3 s", k.best_time(0, 1) == 3.0);
    // Only the lookup changes here, no fight is played: the same league and wave under another
    // honor is a different record.
    k.honor = 0;
    _check(c, "Stage time: honor 0 has 0 records from honor 1", k.best_time(0, 1) == 0.0);
    // The boss is league 0, wave p + 1, and the following stage is league 1, wave 1. If a league
    // counted only p stages, both would get the index p + 1 and share one time.
    k.wave = p + 1;
    k._spawn_wave();
    _timed_test_victory(k, 5.0);
    _check(c, "Stage time: boss and next league have different keys", k.best_time(0, p + 1) == 5.0 && k.best_time(1, 1) == 0.0);

    k.debug_reset(20260910);
    k.set_paused(true);
    // If the pause counted, the victory below would be stored with 11 s instead of 1 s.
    k.tick(10.0);
    k.set_paused(false);
    _timed_test_victory(k, 1.0);
    _check(c, "Stage time: 10 s pause contributes 0 s to 1 s victory", k.best_time(0, 1) == 1.0);

    k.debug_reset(20260910);
    k._reinforcements_done = false;
    k._reinforcements_planned = true;
    // Claims 100 foes at the start of the wave, so the few that really stand look like a field
    // thinned out far enough for the planned reinforcements to come in the next tick.
    k._wave_initial_foes = 100;
    if (!k.party.empty()) k.party.front().cooldown = 100.0;
    k.tick(0.1);
    // Read before the victory, which adds its own 0.9 s. A clock restarted by the arrival would
    // end at 0.9 instead of 1.0. The comparisons allow 1e-9 because the sum of such fractions
    // isn't exact in binary.
    const double elapsed = k._attempt_seconds;
    const bool came = k._reinforcements_done;
    _timed_test_victory(k, 0.9);
    _check(c, "Stage time: reinforcement wave_started preserves elapsed time (1 s)",
           came && std::abs(elapsed - 0.1) <= 1e-9 && std::abs(k.best_time(0, 1) - 1.0) <= 1e-9);
}

// The configured numbers are checked first, since set_pacing then replaces them on this core with
// small ones that are easy to follow.
void _check_progression_encounters(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 711);
    sim::SimCore& k = *core;
    const int64_t per_wave = k.d.bi(sim::bal::PROGRESSION_ENCOUNTERS_PER_WAVE);
    _check(c, "Progression: configured campaign pacing uses repeated encounters", per_wave > 1 && per_wave <= 1000);
    const double hold = k.d.b(sim::bal::COMBAT_FOE_HOLD_SECONDS);
    const double scale = k.d.b(sim::bal::COMBAT_FOE_DAMAGE_SCALE);
    // The two values may only be changed together. If foes hold on for 8 seconds, the scale must
    // be 0.5 to keep the product at 4.0.
    _check(c, "Progression: longer regular fights preserve the measured damage budget", std::abs(hold * scale - 4.0) <= 1e-9);

    // Two is the smallest count that has both a first encounter, which stays on the stage, and a
    // last one, which moves on.
    set_pacing(k, 2, std::nullopt);
    const int64_t stage = k.stage_now();
    // Called directly, without a fight. The first call goes from encounter 1 to 2 within wave 1,
    // the second wraps back to encounter 1 and enters wave 2.
    k._next_wave();
    _check(c, "Progression: first encounter stays on its map stage",
           k.wave == 1 && k.encounter_in_wave == 2 && k.stage_now() == stage);
    const sim::WorldSnapshot snap = k.world_snapshot();
    _check(c, "Progression: encounter count is visible to the UI", snap.encounter == 2 && snap.encounters_per_wave == 2);
    k._next_wave();
    _check(c, "Progression: final encounter advances exactly one map stage",
           k.wave == 2 && k.encounter_in_wave == 1 && k.stage_now() == stage + 1);

    const sim::StateJson image = k.to_save();
    const int64_t saved = k.encounter_in_wave;
    k.encounter_in_wave = 1;
    const bool loaded = k.from_save(image);
    _check(c, "Progression: encounter progress survives save and load", loaded && k.encounter_in_wave == saved);

    const int64_t league = k.league;
    // Two encounters per wave are still set, yet a single call must leave the boss wave and enter
    // the next league.
    k.wave = k.waves_per_league() + 1;
    k.encounter_in_wave = 1;
    k._next_wave();
    _check(c, "Progression: bosses remain single encounters",
           k.league == league + 1 && k.wave == 1 && k.encounter_in_wave == 1);

    // Both cores use seed 711, so their first foes should differ by the damage scale alone. `k`
    // has already been played with and is therefore reset to that seed.
    auto reference = private_core(c.sim, 711);
    set_pacing(*reference, std::nullopt, 1.0);
    k.debug_reset(711);
    set_pacing(k, std::nullopt, 0.5);
    // The foes standing here were made before the scale was set. They are removed so that the
    // front foe measured below comes from the new spawn.
    reference->foes.clear();
    k.foes.clear();
    reference->_spawn_wave();
    k._spawn_wave();
    const double ref_damage = first_foe_damage(*reference);
    _check(c, "Progression: damage scale applies to regular foes",
           ref_damage > 0.0 && std::abs(first_foe_damage(k) - ref_damage / 2.0) <= 1e-9 * std::max(1.0, ref_damage));
    // Puts both cores on the boss wave. Their damage is compared exactly, without a tolerance,
    // because the scale must not enter the calculation at all.
    for (sim::SimCore* x : {reference.get(), &k}) {
        x->wave = x->waves_per_league() + 1;
        x->foes.clear();
        x->_spawn_wave();
    }
    _check(c, "Progression: damage scale leaves bosses unchanged",
           first_foe_damage(*reference) > 0.0 && first_foe_damage(k) == first_foe_damage(*reference));
}

// Fills the party, unlocks one more hero for the bench, then swaps that hero in and out again
// while following level, experience and cards of both.
void _check_bench_preserves_progress(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260912);
    sim::SimCore& k = *core;
    // Gold, the furthest league and level 100 are there to meet the price and the requirements of
    // recruiting.
    k.gold = 1000000000;
    k.best_league = std::max<int64_t>(0, k.d.league_count() - 1);
    for (sim::HeroRecord& h : k.party) h.level = 100;
    k.stat_inputs_changed();
    const int64_t max_size = k.d.bi(sim::bal::PARTY_MAX_SIZE);
    // Also ends when recruiting is refused, so a short hero list can't keep it running.
    while (static_cast<int64_t>(k.party.size()) < max_size && k.recruit_next_hero()) {
    }
    const std::size_t unlocked = k.unlocked.size();
    const std::size_t benched = k.bench.size();
    _check(c, "Bench: another hero can be unlocked with a full party", k.recruit_next_hero());
    const bool once = k.unlocked.size() == unlocked + 1 && k.bench.size() == benched + 1 && k.bench.size() == 1;
    _check(c, "Bench: unlocked hero is stored exactly once", once);
    // The steps below use the first bench entry and party slot 1 without asking again.
    if (k.bench.empty() || k.party.size() < 2) return;

    // The id is copied because the swap takes the hero off the bench. For the same reason the
    // reference `r` is used only before the swap.
    const std::string reserve = k.bench.begin()->first;
    sim::HeroRecord& r = k.bench.begin()->second;
    // Incoming and outgoing hero get different numbers, 12 and 77 against 9 and 55, so a mix-up of
    // the two records is noticed.
    r.level = 12;
    r.xp = 77;
    r.cards = 3;
    const std::string outgoing = k.party[1].hero_id;
    k.party[1].level = 9;
    k.party[1].xp = 55;
    k.stat_inputs_changed();
    _check(c, "Bench: swap accepts the reserve hero", k.swap_party_member(1, reserve));
    _check(c, "Bench: incoming progress survives the swap",
           k.party[1].hero_id == reserve && k.party[1].level == 12 && k.party[1].xp == 77 && k.party[1].cards.value_or(0) == 3);
    // The reserve hero now stands in slot 1, and slot 0 would make it appear twice.
    _check(c, "Bench: duplicate party members are rejected", !k.swap_party_member(0, reserve));
    // The outgoing hero spent the time in between on the bench. Level 9 and 55 experience come
    // back only if its record was kept there.
    _check(c, "Bench: outgoing progress survives the return swap",
           k.swap_party_member(1, outgoing) && k.party[1].level == 9 && k.party[1].xp == 55);

    k.loot.clear();
    sim::LootItem blade;
    blade.uid = k._allocate_loot_uid();
    blade.art = "blade";
    blade.grad = 0;
    blade.bonus = 0.08;
    blade.seen = true;
    // After the return swap this hero is on the bench again, so the name in the view can't be
    // found by looking through the party alone.
    blade.held = reserve;
    k.loot.push_back(blade);
    k.stat_inputs_changed();
    std::vector<sim::LootView> view;
    {
        // Within this block the simulation answers from `k` instead of the live core. The view is
        // copied out, and the block ends before anything else uses the simulation.
        const sim::CoreDoor::Swap swap(c.sim, k);
        view = c.sim.loot();
    }
    _check(c, "Bench: carried loot still names its reserve hero", view.size() == 1 && !view.front().traeger.empty());

    const std::optional<sim::StateJson> image = plain_json(k.to_save().dump());
    auto loaded = bare_core(c.sim);
    const bool ok = image && loaded->from_save(*image);
    const auto it = loaded->bench.find(reserve);
    _check(c, "Bench: reserve progress survives JSON save and load", ok && it != loaded->bench.end() && it->second.level == 12);
}

// Raises every building to a different level, writes the core with the real save service and loads
// the file into an empty core. Lost and mixed-up buildings are then reported by their id.
void _check_dojo_vollstaendig(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260820);
    sim::SimCore& k = *core;
    const std::vector<std::string> ids = k.d.dojo_building_ids();  // sorted
    _check(c, strf("Dojo: die Gebäudeliste ist nicht leer (%d)", static_cast<int>(ids.size())), ids.size() >= 2);
    if (ids.size() < 2) return;

    k.gold = 100000000;
    std::map<std::string, int64_t> expected;
    bool reached = true;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Building 0 is upgraded once, building 1 twice and so on. With equal levels, two
        // buildings exchanged in the file would go unnoticed.
        for (std::size_t n = 0; n <= i; ++n) k.upgrade_dojo(ids[i]);
        const auto it = k.dojo_levels.find(ids[i]);
        const int64_t level = it == k.dojo_levels.end() ? 0 : it->second;
        reached = reached && level == static_cast<int64_t>(i + 1);
        expected[ids[i]] = level;
    }
    _check(c, strf("Dojo: der Prüfstand setzt %d verschiedene Stufen", static_cast<int>(ids.size())), reached);

    services::SaveGame* save = run.env.save;
    sim::SimCore& live = sim::CoreDoor::live(c.sim);
    auto loaded = bare_core(c.sim);
    bool written = false;
    bool loads = false;
    if (save != nullptr) {
        // Created before the bind to the private core, so there is no moment at which an exit
        // would leave that core bound.
        const BindBack back(*save, live);
        // An earlier step's or run's file must not pass for this write.
        std::error_code ec;
        // With the error code a file that doesn't exist is no failure and nothing is thrown.
        for (const std::filesystem::path& p : {save->path(), save->tmp_path()}) std::filesystem::remove(p, ec);
        save->bind(k);
        written = save->write_now() && std::filesystem::is_regular_file(save->path(), ec);
        loads = written && save->load_into(*loaded);
    }
    _check(c, "Dojo: real save path was written", written);
    _check(c, "Dojo: real save path loads", loads);
    // Has to stay outside the block above: only after the guard has ended is the service bound to
    // the live core again.
    if (save != nullptr) save->write_now();  // the file holds the live state again

    std::vector<std::string> missing, wrong;
    for (const auto& [id, level] : expected) {
        const auto it = loaded->dojo_levels.find(id);
        // After a failed load all buildings count as missing, and the levels of the empty core
        // aren't compared.
        if (!loads || it == loaded->dojo_levels.end()) {
            missing.push_back(id);
        } else if (it->second != level) {
            wrong.push_back(strf("%s %lld statt %lld", id.c_str(), static_cast<long long>(it->second),
                                 static_cast<long long>(level)));
        }
    }
    _check(c,
           strf("Dojo: alle %d Gebäude überleben den Neustart", static_cast<int>(expected.size())) +
               offenders("fehlen", missing) + offenders("falsch", wrong),
           loads && missing.empty() && wrong.empty());
}

void _check_reisen(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260823);
    sim::SimCore& k = *core;
    const int64_t p = k.waves_per_league();
    const int64_t leagues = k.d.league_count();
    // The index of a stage as the core numbers the one it stands on.
    auto walker = bare_core(c.sim);
    // Moves only the spare core, so numbering a stage never disturbs the fights of the other
    // cores.
    const auto index = [&](int64_t league, int64_t wave) {
        walker->league = league;
        walker->wave = wave;
        return walker->stage_now();
    };
    const int64_t boss = index(0, p + 1);
    const int64_t next = index(1, 1);
    // Walks all leagues with their bosses in order of play. Equal neighbours fail as well, above
    // all a boss and the first wave after it.
    bool rising = true;
    int64_t last = -1;
    for (int64_t l = 0; l < leagues; ++l) {
        for (int64_t w = 1; w <= p + 1; ++w) {
            const int64_t i = index(l, w);
            rising = rising && i > last;
            last = i;
        }
    }
    auto second = private_core(c.sim, 20260823);
    // Only the boss has been reached here. If the next league's first wave had the same index,
    // this journey would be allowed too early.
    second->best_stage = boss;
    const bool refused = !second->travel_to(1, 1);
    k.best_stage = next;
    // Checks the way back from index to stage. The snapshot counts leagues from 1, so league 1,
    // wave 1 reads as 2 and 1.
    const sim::WorldSnapshot snap = k.world_snapshot();
    _check(c, strf("Stufenindex: Holz-Boss %lld, Eisen-Welle-1 %lld, streng monoton", static_cast<long long>(boss),
                   static_cast<long long>(next)),
           boss != next && rising && refused && snap.best_league_no == 2 && snap.best_wave_no == 1);

    k.debug_reset(20260823);
    auto third = private_core(c.sim, 20260823);
    third->best_stage = boss;
    const bool there = third->travel_to(0, p + 1);
    double halved = 0.0;
    if (there && !third->foes.empty()) {
        // Half the hit points mark this particular fight. Travelling to the stage one already
        // stands on must succeed without a new spawn, which would bring the boss back at full
        // strength.
        halved = third->foes.front().hp / 2.0;
        third->foes.front().hp = halved;
    }
    const bool stay = third->travel_to(0, p + 1);
    _check(c, strf("Reisen: aktueller Boss bleibt bei %.0f LP", halved),
           there && stay && !third->foes.empty() && third->foes.front().hp == halved && third->wave == p + 1);

    // The index is league * (p + 1) + wave, the boss included in each league. Wave 3 of league 1
    // is thus exactly the best stage, and wave 4 lies one beyond it.
    k.best_stage = 1 * (p + 1) + 3;
    _check(c, "Reisen: zurück zu einer geschafften Stufe gelingt", k.travel_to(1, 3) && k.league == 1 && k.wave == 3);
    _check(c, "Reisen: eine Welle DAHINTER wird abgelehnt", !k.travel_to(1, 4));
    _check(c, "Reisen: eine ganze Liga darüber wird abgelehnt", !k.travel_to(3, 1));
    _check(c, strf("Reisen: und der Stand bleibt dabei unverändert (%lld-%lld)", static_cast<long long>(k.league + 1),
                   static_cast<long long>(k.wave)),
           k.league == 1 && k.wave == 3);
    const bool below = !k.travel_to(-1, 1);
    const bool zero = !k.travel_to(0, 0);
    _check(c, "Reisen: Unsinn wird abgelehnt (Liga -1, Welle 0)", below && zero);
    _check(c, "Reisen: an den Anfang geht immer", k.travel_to(0, 1));

    // Version 1 counted only p stages per league, without the boss. With p = 10, league 2, wave 3
    // was 23 and must become 25, one more for each league passed.
    sim::StateJson image = k.to_save();
    image["version"] = 1;
    image["best_stage"] = 2 * p + 3;
    auto migrated = bare_core(c.sim);
    const bool loaded = migrated->from_save(image);
    _check(c, strf("Stufenindex: alter Rekord %lld wird zu %lld migriert", static_cast<long long>(2 * p + 3),
                   static_cast<long long>(2 * (p + 1) + 3)),
           loaded && migrated->best_stage == 2 * (p + 1) + 3);
}

// Each building is tried alone on a fresh core with the same seed, so the effect of one can't hide
// that another does nothing.
void _check_jedes_dojo_gebaeude_wirkt(SelftestRun& run) {
    ToolContext& c = run.c;
    const std::vector<std::string> ids = c.sim.core().d.dojo_building_ids();
    _check(c, strf("Dojo: Gebäude gefunden (%d)", static_cast<int>(ids.size())), ids.size() >= 3);
    std::vector<std::string> idle;
    int checked = 0;
    for (const std::string& g : ids) {
        auto core = private_core(c.sim, 4251);
        sim::SimCore& k = *core;
        // Without a hero nothing can be measured. The building then counts as idle, so the check
        // fails instead of passing unseen.
        if (k.party.empty()) {
            idle.push_back(g);
            continue;
        }
        // Three values are stats of the first hero, three are the building's own figures. One that
        // moves by more than 0.0001 is enough, so a building that touches none of the three stats
        // can still count.
        const auto values = [&] {
            const sim::HeroRecord& hero = k.party.front();
            return std::vector<double>{k.hero_hp_max(hero), k.hero_damage(hero), k.hero_cooldown(hero),
                                       k._dojo_flat(g),     k._dojo_bonus(g),    k._dojo_bonus_for(hero, g)};
        };
        const std::vector<double> before = values();
        k.dojo_levels[g] = 10;
        // The level is written directly into the map, not bought, so the core must be told before
        // the values are read again.
        k.stat_inputs_changed();
        k._refresh_hp();
        const std::vector<double> after = values();
        bool moved = false;
        for (std::size_t i = 0; i < before.size(); ++i) moved = moved || std::abs(after[i] - before[i]) > 0.0001;
        if (!moved) idle.push_back(g);
        ++checked;
    }
    _check(c, strf("Dojo: jedes Gebäude ändert bei Stufe 10 etwas (%d geprüft)", checked) + offenders("OHNE WIRKUNG", idle),
           idle.empty() && checked > 0);
}

void _check_jeder_ausruestungsplatz_wirkt(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::DataTables& d = c.sim.core().d;
    const std::vector<std::string> slots = d.equipment_slot_ids();
    _check(c, strf("Ausrüstung: Plätze gefunden (%d)", static_cast<int>(slots.size())), slots.size() >= 3);
    int tiers = 0;
    std::vector<std::string> flat;
    for (const std::string& slot : slots) {
        const int64_t n = d.tier_count(slot);
        for (int64_t i = 0; i < n; ++i) {
            ++tiers;
            // The first tier is counted but has no predecessor to be compared with.
            if (i == 0) continue;
            const double previous = d.tier(slot, i - 1).value;
            const double value = d.tier(slot, i).value;
            if (std::abs(value - previous) <= 0.0001)
                flat.push_back(strf("%s Stufe %lld→%lld bleibt bei %.2f", slot.c_str(), static_cast<long long>(i - 1),
                                    static_cast<long long>(i), value));
        }
    }
    // With no tiers the list of offenders would be empty and the check would pass without having
    // looked at anything.
    if (tiers == 0) {
        _check(c, "Ausrüstung: BLIND — keine Stufe gefunden", false);
        return;
    }
    std::string suffix;
    if (!flat.empty()) {
        // The message names at most three offenders, while the number before them counts all.
        const std::vector<std::string> first(flat.begin(), flat.begin() + std::min<std::size_t>(3, flat.size()));
        suffix = strf(" — %d ohne Gegenwert: ", static_cast<int>(flat.size())) + join(first);
    }
    _check(c, strf("Ausrüstung: jede Stufe bringt mehr als die vorige (%d Stufen)", tiers) + suffix, flat.empty());
}

namespace {

int64_t worn_pieces(const sim::SimCore& k) {
    int64_t n = 0;
    for (const sim::LootItem& p : k.loot) n += p.held.empty() ? 0 : 1;
    return n;
}

}  // namespace

// Prepares one waiting card and one loose piece, lets the automatic play run once and compares the
// counts before and after.
void _check_autoplay(SelftestRun& run) {
    ToolContext& c = run.c;
    // The live core as the earlier checks left it; the taken card and the
    // worn pieces stay with the live game.
    sim::SimCore& live = sim::CoreDoor::live(c.sim);
    if (live.party.empty()) {
        _check(c, "Balancelauf: Truppe vorhanden", false);
        return;
    }
    sim::HeroRecord& first = live.party.front();
    first.cards = first.cards.value_or(0) + 1;
    const int64_t taken = live.cards_taken;
    sim::LootItem blade;
    // The id comes from the core's own allocator, so it fits in with the pieces the live game
    // already holds.
    blade.uid = live._allocate_loot_uid();
    blade.art = "blade";
    blade.grad = 0;
    blade.bonus = 0.06;
    live.loot.push_back(blade);
    live.stat_inputs_changed();
    // Counted after the loose piece was added but before the automatic play. The live core may
    // already wear something, so only an increase counts, not a fixed number.
    const int64_t worn = worn_pieces(live);
    autoplay(c.sim);
    _check(c, "Balancelauf: nimmt wartende Levelkarten", live.cards_taken > taken);
    const int64_t now_worn = worn_pieces(live);
    _check(c,
           strf("Balancelauf: legt gefundene Stücke an (%lld → %lld)", static_cast<long long>(worn),
                static_cast<long long>(now_worn)),
           now_worn > worn);
}

}  // namespace qv::tools
