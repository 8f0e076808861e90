/*
 * Runs the self-check as a fixed list of steps and holds the steps that save, reload and compare
 * game state. One SelftestRun passes through the steps in turn, and some leave results in it for
 * later ones: the saved image, the offline report and an advanced core. The list order therefore
 * matters, and the offline, determinism and loadout checks count as failed when their input is
 * absent. Saves are loaded into separate cores, so these can be advanced and compared apart from
 * the live sim. When the last step is done, the self-check files are deleted.
 */
#include "tools/selftest.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "services/save_game.h"
#include "services/settings.h"
#include "services/single_instance.h"
#include "sim/json_writer.h"
#include "tools/check_harness.h"
#include "tools/tool_text.h"

#if QV_TOOLS_WITH_SOUND
#include "audio/synth.h"
#include "tools/clip_measure.h"
#endif

namespace qv::tools {

namespace fs = std::filesystem;
using sim::StateJson;

namespace {

// Both results are string literals, so the pointer can go straight into a %s of strf and nobody
// has to free it.
const char* flag(bool on) { return on ? "true" : "false"; }

// Walks objects and arrays in place and turns integers into doubles, so {"gold": 5, "party": [1]}
// becomes 5.0 and [1.0]. Strings, booleans and null stay as they are. Integers above 2^53 can lose
// their lowest digits here.
void realise_numbers(StateJson& v) {
    if (v.is_number_integer()) {
        v = v.get<double>();
    } else if (v.is_structured()) {
        for (auto& child : v) realise_numbers(child);
    }
}

// Binary mode keeps the bytes as they are on disk. An empty file yields an empty string and not
// nullopt: copying no characters sets the fail bit on s, while only the bad bit of in is tested.
std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Reads a number through double and cuts towards zero, so 12.9 gives 12. A record that is no
// object, a missing key and a value of another type all give 0, so a caller that must tell those
// apart from a real 0 has to test first.
int64_t whole(const StateJson& record, const char* key) {
    if (!record.is_object()) return 0;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return 0;
    return static_cast<int64_t>(it->get<double>());
}

// The self-check files of the save service and their ".tmp" siblings: an
// earlier run's file must not stand in for this run's write.
// The self-check save pair with its temporary files and the rescue copies the
// load makes of it when a check breaks it on purpose; the player's own save
// and its rescue copies carry other names and stay.
void remove_selftest_files(const SelftestRun& run) {
    // Precondition: the service must already point at its self-check pair. The deletion follows
    // whatever paths the service reports and does not look at the names itself.
    if (run.env.save == nullptr) return;
    const services::SaveGame& s = *run.env.save;
    // The overloads with an error code keep a missing or locked file from throwing; the result is
    // deliberately dropped, since most runs have nothing to delete.
    std::error_code ec;
    for (const fs::path& p : {s.path(), s.backup_path(), s.tmp_path(), s.backup_tmp_path()}) fs::remove(p, ec);
    // A rescue copy is recognised by its name: the file name of the main or backup file, followed
    // by the rescue suffix, followed by anything.
    std::vector<std::string> rescue_prefixes;
    for (const fs::path& p : {s.path(), s.backup_path()})
        rescue_prefixes.push_back(p.filename().string() + std::string(services::SaveGame::RESCUE_SUFFIX));
    const fs::path folder = s.path().parent_path();
    // Matches are gathered first and deleted after the loop, because it is unspecified whether a
    // directory iterator still sees entries that are removed while it runs.
    std::vector<fs::path> rescued;
    // Opening the folder resets ec, so a failed delete above does not stop the scan. A folder that
    // cannot be opened, or an error while stepping on, ends the loop quietly.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& prefix : rescue_prefixes)
            if (name.starts_with(prefix)) rescued.push_back(it->path());
    }
    for (const fs::path& p : rescued) fs::remove(p, ec);
}

// At the end of the run: the self-check files as above, the broken-save
// file and the settings test file, so the user folder is left as it was.
void remove_all_selftest_files(const SelftestRun& run) {
    std::error_code ec;
    // The file name is tested again because the service may have been pointed elsewhere since the
    // paths were switched; in that case its files are left alone.
    if (run.env.save != nullptr && run.env.save->path().filename() == services::SaveGame::TEST_FILE_NAME)
        remove_selftest_files(run);
    if (!run.env.user_dir.empty()) fs::remove(run.env.user_dir / BROKEN_SAVE_NAME, ec);
    const services::Settings* settings = run.env.settings;
    // Settings files go only while the service still has its test path, so ordinary settings
    // survive a run that never switched over.
    if (settings != nullptr && settings->path().filename() == services::Settings::TEST_FILE_NAME)
        for (const fs::path& p : {settings->path(), settings->tmp_path(), settings->backup_path()}) fs::remove(p, ec);
}

void step_heading(SelftestRun& run) { run.c.out << "=== Selbsttest ===\n"; }

void step_build_line(SelftestRun& run) {
    run.c.out << strf("  [build] steam=%s web3=%s mobile=%s", flag(run.env.steam), flag(run.env.web3),
                      flag(run.env.mobile))
              << "\n";
}

// The switch to the test paths must come before the deletion, which removes the files the service
// currently names. In the other order it would hit the pair in use before the run.
void step_test_paths(SelftestRun& run) {
    if (run.env.save == nullptr) return;
    run.env.save->use_test_paths();
    remove_selftest_files(run);
}

// The constant argument gives the reset the same input on each run, so the steps that follow do
// not depend on what the sim held before.
void step_reset(SelftestRun& run) { run.c.sim.debug_reset(20260809); }

}  // namespace

