// Process ids as the single-instance guard reads them, and the user data
// folder of this system.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/process.h"
#include "platform/user_data_dir.h"

using namespace qv::platform;

// Checks process lookups from both sides, with the id of the running test and with ids that no
// process can have, then with a child that has ended, and on Windows compares the data folder with
// the environment.
TEST(Process, OwnIdRunsThisProgramAndImpossibleIdsDoNot) {
    const int64_t own = current_pid();
    EXPECT_GT(own, 0);
    EXPECT_TRUE(process_exists(own));
    EXPECT_TRUE(process_runs_this_program(own));
    const std::filesystem::path exe = process_executable(own);
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_TRUE(std::filesystem::exists(exe)) << exe;
    // The extremes do not fit a 32-bit id: cut down, the maximum would become -1 and the minimum
    // 0, which POSIX kill() takes as groups of processes.
    for (int64_t id : {int64_t{0}, int64_t{-1}, int64_t{2147483644}, std::numeric_limits<int64_t>::max(),
                       std::numeric_limits<int64_t>::min()}) {
        EXPECT_FALSE(process_exists(id)) << id;
        EXPECT_FALSE(process_runs_this_program(id)) << id;
        EXPECT_TRUE(process_executable(id).empty()) << id;
    }
}

#if !defined(_WIN32)
TEST(Process, AnEndedChildNoLongerRuns) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // _exit() skips the exit handlers and buffered output the child copied from the test program.
    if (pid == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);  // reaped: the id is free again
    EXPECT_FALSE(process_exists(pid));
    EXPECT_FALSE(process_runs_this_program(pid));
}
#endif

#if defined(_WIN32)
// The known folder of the roaming application data, which is %APPDATA%.
TEST(UserDataDirWindows, RoamingAppDataWithTheGamesFolder) {
    const std::filesystem::path dir = user_data_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.filename(), std::filesystem::path(L"Quorvanth"));
    EXPECT_TRUE(dir.is_absolute());
    const wchar_t* appdata = ::_wgetenv(L"APPDATA");
    ASSERT_NE(appdata, nullptr);
    // equivalent() compares the folders themselves, so a different spelling of the same path still
    // passes.
    EXPECT_TRUE(std::filesystem::equivalent(dir.parent_path(), std::filesystem::path(appdata)))
        << dir.parent_path() << " vs " << std::filesystem::path(appdata);
}
#endif
