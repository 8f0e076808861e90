// The single-instance guard: the lock file, the mutex folder's waits and
// cleaning, the reused-pid rule, and two real processes starting at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "platform/process.h"
#include "services/single_instance.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using qv::services::SingleInstance;
using State = SingleInstance::State;

namespace {

constexpr int64_t kSelf = 1000;

class SingleInstanceTest : public ::testing::Test {
protected:
    // A guard whose sleeps move the fake clock; `live` lists the running
    // copies of the program.
    SingleInstance& guard() {
        if (!guard_) {
            SingleInstance::Hooks hooks;
            hooks.runs = [this](int64_t pid) {
                return std::find(live.begin(), live.end(), pid) != live.end();
            };
            hooks.sleep = [this](int64_t ms) {
                sleeps.push_back(ms);
                clock.advance_ms(ms);
            };
            hooks.alert = [this](const std::string& title, const std::string& text) {
                alerts.push_back(title + "|" + text);
            };
            guard_ = std::make_unique<SingleInstance>(dir.path(), clock, log, hooks);
        }
        return *guard_;
    }
    fs::path lock() const { return dir / "instance.lock"; }
    fs::path mutex() const { return dir / "instance.mutex"; }
    void put(const fs::path& p, const std::string& text) { ASSERT_TRUE(qv::platform::write_file_synced(p, text)); }
    std::string get(const fs::path& p) { return qv::platform::read_whole_file(p).text; }
    int64_t waited() const {
        int64_t sum = 0;
        for (int64_t s : sleeps) sum += s;
        return sum;
    }

    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    std::vector<int64_t> live{kSelf};
    std::vector<int64_t> sleeps;
    std::vector<std::string> alerts;
    std::unique_ptr<SingleInstance> guard_;
};

TEST_F(SingleInstanceTest, FreeOrStaleOrOwnLockIsTakenAndTheMutexIsGone) {
    struct Case {
        const char* name;
        std::optional<std::string> lock_text;
    };
    for (const Case& c : {Case{"no lock file", std::nullopt}, Case{"dead pid", "4242"}, Case{"own pid", "1000"},
                          Case{"not a number", "abc"}, Case{"negative", "-5"}}) {
        SCOPED_TRACE(c.name);
        guard_.reset();
        fs::remove(lock());
        if (c.lock_text) put(lock(), *c.lock_text);
        EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
        EXPECT_EQ(get(lock()), "1000");
        EXPECT_FALSE(fs::exists(mutex()));
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(sleeps.empty());
    }
}

TEST_F(SingleInstanceTest, LiveHolderRefusesWithTheAlertAndLeavesItsLockUnchanged) {
    live.push_back(4242);
    put(lock(), "4242\n");
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    EXPECT_EQ(get(lock()), "4242\n");
    EXPECT_FALSE(fs::exists(mutex()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              "Already running|Orvellin: Quorvanth is already running.\n\nThe window sits at the bottom edge of your "
              "screen. If you cannot see it, bring it back from the taskbar icon.");
    guard_.reset();  // the refused start deletes nothing at exit
    EXPECT_EQ(get(lock()), "4242\n");
}

TEST_F(SingleInstanceTest, ToolRunsAndRunsWithoutDisplayTouchNoFile) {
    put(lock(), "4242");
    live.push_back(4242);
    EXPECT_EQ(guard().prepare(false, {"--neu"}, kSelf), State::NotGuarded);
    EXPECT_EQ(guard().prepare(true, {}, kSelf), State::NotGuarded);
    EXPECT_EQ(get(lock()), "4242");
    EXPECT_FALSE(fs::exists(mutex()));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SingleInstanceTest, MutexOfADeadOwnerIsCleanedAfterTwoSecondsOfFiftyMsWaits) {
    fs::create_directory(mutex());
    put(mutex() / "owner", "777");
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
    EXPECT_EQ(waited(), 2000 + 50);
    for (int64_t s : sleeps) EXPECT_EQ(s, 50);
    EXPECT_FALSE(fs::exists(mutex()));
    EXPECT_EQ(get(lock()), "1000");
}

TEST_F(SingleInstanceTest, MutexOfALiveOwnerRefusesAfterTheWait) {
    live.push_back(777);
    fs::create_directory(mutex());
    put(mutex() / "owner", "777");
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    EXPECT_EQ(waited(), 2000);
    EXPECT_EQ(get(mutex() / "owner"), "777");
    EXPECT_FALSE(fs::exists(lock()));
}

TEST_F(SingleInstanceTest, OwnerlessMutexIsMarkedFirstAndCleanedTenSecondsLater) {
    fs::create_directory(mutex());
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    EXPECT_EQ(waited(), 2000);
    const int64_t marked = SingleInstance::read_number(mutex() / "orphaned_at");
    EXPECT_EQ(marked, clock.unix_ms());

    // Too early: still refused, the mark stays.
    guard_.reset();
    sleeps.clear();
    alerts.clear();
    clock.advance_ms(5000);
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    EXPECT_EQ(SingleInstance::read_number(mutex() / "orphaned_at"), marked);

    guard_.reset();
    clock.advance_ms(10000);
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
    EXPECT_FALSE(fs::exists(mutex()));
}

TEST_F(SingleInstanceTest, AFolderThatCannotBeCleanedIsCleanedOnceOnly) {
    // A stray file inside keeps the folder: the guard deletes only its own
    // two files and never removes a folder with its contents.
    fs::create_directory(mutex());
    put(mutex() / "owner", "777");
    put(mutex() / "stray", "x");
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    EXPECT_EQ(waited(), 2000 + 2000);
    EXPECT_TRUE(fs::exists(mutex() / "stray"));
}

// A full disk inside the critical section: the alert says what failed and
// why, not "already running", and no empty owner file or folder stays to
// refuse the next start once there is space again.
TEST_F(SingleInstanceTest, AFullDiskIsNamedAndLeavesNoMutexBehind) {
    qv::platform::durable_test::set_sync_hook([this](qv::platform::durable_test::Sync, const fs::path& p) {
        return p == mutex() / "owner" ? ENOSPC : 0;
    });
    const State state = guard().prepare(false, {}, kSelf);
    qv::platform::durable_test::set_sync_hook({});
    EXPECT_EQ(state, State::Refused);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Cannot start|" + std::string(SingleInstance::UNUSABLE_TEXT) + "\n\ncannot sync " +
                             (mutex() / "owner").string() + ": no space left on device");
    EXPECT_EQ(alerts[0].find("already running"), std::string::npos);
    EXPECT_FALSE(fs::exists(mutex()));
    guard_.reset();
    alerts.clear();
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
    EXPECT_TRUE(alerts.empty());
}

// Something else than a folder under the mutex folder's name cannot be
// inspected: the start is refused with that reason after the wait, and the
// entry, which this start did not make, stays.
TEST_F(SingleInstanceTest, AFileInPlaceOfTheMutexFolderIsNamed) {
    put(mutex(), "not a folder");
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Refused);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(mutex().string() + " is no folder"), std::string::npos) << alerts[0];
    EXPECT_EQ(alerts[0].rfind("Cannot start|", 0), 0u) << alerts[0];
    EXPECT_EQ(waited(), 2000);
    EXPECT_EQ(get(mutex()), "not a folder");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("cannot be inspected usefully"), std::string::npos);
}

