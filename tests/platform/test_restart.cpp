// The restart after an account log-out: the marker and the environment of
// the new process, a detached start that no shell parses, and the wait for
// the old process on a real one.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "platform/restart.h"

using namespace qv::platform;
namespace fs = std::filesystem;

TEST(Restart, ArgumentsAndEnvironment) {
    EXPECT_EQ(restart_arguments({}), (std::vector<std::string>{"--account-switch"}));
    EXPECT_EQ(restart_arguments({"--market-test", "--x=1"}),
              (std::vector<std::string>{"--account-switch", "--market-test", "--x=1"}));
    const std::vector<std::string> env{"HOME=/home/p", "ORVEL_LAUNCHER_JWT=secret", "QV_WAIT_PID=7",
                                       "ORVEL_LAUNCHER_API_URL=https://l.example", "ORVEL_LAUNCHER_JWTX=kept",
                                       "PATH=/bin"};
    EXPECT_EQ(restart_environment(env, 4242),
              (std::vector<std::string>{"HOME=/home/p", "ORVEL_LAUNCHER_JWTX=kept", "PATH=/bin", "QV_WAIT_PID=4242"}));
}

// The process tests start and wait for POSIX processes; the Windows build
// runs the pure ones above.
#ifndef _WIN32
TEST(Restart, DetachedStartPassesValuesAsArgumentsOnly) {
    const fs::path dir = fs::temp_directory_path() / ("qv_restart_" + std::to_string(current_pid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    const fs::path pwned = dir / "pwned";
    // The value a folder name could carry: the child must see it as text.
    const std::string value = "$(touch " + pwned.string() + ")";
    const int64_t pid = start_detached("/bin/sh",
                                       {"-c", "printf '%s|%s|%s' \"$1\" \"$QV_WAIT_PID\" \"$ORVEL_LAUNCHER_JWT\" > \"$2\"",
                                        "sh", value, out.string()},
                                       restart_environment({"ORVEL_LAUNCHER_JWT=secret", "PATH=/bin:/usr/bin"}, 99));
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), value + "|99|");
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_EQ(start_detached(dir / "no such program", {}, {}), -1);
    fs::remove_all(dir);
}

TEST(Restart, WaitReturnsWhenTheProcessEndsAndNotBefore) {
    using clock = std::chrono::steady_clock;
    auto child = [](int ms) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::usleep(useconds_t(ms) * 1000);
            ::_exit(0);
        }
        return pid;
    };
    const pid_t quick = child(300);
    ASSERT_GT(quick, 0);
    const auto t0 = clock::now();
    EXPECT_TRUE(wait_for_process_end(quick, 10000));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t0).count();
    EXPECT_GE(waited, 250);
    ::waitpid(quick, nullptr, 0);

    const pid_t slow = child(5000);
    ASSERT_GT(slow, 0);
    EXPECT_FALSE(wait_for_process_end(slow, 200));
    ::kill(slow, SIGKILL);
    ::waitpid(slow, nullptr, 0);
    EXPECT_TRUE(wait_for_process_end(slow, 1000));  // gone: nothing to wait for
}

TEST(Restart, StartWaitsForTheNamedProcessAndClearsTheVariable) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::setenv("QV_WAIT_PID", std::to_string(pid).c_str(), 1);
    EXPECT_TRUE(wait_for_previous_instance());
    EXPECT_EQ(std::getenv("QV_WAIT_PID"), nullptr);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), pid);  // it had ended
    EXPECT_FALSE(wait_for_previous_instance());
    ::setenv("QV_WAIT_PID", "12abc", 1);
    EXPECT_FALSE(wait_for_previous_instance());
    EXPECT_EQ(std::getenv("QV_WAIT_PID"), nullptr);
}
#endif  // _WIN32
