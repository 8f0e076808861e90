// The writer of the crash-consistency test (test_save_crash.cpp): loads the
// save in FOLDER through the real save service, plays on for a fixed span and
// writes once. The write is framed by two marker calls the test finds in a
// system-call trace. Exit status 0 when the service reports the write as
// done, 3 when it reports a failure, 2 when there was no save to load.
//   save_write_probe FOLDER
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/folder_data_source.h"
#include "services/save_game.h"
#include "sim/host.h"
#include "sim/sim_core.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    using namespace qv;
    platform::FolderDataSource data{std::filesystem::path(QV_SOURCE_DIR)};
    sim::NullLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env{data, log, clock};
    sim::SimCore core(env);
    services::SaveGame save(argv[1], {}, clock, log, [](int64_t) {});
    if (!save.load_into(core)) return 2;
    core.fast_forward(30.0);

    ::access("qv-save-write-begin", F_OK);
    const bool done = save.write_now();
    ::access("qv-save-write-end", F_OK);
    return done ? 0 : 3;
}
