// Crash consistency of the save write, with the real save service in its own
// process (save_write_probe) under strace. A traced run lists the system
// calls of one write; then, for each of them in turn, one run kills the
// writer just before that call and one run makes that call fail with EIO.
// After every run a fresh load must find the old or the new save (never
// neither, never anything else), and a write whose file data, rename or
// folder sync failed must not be reported as done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/folder_data_source.h"
#include "services/save_game.h"
#include "sim/host.h"
#include "sim/sim_core.h"
#include "sim/sim_hash.h"

namespace {

namespace fs = std::filesystem;
using qv::services::SaveGame;
using qv::sim::SimCore;

constexpr const char* BEGIN_MARK = "access(\"qv-save-write-begin\"";
constexpr const char* END_MARK = "access(\"qv-save-write-end\"";

// How a child process ended.
struct Ended {
    bool killed = false;  // by SIGKILL
    int code = -1;        // exit status, -1 when ended by a signal
};

// Runs argv with leak checking off (LeakSanitizer cannot run under ptrace)
// and its output to `out_file` (or nowhere).
Ended run(const std::vector<std::string>& argv, const fs::path& out_file = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
        const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ended e;
    if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.killed = WTERMSIG(status) == SIGKILL;
    return e;
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The system call name of a trace line ("openat" of "openat(AT_FDCWD, ..."),
// empty for strace's own lines ("+++ exited", "--- SIGCHLD").
std::string call_name(const std::string& line) {
    static const std::regex call(R"(^([a-z_0-9]+)\()");
    std::smatch m;
    return std::regex_search(line, m, call) ? m[1].str() : std::string();
}

// How strace -y shows a file of a descriptor ("<path>") and a path argument ("\"path\"").
std::string fd_note(const std::string& path) {
    std::string s = "<";
    s += path;
    s += '>';
    return s;
}
std::string quoted(const std::string& path) {
    std::string s = "\"";
    s += path;
    s += '"';
    return s;
}

// One system call of the write, as the traced run made it.
struct Call {
    std::string name;
    std::string line;
    int ordinal = 0;   // its count among calls of that name since the program started
    int in_write = 0;  // its count among calls of that name within the write
    bool vital = false;  // the new save's bytes, its rename or the folder sync after it
};

class SaveCrash : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qv-save-crash-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(origin());

        // The old save: a game written once through the save service.
        {
            SimCore game(env);
            game.debug_reset(5);
            game.fast_forward(60.0);
            SaveGame first(origin(), {}, clock, log, [](int64_t) {});
            ASSERT_FALSE(first.load_into(game));
            ASSERT_TRUE(first.write_now());
        }
        old_hash = loaded_hash(origin());
        ASSERT_FALSE(old_hash.empty());

        // The new save: what a clean run of the writer leaves.
        fresh_folder();
        ASSERT_EQ(run({PROBE, work().string()}).code, 0);
        new_hash = loaded_hash(work());
        ASSERT_FALSE(new_hash.empty());
        ASSERT_NE(new_hash, old_hash);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path origin() const { return root / "origin"; }
    fs::path work() const { return root / "save"; }  // the same path for every run: same traces

    void fresh_folder() {
        fs::remove_all(work());
        fs::copy(origin(), work());
    }

    // The state hash of what a fresh start loads from `dir` (read-only, so
    // the folder stays as the run left it); empty when nothing loads.
    std::string loaded_hash(const fs::path& dir) {
        SimCore core(env);
        SaveGame load(dir, {"--nur-lesen"}, clock, log, [](int64_t) {});
        return load.load_into(core) ? qv::sim::state_hash(core) : std::string();
    }

    // The system calls between the two marks of a traced clean run.
    std::vector<Call> calls_of_the_write() {
        fresh_folder();
        const fs::path trace = root / "trace.txt";
        const Ended e = run({"strace", "-y", "-o", trace.string(), PROBE, work().string()});
        EXPECT_NE(e.code, 127) << "strace is missing (packages.txt lists it)";
        EXPECT_EQ(e.code, 0);
        std::map<std::string, int> seen;
        std::map<std::string, int> seen_in_write;
        std::vector<Call> calls;
        bool inside = false;
        const std::string tmp = (work() / "save.json.tmp").string();
        const std::string folder = work().string();
        std::string write_fd;  // the fd the new save's sibling is written through
        bool renamed = false;
        bool folder_synced = false;
        for (const std::string& line : lines_of(trace)) {
            const std::string name = call_name(line);
            if (name.empty()) continue;
            ++seen[name];
            if (line.rfind(BEGIN_MARK, 0) == 0) {
                inside = true;
                continue;
            }
            if (line.rfind(END_MARK, 0) == 0) break;
            if (!inside) continue;
            // The allocator's own mappings are not the write's input or
            // output, and how many it makes depends on its state: under the
            // address sanitizer on the machine's load too, so that a call
            // counted here may not come again in the injected run.
            if (name == "mmap" || name == "munmap" || name == "mprotect" || name == "madvise" || name == "mremap" ||
                name == "brk")
                continue;
            Call c{name, line, seen[name], ++seen_in_write[name]};
            if (name == "openat" && line.find(quoted(tmp)) != std::string::npos &&
                line.find("O_WRONLY") != std::string::npos) {
                c.vital = true;
                const std::size_t eq = line.rfind(" = ");
                write_fd = line.substr(eq + 3, line.find('<', eq) - eq - 3);
            } else if (!write_fd.empty() && line.rfind(name + "(" + write_fd + fd_note(tmp), 0) == 0) {
                c.vital = true;  // write, fsync and close of the sibling
                if (name == "close") write_fd.clear();
            } else if ((name == "rename" || name == "renameat" || name == "renameat2") &&
                       line.find(quoted(tmp)) != std::string::npos) {
                c.vital = true;
                renamed = true;
            } else if (renamed && !folder_synced && name == "fsync" && line.find(fd_note(folder)) != std::string::npos) {
                c.vital = true;
                folder_synced = true;
            }
            calls.push_back(c);
        }
        return calls;
    }

    // Runs the writer with `inject` on call `c` and checks that strace hit
    // exactly that call; returns how the writer ended.
    Ended inject(const Call& c, const std::string& what) {
        fresh_folder();
        const fs::path out = root / "injected.txt";
        const std::string rule = c.name + ":" + what + ":when=" + std::to_string(c.ordinal);
        const Ended e = run({"strace", "-y", "-o", out.string(), "-e", "trace=" + c.name + ",access", "-e",
                             "inject=" + rule, PROBE, work().string()});
        int position = 0;
        bool inside = false;
        bool hit = false;
        for (const std::string& line : lines_of(out)) {
            if (line.rfind(BEGIN_MARK, 0) == 0) {
                inside = true;
                continue;
            }
            if (!inside || call_name(line) != c.name) continue;
            ++position;
            // An injected error shows as such; a kill leaves the call without a result.
            if (line.find("(INJECTED)") != std::string::npos || line.ends_with("= ?")) {
                hit = position == c.in_write;
                break;
            }
        }
        EXPECT_TRUE(hit) << "strace did not hit call " << c.in_write << " of " << c.name << " in the write";
        return e;
    }

    qv::platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    qv::sim::NullLogSink log;
    qv::sim::FakeClock clock;
    qv::sim::SimEnv env{data, log, clock};
    const std::string PROBE = QV_SAVE_WRITE_PROBE;
    fs::path root;
    std::string old_hash;
    std::string new_hash;
};

TEST_F(SaveCrash, WriteSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    const std::vector<Call> calls = calls_of_the_write();
    ASSERT_FALSE(calls.empty());
    const std::string folder = fd_note(work().string());
    for (const char* name : {"save.json", "save.bak.json"}) {
        SCOPED_TRACE(name);
        const std::string tmp = (work() / (std::string(name) + ".tmp")).string();
        int file_sync = -1;
        int rename = -1;
        int folder_sync = -1;
        for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
            const Call& c = calls[static_cast<std::size_t>(i)];
            if (c.name == "fsync" && c.line.find(fd_note(tmp)) != std::string::npos && file_sync < 0) file_sync = i;
            if (c.name.rfind("rename", 0) == 0 && c.line.find(quoted(tmp)) != std::string::npos) rename = i;
            if (c.name == "fsync" && c.line.find(folder) != std::string::npos && rename >= 0 && folder_sync < 0) {
                folder_sync = i;
            }
        }
        EXPECT_GE(file_sync, 0) << "the sibling's data is never synced";
        EXPECT_GT(rename, file_sync) << "the sibling is renamed before its data is synced";
        EXPECT_GT(folder_sync, rename) << "the folder is not synced after the rename";
    }
}

