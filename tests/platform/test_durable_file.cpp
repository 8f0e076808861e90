// The durable file layer of this system (POSIX or Windows): replaces, the
// sibling and the backup copy, refusals with the same codes and texts on every
// system, the exclusive folder. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "../services/temp_dir.h"
#include "platform/durable_file.h"

namespace fs = std::filesystem;
using namespace qv::platform;

namespace {

void put(const fs::path& p, const std::string& text) { ASSERT_TRUE(write_file_synced(p, text)) << p; }

std::string get(const fs::path& p) {
    ReadResult r = read_whole_file(p);
    EXPECT_TRUE(r.ok()) << r.status.reason;
    return r.text;
}

std::string text_of(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Clears the step hook even when a test fails half-way.
struct HookGuard {
    ~HookGuard() {
        durable_test::set_step_hook({});
        durable_test::set_sync_hook({});
    }
};

}  // namespace

TEST(DurableFile, WriteReplacesWholeFileAndLeavesNoSibling) {
    qv::test::TempDir dir;
    const fs::path target = dir / "save.json";
    const std::string binary("a\0b\0\xff", 5);
    ASSERT_TRUE(write_file_durably(target, "old old old"));
    ASSERT_TRUE(write_file_durably(target, binary));
    EXPECT_EQ(get(target), binary);
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));

    ASSERT_TRUE(write_file_durably(target, ""));  // an empty file is a valid content too
    EXPECT_EQ(get(target), "");
}

TEST(DurableFile, SyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    qv::test::TempDir dir;
    HookGuard guard;
    std::vector<std::string> steps;
    durable_test::set_step_hook([&](std::string_view s, const fs::path&) { steps.emplace_back(s); });
    durable_test::set_sync_hook([&](durable_test::Sync what, const fs::path& p) {
        steps.push_back((what == durable_test::Sync::File ? "sync file " : "sync folder ") + p.filename().string());
        return 0;
    });
    ASSERT_TRUE(write_file_durably(dir / "a.cfg", "content"));
    const std::string folder = fs::path(dir.path()).filename().string();
    const std::vector<std::string> expected{"opened",   "half_written", "written", "sync file a.cfg.tmp", "synced",
                                            "renaming", "renamed",      "sync folder " + folder, "dir_synced"};
    EXPECT_EQ(steps, expected);

    // A copy is made the same way, through its own sibling.
    steps.clear();
    ASSERT_TRUE(copy_replacing(dir / "a.cfg", dir / "b.cfg"));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "sync file b.cfg.part"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "sync folder " + folder), 1);
}

// A sync that fails is the write's failure, with the system's reason. After
// the rename the new file stays in place (undoing it could lose both), but
// the write is not reported as durable.
TEST(DurableFile, FailedSyncFailsTheWriteWithTheSystemsReason) {
    qv::test::TempDir dir;
    HookGuard guard;
    const fs::path target = dir / "save.json";
    put(target, "old");
    struct Case {
        durable_test::Sync fails;
        int code;
        const char* reason;
        const char* left;
        bool replaced;
    };
    const Case cases[] = {
        {durable_test::Sync::File, ENOSPC, "cannot sync", "old", false},
        {durable_test::Sync::Folder, EIO, "cannot sync folder", "new", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        put(target, "old");
        durable_test::set_sync_hook([&](durable_test::Sync what, const fs::path&) { return what == k.fails ? k.code : 0; });
        const FileResult r = write_file_durably(target, "new");
        durable_test::set_sync_hook({});
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, k.code);
        EXPECT_EQ(r.replaced, k.replaced);
        EXPECT_NE(r.reason.find(k.reason), std::string::npos) << r.reason;
        EXPECT_NE(r.reason.find(system_reason(k.code)), std::string::npos) << r.reason;
        EXPECT_EQ(get(target), k.left);
    }
    EXPECT_EQ(system_reason(ENOSPC), "no space left on device");
    EXPECT_EQ(system_reason(EACCES), "permission denied");
}

TEST(DurableFile, FolderInPlaceOfTheFileFailsWithReason) {
    qv::test::TempDir dir;
    const fs::path blocked = dir / "save.json";
    fs::create_directory(blocked);

    ReadResult r = read_whole_file(blocked);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.error, EISDIR);
    EXPECT_NE(r.status.reason.find(blocked.string()), std::string::npos) << r.status.reason;

    FileResult w = write_file_durably(blocked, "new");
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.reason.find(blocked.string()), std::string::npos) << w.reason;
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(get(dir / "save.json.tmp"), "new");  // the complete sibling stays for a later load

    fs::create_directory(dir / "other.json.tmp");
    FileResult t = write_file_durably(dir / "other.json", "x");
    EXPECT_FALSE(t.ok());
    EXPECT_FALSE(fs::exists(dir / "other.json"));

    put(dir / "src", "bytes");
    EXPECT_FALSE(copy_replacing(dir / "src", blocked).ok());
    EXPECT_FALSE(copy_replacing(blocked, dir / "dst").ok());
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_FALSE(fs::exists(dir / "save.json.part"));

    FileResult rm = remove_file(blocked);
    EXPECT_FALSE(rm.ok());
    EXPECT_FALSE(rm.reason.empty());
}