TEST_F(SingleInstanceTest, AtExitTheLockIsDeletedOnlyWhileItHoldsTheOwnId) {
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
    guard_.reset();
    EXPECT_FALSE(fs::exists(lock()));

    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::Holding);
    put(lock(), "5555");  // another start took it over meanwhile
    guard_.reset();
    EXPECT_EQ(get(lock()), "5555");
}

TEST_F(SingleInstanceTest, TakeAnswersTrueAndHeldByGivesTheOwnIdWithTheRealProcessCheck) {
    SingleInstance real(dir.path(), clock, log);
    const int64_t self = qv::platform::current_pid();
    EXPECT_TRUE(real._take(self));
    EXPECT_EQ(real._held_by(), self);
}

TEST_F(SingleInstanceTest, UnwritableLockRunsUnguardedWithTheLoggedError) {
    fs::create_directory(lock());  // a folder in its place cannot be opened as a file
    EXPECT_EQ(guard().prepare(false, {}, kSelf), State::RunningWithoutLock);
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors.back().find("[single_instance] Sperre nicht schreibbar ("), std::string::npos);
    EXPECT_NE(log.errors.back().find("Doppelstart-Schutz ist AUS."), std::string::npos);
    EXPECT_TRUE(alerts.empty());
}

// A pid left by a crash that now belongs to another program does not hold the
// lock; one that belongs to a running copy of this program does.
TEST_F(SingleInstanceTest, AReusedPidOfAnotherProgramIsTakenOverButACopyOfThisOneHolds) {
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        ::pause();  // the same executable as this test
        ::_exit(0);
    }
    ::usleep(100 * 1000);  // let the first child exec

    SingleInstance::Hooks hooks;
    hooks.sleep = [this](int64_t ms) { clock.advance_ms(ms); };
    hooks.alert = [this](const std::string& title, const std::string&) { alerts.push_back(title); };
    const int64_t self = qv::platform::current_pid();

    put(lock(), std::to_string(other));
    EXPECT_TRUE(qv::platform::process_exists(other));
    EXPECT_FALSE(qv::platform::process_runs_this_program(other));
    {
        SingleInstance g(dir.path(), clock, log, hooks);
        EXPECT_EQ(g.prepare(false, {}, self), State::Holding);
        EXPECT_EQ(get(lock()), std::to_string(self));
    }

    put(lock(), std::to_string(copy));
    EXPECT_TRUE(qv::platform::process_runs_this_program(copy));
    {
        SingleInstance g(dir.path(), clock, log, hooks);
        EXPECT_EQ(g.prepare(false, {}, self), State::Refused);
        EXPECT_EQ(get(lock()), std::to_string(copy));
    }
    EXPECT_EQ(alerts, std::vector<std::string>{"Already running"});

    for (pid_t p : {other, copy}) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
    }
}

// Two processes of the probe start at the same moment over one folder:
// exactly one holds the lock, the other is refused, and the lock names the
// holder.
TEST(SingleInstanceProcesses, TwoStartsAtOnceOneHoldsTheLock) {
    qv::test::TempDir dir;
    std::vector<FILE*> pipes;
    const std::string cmd = std::string(QV_SINGLE_INSTANCE_PROBE) + " " + dir.path().string() + " 1500";
    for (int i = 0; i < 2; ++i) pipes.push_back(::popen(cmd.c_str(), "r"));
    std::vector<std::string> lines;
    for (FILE* p : pipes) {
        ASSERT_NE(p, nullptr);
        char buf[256] = {};
        std::string out;
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
        lines.push_back(out);
    }
    int holding = 0, refused = 0;
    std::string holder;
    for (const std::string& out : lines) {
        if (out.rfind("holding ", 0) == 0) {
            ++holding;
            holder = out.substr(8, out.find('\n') - 8);
        }
        if (out.rfind("refused", 0) == 0) ++refused;
    }
    EXPECT_EQ(holding, 1) << lines[0] << lines[1];
    EXPECT_EQ(refused, 1) << lines[0] << lines[1];
    EXPECT_FALSE(holder.empty());
    // The holder deleted its lock at exit.
    EXPECT_FALSE(fs::exists(dir / "instance.lock"));
}

}  // namespace
