#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "sim/core_door.h"
#include "save_game_support.h"

using namespace save_game_test;

namespace {

// Records what the save service offers for the cloud copy.
struct FakeCloud final : qv::services::CloudSaveQueue {
    bool queue_cloud_save(const StateJson& image, bool force) override {
        images.push_back(image);
        forced.push_back(force);
        return true;
    }
    std::vector<StateJson> images;
    std::vector<bool> forced;
};

struct HookGuard {
    ~HookGuard() {
        qv::platform::durable_test::set_step_hook({});
        qv::platform::durable_test::set_sync_hook({});
    }
};

class SaveGameTest : public ::testing::Test {
protected:
    qv::test::TempDir dir;
    Rig rig;
    int sleeps = 0;
    std::function<void()> on_sleep;
    int reports = 0;

    std::unique_ptr<SaveGame> service(std::vector<std::string> args = {}) {
        auto s = std::make_unique<SaveGame>(dir.path(), args, rig.clock, rig.log, [this](int64_t ms) {
            EXPECT_EQ(ms, 250);
            ++sleeps;
            if (on_sleep) on_sleep();
        });
        s->schreibfehler_gemeldet.connect([this] { ++reports; });
        return s;
    }
    fs::path save() const { return dir / "save.json"; }
    fs::path backup() const { return dir / "save.bak.json"; }

    // A played game written through a fresh service into the empty folder;
    // the service stays bound to the game.
    std::unique_ptr<SaveGame> first_save(SimCore& game) {
        auto s = service();
        EXPECT_FALSE(s->load_into(game));  // nothing to load: the game is untouched
        EXPECT_TRUE(s->write_now());
        return s;
    }

    // Loads the folder into a fresh core; nullptr when nothing was loaded.
    std::unique_ptr<SimCore> load(SaveGame* into = nullptr) {
        auto c = rig.core();
        std::unique_ptr<SaveGame> own;
        if (into == nullptr) {
            own = service();
            into = own.get();
        }
        if (!into->load_into(*c)) return nullptr;
        return c;
    }
};

}  // namespace

TEST_F(SaveGameTest, CoreSavedAndLoadedAgainHasTheSameStateHash) {
    auto game = rig.played(4242, 120.0);
    auto s = first_save(*game);

    EXPECT_EQ(read(save()), read(backup()));  // the backup is a byte copy
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
    EXPECT_FALSE(fs::exists(dir / "save.bak.json.tmp"));
    EXPECT_EQ(s->schreibfehler(), 0);
    EXPECT_TRUE(s->letzte_sicherung_ok());

    auto loader = service();
    auto back = load(loader.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), hash(*game));
    EXPECT_FALSE(loader->aus_sicherung_geladen());
    EXPECT_FALSE(loader->ladesperre());
}

TEST_F(SaveGameTest, SimStartLoadsThroughTheServiceAndWritesSignalSaveWritten) {
    auto game = rig.played(99, 60.0);
    put(save(), save_text(*game));

    auto s = service();
    qv::sim::SimAPI sim(rig.env, {s.get(), false});
    int written = 0;
    sim.save_written.connect([&] { ++written; });
    sim.start();
    EXPECT_FALSE(sim.core().started_new_game());
    EXPECT_EQ(hash(sim.core()), hash(*game));
    EXPECT_EQ(s->core(), &sim.core());

    EXPECT_TRUE(s->write_now());
    EXPECT_EQ(written, 1);
    s->debug_break_next_write();
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(written, 1);  // only a successful write is announced
}