TEST(DurableFile, MissingFolderFails) {
    qv::test::TempDir dir;
    FileResult w = write_file_durably(dir / "nope" / "settings.cfg", "x");
    EXPECT_EQ(w.error, ENOENT);
    EXPECT_FALSE(read_whole_file(dir / "nope.json").ok());
}

TEST(DurableFile, CopyAndRenameReplaceAnExistingTarget) {
    qv::test::TempDir dir;
    put(dir / "save.json", "newest state");
    put(dir / "save.bak.json", "stale");
    ASSERT_TRUE(copy_replacing(dir / "save.json", dir / "save.bak.json"));
    EXPECT_EQ(get(dir / "save.bak.json"), "newest state");
    EXPECT_FALSE(fs::exists(dir / "save.bak.json.part"));

    put(dir / "a", "from a");
    put(dir / "b", "old b");
    ASSERT_TRUE(rename_replacing(dir / "a", dir / "b"));
    EXPECT_EQ(get(dir / "b"), "from a");
    EXPECT_FALSE(fs::exists(dir / "a"));

    EXPECT_TRUE(remove_file(dir / "b"));
    EXPECT_TRUE(remove_file(dir / "b"));  // already gone counts as done
    EXPECT_FALSE(fs::exists(dir / "b"));
}

// The texts callers log and show, the same on every system.
TEST(DurableFile, RefusalsReadTheSameOnEverySystem) {
    qv::test::TempDir dir;
    const fs::path missing = dir / "nope" / "settings.cfg";
    FileResult w = write_file_durably(missing, "x");
    EXPECT_EQ(w.error, ENOENT);
    fs::path tmp = missing;
    tmp += ".tmp";
    EXPECT_EQ(w.reason, "cannot create " + text_of(tmp) + ": no such file or directory");
    EXPECT_FALSE(fs::exists(dir / "nope"));

    ReadResult r = read_whole_file(dir / "absent.json");
    EXPECT_EQ(r.status.error, ENOENT);
    EXPECT_EQ(r.status.reason, "cannot open " + text_of(dir / "absent.json") + ": no such file or directory");

    fs::create_directory(dir / "save.json");
    put(dir / "src", "bytes");
    FileResult over = rename_replacing(dir / "src", dir / "save.json");
    EXPECT_EQ(over.error, EISDIR);
    EXPECT_EQ(over.reason, "cannot rename " + text_of(dir / "src") + " over " + text_of(dir / "save.json") +
                               ": is a directory");
    EXPECT_EQ(get(dir / "src"), "bytes");  // a refused rename leaves the source
    ReadResult folder = read_whole_file(dir / "save.json");
    EXPECT_EQ(folder.status.reason, "cannot read " + text_of(dir / "save.json") + ": is a directory");
    EXPECT_EQ(remove_file(dir / "save.json").error, EISDIR);

    FileResult taken = make_dir_exclusive(dir / "save.json");
    EXPECT_EQ(taken.error, EEXIST);
    EXPECT_EQ(taken.reason, "cannot create folder " + text_of(dir / "save.json") + ": file exists");
}

// The backup copy replaces an older one whole and leaves no ".part" behind;
// a copy from a missing source changes nothing.
TEST(DurableFile, BackupCopyReplacesTheOldBackup) {
    qv::test::TempDir dir;
    const std::string save(70000, 's');  // more than one read buffer
    put(dir / "save.json", save);
    put(dir / "save.bak.json", "old backup");
    ASSERT_TRUE(copy_replacing(dir / "save.json", dir / "save.bak.json"));
    EXPECT_EQ(get(dir / "save.bak.json"), save);
    EXPECT_EQ(get(dir / "save.json"), save);
    EXPECT_FALSE(fs::exists(dir / "save.bak.json.part"));

    FileResult none = copy_replacing(dir / "gone.json", dir / "save.bak.json");
    EXPECT_EQ(none.error, ENOENT);
    EXPECT_EQ(get(dir / "save.bak.json"), save);
}

// Names outside ASCII reach the system as they are (UTF-16 on Windows).
TEST(DurableFile, NamesOutsideAsciiWork) {
    qv::test::TempDir dir;
    const fs::path folder = dir.path() / fs::path(u8"spieler \u00e4\u00f6 \u6b66\u58eb");
    ASSERT_TRUE(make_dir_exclusive(folder));
    const fs::path target = folder / fs::path(u8"save \u2713.json");
    ASSERT_TRUE(write_file_durably(target, "state"));
    EXPECT_EQ(get(target), "state");
    EXPECT_TRUE(fs::is_regular_file(target));
    ASSERT_TRUE(remove_file(target));
    EXPECT_FALSE(fs::exists(target));
}

// The instance lock's folder is removed only when empty; a missing one counts
// as removed, one with entries stays with its entries.
TEST(DurableFile, RemoveEmptyDirLeavesAFolderWithEntries) {
    qv::test::TempDir dir;
    const fs::path lock = dir / "instance.lock";
    ASSERT_TRUE(make_dir_exclusive(lock));
    put(lock / "pid", "123");
    FileResult full = remove_empty_dir(lock);
    EXPECT_FALSE(full.ok());
    EXPECT_EQ(full.error, ENOTEMPTY);
    EXPECT_EQ(get(lock / "pid"), "123");
    ASSERT_TRUE(remove_file(lock / "pid"));
    EXPECT_TRUE(remove_empty_dir(lock));
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(remove_empty_dir(lock));  // already gone counts as done
}
