// Records the golden replay segments anew from live play over the packaged
// data: the new-game scenario (its first full segment and the flushed rest)
// and the catch-up scenario. Run it after a change that moves the hashes,
// then commit the files; the re-run test only reads them.
//
//   make_golden_segments [output folder]   (default: tests/fixtures/segments)
//
// Exit code 0 when all three files were written.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "../sim/segment_support.h"
#include "platform/durable_file.h"
#include "sim/json_writer.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(QV_FIXTURES_DIR) / "segments";
    std::error_code ec;
    fs::create_directories(folder, ec);

    std::map<std::string, qv::sim::StateJson> files;
    const auto fresh = segment_test::record_new_game();
    const auto catch_up = segment_test::record_catch_up();
    if (fresh.size() < 2 || catch_up.empty()) {
        std::fprintf(stderr, "make_golden_segments: the scenarios produced too few segments\n");
        return 1;
    }
    files["new_game_commands.json"] = fresh.at(0);
    files["new_game_flush.json"] = fresh.at(1);
    files["catch_up_slices.json"] = catch_up.at(0);

    int status = 0;
    for (const auto& [name, segment] : files) {
        const fs::path target = folder / name;
        const auto written = qv::platform::write_file_durably(target, qv::sim::write_json_full_precision(segment) + "\n");
        if (!written) {
            std::fprintf(stderr, "make_golden_segments: %s\n", written.reason.c_str());
            status = 1;
            continue;
        }
        std::printf("%s\n", target.string().c_str());
    }
    return status;
}