TEST_F(SaveGameTest, BackgroundReloadLeavesTheLiveGameAndItsFacadeAlone) {
    fs::create_directory(save());
    auto s = service();
    qv::sim::SimAPI sim(rig.env, {s.get(), false});
    sim.start();
    ASSERT_TRUE(sim.core().started_new_game());  // locked: a new game in memory
    ASSERT_TRUE(s->ladesperre());
    qv::sim::CoreDoor::live(sim).debug_reset(55);
    qv::sim::CoreDoor::live(sim).fast_forward(20.0);
    const std::string live_hash = hash(sim.core());

    int signals = 0;
    sim.gold_changed.connect([&](int64_t, int64_t) { ++signals; });
    sim.loot_seen_changed.connect([&](int64_t) { ++signals; });
    sim.offline_progress_ready.connect([&](const StateJson&) { ++signals; });
    sim.replay_segment_ready.connect([&](const StateJson&) { ++signals; });
    sim.save_written.connect([&] { ++signals; });

    // A save that owes hours of offline progress: the private core catches up
    // on its own, the live game hears nothing of it.
    auto other = rig.played(56, 60.0);
    const std::string other_text = save_text(*other);
    fs::remove(save());
    put(save(), other_text);
    rig.clock.advance_ms(3 * 3600 * 1000);
    s->poll();
    EXPECT_TRUE(s->neustart_noetig());
    EXPECT_TRUE(s->ladesperre());
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(hash(sim.core()), live_hash);
    EXPECT_EQ(read(save()), other_text);
}

TEST_F(SaveGameTest, CloudCopyIsTheExactlyParsedImage) {
    auto game = rig.played(31337, 90.0);
    auto s = service();
    FakeCloud cloud;
    s->set_cloud_save(&cloud);
    ASSERT_FALSE(s->load_into(*game));

    // The clock stands still, so the write takes the very same image.
    const StateJson image = game->to_save();
    ASSERT_TRUE(s->write_now());
    ASSERT_EQ(cloud.images.size(), 1u);
    EXPECT_FALSE(cloud.forced[0]);

    // The generator state needs all 64 bits, and the image holds reals that a
    // rounding reader would change.
    const int64_t rng = image.at("rng_state").get<int64_t>();
    EXPECT_GT(rng > 0 ? static_cast<uint64_t>(rng) : 0 - static_cast<uint64_t>(rng), uint64_t{1} << 53);
    std::string where;
    EXPECT_TRUE(exactly_equal(cloud.images[0], image, where)) << where;
    EXPECT_EQ(qv::sim::write_json_full_precision(cloud.images[0]), read(save()));

    // Failed writes offer nothing.
    s->debug_break_next_write();
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(cloud.images.size(), 1u);
}

TEST_F(SaveGameTest, TornWriteKeepsThePreviousStateAndLeavesNoSibling) {
    auto game = rig.played(5, 60.0);
    auto s = first_save(*game);
    const std::string before = read(save());
    const std::string old_hash = hash(*game);

    game->fast_forward(20.0);
    s->debug_break_next_write();
    EXPECT_TRUE(s->bricht_naechsten_ab());
    EXPECT_FALSE(s->write_now());
    EXPECT_FALSE(s->bricht_naechsten_ab());
    EXPECT_TRUE(rig.logged("geschriebener Stand ist unlesbar"));
    EXPECT_EQ(read(save()), before);
    EXPECT_EQ(read(backup()), before);
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
    EXPECT_EQ(s->schreibfehler(), 1);
    EXPECT_EQ(reports, 1);

    auto back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), old_hash);

    EXPECT_TRUE(s->write_now());  // the break was for one write only
    EXPECT_EQ(s->schreibfehler(), 0);
}

TEST_F(SaveGameTest, DamagedSaveIsRescuedAndTheBackupLoaded) {
    auto game = rig.played(77, 60.0);
    const std::string good = save_text(*game);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"zero-filled", std::string(4096, '\0')},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not JSON", "garbage, not a save"},
        {"JSON but no object", "[1,2,3]"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        put(save(), c.bytes);
        put(backup(), good);

        auto s = service();
        auto back = load(s.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(hash(*back), hash(*game));
        EXPECT_TRUE(s->aus_sicherung_geladen());
        EXPECT_FALSE(s->ladesperre());
        EXPECT_TRUE(rig.logged("unbrauchbar, versuche Sicherung"));

        // The damaged bytes live on beside the save before anything replaces it.
        const auto copies = names_with(dir.path(), "save.json.unladbar-");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(read(dir / copies[0]), c.bytes);

        // The next write repairs the save file.
        ASSERT_TRUE(s->write_now());
        auto repaired = qv::sim::sim_json::parse(read(save()));
        ASSERT_TRUE(repaired && repaired->is_object());
        auto again = load();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(hash(*again), hash(*game));
    }
}

