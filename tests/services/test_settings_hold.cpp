// The self-check modes keep the player's settings in memory: settings.cfg and
// its backup stay byte for byte as they were through changes, flushes, the
// 5-s timer and a reset, even when the file lacks the one-time sound
// migration (which writes at start in any other run); a file chosen with
// use_test_path() is written as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/durable_file.h"
#include "services/settings.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace qv::services;
using K = SettingsKeys;

namespace {

std::string read(const fs::path& p) { return qv::platform::read_whole_file(p).text; }

}  // namespace

TEST(SettingsHeldInMemory, PlayerFileAndBackupStayByteForByte) {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    // No migration mark: an ordinary start would write the file at once.
    const std::string cfg = "[arena]\nwindow/position=Vector2i(12, 34)\nlocale=\"de\"\n";
    const std::string bak = "[arena]\nlocale=\"en\"\n";
    ASSERT_TRUE(qv::platform::write_file_synced(dir / "settings.cfg", cfg));
    ASSERT_TRUE(qv::platform::write_file_synced(dir / "settings.cfg.bak", bak));

    Settings s(dir.path(), {"--griptest"}, clock, log, {}, true);
    EXPECT_TRUE(s.holds_player_file());
    EXPECT_EQ(s.get_point(K::WINDOW_POSITION), (Point2i{12, 34}));  // still read
    ASSERT_TRUE(s.set_value(K::WINDOW_POSITION, Point2i{600, 220}));
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.get_point(K::WINDOW_POSITION), (Point2i{600, 220}));  // kept in memory
    clock.advance_ms(Settings::FLUSH_INTERVAL_MS * 3);
    s.poll();
    EXPECT_TRUE(s.reset());

    EXPECT_EQ(read(dir / "settings.cfg"), cfg);
    EXPECT_EQ(read(dir / "settings.cfg.bak"), bak);
    EXPECT_FALSE(fs::exists(dir / "settings.cfg.tmp"));

    // The self-check's own file is written.
    s.use_test_path();
    EXPECT_FALSE(s.holds_player_file());
    ASSERT_TRUE(s.set_value(K::WINDOW_POSITION, Point2i{7, 8}));
    ASSERT_TRUE(s.flush());
    EXPECT_NE(read(dir.path() / Settings::TEST_FILE_NAME).find("window/position=(7, 8)"), std::string::npos);
    EXPECT_EQ(read(dir / "settings.cfg"), cfg);
}

TEST(SettingsHeldInMemory, OtherRunsWriteThePlayerFileAsBefore) {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    ASSERT_TRUE(qv::platform::write_file_synced(dir / "settings.cfg", "[arena]\nlocale=\"de\"\n"));
    Settings s(dir.path(), {"--balance"}, clock, log);
    EXPECT_FALSE(s.holds_player_file());
    ASSERT_TRUE(s.set_value(K::WINDOW_POSITION, Point2i{600, 220}));
    ASSERT_TRUE(s.flush());
    EXPECT_NE(read(dir / "settings.cfg").find("window/position=(600, 220)"), std::string::npos);
}

// The self-checks, the capsule capture and the three films hold the file
// by their flag alone; other runs do not.
TEST(SettingsHeldInMemory, TheCaptureFlagsHoldTheFile) {
    struct Row {
        std::vector<std::string> args;
        bool held;
    };
    const std::vector<Row> rows = {
        {{"--selftest"}, true},          {{"--griptest"}, true},
        {{"--kapsel", "out"}, true},     {{"--trailer"}, true},
        {{"--trailer", "out/"}, true},   {{"--ability-video"}, true},
        {{"--spielgefuehl-video"}, true}, {{"--screenshot", "a.png"}, false},
        {{"--balance"}, false},          {{}, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Settings::is_self_check(r.args), r.held) << (r.args.empty() ? "" : r.args[0]);
        qv::test::TempDir dir;
        qv::sim::FakeClock clock;
        qv::sim::MemoryLogSink log;
        const std::string cfg = "[arena]\nlocale=\"de\"\n";
        ASSERT_TRUE(qv::platform::write_file_synced(dir / "settings.cfg", cfg));
        Settings s(dir.path(), r.args, clock, log);
        ASSERT_TRUE(s.set_value(K::WINDOW_POSITION, Point2i{600, 220}));
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(read(dir / "settings.cfg") == cfg, r.held) << (r.args.empty() ? "" : r.args[0]);
    }
}
