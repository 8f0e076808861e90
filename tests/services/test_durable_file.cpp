// The durable file layer across processes (fork, kill), POSIX only; the
// rest of its tests run on every system (tests/platform).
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

// ASSERT_TRUE leaves this helper and not the calling test, so a test runs on after a failed write,
// with the failure recorded.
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

TEST(DurableFile, ExclusiveFolderHasOneWinnerAcrossProcesses) {
    qv::test::TempDir dir;
    const fs::path lock = dir / "instance.mutex";
    constexpr int kChildren = 8;
    std::vector<pid_t> kids;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running destructors. A normal return would let the child's
        // copy of the TempDir delete the folder while the others still compete for the lock.
        if (pid == 0) _exit(make_dir_exclusive(lock).ok() ? 0 : 1);
        kids.push_back(pid);
    }
    int winners = 0;
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that died from a signal has no exit code to count, so it fails the test here.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) ++winners;
    }
    EXPECT_EQ(winners, 1);
    // The folder outlives the process that made it, so a later attempt still finds the name taken.
    FileResult again = make_dir_exclusive(lock);
    EXPECT_EQ(again.error, EEXIST);

    put(dir / "plain", "x");
    // A plain file blocks the name just as a folder does.
    EXPECT_EQ(make_dir_exclusive(dir / "plain").error, EEXIST);
}

// A process killed at any step of a replace leaves the target holding either
// its old content or the complete new one.
namespace {

enum class Op { Write, Copy };

// The expected content turns at the rename: up to "renaming" the target holds the old text, from
// "renamed" on the new one.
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
        // The hook is set after the fork, so it exists in the child's memory alone and the parent
        // can go on writing files undisturbed.
        durable_test::set_step_hook([&](std::string_view s, const fs::path&) {
            // SIGKILL cannot be caught, so no handler or destructor gets to tidy up, much like a
            // sudden end of the process.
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
    // A normal exit means that the step name never came up. It counts as false, so a misspelt or
    // dropped step cannot pass unnoticed.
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
    // The texts differ in length and letters, so a mixed or cut-off file equals neither of them.
    const std::string old_text(3000, 'o');
    const std::string new_text = "{\"version\":2," + std::string(5000, 'n') + "}";
    for (const KillCase& c : cases) {
        // Each case gets its own folder, since a killed child can leave a half-finished sibling
        // behind.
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
    // Builds a lookup over a fixed list in place of the real environment, so the rules of both
    // systems can be checked on one machine. The list is captured by value because the lookup
    // outlives the call.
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
    // With no usable variable the answer is an empty path, not a guess at some folder.
    EXPECT_EQ(user_data_dir_for(OsKind::Linux, env_of({})), fs::path());
    EXPECT_EQ(user_data_dir_for(OsKind::Windows, env_of({{"APPDATA", "C:\\Users\\p\\AppData\\Roaming"}})),
              fs::path("C:\\Users\\p\\AppData\\Roaming") / "Quorvanth");
    // HOME does not stand in for a missing APPDATA.
    EXPECT_EQ(user_data_dir_for(OsKind::Windows, env_of({{"HOME", "/home/p"}})), fs::path());
}
