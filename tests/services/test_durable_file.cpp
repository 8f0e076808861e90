#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/durable_file.h"
#include "platform/user_data_dir.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace qv::platform;

namespace {

void put(const fs::path& p, const std::string& text) { ASSERT_TRUE(write_file_synced(p, text)) << p; }

std::string get(const fs::path& p) {
    ReadResult r = read_whole_file(p);
    EXPECT_TRUE(r.ok()) << r.status.reason;
    return r.text;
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

TEST(DurableFile, ExclusiveFolderHasOneWinnerAcrossProcesses) {
    qv::test::TempDir dir;
    const fs::path lock = dir / "instance.mutex";
    constexpr int kChildren = 8;
    std::vector<pid_t> kids;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) _exit(make_dir_exclusive(lock).ok() ? 0 : 1);
        kids.push_back(pid);
    }
    int winners = 0;
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) ++winners;
    }
    EXPECT_EQ(winners, 1);
    FileResult again = make_dir_exclusive(lock);
    EXPECT_EQ(again.error, EEXIST);

    put(dir / "plain", "x");
    EXPECT_EQ(make_dir_exclusive(dir / "plain").error, EEXIST);
}

// A process killed at any step of a replace leaves the target holding either
// its old content or the complete new one.
namespace {

enum class Op { Write, Copy };

struct KillCase {
    Op op;
    const char* step;
    bool new_content_expected;
};

// Runs the replace in a child that kills itself at `c.step`; true when it died there.
bool run_killed_child(const KillCase& c, const fs::path& target, const fs::path& source,
                      const std::string& fresh) {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        durable_test::set_step_hook([&](std::string_view s, const fs::path&) {
            if (s == c.step) ::raise(SIGKILL);
        });
        if (c.op == Op::Write)
            write_file_durably(target, fresh);
        else
            copy_replacing(source, target);
        _exit(0);  // the step was never reached
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST(DurableFile, ProcessKilledAtEachStepLeavesOldOrNewContent) {
    const KillCase cases[] = {
        {Op::Write, "opened", false},   {Op::Write, "half_written", false}, {Op::Write, "written", false},
        {Op::Write, "synced", false},   {Op::Write, "renaming", false},     {Op::Write, "renamed", true},
        {Op::Write, "dir_synced", true}, {Op::Copy, "opened", false},       {Op::Copy, "half_written", false},
        {Op::Copy, "synced", false},    {Op::Copy, "renamed", true},
    };
    const std::string old_text(3000, 'o');
    const std::string new_text = "{\"version\":2," + std::string(5000, 'n') + "}";
    for (const KillCase& c : cases) {
        qv::test::TempDir dir;
        const fs::path target = dir / "save.json";
        const fs::path source = dir / "source.json";
        put(target, old_text);
        put(source, new_text);
        ASSERT_TRUE(run_killed_child(c, target, source, new_text)) << "child not killed at " << c.step;
        const std::string now = get(target);
        EXPECT_EQ(now, c.new_content_expected ? new_text : old_text)
            << (c.op == Op::Write ? "write" : "copy") << " killed at " << c.step;
    }
}

TEST(UserDataDir, FollowsEachSystemsConvention) {
    auto env_of = [](std::vector<std::pair<std::string, std::string>> vars) {
        return [vars](std::string_view name) -> std::optional<std::string> {
            for (const auto& [k, v] : vars)
                if (k == name) return v;
            return std::nullopt;
        };
    };
    EXPECT_EQ(user_data_dir_for(OsKind::Linux, env_of({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}})),
              fs::path("/x/data/quorvanth"));
    // A relative XDG_DATA_HOME is not used: it would depend on the working folder.
    EXPECT_EQ(user_data_dir_for(OsKind::Linux, env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}})),
              fs::path("/home/p/.local/share/quorvanth"));
    EXPECT_EQ(user_data_dir_for(OsKind::Linux, env_of({{"HOME", "/home/p"}})),
              fs::path("/home/p/.local/share/quorvanth"));
    EXPECT_EQ(user_data_dir_for(OsKind::Linux, env_of({})), fs::path());
    EXPECT_EQ(user_data_dir_for(OsKind::Windows, env_of({{"APPDATA", "C:\\Users\\p\\AppData\\Roaming"}})),
              fs::path("C:\\Users\\p\\AppData\\Roaming") / "Quorvanth");
    EXPECT_EQ(user_data_dir_for(OsKind::Windows, env_of({{"HOME", "/home/p"}})), fs::path());
}
