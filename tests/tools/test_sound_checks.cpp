// The sound scan of the audio director's source, the throttle and muted
// default scan, the title theme, the export packages and the focus check's
// frame cap, on fixture sources and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "tools/sound_checks.h"
#include "tools/source_scan.h"
#include "tools_support.h"
#include "../services/temp_dir.h"

#if QV_TEST_OGG
#include "audio/ogg_writer.h"
#endif

namespace qv::tools {
namespace {

namespace fs = std::filesystem;

// Each check gets a game, output streams and context of its own, so failure counts and printed
// lines do not carry over between cases. The context is built from game, out and err, and members
// are initialised in declaration order, so it must stay declared after them.
struct CheckRun {
    tools_test::LiveGame game;
    std::ostringstream out;
    std::ostringstream err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    std::vector<std::string> lines() const { return tools_test::lines_of(out.str()); }
};

// A fresh scratch folder of its own (cases run in parallel processes).
struct Scratch {
    // Must stay declared before dir, whose initialiser already asks tmp for its path.
    test::TempDir tmp;
    fs::path dir;
    explicit Scratch(const std::string& name) : dir(tmp.path() / name) { fs::create_directories(dir); }
    // Takes a path relative to the scratch folder and creates its parents first, since an output
    // stream creates no folders. Binary mode keeps the bytes as given, and the temporary stream
    // closes at the end of the statement, so a check can read the file at once.
    void write(const fs::path& rel, const std::string& text) const {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
};

TEST(SoundScan, PlayedKeysFollowTheFormsOfTheSource) {
    const std::string source =
        "bool Audio::play(std::string_view key, double gain) {\n"      // a head: no literal
        "    play(\"hit\", 0.3);\n"
        "    if (kind == \"iai\") play(\"crit\", 0.3);\n"             // before the call: no key
        "    // play(\"drone\", 1.0);\n"                                // a comment line
        "    play(\"spell_\" + effect_id, 0.3);\n"                      // a prefix, no key
        "    if (play(\"click\", gain, volume)) last_click_ = clock_;\n"
        "    set_notes(_play_music(\"note\"), _play_music(\"drone\"));\n"
        "    _bank[\"coin\"] = {};\n";                                  // no call
    // The expected keys stand in order of appearance, and one line may give several: the set_notes
    // line yields both note and drone.
    const PlayedKeys found = scan_played_keys(source);
    EXPECT_EQ(found.keys, (std::vector<std::string>{"hit", "crit", "click", "note", "drone"}));
    EXPECT_TRUE(found.spell_call);
    // The same prefix joined to another variable does not count, so the flag depends on effect_id
    // and not on the literal alone.
    EXPECT_FALSE(scan_played_keys("play(\"spell_\" + id);\n").spell_call);
}

TEST(SoundScan, NeverPlayedAndUnknownKeysFailAndTheBannerFollows) {
    // Two literal keys plus the spell call, which stands for one key per effect id. With the ids a
    // and b below that makes hit, gong, spell_a and spell_b, the 4 keys "abgerufen" in the
    // expected lines.
    const std::string source = "play(\"hit\");\nplay(\"spell_\" + effect_id);\nplay(\"gong\");\n";
    struct Case {
        std::vector<std::string> bank;
        // When set, the spell keys no longer count as played: 4 drops to 2, and spell_a and
        // spell_b are reported although the source still has the call.
        bool sabotage;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"hit", "spell_a", "spell_b", "gong"}, false, "  [ok] Töne: 4 im Vorrat, 4 abgerufen"},
        {{"hit", "coin", "spell_a", "spell_b", "gong"}, false,
         "  [FEHLER] Töne: 5 im Vorrat, 4 abgerufen — nie gespielt: coin"},
        {{"hit", "spell_a", "spell_b"}, false, "  [FEHLER] Töne: 3 im Vorrat, 4 abgerufen — ohne Eintrag: gong"},
        {{"hit", "spell_a", "spell_b", "gong"}, true,
         "  [FEHLER] Töne: 4 im Vorrat, 2 abgerufen — nie gespielt: spell_a, spell_b"},
    };
    for (const Case& k : cases) {
        CheckRun r;
        // The last argument decides what a missing source means: true makes it a failure, false a
        // skip.
        _check_jeder_ton_wird_gespielt(r.c, {k.bank, source, {"a", "b"}, k.sabotage}, true);
        const bool ok = k.line.starts_with("  [ok]");
        // Each case prints one verdict line, so the banner can only be the green one or the one
        // for exactly one failure.
        EXPECT_EQ(r.lines(), (std::vector<std::string>{k.line, ok ? "=== ALLE TESTS GRÜN ===" : "=== 1 FEHLER ==="}));
    }
}

TEST(SoundScan, BlindPackagedAndNoBannerAfterThem) {
    // With an empty bank no key could be reported as never played, so the check must fail by
    // itself instead of passing on nothing. The one-element list also shows that no banner
    // follows.
    CheckRun blind;
    _check_jeder_ton_wird_gespielt(blind.c, {{}, std::string("play(\"hit\");"), {}, false}, true);
    EXPECT_EQ(blind.lines(), std::vector<std::string>{"  [FEHLER] Töne: BLIND — 0 im Vorrat, Quelle da"});
    CheckRun missing;
    _check_jeder_ton_wird_gespielt(missing.c, {{"hit"}, std::nullopt, {}, false}, true);
    EXPECT_EQ(missing.lines(), std::vector<std::string>{"  [FEHLER] Töne: BLIND — 1 im Vorrat, Quelle fehlt"});
    // The same missing source as above, but with the last argument false: the line is a skip and
    // the failure count stays 0.
    CheckRun packaged;
    _check_jeder_ton_wird_gespielt(packaged.c, {{"hit"}, std::nullopt, {}, false}, false);
    EXPECT_EQ(packaged.lines(),
              std::vector<std::string>{"  [SKIP] Audio source scan: source files are unavailable in exported builds"});
    EXPECT_EQ(packaged.c.fails, 0);
}

TEST(SoundScan, TheProgramsOwnDirectorPlaysEveryKeyOfItsBank) {
    // Reads the real source tree, so renaming or dropping one of the keys listed below in the
    // audio sources breaks this test.
    const auto source = source_text(QV_SOURCE_DIR, "audio");
    ASSERT_TRUE(source.has_value());
    const PlayedKeys found = scan_played_keys(*source);
    EXPECT_TRUE(found.spell_call);
    // Only presence is tested, so further keys in the source do no harm. The key is streamed into
    // the message because the loop would otherwise not tell which one is absent.
    for (const char* key : {"note", "drone", "hit", "crit", "power", "down", "boss", "coin", "level", "honor", "buy",
                            "loot", "click", "beam", "fire", "ice", "bow", "revive", "training", "wind"})
        EXPECT_NE(std::find(found.keys.begin(), found.keys.end(), key), found.keys.end()) << key;
}

std::string director(const std::string& hit_gap, bool coin_gap) {
    std::string text = "// The audio director.\n";
    text += "static constexpr double MIN_HIT_GAP = " + hit_gap + ";\n";
    if (coin_gap) text += "static constexpr double MIN_COIN_GAP = 0.9;\n";
    // The padding makes the text long enough to count as readable. Without it the check would stop
    // after its first line, as it does for the short source further down.
    return text + std::string(600, ' ') + "\n";
}

// Gives both the declaration of the key and its entry in the defaults table; muted is pasted in as
// source text, "true" or "false".
std::string keys(const char* muted) {
    return std::string("static constexpr std::string_view AUDIO_MUTED = \"audio/muted\";\n") +
           "const Table DEFAULTS = {\n        {K::AUDIO_MUTED, " + muted + "},\n};\n";
}

// Lays out a miniature source tree, runs the check on it and returns the printed lines. Callers
// index into them, so the order of the check's lines is part of what is tested.
std::vector<std::string> throttle_lines(const std::string& audio, const std::string& settings) {
    Scratch tree("throttle");
    tree.write("src/audio/audio.cpp", audio);
    tree.write("src/services/settings_keys.cpp", settings);
    // The header stays empty, so what the scan finds about the settings comes from the text given
    // for the cpp file.
    tree.write("src/services/settings_keys.h", "");
    CheckRun r;
    _check_ton_nervt_nicht(r.c, tree.dir);
    return r.lines();
}

TEST(ThrottleScan, HitGapBetweenAThirdAndOneSecondAndSoundOnByDefault) {
    const std::vector<std::string> passing = throttle_lines(director("0.45", true), keys("false"));
    // An assertion rather than an expectation, because the lines below index up to 6.
    ASSERT_EQ(passing.size(), 7u);
    // The figures follow from the gap: 1 / 0.45 is 2.2 sounds a second and 3600 / 0.45 is 8000 an
    // hour.
    EXPECT_EQ(passing[2], "  [ok] Ton: hoechstens 3 Trefferklaenge je Sekunde (2.2 bei 0.45 s, 8000 je Stunde)");
    EXPECT_EQ(passing[5], "  [ok] Ton: er ist voreingestellt AN (audio/muted = false)");
    EXPECT_EQ(passing[6], "  [ok] Ton: auch der Muenzklang ist gedrosselt (0.9)");
    for (const std::string& l : passing) EXPECT_TRUE(l.starts_with("  [ok]")) << l;

    // 1 / 0.3 is 3.3 a second, above the limit of 3.
    EXPECT_EQ(throttle_lines(director("0.3", true), keys("false"))[2],
              "  [FEHLER] Ton: hoechstens 3 Trefferklaenge je Sekunde (3.3 bei 0.30 s, 12000 je Stunde)");
    // The other bound: 1 / 1.2 is 0.8 a second, below the required one, and it has a line of its
    // own at index 3.
    EXPECT_EQ(throttle_lines(director("1.2", true), keys("false"))[3],
              "  [FEHLER] Ton: aber mindestens einer je Sekunde (0.8)");
    EXPECT_EQ(throttle_lines(director("0.45", true), keys("true"))[5],
              "  [FEHLER] Ton: er ist voreingestellt AN (audio/muted = true)");
    EXPECT_EQ(throttle_lines(director("0.45", false), keys("false")).back(),
              "  [FEHLER] Ton: auch der Muenzklang ist gedrosselt (KEINE DROSSEL)");
    // Without the defaults entry the muted line is left out.
    const std::vector<std::string> no_default = throttle_lines(director("0.45", true), "nothing here\n");
    // One line fewer than the full run: index 4 now fails and the coin line moves up to index 5.
    ASSERT_EQ(no_default.size(), 6u);
    EXPECT_EQ(no_default[4], "  [FEHLER] Ton: die Voreinstellung steht in settings");
}

TEST(ThrottleScan, AShortOrUndeclaredDirectorEndsEarlyAndAPackagedBuildPrintsNothing) {
    // The expected count of 5 is one more than the four characters written. Nothing after the
    // length line is printed.
    const std::vector<std::string> short_one = throttle_lines("tiny", keys("false"));
    EXPECT_EQ(short_one, std::vector<std::string>{"  [FEHLER] Ton: die Klangregie ist lesbar (5 Zeichen)"});
    // 700 characters get past the length line, but with no gap declared there is nothing to
    // calculate, so the check ends at its second line.
    const std::vector<std::string> undeclared = throttle_lines(std::string(700, 'x'), keys("false"));
    ASSERT_EQ(undeclared.size(), 2u);
    EXPECT_EQ(undeclared[1], "  [FEHLER] Ton: der Mindestabstand zwischen Treffern steht im Quelltext");
    // Without a source root this check stays silent, unlike the sound scan, which prints a skip
    // line.
    CheckRun packaged;
    _check_ton_nervt_nicht(packaged.c, std::nullopt);
    EXPECT_TRUE(packaged.out.str().empty());
}

TEST(ThrottleScan, TheProgramsOwnSourcesPass) {
    CheckRun r;
    _check_ton_nervt_nicht(r.c, fs::path(QV_SOURCE_DIR));
    EXPECT_EQ(r.c.fails, 0) << r.out.str();
    // The same count as the full fixture run, so no line was left out on the way.
    EXPECT_EQ(r.lines().size(), 7u);
}

TEST(BuildsCheck, PackagesExportedUpToNinetyMinutesApartPass) {
    Scratch build("builds");
    // Builds the two packages with the given ages in minutes and runs the check; nullopt means
    // that the package does not exist.
    const auto lines_for = [&build](std::optional<int> steam_minutes, std::optional<int> web3_minutes) {
        // The lambda runs several times on one folder, so a package from the call before must go
        // first, or the missing web3 case would find one.
        fs::remove_all(build.dir / "steam");
        fs::remove_all(build.dir / "web3");
        // Read once for both files. Two readings of the clock would add their own difference to
        // the 90 minutes, which is the last passing value.
        const auto base = fs::file_time_type::clock::now();
        for (auto [name, minutes] : {std::pair{"steam", steam_minutes}, std::pair{"web3", web3_minutes}}) {
            if (!minutes) continue;
            build.write(fs::path(name) / "Quorvanth.zip", "zip");
            // Set after the write, which would otherwise stamp the file with the current time.
            fs::last_write_time(build.dir / name / "Quorvanth.zip", base - std::chrono::minutes(*minutes));
        }
        CheckRun r;
        _check_builds_current(r.c, build.dir);
        return r.lines();
    };
    EXPECT_EQ(lines_for(0, 90), std::vector<std::string>{"  [ok] Builds: Steam und Orvellin zusammen exportiert (90 min auseinander)"});
    // One minute past the limit, and this time steam is the older package: the distance counts in
    // either direction.
    EXPECT_EQ(lines_for(91, 0),
              std::vector<std::string>{"  [FEHLER] Builds: Steam und Orvellin zusammen exportiert (91 min auseinander)"});
    EXPECT_EQ(lines_for(0, std::nullopt),
              std::vector<std::string>{"  [FEHLER] Builds: beide Pakete vorhanden (steam=true web3=false)"});

    // No export folder at all passes, while one package without the other fails above.
    CheckRun never;
    _check_builds_current(never.c, build.dir / "nowhere");
    EXPECT_EQ(never.lines(), std::vector<std::string>{"  [ok] Builds: noch nie exportiert — nichts zu vergleichen"});
    CheckRun packaged;
    _check_builds_current(packaged.c, std::nullopt);
    EXPECT_TRUE(packaged.out.str().empty());
    EXPECT_EQ(export_folder_of("/work/tree"), fs::path("/work/build"));
    // A path ending in a slash has an empty last element, so its plain parent would be /work/tree.
    // Both spellings must lead to the folder beside the tree.
    EXPECT_EQ(export_folder_of("/work/tree/"), fs::path("/work/build"));
}

TEST(FocusCheck, TheCapFollowsTheFocusAndIsPutBack) {
    struct Cases {
        int lost;
        int gained;
        std::vector<std::string> lines;
    };
    for (const Cases& k : std::vector<Cases>{
             {20, 30, {"  [ok] Hintergrund: Bildrate fällt auf 20 (gemessen 20)",
                       "  [ok] Vordergrund: Bildrate steigt auf 30 (gemessen 30)"}},
             {30, 25, {"  [FEHLER] Hintergrund: Bildrate fällt auf 20 (gemessen 30)",
                       "  [FEHLER] Vordergrund: Bildrate steigt auf 30 (gemessen 25)"}}}) {
        int cap = 12;  // a cap of the performance mode, noted and put back
        // Four functions over one shared variable: read the cap, lose focus, gain focus, set the
        // cap. The case decides which cap the two focus steps leave behind, so no window is
        // needed.
        FocusProbe probe{[&cap] { return cap; }, [&cap, &k] { cap = k.lost; }, [&cap, &k] { cap = k.gained; },
                         [&cap](int fps) { cap = fps; }};
        CheckRun r;
        _check_background_fps(r.c, probe);
        EXPECT_EQ(r.lines(), k.lines);
        // Neither focus step ever sets 12, so finding it again proves that the check restored the
        // cap, also after failed lines.
        EXPECT_EQ(cap, 12);
    }
}

#if QV_TEST_OGG
// An Ogg Vorbis file of the seconds (a quiet tone) with the comments.
void write_theme(const fs::path& path, double seconds, const std::vector<std::string>& comments) {
    // A low rate keeps the fixtures small: 61 seconds are 488,000 samples.
    constexpr int RATE = 8000;
    std::vector<float> samples(static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1F * std::sin(double(i) * 0.05);
    const std::vector<uint8_t> bytes = audio::encode_ogg(samples, RATE, 1, 0.0F, 1234, comments);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(TitleMusic, ALongLoopingStreamPassesAndEachFaultFailsItsLine) {
    Scratch package("title");
    const fs::path theme = package.dir / "assets" / "audio" / "theme.ogg";
    // Runs the check afresh on whatever theme file lies in the package at that moment; the steps
    // below replace that file between calls.
    const auto lines = [&package] {
        CheckRun r;
        _check_titelmusik(r.c, package.dir);
        return r.lines();
    };
    // No theme has been written yet, and the check stops after this line.
    EXPECT_EQ(lines(), std::vector<std::string>{"  [FEHLER] Musik: der Titel liegt im Spiel"});

    write_theme(theme, 61.0, {"LOOP=true", "LOOPSTART=0"});
    EXPECT_EQ(lines(), (std::vector<std::string>{"  [ok] Musik: der Titel liegt im Spiel", "  [ok] Musik: er lädt als Audiostrom",
                                                 "  [ok] Musik: der Titel ist 61 s lang", "  [ok] Musik: er läuft in Schleife"}));
    // 59 seconds fails where 61 passed; only the length line at index 2 is looked at.
    write_theme(theme, 59.0, {"LOOPSTART=0"});
    EXPECT_EQ(lines()[2], "  [FEHLER] Musik: der Titel ist 59 s lang");
    // LOOP=true without LOOPSTART is not enough to count as looping.
    write_theme(theme, 61.0, {"LOOP=true"});
    EXPECT_EQ(lines()[3], "  [FEHLER] Musik: er läuft in Schleife");
    // The player's own rule: a mark taken back does not loop.
    write_theme(theme, 61.0, {"LOOP=false", "LOOPSTART=0"});
    EXPECT_EQ(lines()[3], "  [FEHLER] Musik: er läuft in Schleife");
    // The file still exists, so the first line passes, but it cannot be loaded and the length and
    // loop lines are not printed.
    fs::resize_file(theme, 40);  // cut inside its headers
    EXPECT_EQ(lines(), (std::vector<std::string>{"  [ok] Musik: der Titel liegt im Spiel",
                                                 "  [FEHLER] Musik: er lädt als Audiostrom"}));
}
#endif

}  // namespace
}  // namespace qv::tools