// A write that stopped after its complete sibling was synced but before the
// rename leaves the newest state in the sibling: it is loaded before the
// older backup.
TEST_F(SaveGameTest, CompleteSiblingIsLoadedBeforeTheOlderBackup) {
    auto game = rig.played(78, 60.0);
    const std::string older = save_text(*game);
    const std::string older_hash = hash(*game);
    game->fast_forward(30.0);
    const std::string newer = save_text(*game);
    const std::string newer_hash = hash(*game);
    ASSERT_NE(older_hash, newer_hash);

    put(save(), "{ half a save");
    put(backup(), older);
    put(dir / "save.json.tmp", newer);
    auto s = service();
    auto back = load(s.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), newer_hash);
    EXPECT_FALSE(s->aus_sicherung_geladen());
    EXPECT_EQ(names_with(dir.path(), "save.json.unladbar-").size(), 1u);  // the damaged save is kept aside
}

// The text read back from the synced sibling must be the text written: a
// sibling that holds other (still valid) JSON never replaces the save.
TEST_F(SaveGameTest, SiblingThatReadsBackDifferentlyFailsTheWrite) {
    auto game = rig.played(79, 60.0);
    auto s = first_save(*game);
    const std::string before = read(save());
    const std::string other = "{\"version\":2,\"gold\":1}";
    game->fast_forward(20.0);
    HookGuard guard;
    int changed = 0;
    qv::platform::durable_test::set_step_hook([&](std::string_view step, const fs::path& p) {
        if (step != "synced" || p.filename() != "save.json.tmp" || changed++ > 0) return;
        std::ofstream(p, std::ios::binary | std::ios::trunc) << other;
    });
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(rig.logged("geschriebener Stand ist unlesbar"));
    EXPECT_EQ(read(save()), before);
    EXPECT_EQ(read(backup()), before);
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
    EXPECT_EQ(s->schreibfehler(), 1);
}

TEST_F(SaveGameTest, BothFilesDamagedGiveRescueCopiesAndANewGame) {
    put(save(), "{\"version\": 2, \"gold\": ");
    put(backup(), std::string(100, '\0'));
    rig.clock.set_unix_ms(1'800'000'000'123);

    auto s = service();
    auto fresh = rig.core();
    EXPECT_FALSE(s->load_into(*fresh));
    EXPECT_FALSE(s->ladesperre());
    EXPECT_EQ(s->schreibfehler(), 0);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(names_with(dir.path(), "save.json.unladbar-"),
              std::vector<std::string>{"save.json.unladbar-1800000000"});
    EXPECT_EQ(names_with(dir.path(), "save.bak.json.unladbar-"),
              std::vector<std::string>{"save.bak.json.unladbar-1800000000"});
    EXPECT_EQ(read(dir / "save.json.unladbar-1800000000"), "{\"version\": 2, \"gold\": ");

    // The caller's new game replaces both files at its first write.
    fresh->debug_reset(12);
    ASSERT_TRUE(s->write_now());
    auto back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), hash(*fresh));
    EXPECT_EQ(read(save()), read(backup()));
}

TEST_F(SaveGameTest, RescueNameThatExistsDoesNotFailTheLoad) {
    rig.clock.set_unix_ms(1'700'000'000'000);
    const std::string stamp = "1700000000";
    const std::string bad_save = "not json";
    const std::string bad_backup = "also not json";
    put(save(), bad_save);
    put(backup(), bad_backup);
    // An identical copy from a moment ago counts as made; another file under
    // the backup's name is kept and a numbered copy is made beside it.
    put(dir / ("save.json.unladbar-" + stamp), bad_save);
    put(dir / ("save.bak.json.unladbar-" + stamp), "someone else's file");
    fs::create_directory(dir / ("save.bak.json.unladbar-" + stamp + "-2"));

    auto s = service();
    auto fresh = rig.core();
    EXPECT_FALSE(s->load_into(*fresh));
    EXPECT_FALSE(s->ladesperre());
    EXPECT_EQ(names_with(dir.path(), "save.json.unladbar-"), std::vector<std::string>{"save.json.unladbar-" + stamp});
    EXPECT_EQ(read(dir / ("save.bak.json.unladbar-" + stamp)), "someone else's file");
    EXPECT_EQ(read(dir / ("save.bak.json.unladbar-" + stamp + "-3")), bad_backup);
    EXPECT_TRUE(fs::is_directory(dir / ("save.bak.json.unladbar-" + stamp + "-2")));
}