// The false argument turns parse exceptions off, so a syntax error comes back as a discarded value
// and then as nullopt. Valid JSON of any kind is accepted: the text 5 returns 5.0, which is why
// callers still test for an object.
std::optional<StateJson> plain_json(std::string_view text) {
    StateJson v = StateJson::parse(text, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    realise_numbers(v);
    return v;
}

// The limit is 8 * 3600 = 28800 counted seconds, with both ends included: 0 and 28800 pass, 28801
// fails. A missing or non-numeric entry becomes -1 and so fails as well.
bool offline_cap_holds(const StateJson& report) {
    // A report without the counted seconds proves nothing about the cap.
    const int64_t counted = report.is_object() && report.contains("seconds_counted") && report["seconds_counted"].is_number()
                                ? whole(report, "seconds_counted")
                                : -1;
    return counted >= 0 && counted <= 8 * 3600;
}

// The core is only constructed here; the caller fills it with from_save or debug_reset before
// relying on its values.
std::unique_ptr<sim::SimCore> bare_core(sim::SimAPI& sim) { return std::make_unique<sim::SimCore>(sim.env(), sim); }

// Checks that need a game of their own start here, and a fixed seed lets them begin the same way
// on each run.
std::unique_ptr<sim::SimCore> private_core(sim::SimAPI& sim, int64_t seed) {
    auto core = bare_core(sim);
    core->debug_reset(seed);
    return core;
}

// Plays the live sim forward, notes its values, writes the save and loads the file's text into a
// second core for comparison. It also leaves the parsed image in the run, which the offline and
// determinism steps need.
void step_save_and_reload(SelftestRun& run) {
    ToolContext& c = run.c;
    c.sim.debug_fast_forward(600.0);
    // The results of the purchases are ignored on purpose: a refused one is no error, the rounds
    // only serve to move the state away from a fresh game.
    for (int i = 0; i < 40; ++i) {
        c.sim.buy_equipment("blade");
        c.sim.upgrade_dojo("schmiede");
        c.sim.recruit_next_hero();
    }
    // The snapshots are taken before the write with nothing advancing in between, so they describe
    // the state that goes into the file.
    const sim::EconomySnapshot eco = c.sim.economy();
    const sim::DojoSnapshot dojo = c.sim.dojo();
    const auto forge = dojo.find("schmiede");
    // A missing entry counts as level 0 here and again in the comparison below, so a dojo absent
    // on both sides compares as equal.
    const int64_t forge_level = forge == dojo.end() ? 0 : forge->second.level;

    bool exists = false;
    if (run.env.save != nullptr) {
        // The write's own answer counts too: a file that outlived the
        // clean-up must not pass for this run's write.
        const bool written = run.env.save->write_now();
        std::error_code ec;
        exists = written && fs::is_regular_file(run.env.save->path(), ec);
    }
    _check(c, "Speicherdatei angelegt", exists);
    std::optional<StateJson> image;
    if (exists) {
        if (const auto text = read_text(run.env.save->path())) image = plain_json(*text);
    }
    // Text such as [] parses well but is no save, so the image is dropped and the check below
    // reports it.
    if (image && !image->is_object()) image.reset();
    _check(c, "Speicherstand ist gültiges JSON", image.has_value());

    // The loader is never called with a missing image: every comparison then fails.
    auto core = bare_core(c.sim);
    const bool loaded = image && core->from_save(*image);
    _check(c, "Laden gelingt", loaded);
    // Asking for loaded first keeps the untouched values of an unloaded core from matching the
    // live ones by chance.
    _check(c, "Gold erhalten", loaded && core->gold == eco.gold);
    _check(c, "Ehre erhalten", loaded && core->honor == eco.honor);
    _check(c, "Kills erhalten", loaded && core->kills == eco.kills_total);
    const StateJson party = image && image->contains("party") && (*image)["party"].is_array() ? (*image)["party"]
                                                                                               : StateJson::array();
    _check(c, "Party is present in saved data", !party.empty());
    // A failed load counts as 0 members, which only shapes the printed text; the condition below
    // asks for loaded separately.
    const int64_t loaded_party = loaded ? static_cast<int64_t>(core->party.size()) : 0;
    _check(c,
           strf("Loaded party size matches saved data (%d -> %d)", static_cast<int>(party.size()),
                static_cast<int>(loaded_party)),
           loaded && static_cast<int64_t>(party.size()) == loaded_party);
    const auto lv = core->dojo_levels.find("schmiede");
    _check(c, "Dojo erhalten", loaded && (lv == core->dojo_levels.end() ? 0 : lv->second) == forge_level);
    // Moved last, once nothing here needs it any more. After a failed write or parse it is empty,
    // and the later steps test for that.
    run.image = std::move(image);
}

void step_offline_report(SelftestRun& run) {
    ToolContext& c = run.c;
    // The three checks are still reported, as failures, so a missing save does not make them
    // disappear from the result.
    if (!run.image) {
        _check(c, "Offline-Bericht kommt", false);
        _check(c, "Offline bringt Gold", false);
        _check(c, "Offline gedeckelt auf 8 h", false);
        return;
    }
    (*run.image)["saved_at"] = static_cast<double>(c.sim.env().clock.unix_seconds() - 7200);
    // The image now carries a save time 7200 seconds, or two hours, before the sim's clock. That
    // change stays in the shared image and is also what the determinism step loads.
    auto core = bare_core(c.sim);
    const bool loaded = core->from_save(*run.image);
    // Read after the load, because the loaded gold is the baseline; the value before the load
    // belongs to an empty core.
    const int64_t gold_before = core->gold;
    StateJson report = loaded ? core->apply_offline_progress(0) : StateJson::object();
    // A bare number would count as not empty and pass for a report, so anything but an object is
    // replaced by an empty one.
    if (!report.is_object()) report = StateJson::object();
    _check(c, "Offline-Bericht kommt", !report.empty());
    // Compares the core's own gold and not the figure in the report, so a report that names a gain
    // without paying it out fails.
    _check(c, "Offline bringt Gold", loaded && core->gold > gold_before);
    _check(c, "Offline gedeckelt auf 8 h", offline_cap_holds(report));
    run.offline_report = std::move(report);
}

// Prints the report left by the offline step. Without one the run still holds an empty object, and
// whole() turns the missing entries into zeros.
void step_offline_line(SelftestRun& run) {
    const StateJson& r = run.offline_report;
    run.c.out << strf("  Offline: %lld s abwesend, %lld Gold, %lld Kills, +%lld Ehre",
                      static_cast<long long>(whole(r, "seconds_away")), static_cast<long long>(whole(r, "gold")),
                      static_cast<long long>(whole(r, "kills")), static_cast<long long>(whole(r, "honor")))
              << "\n";
}

void step_broken_save(SelftestRun& run) {
    ToolContext& c = run.c;
    bool refused = true;
    if (!run.env.user_dir.empty()) {
        const fs::path path = run.env.user_dir / BROKEN_SAVE_NAME;
        std::error_code ec;
        fs::remove(path, ec);  // an earlier run's file must not be read back in place of this one
        {
            // The inner block ends the stream's life, which flushes and closes the file before it
            // is read back below.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << "{kaputt";
        }
        const auto text = read_text(path);
        const std::optional<StateJson> parsed = text ? plain_json(*text) : std::nullopt;
        auto core = bare_core(c.sim);
        // A refusal may come from the parser, from the object test or from the loader. The text
        // "{kaputt" already ends at the parser, so from_save is only reached if that lets
        // something through.
        refused = !parsed || !parsed->is_object() || !core->from_save(*parsed);
        fs::remove(path, ec);
    } else {
        // Without a user folder there is nowhere to put a file, so the same text goes straight to
        // the parser.
        const std::optional<StateJson> parsed = plain_json("{kaputt");
        auto core = bare_core(c.sim);
        refused = !parsed || !parsed->is_object() || !core->from_save(*parsed);
    }
    _check(c, "Kaputte Datei wird abgelehnt statt zu crashen", refused);
}

// Loads one image into two cores, advances both by the same 300 seconds and demands equal gold,
// kills and honor. A difference means that something besides the saved state steers the
// simulation.
void step_determinism(SelftestRun& run) {
    ToolContext& c = run.c;
    auto a = bare_core(c.sim);
    auto b = bare_core(c.sim);
    const bool loaded = run.image && a->from_save(*run.image) && b->from_save(*run.image);
    if (loaded) {
        a->fast_forward(300.0);
        b->fast_forward(300.0);
    }
    _check(c, "Determinismus: Gold identisch", loaded && a->gold == b->gold);
    _check(c, "Determinismus: Kills identisch", loaded && a->kills == b->kills);
    _check(c, "Determinismus: Ehre identisch", loaded && a->honor == b->honor);
    // One of the advanced cores is kept for the loadout step, which would otherwise have to load
    // again. It is null after a failed load.
    run.det_core = loaded ? std::move(a) : nullptr;
}

void step_loadout(SelftestRun& run) {
    ToolContext& c = run.c;
    // A borrowed pointer; the run keeps ownership. When it is null the code stays empty and the
    // checks below fail without touching a core.
    sim::SimCore* core = run.det_core.get();
    const std::string code = core != nullptr ? core->loadout_code() : std::string();
    const sim::Json decoded = code.empty() ? sim::Json::object() : sim::SimCore::decode_loadout(code);
    _check(c, "Loadout kodiert", !code.empty());
    _check(c, "Loadout dekodiert", decoded.is_object() && !decoded.empty());
    // The round trip must bring back as many party entries as the core has members; the entries
    // themselves are not compared.
    const bool party_ok = core != nullptr && decoded.is_object() && decoded.contains("party") &&
                          decoded["party"].is_array() && decoded["party"].size() == core->party.size();
    _check(c, "Loadout enthält Truppe", party_ok);
    // The size is in bytes and the limit is exclusive, so 399 passes and 400 does not. An empty
    // code is excluded, as it would otherwise pass as small.
    _check(c, "Loadout klein genug für Steam (<400 B)", !code.empty() && code.size() < 400);
    c.out << strf("  Loadout: %d Zeichen, Kampfkraft %.0f", static_cast<int>(code.size()),
                  core != nullptr ? core->loadout_power() : 0.0)
          << "\n";
}

// Holds the game's data tables against the lists of effects the program hands in. A table entry
// without a match is named in the message, and a list that was not handed in gives a skip line.
void step_coverage(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::SimCore& live = c.sim.core();
    if (run.env.fx_classes) {
        std::vector<std::string> missing;
        for (const auto& [id, entry] : live.d.classes().items()) {
            // Keys with a leading underscore are left out, so they need no effect of their own.
            if (id.starts_with("_")) continue;
            bool found = false;
            for (const std::string& k : *run.env.fx_classes) found = found || k == id;
            if (!found) missing.push_back(id);
        }
        _check(c, "Jede Klasse hat eine eigene Angriffswirkung" + offenders("ohne", missing), missing.empty());
    } else {
        skip_not_built(c, "Klassen-Abdeckung", "the fighter renderer's effect classes");
    }
    if (run.env.power_kinds) {
        std::vector<std::string> missing;
        // Since one branch is a temporary, the conditional yields a copy, and binding it to the
        // reference keeps that copy alive to the end of the block.
        const sim::Json& power = live.d.balance().contains("power") ? live.d.balance()["power"] : sim::Json::object();
        const sim::Json attacks =
            power.is_object() && power.contains("attacks") && power["attacks"].is_object() ? power["attacks"]
                                                                                            : sim::Json::object();
        // Counts the attacks in the table, so a missing or empty table fails instead of passing
        // with nothing to compare. The number in the message is the size of the list handed in.
        int64_t kinds = 0;
        for (const auto& [key, entry] : attacks.items()) {
            if (key.starts_with("_")) continue;
            ++kinds;
            bool found = false;
            for (const std::string& k : *run.env.power_kinds) found = found || k == key;
            if (!found) missing.push_back(key);
        }
        _check(c,
               strf("Jeder Power-Angriff hat eine eigene Wirkung (%d)", static_cast<int>(run.env.power_kinds->size())) +
                   offenders("stumm", missing),
               missing.empty() && kinds > 0);
    } else {
        skip_not_built(c, "Power-Abdeckung", "the battle view's power kinds");
    }
}

void step_tones(SelftestRun& run) {
#if QV_TOOLS_WITH_SOUND
    ToolContext& c = run.c;
    using audio::Synth;
    const audio::Clip pluck = Synth::pluck(440.0, 0.5, 0.999, 1);
    const double hz = _measure_hz(pluck.samples, Synth::RATE);
    _check(c, strf("Ton trifft die Tonhöhe (440 Hz, gemessen %.0f)", hz), pitch_hits_440(hz));
    const double peak = _peak(pluck.samples);
    // The loudest sample may miss the synth's target by less than 0.05 in either direction.
    _check(c, "Ton ist normalisiert", std::abs(peak - Synth::PEAK) < 0.05);
    // Fading is judged by proportion: with a peak of 0.8 the last tenth must stay below 0.4.
    _check(c, "Ton klingt ab", _peak_of_last_tenth(pluck.samples) < peak / 2.0);
    _check(c, "Glocke ist nicht stumm", _peak(Synth::bell(880.0, 0.4).samples) > 0.5);
    _check(c, "Schlag ist nicht stumm", _peak(Synth::hit(200.0, 0.15, 0.8, 1).samples) > 0.5);
#else
    skip_not_built(run.c, "Töne", "the sound library");
#endif
}

void _check_stille_fehler(SelftestRun& run) {
    ToolContext& c = run.c;
    // The lock lines use a lock file of their own: the player's instance.lock
    // guards a running game against a second start writing the same save.
    {
        sim::NullLogSink quiet;
        services::SingleInstance lock(run.env.user_dir, c.sim.env().clock, quiet);
        // Both paths are replaced before _take() is called, so the lock is taken on the
        // self-check's own files.
        lock.lock_path = run.env.user_dir / SELFTEST_LOCK_NAME;
        lock.mutex_path = run.env.user_dir / "selftest_instance.mutex";
        // Without a user folder the lock is not even tried, and this check and the next one fail.
        const bool taken = !run.env.user_dir.empty() && lock._take(run.env.pid);
        _check(c, "Sperre: _take() meldet Erfolg zurück", taken);
        // Reads the holder back, so a _take() that reports success without recording the process
        // id is noticed.
        _check(c, "Sperre: die Zahl steht wirklich in der Datei", taken && lock._held_by() == run.env.pid);
        lock.release(run.env.pid);
    }
    auto core = private_core(c.sim, 4711);
    sim::Json& leagues = core->d.leagues_mut();
    // The table may be an object with a "leagues" array or the array itself. With neither shape
    // the pointer stays null and both checks fail.
    sim::Json* first = nullptr;
    if (leagues.is_object() && leagues.contains("leagues") && leagues["leagues"].is_array() &&
        !leagues["leagues"].empty())
        first = &leagues["leagues"][0];
    else if (leagues.is_array() && !leagues.empty())
        first = &leagues[0];
    // This has to be a copy, since the original is overwritten below. If the entry has no
    // foe_count, [1, 2] stands in and is what gets written back.
    const sim::Json noted = first != nullptr && first->contains("foe_count") ? (*first)["foe_count"]
                                                                             : sim::Json::array({1, 2});
    bool stands = false;
    if (first != nullptr) {
        (*first)["foe_count"] = sim::Json::array();
        // League 0 matches the first table entry, whose foe_count has just been emptied, so the
        // spawn meets the altered entry.
        core->wave = 1;
        core->league = 0;
        core->_spawn_wave();
        stands = !core->foes.empty();
        (*first)["foe_count"] = noted;
    }
    _check(c, "Liga: leeres foe_count reisst das Spawnen nicht ab", stands);
    _check(c, "Liga: foe_count nach dem Test zurückgesetzt", first != nullptr && (*first)["foe_count"] == noted);
}

namespace {

// Joins several checks into one step. The comma fold runs them from left to right, and the
// functions are captured by value because the step outlives this call.
template <class... F>
std::function<void(SelftestRun&)> all(F... fns) {
    return [=](SelftestRun& r) { (fns(r), ...); };
}

// A step whose checks the program hands in through the environment: its
// skip line when they are not part of this build.
using EnvCheck = std::function<void(ToolContext&)> SelftestEnv::*;
// Takes a pointer to a member rather than the check itself, so the environment is consulted when
// the step runs and not when the list is built. The two texts are kept as bare pointers and must
// outlive the step; the list passes literals.
std::function<void(SelftestRun&)> from_env(EnvCheck member, const char* topic, const char* missing) {
    return [=](SelftestRun& r) {
        if (const auto& check = r.env.*member)
            check(r.c);
        else
            skip_not_built(r.c, topic, missing);
    };
}

// The two catalogues stand or fall together: if one check is missing, neither runs and a single
// skip line covers both.
void step_effect_catalogues(SelftestRun& run) {
    const ToolOps& ops = run.c.ops;
    if (!ops.check_spell_vfx || !ops.check_pixelfx) {
        skip_not_built(run.c, "Effektkataloge", "the spell and pixel effect catalogue checks");
        return;
    }
    ops.check_spell_vfx(run.c);
    ops.check_pixelfx(run.c);
}

void step_throttle(SelftestRun& run) { _check_ton_nervt_nicht(run.c, run.env.source_root); }


// The export folder is worked out from the source root, so without a source tree the build check
// gets nullopt.
void step_builds_and_focus(SelftestRun& run) {
    _check_builds_current(run.c, run.env.source_root ? std::optional(export_folder_of(*run.env.source_root))
                                                     : std::nullopt);
    if (run.env.focus)
        _check_background_fps(run.c, *run.env.focus);
    else
        skip_not_built(run.c, "Hintergrund", "the window service");
}

}  // namespace

// The position in the list sets the order; the number is no unique key, as 28 stands twice.
// Testpfade must precede Speichern, Speichern fills the image for Offline-Bericht and
// Determinismus, Offline-Bericht feeds Offline-Zeile, and Determinismus supplies the core for
// Loadout. Keep these pairs in order when adding or moving steps.
std::vector<SelftestStep> selftest_steps() {
    return {
        {1, "Kopf", step_heading, ""},
        {2, "Build", step_build_line, ""},
        {3, "Testpfade", step_test_paths, ""},
        {4, "Neustart", step_reset, ""},
        {5, "Ungesehene Beute", _check_unseen_loot, ""},
        {6, "Effektkataloge", step_effect_catalogues, ""},
        {7, "Ausrüstungsvorschau", _check_equip_preview, ""},
        {8, "Bestzeiten und Fortschritt",
         all(_check_best_times, _check_progression_encounters, _check_bench_preserves_progress), ""},
        {9, "Speichern", step_save_and_reload, ""},
        {10, "Dojo", _check_dojo_vollstaendig, ""},
        {11, "Offline-Bericht", step_offline_report, ""},
        {12, "Offline-Deckel", _check_offline_deckel, ""},
        {13, "Formation", _check_formation_nach_klasse, ""},
        {14, "Figurenbilder", from_env(&SelftestEnv::figure_checks, "Figurenbilder", "the art asset checks"), ""},
        {15, "Taktdeckel", _check_takt_deckel, ""},
        {16, "Chronik", step_chronik_texte, ""},
        {17, "Übersetzung", step_uebersetzung_im_bau, "", true},
        {18, "Kader und Tod", all(_check_kader_dauert_monate, _check_tod_und_wiederbelebung), ""},
        {19, "Tonpegel", step_throttle, ""},
        {20, "Offline-Zeile", step_offline_line, ""},
        {21, "Kaputte Datei", step_broken_save, ""},
        {22, "Determinismus", step_determinism, ""},
        {23, "Loadout", step_loadout, ""},
        {24, "Kodex", _check_codex_findings, ""},
        {25, "Geld, Ki, Karten, Ziel, Heilung",
         all(_check_money_invariants, _check_power_release, _check_level_cards, _check_focus_target,
             _check_heal_choice),
         ""},
        {26, "Reisen und Waffenstufen", all(_check_reisen, _check_waffenstufen), ""},
        {27, "Titelmusik", from_env(&SelftestEnv::title_music_check, "Titelmusik", "the sound checks"), ""},
        {28, "Gefallen, Anmarsch, Verstärkung",
         all(_check_downed_not_counted, _check_opening_march, _check_reinforcements), ""},
        {28, "Power-Bild", _check_simultaneous_power, ""},
        {29, "Build und Hintergrund", step_builds_and_focus, ""},
        {30, "Nachholen", _check_offline_catchup, ""},
        {31, "Ersatzbild und Kontur",
         from_env(&SelftestEnv::fallback_and_outline_checks, "Ersatzbild und Kontur", "the art asset checks"), ""},
        {32, "Beute und Zähler", all(_check_loot, _check_zaehler_steigen), ""},
        {33, "Autoplay", _check_autoplay, ""},
        {34, "Chronik übersetzt", step_chronik_uebersetzt, ""},
        {35, "Boss und Haltelinie", all(_check_boss_threat, _check_party_holds_line), ""},
        {36, "Gegnerbilder", from_env(&SelftestEnv::foe_sprite_check, "Gegnerbilder", "the art asset checks"), ""},
        {37, "Abdeckung", step_coverage, ""},
        {38, "Töne", step_tones, ""},
        {39, "Stille Fehler", _check_stille_fehler, ""},
        {40, "Meldeband", step_toast_quellen, ""},
    };
}

// The steps run strictly one after the other on the same run object. An entry with an empty
// function produces a skip line from its topic and missing text.
void run_selftest_steps(SelftestRun& run, const std::vector<SelftestStep>& steps) {
    for (const SelftestStep& s : steps) {
        if (s.packaged_only && run.env.source_root) continue;  // from the source tree another check covers it
        if (s.run)
            s.run(run);
        else
            skip_not_built(run.c, s.topic, s.missing);
    }
}

// Starts with no image, an empty report and no core, so a step that comes before its supplier
// finds a defined empty state. The clean-up stands last because steps up to the end may still
// write files.
void run_selftest(ToolContext& context, SelftestEnv& env) {
    SelftestRun run{context, env, std::nullopt, StateJson::object(), nullptr};
    run_selftest_steps(run, selftest_steps());
    remove_all_selftest_files(run);
}

}  // namespace qv::tools
