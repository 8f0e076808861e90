/*
 * Drives the settings store against a real temporary folder, with a fake clock and an in-memory
 * log in place of time and output. The fixture builds a store over that folder; tests then change
 * values through it or plant file texts beside it, and check both what the getters answer and what
 * a separate parse of the file finds. Building a second store over the same folder stands for a
 * program restart, so persistence is tested without one. Two tests skip the store and check the
 * parser and printer directly, where a value must survive print and parse unchanged.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "services/settings.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace qv::services;
using K = SettingsKeys;

namespace {

// Test bodies hold their stores as locals, so these are destroyed before the fixture's folder,
// clock, log and language list that they were built on.
class SettingsTest : public ::testing::Test {
protected:
    // Each call reads the folder anew but shares the clock, log and language list of earlier
    // calls. The callback captures this, so a store must not outlive the fixture.
    std::unique_ptr<Settings> make(std::vector<std::string> args = {}) {
        return std::make_unique<Settings>(dir.path(), args, clock, log,
                                          [this](std::string_view l) { languages.emplace_back(l); });
    }
    fs::path cfg() const { return dir / "settings.cfg"; }
    fs::path bak() const { return dir / "settings.cfg.bak"; }
    fs::path tmp() const { return dir / "settings.cfg.tmp"; }

    // ASSERT_TRUE leaves only this helper when it fails: the failure is recorded, but the calling
    // test runs on.
    void put(const fs::path& p, const std::string& text) {
        ASSERT_TRUE(qv::platform::write_file_synced(p, text)) << p;
    }
    std::string get(const fs::path& p) { return qv::platform::read_whole_file(p).text; }
    // What a fresh reader finds in section "arena" of a file.
    std::optional<SettingValue> on_disk(const fs::path& p, const std::string& key) {
        // Goes through the file, not through a store, so a value that is set but not yet written
        // does not show here. An unparsable file and an absent key both give nullopt, which also
        // satisfies an EXPECT_NE against a value.
        SettingsParse parsed = parse_settings(get(p));
        if (!parsed.ok) return std::nullopt;
        // operator[] adds an empty section when the file has none; that touches only the local
        // parse result, and the lookup below then ends in nullopt.
        const SettingsSection& s = parsed.doc.sections[std::string(Settings::SECTION)];
        auto it = s.find(key);
        if (it == s.end()) return std::nullopt;
        return it->second;
    }
    // Searches every error since the test began, so a message from an earlier step also satisfies
    // a later check.
    bool logged(std::string_view fragment) const {
        for (const std::string& e : log.errors)
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    }

    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    std::vector<std::string> languages;
};

// A file as a player or an older build might have left it (no header line,
// so read without the end-line test).
std::string arena_file(const std::string& lines) {
    // The flag marks the sound migration as done, so building a store over this text neither
    // resets sound switches nor rewrites the file. The caller's lines must bring their own line
    // ends.
    return "[arena]\naudio/default_on_migrated=true\n" + lines;
}

}  // namespace

TEST_F(SettingsTest, FreshFolderGivesEveryDefaultAndWritesTheMigrationAtOnce) {
    auto s = make();
    for (const SettingDefault& d : SettingsKeys::defaults()) {
        std::optional<SettingValue> v = s->get_value(d.key);
        ASSERT_TRUE(v.has_value()) << d.key;
        // The constructor's migration has already stored this flag as true, so it is the one key
        // not compared with the table of defaults.
        if (d.key == K::AUDIO_DEFAULT_ON_MIGRATED)
            EXPECT_EQ(*v, SettingValue(true));
        else
            EXPECT_EQ(*v, d.value) << d.key;
    }
    EXPECT_EQ(s->get_point(K::WINDOW_POSITION), (Point2i{-1, -1}));
    // A key with neither a stored value nor a default answers nullopt instead of some neutral
    // value.
    EXPECT_FALSE(s->get_value("no/such/key").has_value());
    // No flush or poll has run: the constructor itself wrote the file, which is why nothing is
    // pending afterwards.
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_DEFAULT_ON_MIGRATED)), SettingValue(true));
    EXPECT_FALSE(s->is_dirty());
    EXPECT_EQ(s->language(), "en");
}

TEST_F(SettingsTest, FallbackTakesThePlaceOfTheDefault) {
    auto s = make();
    // Needed because the migration has stored "audio/muted" as false; with that value present the
    // fallback of true below would not be used.
    s->use_test_path();  // empty store: "audio/muted" absent
    EXPECT_TRUE(s->get_bool(K::AUDIO_MUTED, true));
    EXPECT_FALSE(s->get_bool(K::AUDIO_MUTED));
    EXPECT_TRUE(s->get_bool(K::UI_GLOW, true));
    EXPECT_EQ(s->get_text(K::PROFILE_COUNTRY, std::string("")), "");
    // The stored 0 is not converted to false. The bool getter treats it as unusable and answers
    // the caller's fallback, true.
    s->set_value(K::UI_GLOW, int64_t{0});  // wrong type for the caller's bool
    EXPECT_TRUE(s->get_bool(K::UI_GLOW, true));
}

TEST_F(SettingsTest, EveryValueKindRoundTripsWithItsType) {
    // Covers characters that would end or split a quoted line, a control byte, and UTF-8 sequences
    // of two, three and four bytes. The space after \x01 ends the hex escape.
    const std::string text = "quote \" back\\slash\nnew line\ttab \x01 ß 侍 \xF0\x9F\x97\xA1";
    // The reals probe the printer's precision and form: 0.1 + 0.2 is 0.30000000000000004 and needs
    // 17 digits, 2.0 must not come back as the whole number 2, and 5e-324 and
    // 1.7976931348623157e308 are the smallest positive and the largest finite double.
    const std::vector<std::pair<std::string, SettingValue>> values{
        {"t/bool", true},
        {"t/whole", std::numeric_limits<int64_t>::min()},
        {"t/whole_max", std::numeric_limits<int64_t>::max()},
        {"t/real", 0.1 + 0.2},
        {"t/real_whole", 2.0},
        {"t/real_tiny", 5e-324},
        {"t/real_big", 1.7976931348623157e308},
        {"t/real_neg_zero", -0.0},
        {"t/text", text},
        {"t/empty_text", std::string()},
        {"t/point", Point2i{-5, std::numeric_limits<int32_t>::max()}},
    };
    {
        // The inner scope destroys the writing store before the next one loads, so the values
        // below can come only from the file.
        auto s = make();
        for (const auto& [k, v] : values) ASSERT_TRUE(s->set_value(k, v)) << k;
        ASSERT_TRUE(s->set_value(K::AUDIO_SFX, 0.33));
        ASSERT_TRUE(s->flush());
    }
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.33));
    auto s = make();
    for (const auto& [k, v] : values) {
        std::optional<SettingValue> back = s->get_value(k);
        ASSERT_TRUE(back.has_value()) << k;
        // Comparing variants already covers the type, but this separate check tells a changed type
        // from a changed value when it fails.
        EXPECT_EQ(back->index(), v.index()) << k;
        EXPECT_EQ(*back, v) << k;
    }
    // -0.0 == 0.0 holds, so the equality check above would miss a lost sign.
    EXPECT_TRUE(std::signbit(std::get<double>(*s->get_value("t/real_neg_zero"))));
    EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.33);
}

TEST_F(SettingsTest, StoredValuesOfWrongTypeOrOutOfRangeReadAsDefault) {
    // The expected value carries its type: int64_t{2} and 2.0 are different SettingValues, so a
    // case also fixes the type of the answer.
    struct Case {
        const char* line;
        std::string_view key;
        SettingValue expected;
    };
    // Rules in these rows: a real is cut to a whole number and then range-checked, so 2.9 gives 2,
    // while 4 and -1 give the default 0. 1e300 and nan have no int64_t value, and such a cast is
    // undefined in C++, so they too must end in the default. A point with one coordinate beyond
    // int32_t is dropped whole, giving (-1, -1) and not (1, -1). A whole 0 is no bool, so
    // click_through stays true.
    const std::vector<Case> cases{
        {"window/preset=2.0", K::WINDOW_PRESET, int64_t{2}},
        {"window/preset=2.9", K::WINDOW_PRESET, int64_t{2}},  // cut toward zero
        {"window/preset=\"two\"", K::WINDOW_PRESET, int64_t{0}},
        {"window/preset=4", K::WINDOW_PRESET, int64_t{0}},
        {"window/preset=-1", K::WINDOW_PRESET, int64_t{0}},
        {"window/preset=1e300", K::WINDOW_PRESET, int64_t{0}},
        {"window/preset=nan", K::WINDOW_PRESET, int64_t{0}},
        {"window/mode=1", K::WINDOW_MODE, int64_t{1}},
        {"window/mode=2", K::WINDOW_MODE, int64_t{0}},
        {"audio/master=nan", K::AUDIO_MASTER, 0.8},
        {"audio/master=inf", K::AUDIO_MASTER, 0.8},
        {"audio/master=-inf", K::AUDIO_MASTER, 0.8},
        {"audio/master=1.5", K::AUDIO_MASTER, 0.8},
        {"audio/master=-0.1", K::AUDIO_MASTER, 0.8},
        {"audio/master=1", K::AUDIO_MASTER, 1.0},  // a whole number becomes a real
        {"audio/music=0", K::AUDIO_MUSIC, 0.0},
        {"audio/music=1e999", K::AUDIO_MUSIC, 0.6},
        {"audio/sfx=(1, 2)", K::AUDIO_SFX, 0.8},
        {"locale=\"fr\"", K::LOCALE, std::string("en")},
        {"locale=\"de\"", K::LOCALE, std::string("de")},
        {"window/position=Vector2i(10, -20)", K::WINDOW_POSITION, Point2i{10, -20}},
        {"window/position=10,-20", K::WINDOW_POSITION, Point2i{10, -20}},
        {"window/position=(1, 99999999999)", K::WINDOW_POSITION, Point2i{-1, -1}},
        {"window/always_on_top=FALSE", K::WINDOW_ALWAYS_ON_TOP, false},
        {"window/click_through=0", K::WINDOW_CLICK_THROUGH, true},
        {"ui/fx={ \"a\": 1 }", K::UI_FX, true},  // an object, not a plain value
        {"profile/player_name=42", K::PROFILE_PLAYER_NAME, std::string()},
    };
    for (const Case& c : cases) {
        // The file is replaced for each case and read by a new store, so no case sees the line of
        // the one before.
        put(cfg(), arena_file(std::string(c.line) + "\n"));
        auto s = make();
        EXPECT_EQ(s->get_value(c.key), c.expected) << c.line;
    }
}

TEST_F(SettingsTest, UnknownKeysAndSectionsSurviveAWrite) {
    // One value the parser cannot interpret, one readable value under an unknown key, and one
    // foreign section: the three things a rewrite could lose.
    put(cfg(), arena_file("future/tint=Color(1, 0, 0, 1)\nfuture/count=7\n\n[elsewhere]\nx = \"kept\"\n"));
    auto s = make();
    EXPECT_FALSE(s->get_value("future/tint").has_value());  // unreadable, no default
    EXPECT_EQ(s->get_int("future/count"), 7);
    // Changing an unrelated key forces a rewrite of the whole file; without a change flush would
    // leave the old text standing and the checks below would prove nothing.
    ASSERT_TRUE(s->set_value(K::AUDIO_SFX, 0.5));
    ASSERT_TRUE(s->flush());

    const std::string written = get(cfg());
    // Looks at the text itself, since the unreadable value must keep its exact spelling.
    EXPECT_NE(written.find("future/tint=Color(1, 0, 0, 1)\n"), std::string::npos) << written;
    EXPECT_NE(written.find("future/count=7\n"), std::string::npos) << written;
    SettingsParse parsed = parse_settings(written);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.doc.sections["elsewhere"]["x"], SettingValue(std::string("kept")));
}

// A value this build cannot read is written back as it stood, also when it
// holds a tab or a DEL byte (which a line may hold); one made in code that
// could not stand on one line is written as a text, so the file stays readable.
TEST(SettingsFile, RawValuesSurviveAWriteUnchanged) {
    // "a\x7f" and "b" are separate literals because b is a hex digit and would otherwise be taken
    // into the escape.
    for (const std::string raw : {"Color(1,\t0, 0)", "a\x7f" "b", "\"de\"\x7fwindow/position=(060, -40)", "t*rue"}) {
        SCOPED_TRACE(testing::PrintToString(raw));
        const SettingsParse first = parse_settings(arena_file("future/x=" + raw + "\n"));
        ASSERT_TRUE(first.ok) << first.error;
        // Confirms that the parser took the value as raw; otherwise the round trip below would
        // test some other kind.
        ASSERT_EQ(first.doc.sections.at("arena").at("future/x"), SettingValue(RawValue{raw}));
        const std::string printed = print_settings(first.doc);
        EXPECT_NE(printed.find("future/x=" + raw + "\n"), std::string::npos) << printed;
        const SettingsParse second = parse_settings(printed);
        ASSERT_TRUE(second.ok) << second.error;
        EXPECT_EQ(second.doc, first.doc);
    }
    SettingsDocument made;
    // Printed as it stands, this value would spill onto a second line. It is quoted instead, so it
    // comes back as a text with the same content and no longer as a RawValue.
    made.sections["arena"]["future/y"] = RawValue{"two\nlines"};
    const SettingsParse back = parse_settings(print_settings(made));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.doc.sections.at("arena").at("future/y"), SettingValue(std::string("two\nlines")));
}

// Non-finite reals read back bit for bit after a write: "-nan" keeps its
// sign (it was once printed as "nan"), the infinities theirs.
TEST(SettingsFile, NonFiniteRealsReadBackIdentical) {
    for (const std::string text : {"nan", "-nan", "inf", "-inf", "+nan"}) {
        SCOPED_TRACE(text);
        const SettingsParse first = parse_settings(arena_file("future/x=" + text + "\n"));
        ASSERT_TRUE(first.ok) << first.error;
        // std::get throws if the parser kept the word as raw or text, so this also checks that
        // each spelling is read as a real.
        const double v = std::get<double>(first.doc.sections.at("arena").at("future/x"));
        const SettingsParse second = parse_settings(print_settings(first.doc));
        ASSERT_TRUE(second.ok) << second.error;
        const double back = std::get<double>(second.doc.sections.at("arena").at("future/x"));
        // NaN compares unequal even to itself, so only the bit patterns can show that value and
        // sign were kept.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << print_settings(first.doc);
    }
}

TEST_F(SettingsTest, EqualValueAndBadKeyWriteNothing) {
    auto s = make();
    const std::string before = get(cfg());
    // Success means the store holds the value, not that anything changed: setting an equal value
    // returns true and leaves nothing to write.
    EXPECT_TRUE(s->set_value(K::AUDIO_MUTED, false));  // already stored as false
    EXPECT_FALSE(s->is_dirty());
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(get(cfg()), before);
    EXPECT_FALSE(fs::exists(bak()));  // nothing replaced, so no backup taken

    // None of these could stand before the "=" of a line and read back as the same key:
    // "[section]" looks like a section header, and "a=b" holds the separator itself. They are
    // refused without marking the store as changed.
    for (const char* bad : {"", "a=b", "line\nbreak", " padded", "[section]", "; comment"})
        EXPECT_FALSE(s->set_value(bad, true)) << bad;
    EXPECT_FALSE(s->is_dirty());
}

TEST_F(SettingsTest, ChangesAreWrittenByTheFiveSecondTimer) {
    auto s = make();
    s->set_value(K::AUDIO_SFX, 0.25);
    // Tests the edge of the period: at 4999 ms poll writes nothing, at 5000 ms it writes. The fake
    // clock moves only when told to, and the write happens inside poll.
    clock.advance_ms(4999);
    s->poll();
    EXPECT_NE(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.25));
    clock.advance_ms(1);
    s->poll();
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.25));
    EXPECT_FALSE(s->is_dirty());

    // A failed write stays pending and the next period tries again.
    fs::create_directory(tmp());
    // The folder just created at the temporary file's path makes the write fail before the
    // settings file is touched.
    s->set_value(K::AUDIO_SFX, 0.75);
    clock.advance_ms(5000);
    s->poll();
    EXPECT_TRUE(s->is_dirty());
    EXPECT_TRUE(logged("nicht schreibbar — Änderung bleibt offen"));
    fs::remove(tmp());
    // The failed try started a new period. Though the obstacle is gone, 4999 ms later the change
    // is still pending, and the write comes at 5000 ms.
    clock.advance_ms(4999);
    s->poll();
    EXPECT_TRUE(s->is_dirty());
    clock.advance_ms(1);
    s->poll();
    EXPECT_FALSE(s->is_dirty());
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.75));
}

TEST_F(SettingsTest, BackupIsTheFileAsItWasBeforeTheReplace) {
    auto s = make();
    s->set_value(K::AUDIO_MASTER, 0.1);
    ASSERT_TRUE(s->flush());
    // Byte copy of the file holding 0.1. The second flush puts 0.2 in its place and must leave
    // exactly these bytes as the backup.
    const std::string first = get(cfg());
    s->set_value(K::AUDIO_MASTER, 0.2);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(get(bak()), first);
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_MASTER)), SettingValue(0.2));
    EXPECT_FALSE(fs::exists(tmp()));
}

TEST_F(SettingsTest, TornSettingsFileLoadsTheBackupAndIsRewritten) {
    std::string good;
    {
        auto s = make();
        s->set_value(K::AUDIO_MUSIC, 0.3);
        s->set_value(K::PROFILE_PLAYER_NAME, std::string("Hanzo"));
        ASSERT_TRUE(s->flush());
        good = get(cfg());
    }
    // Cutting where the last "profile/" line begins leaves only whole, readable lines. The missing
    // end of the file is then the sole sign that it is torn.
    const size_t cut_at_line = good.rfind("profile/");
    const std::vector<std::pair<const char*, std::string>> torn{
        {"cut mid-line", good.substr(0, good.size() - 9)},
        {"cut at a line end", good.substr(0, cut_at_line)},
        {"zero-filled", std::string(4096, '\0')},
        {"empty", ""},
    };
    for (const auto& [what, text] : torn) {
        // Both files are planted again in each round, because the round before has rewritten the
        // settings file.
        put(cfg(), text);
        put(bak(), good);
        auto s = make();
        EXPECT_EQ(s->get_real(K::AUDIO_MUSIC), 0.3) << what;
        EXPECT_EQ(s->get_text(K::PROFILE_PLAYER_NAME), "Hanzo") << what;
        // Values taken from the backup count as unsaved, so the next timed write repairs the
        // settings file without any change by the player.
        EXPECT_TRUE(s->is_dirty()) << what;
        clock.advance_ms(Settings::FLUSH_INTERVAL_MS);
        s->poll();
        EXPECT_EQ(on_disk(cfg(), std::string(K::PROFILE_PLAYER_NAME)), SettingValue(std::string("Hanzo"))) << what;
        // A normal write first turns the current file into the backup. Here that would replace the
        // only good copy with the torn text.
        EXPECT_EQ(get(bak()), good) << what << ": a torn file must not become the backup";
    }
    // Without a backup a torn file gives the defaults.
    put(cfg(), std::string(100, '\0'));
    // The earlier rounds left a good backup, which would otherwise be loaded again.
    fs::remove(bak());
    auto s = make();
    EXPECT_EQ(s->get_real(K::AUDIO_MUSIC), 0.6);
}

TEST_F(SettingsTest, LeftoverTmpIsIgnoredAndReplacedByTheNextWrite) {
    {
        auto s = make();
        s->set_value(K::AUDIO_SFX, 0.4);
        ASSERT_TRUE(s->flush());
    }
    // The leftover carries a different value, 0.9, so reading it by mistake would show in the next
    // check.
    put(tmp(), "[arena]\naudio/sfx=0.9\nhalf a li");
    auto s = make();
    EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.4);
    s->set_value(K::AUDIO_SFX, 0.5);
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(fs::exists(tmp()));
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.5));
}

TEST_F(SettingsTest, FolderInPlaceOfTheFileFailsTheWriteWithReason) {
    fs::create_directory(cfg());
    auto s = make();  // unreadable file: defaults; the migration's write fails
    EXPECT_EQ(s->get_real(K::AUDIO_MASTER), 0.8);
    EXPECT_TRUE(s->is_dirty());
    // "nicht ersetzbar" marks a failure at the replace step, after the new text was written; a
    // failure to write that text is logged as "nicht schreibbar".
    EXPECT_TRUE(logged("Settings: " + cfg().string() + " nicht ersetzbar — Änderung bleibt offen: is a directory"));
    EXPECT_NE(s->last_error().find(cfg().string()), std::string::npos) << s->last_error();
    EXPECT_FALSE(s->flush());
    // The failed replace must leave the folder in place and must not take it as a backup.
    EXPECT_TRUE(fs::is_directory(cfg()));
    EXPECT_FALSE(fs::exists(bak()));
}

TEST_F(SettingsTest, PathInAMissingFolderStaysPending) {
    auto s = make();
    // The missing folder is not created by the write, so flush fails and the change remains
    // pending.
    s->use_test_path(dir / "missing" / "settings.cfg");
    s->set_value(K::AUDIO_SFX, 0.2);
    EXPECT_FALSE(s->flush());
    EXPECT_TRUE(s->is_dirty());
    EXPECT_TRUE(logged("missing/settings.cfg nicht schreibbar — Änderung bleibt offen: no such file or directory"));
}

TEST_F(SettingsTest, SoundMigrationRunsOnce) {
    // Without the migrated flag the four sound switches count as old: muted is turned off and the
    // other three on, each the opposite of what is stored here.
    put(cfg(), "[arena]\naudio/muted=true\naudio/music_on=false\naudio/sfx_on=false\naudio/ui_on=false\n");
    {
        auto s = make();
        EXPECT_FALSE(s->get_bool(K::AUDIO_MUTED));
        EXPECT_TRUE(s->get_bool(K::AUDIO_MUSIC_ON));
        EXPECT_TRUE(s->get_bool(K::AUDIO_SFX_ON));
        EXPECT_TRUE(s->get_bool(K::AUDIO_UI_ON));
        EXPECT_FALSE(s->is_dirty());
        EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_DEFAULT_ON_MIGRATED)), SettingValue(true));
        // Made after the migration, this choice is what a second migration would overwrite.
        s->set_value(K::AUDIO_MUTED, true);
        ASSERT_TRUE(s->flush());
    }
    const std::string before = get(cfg());
    auto s = make();
    EXPECT_TRUE(s->get_bool(K::AUDIO_MUTED));  // the player's later choice stays
    // With the flag found in the file, building the store changes nothing and so does not rewrite
    // the file either.
    EXPECT_EQ(get(cfg()), before);
}

TEST_F(SettingsTest, LanguageFromTheStoreAndEnglishForProbeRuns) {
    put(cfg(), arena_file("locale=\"de\"\n"));
    // The temporary store is gone after this statement; the language it reported remains in the
    // fixture's list for the next check.
    EXPECT_EQ(make()->language(), "de");
    EXPECT_EQ(languages.back(), "de");
    // The mode word is second in the argument list, so it must be found at other places than the
    // first. The override affects the active language only.
    for (const char* arg : {"--probe", "--griptest"}) {
        auto s = make({"--other", arg});
        EXPECT_EQ(s->language(), "en") << arg;
        EXPECT_EQ(languages.back(), "en");
        EXPECT_EQ(s->get_text(K::LOCALE), "de");  // the stored choice is not changed
    }
    put(cfg(), arena_file("locale=\"fr\"\n"));
    EXPECT_EQ(make()->language(), "en");
}

// Reads are kept between changes of the store; every way the store changes
// shows in the next read, and moves changes().
TEST_F(SettingsTest, AKeptAnswerGivesWayToEveryChangeOfTheStore) {
    auto s = make();
    EXPECT_TRUE(s->get_bool(K::UI_FX));  // the default, now kept
    const uint64_t start = s->changes();
    // The file has no ui/fx yet. Storing true changes the store even though the answer stays true,
    // so the counter must move.
    ASSERT_TRUE(s->set_value(K::UI_FX, true));  // equal to the default, but stored: a change
    const uint64_t stored = s->changes();
    EXPECT_NE(stored, start);
    ASSERT_TRUE(s->set_value(K::UI_FX, true));  // equal to what is stored: no change
    EXPECT_EQ(s->changes(), stored);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool fx_after;
    };
    // The steps run in order on one store, and each flips the answer: true, false, true, false,
    // true, false, true. An outdated kept answer would therefore be wrong at every step. Reset and
    // the switch of file give true because both empty the store and leave the default.
    const std::vector<Step> steps{
        {"a write", [&] { s->set_value(K::UI_FX, false); }, false},
        {"a write back", [&] { s->set_value(K::UI_FX, true); }, true},
        {"a load of a changed file",
         [&] {
             put(cfg(), arena_file("ui/fx=false\n"));
             s->load_from_disk();
         },
         false},
        {"a reset", [&] { ASSERT_TRUE(s->reset()); }, true},
        {"a write before a switch of file", [&] { s->set_value(K::UI_FX, false); }, false},
        {"a switch of file", [&] { s->use_test_path(); }, true},
    };
    for (const Step& step : steps) {
        const uint64_t before = s->changes();
        (void)s->get_bool(K::UI_FX);
        // An ASSERT inside a step returns only from its lambda, so the checks below still run for
        // that step.
        step.change();
        EXPECT_NE(s->changes(), before) << step.what;
        EXPECT_EQ(s->get_bool(K::UI_FX), step.fx_after) << step.what;
        EXPECT_EQ(s->get_value(K::UI_FX), SettingValue(step.fx_after)) << step.what;
    }
    // A read is kept with the caller's fallback: an absent key answers each fallback its own.
    EXPECT_TRUE(s->get_bool(K::AUDIO_MUTED, true));
    // The last step left an empty store, so "audio/muted" is absent and the fallback decides. The
    // read just before with fallback true must not answer this one.
    EXPECT_FALSE(s->get_bool(K::AUDIO_MUTED, false));
    EXPECT_FALSE(s->get_bool(K::AUDIO_MUTED));
    // More keys than are kept: every answer still comes from the store.
    for (std::size_t i = 0; i < 3 * Settings::MAX_KEPT_READS; ++i) {
        const std::string key = "t/k" + std::to_string(i);
        ASSERT_TRUE(s->set_value(key, int64_t(i)));
        (void)s->get_int(key);
    }
    // Writes and reads three times as many keys as can be kept, then reads them again from the
    // first, so answers long displaced must be fetched anew.
    for (std::size_t i = 0; i < 3 * Settings::MAX_KEPT_READS; ++i)
        ASSERT_EQ(s->get_int("t/k" + std::to_string(i)), int64_t(i)) << i;
}

TEST_F(SettingsTest, ResetAndTestPath) {
    auto s = make();
    s->set_value(K::AUDIO_SFX, 0.1);
    ASSERT_TRUE(s->flush());
    s->set_value(K::AUDIO_SFX, 0.2);
    ASSERT_TRUE(s->flush());
    ASSERT_TRUE(fs::exists(bak()));
    ASSERT_TRUE(s->reset());
    EXPECT_FALSE(fs::exists(bak()));
    EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.8);
    SettingsParse parsed = parse_settings(get(cfg()));
    ASSERT_TRUE(parsed.ok);
    // Reset writes a file without any section, so the migrated flag is gone from it as well.
    EXPECT_TRUE(parsed.doc.sections.empty());

    const fs::path test_file = dir / "selftest_settings.cfg";
    // Planted with 0.05 so that a load by use_test_path would show; the getter must answer the
    // default 0.8 instead.
    put(test_file, arena_file("audio/sfx=0.05\n"));
    s->use_test_path();
    EXPECT_EQ(s->path(), test_file);
    EXPECT_FALSE(s->is_dirty());
    EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.8);  // nothing is loaded
    s->set_value(K::AUDIO_SFX, 0.15);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(on_disk(test_file, std::string(K::AUDIO_SFX)), SettingValue(0.15));
}

// The self-check modes read the player's file but never change it: a fresh
// folder gets no file, an existing one keeps its bytes, and only the test
// file is written. Other tool runs write as before.
TEST_F(SettingsTest, SelfCheckRunsLeaveThePlayersFileAsItWas) {
    for (const char* mode : {"--selftest", "--griptest"}) {
        {
            // A folder of its own, since the fixture's folder holds a settings file from the
            // second pass on. Declared before the store, it is also removed after it.
            qv::test::TempDir fresh;
            Settings s(fresh.path(), {mode}, clock, log);
            s.set_value(K::AUDIO_SFX, 0.4);
            // The write is left out but reported as done, and the change no longer counts as
            // pending, so callers need no special case for these modes.
            EXPECT_TRUE(s.flush());
            EXPECT_FALSE(s.is_dirty());
            EXPECT_FALSE(fs::exists(fresh / "settings.cfg")) << mode;
            EXPECT_FALSE(fs::exists(fresh / "settings.cfg.tmp")) << mode;
        }
        const std::string before = arena_file("audio/sfx=0.25\nlocale=\"de\"\n");
        put(cfg(), before);
        auto s = make({mode});
        EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.25) << mode;  // read as usual
        s->set_value(K::AUDIO_SFX, 0.6);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(s->get_real(K::AUDIO_SFX), 0.6);
        // Reset also reports success here while leaving the file's bytes alone.
        EXPECT_TRUE(s->reset());
        EXPECT_EQ(get(cfg()), before) << mode;
        EXPECT_FALSE(fs::exists(bak())) << mode;
        // The write block covers the player's file only. Once switched to the test path, the same
        // store writes as usual.
        s->use_test_path();
        s->set_value(K::AUDIO_SFX, 0.7);
        ASSERT_TRUE(s->flush());
        EXPECT_EQ(on_disk(dir / "selftest_settings.cfg", std::string(K::AUDIO_SFX)), SettingValue(0.7)) << mode;
        EXPECT_EQ(get(cfg()), before) << mode;
        // Removed so that the next mode cannot pass on the file this one wrote.
        fs::remove(dir / "selftest_settings.cfg");
    }
    // A balance run is a tool run like any other: it writes the file.
    auto balance = make({"--balance"});
    // The file still holds 0.25 from the loop, so finding 0.35 afterwards proves that this run
    // wrote it.
    balance->set_value(K::AUDIO_SFX, 0.35);
    ASSERT_TRUE(balance->flush());
    EXPECT_EQ(on_disk(cfg(), std::string(K::AUDIO_SFX)), SettingValue(0.35));
}