// A folder sync that fails after the rename: the new save stays in place
// (undoing the rename could lose both), but the write is a failure the player
// is told of, and the backup keeps the last durable state.
TEST_F(SaveGameTest, FailedFolderSyncAfterTheRenameIsAFailedWrite) {
    HookGuard guard;
    auto game = rig.played(5, 60.0);
    auto s = first_save(*game);
    const std::string before = read(save());
    game->fast_forward(20.0);
    const std::string after = save_text(*game);

    int folder_syncs = 0;
    qv::platform::durable_test::set_sync_hook([&](qv::platform::durable_test::Sync what, const fs::path&) {
        return what == qv::platform::durable_test::Sync::Folder && ++folder_syncs == 1 ? EIO : 0;
    });
    EXPECT_FALSE(s->write_now());
    qv::platform::durable_test::set_sync_hook({});
    EXPECT_EQ(s->schreibfehler(), 1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(read(save()), after);
    EXPECT_EQ(read(backup()), before);
    EXPECT_TRUE(rig.logged("SaveGame: " + save().string() + " ersetzt, aber nicht dauerhaft gesichert: input/output error"));

    EXPECT_TRUE(s->write_now());
    EXPECT_EQ(s->schreibfehler(), 0);
    EXPECT_EQ(read(backup()), read(save()));
}

// Each write and load failure names the file and the system's reason.
TEST_F(SaveGameTest, FailuresNameTheSystemsReason) {
    HookGuard guard;
    namespace dt = qv::platform::durable_test;
    auto game = rig.played(5, 60.0);
    auto s = first_save(*game);
    const auto fail_sync_of = [](const std::string& name, int code) {
        dt::set_sync_hook([=](dt::Sync, const fs::path& p) { return p.filename() == name ? code : 0; });
    };

    fail_sync_of("save.json.tmp", ENOSPC);
    EXPECT_FALSE(s->write_now());
    EXPECT_TRUE(rig.logged("SaveGame: kann " + (dir / "save.json.tmp").string() +
                           " nicht schreiben: no space left on device"));

    fail_sync_of("save.bak.json.tmp", EDQUOT);
    EXPECT_TRUE(s->write_now());
    EXPECT_FALSE(s->letzte_sicherung_ok());
    EXPECT_TRUE(rig.logged("SaveGame: Sicherung nicht schreibbar (" + std::to_string(EDQUOT) + ") — " +
                           backup().string() + " bleibt alt: disk quota exceeded"));
    dt::set_sync_hook({});

    fs::remove(backup());
    fs::remove(save());
    fs::create_directory(save());
    auto fresh = rig.core();
    EXPECT_FALSE(service()->load_into(*fresh));
    EXPECT_TRUE(rig.logged("SaveGame: " + save().string() + " vorübergehend nicht lesbar: is a directory"));
}

TEST_F(SaveGameTest, FailedRescueCopySetsTheLockAndTouchesNothing) {
    rig.clock.set_unix_ms(1'700'000'000'000);
    put(save(), "broken");
    // A folder where the copy's sibling must go makes the copy fail.
    fs::create_directory(dir / "save.json.unladbar-1700000000.part");

    auto s = service();
    auto fresh = rig.core();
    EXPECT_FALSE(s->load_into(*fresh));
    EXPECT_TRUE(s->ladesperre());
    EXPECT_TRUE(s->ladeversuch_geplant());
    EXPECT_TRUE(rig.logged("Rettungskopie für " + save().string() + " fehlgeschlagen (21): is a directory"));
    EXPECT_EQ(read(save()), "broken");
    fresh->debug_reset(3);
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(read(save()), "broken");
}

TEST_F(SaveGameTest, NewerSaveSetsTheLockAndIsNeverOverwritten) {
    auto game = rig.played(8, 30.0);
    StateJson image = game->to_save();
    image["version"] = 3;
    const std::string newer = qv::sim::write_json_full_precision(image);
    put(save(), newer);
    put(backup(), save_text(*game));  // a usable backup is not tried after a newer save

    auto s = service();
    auto fresh = rig.core();
    EXPECT_FALSE(s->load_into(*fresh));
    EXPECT_TRUE(s->zu_neu());
    EXPECT_TRUE(s->ladesperre());
    EXPECT_FALSE(s->ladeversuch_geplant());
    EXPECT_EQ(s->schreibfehler(), 1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(s->problem(), SaveGame::Problem::TooNew);
    EXPECT_TRUE(names_with(dir.path(), "save.json.unladbar-").empty());

    // Every write is refused; the report comes again on the 10th and 20th
    // failure in a row (the lock counted as the first).
    fresh->debug_reset(1);
    for (int i = 2; i <= 21; ++i) EXPECT_FALSE(s->write_now());
    EXPECT_EQ(s->schreibfehler(), 21);
    EXPECT_EQ(reports, 3);

    // Nor does the autosave or a background reload change that.
    for (int i = 0; i < 4; ++i) {
        rig.clock.advance_ms(30'000);
        s->poll();
    }
    EXPECT_TRUE(s->ladesperre());
    EXPECT_EQ(read(save()), newer);
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
}

TEST_F(SaveGameTest, UnreadableSaveIsRetriedThenLockedWithBackgroundReloads) {
    fs::create_directory(save());  // a folder in the place of the file cannot be read
    auto s = service();
    auto live = rig.played(21, 30.0);
    const std::string live_hash = hash(*live);

    EXPECT_FALSE(s->load_into(*live));
    EXPECT_EQ(sleeps, 2);  // three passes, two pauses of 250 ms
    EXPECT_TRUE(rig.logged("vorübergehend nicht lesbar"));
    EXPECT_TRUE(s->ladesperre());
    EXPECT_TRUE(s->ladeversuch_geplant());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(s->problem(), SaveGame::Problem::Locked);
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(s->schreibfehler(), 2);

    // Still unreadable after 30 s: the next reload is scheduled.
    rig.clock.advance_ms(30'000);
    s->poll();
    EXPECT_TRUE(s->ladesperre());
    EXPECT_TRUE(s->ladeversuch_geplant());

    // Readable again: the private core loads it, the live game is untouched
    // and the lock stays, so the running game never overwrites that save.
    fs::remove(save());
    auto other = rig.played(22, 30.0);
    const std::string other_text = save_text(*other);
    put(save(), other_text);
    const int reports_before = reports;
    rig.clock.advance_ms(30'000);
    s->poll();
    EXPECT_TRUE(s->neustart_noetig());
    EXPECT_TRUE(s->ladesperre());
    EXPECT_EQ(s->problem(), SaveGame::Problem::RestartNeeded);
    EXPECT_GT(reports, reports_before);
    EXPECT_EQ(hash(*live), live_hash);
    EXPECT_FALSE(s->write_now());
    EXPECT_EQ(read(save()), other_text);
}

TEST_F(SaveGameTest, BackgroundReloadThatFindsNothingLiftsTheLock) {
    fs::create_directory(save());
    auto s = service();
    auto live = rig.played(2, 10.0);
    EXPECT_FALSE(s->load_into(*live));
    ASSERT_TRUE(s->ladesperre());

    fs::remove(save());
    rig.clock.advance_ms(29'999);
    s->poll();
    EXPECT_TRUE(s->ladesperre());  // not due yet
    rig.clock.advance_ms(1);
    s->poll();
    EXPECT_FALSE(s->ladesperre());
    EXPECT_FALSE(s->ladeversuch_geplant());
    EXPECT_TRUE(s->write_now());
    EXPECT_EQ(s->schreibfehler(), 0);
    auto back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), hash(*live));
}

TEST_F(SaveGameTest, SaveReadableOnASecondAttemptLoads) {
    auto game = rig.played(40, 30.0);
    const std::string text = save_text(*game);
    fs::create_directory(save());
    on_sleep = [&] {
        fs::remove(save());
        put(save(), text);
    };
    auto s = service();
    auto back = load(s.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(hash(*back), hash(*game));
    EXPECT_FALSE(s->ladesperre());
    EXPECT_EQ(s->schreibfehler(), 0);
}

TEST_F(SaveGameTest, FolderInPlaceOfSaveOrBackupFailsThatWrite) {
    auto game = rig.played(6, 30.0);
    auto s = first_save(*game);
    const std::string before = read(save());

    // The backup cannot be replaced: the save is still written.
    fs::remove(backup());
    fs::create_directory(backup());
    game->fast_forward(10.0);
    EXPECT_TRUE(s->write_now());
    EXPECT_FALSE(s->letzte_sicherung_ok());
    EXPECT_EQ(s->problem(), SaveGame::Problem::BackupFailed);
    EXPECT_EQ(s->schreibfehler(), 1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(rig.logged("Sicherung nicht schreibbar (21)"));
    EXPECT_FALSE(fs::exists(dir / "save.bak.json.tmp"));
    const std::string newer = read(save());
    EXPECT_NE(newer, before);

    fs::remove(backup());
    EXPECT_TRUE(s->write_now());
    EXPECT_TRUE(s->letzte_sicherung_ok());
    EXPECT_EQ(s->schreibfehler(), 0);
    EXPECT_EQ(s->problem(), SaveGame::Problem::None);

    // The save itself cannot be replaced: the write fails and the complete
    // sibling stays as the second load candidate.
    fs::remove(save());
    fs::create_directory(save());
    game->fast_forward(10.0);
    EXPECT_FALSE(s->write_now());
    EXPECT_TRUE(rig.logged("nicht ersetzbar, alter Stand bleibt"));
    EXPECT_EQ(s->problem(), SaveGame::Problem::WriteFailed);
    ASSERT_TRUE(fs::is_regular_file(dir / "save.json.tmp"));
    auto sibling = qv::sim::sim_json::parse(read(dir / "save.json.tmp"));
    ASSERT_TRUE(sibling && sibling->is_object());

    // The sibling cannot be created: the write fails before touching anything.
    fs::remove(save());
    fs::remove(dir / "save.json.tmp");
    fs::create_directory(dir / "save.json.tmp");
    EXPECT_FALSE(s->write_now());
    EXPECT_TRUE(rig.logged("kann " + (dir / "save.json.tmp").string() + " nicht schreiben"));
    EXPECT_FALSE(fs::exists(save()));
}

TEST_F(SaveGameTest, ToolRunLoadsReadOnlyAndNeverWrites) {
    EXPECT_TRUE(SaveGame::ist_werkzeuglauf({"--probe"}));
    EXPECT_TRUE(SaveGame::ist_werkzeuglauf({""}));
    EXPECT_FALSE(SaveGame::ist_werkzeuglauf({}));

    auto game = rig.played(10, 30.0);
    const std::string text = save_text(*game);
    put(save(), text);
    put(backup(), text);

    auto s = service({"--probe"});
    EXPECT_TRUE(s->read_only());
    EXPECT_FALSE(s->autosave_running());
    auto back = load(s.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(hash(*back), hash(*game));
    back->fast_forward(30.0);
    EXPECT_TRUE(s->write_now());
    rig.clock.advance_ms(120'000);
    s->poll();
    EXPECT_FALSE(s->wipe());
    EXPECT_EQ(read(save()), text);
    EXPECT_EQ(read(backup()), text);

    // Damaged files get no rescue copies in a tool run.
    put(save(), "junk");
    put(backup(), "junk");
    auto fresh = rig.core();
    EXPECT_FALSE(s->load_into(*fresh));
    EXPECT_TRUE(names_with(dir.path(), "save.json.unladbar-").empty());
    EXPECT_EQ(read(save()), "junk");
}

TEST_F(SaveGameTest, AutosaveEveryThirtySecondsWithoutBursts) {
    auto game = rig.played(11, 10.0);
    auto s = service();
    EXPECT_TRUE(s->autosave_running());
    EXPECT_TRUE(s->write_now());  // before any load: nothing to write, success
    EXPECT_FALSE(fs::exists(save()));
    ASSERT_FALSE(s->load_into(*game));

    rig.clock.advance_ms(29'999);
    s->poll();
    EXPECT_FALSE(fs::exists(save()));
    rig.clock.advance_ms(1);
    s->poll();
    ASSERT_TRUE(fs::exists(save()));

    // A long stall writes once, then the period goes on from there.
    FakeCloud cloud;
    s->set_cloud_save(&cloud);
    rig.clock.advance_ms(95'000);
    s->poll();
    s->poll();
    EXPECT_EQ(cloud.images.size(), 1u);
    rig.clock.advance_ms(24'999);
    s->poll();
    EXPECT_EQ(cloud.images.size(), 1u);
    rig.clock.advance_ms(1);
    s->poll();
    EXPECT_EQ(cloud.images.size(), 2u);
}

TEST_F(SaveGameTest, TestPathsAndWipe) {
    auto game = rig.played(12, 10.0);
    fs::create_directory(save());  // the player's save is unreadable: lock
    auto s = service();
    EXPECT_FALSE(s->load_into(*game));
    ASSERT_TRUE(s->ladesperre());

    s->use_test_paths();
    EXPECT_FALSE(s->ladesperre());
    EXPECT_EQ(s->path(), dir / "selftest_save.json");
    EXPECT_EQ(s->backup_path(), dir / "selftest_save.bak.json");
    EXPECT_EQ(s->tmp_path(), dir / "selftest_save.json.tmp");
    ASSERT_TRUE(s->write_now());
    EXPECT_TRUE(fs::exists(dir / "selftest_save.json"));
    EXPECT_TRUE(fs::exists(dir / "selftest_save.bak.json"));
    EXPECT_TRUE(fs::is_directory(save()));  // the player's files are not touched

    put(dir / "selftest_save.json.tmp", "x");
    put(dir / "selftest_save.bak.json.tmp", "x");
    put(dir / "selftest_save.json.unladbar-1", "x");
    EXPECT_TRUE(s->wipe());
    EXPECT_EQ(names_with(dir.path(), "selftest_save"), std::vector<std::string>{"selftest_save.json.unladbar-1"});
}

TEST_F(SaveGameTest, CloseAndFocusCallsWriteTheSave) {
    auto game = rig.played(13, 10.0);
    auto s = service();
    ASSERT_FALSE(s->load_into(*game));
    s->on_focus_lost();
    EXPECT_TRUE(fs::exists(save()));
    EXPECT_EQ(s->on_close_requested(), SaveGame::CloseDecision::Quit);
    s->debug_break_next_write();
    EXPECT_EQ(s->on_close_requested(), SaveGame::CloseDecision::AskQuitAnyway);
}

// A writer process killed at every step of the write path (save and backup)
// leaves a save that loads, holding either the old or the new state.
TEST_F(SaveGameTest, WriterKilledAtEachStepLeavesOldOrNewState) {
    auto game = rig.played(2024, 60.0);
    auto s = first_save(*game);
    const std::string old_save = read(save());
    const std::string old_hash = hash(*game);
    game->fast_forward(30.0);
    const std::string new_hash = hash(*game);
    ASSERT_NE(old_hash, new_hash);

    // The steps of one write, recorded in another folder.
    std::vector<std::string> steps;
    {
        qv::test::TempDir other;
        SaveGame dry(other.path(), {}, rig.clock, rig.log, [](int64_t) {});
        ASSERT_FALSE(dry.load_into(*game));
        HookGuard guard;
        qv::platform::durable_test::set_step_hook([&](std::string_view step, const fs::path& p) {
            steps.push_back(std::string(step) + " " + p.filename().string());
        });
        ASSERT_TRUE(dry.write_now());
    }
    ASSERT_GE(steps.size(), 14u);
    size_t first_new = steps.size();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "renamed save.json") first_new = std::min(first_new, i);
    }
    ASSERT_LT(first_new, steps.size());

    for (size_t kill_at = 0; kill_at <= steps.size(); ++kill_at) {
        const std::string label = kill_at < steps.size() ? steps[kill_at] : "no kill";
        SCOPED_TRACE(label);
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        put(save(), old_save);
        put(backup(), old_save);

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            size_t seen = 0;
            qv::platform::durable_test::set_step_hook([&](std::string_view, const fs::path&) {
                if (seen++ == kill_at) ::raise(SIGKILL);
            });
            _exit(s->write_now() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (kill_at < steps.size()) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        auto loader = service();
        auto back = load(loader.get());
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(loader->ladesperre());
        // Always from the save file itself: it was never left torn.
        EXPECT_FALSE(loader->aus_sicherung_geladen());
        EXPECT_TRUE(names_with(dir.path(), "save.json.unladbar-").empty());
        EXPECT_EQ(hash(*back), kill_at >= first_new ? new_hash : old_hash);
    }
}