TEST_F(SaveCrash, KilledBeforeEachCallOfTheWriteLeavesTheOldOrTheNewSave) {
    const std::vector<Call> calls = calls_of_the_write();
    ASSERT_GE(calls.size(), 10u);
    int old_kept = 0;
    int new_found = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.line);
        const Ended e = inject(c, "error=EIO:signal=KILL");
        EXPECT_TRUE(e.killed);
        const std::string loaded = loaded_hash(work());
        EXPECT_TRUE(loaded == old_hash || loaded == new_hash) << (loaded.empty() ? "nothing loads" : "another state");
        old_kept += loaded == old_hash;
        new_found += loaded == new_hash;
    }
    // Killed before the rename the old save stays; after it, the new one is there.
    EXPECT_GT(old_kept, 0);
    EXPECT_GT(new_found, 0);
}

TEST_F(SaveCrash, IoErrorAtEachCallOfTheWriteIsNeverReportedAsDone) {
    const std::vector<Call> calls = calls_of_the_write();
    ASSERT_GE(calls.size(), 10u);
    int vital = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.line);
        const Ended e = inject(c, "error=EIO");
        const std::string loaded = loaded_hash(work());
        EXPECT_TRUE(loaded == old_hash || loaded == new_hash) << (loaded.empty() ? "nothing loads" : "another state");
        if (e.code == 0) {
            EXPECT_EQ(loaded, new_hash) << "a write reported as done left the old save";
            EXPECT_FALSE(c.vital) << "a failed write was reported as done";
        }
        vital += c.vital;
    }
    // The sibling's open, two writes, sync and close, the rename and the folder sync.
    EXPECT_GE(vital, 7);
}

}  // namespace
