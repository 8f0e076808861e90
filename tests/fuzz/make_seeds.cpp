// Writes the seed inputs of the fuzz targets that come from the game itself
// (saves, a checkpoint, loadout codes, a settings file) into tests/fuzz/corpus.
// A separate step, run by hand after a change of the save or checkpoint
// layout:  build/release-gcc/tests/fuzz/fuzz_make_seeds
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/folder_data_source.h"
#include "services/settings.h"
#include "sim/host.h"
#include "sim/json_writer.h"
#include "sim/sim_api.h"
#include "sim/sim_core.h"
#include "tools/balance_run.h"
#include "tools/tool_args.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

const fs::path CORPUS = fs::path(QV_SOURCE_DIR) / "tests" / "fuzz" / "corpus";

void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::cout << file.string() << " (" << text.size() << " bytes)\n";
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main() {
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::NullLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env{data, log, clock};
    const fs::path scratch = fs::temp_directory_path() / "qv-fuzz-seeds";
    fs::remove_all(scratch);
    fs::create_directories(scratch);

    // A fresh game, and the game of a 30-minute balance run with its checkpoint.
    sim::SimAPI sim(env);
    sim.start();
    sim.debug_reset(7);
    put(CORPUS / "save_load" / "fresh_game.json", sim::write_json_full_precision(sim.to_save()));

    std::ostringstream ignored;
    const fs::path checkpoint = scratch / "balance_checkpoint.json";
    tools::BalanceRun(sim, ignored, QV_SOURCE_DIR)
        .run(tools::ToolArgs({"--balance", "--neu", "--minutes", "30", "--sichern", checkpoint.string()}));
    put(CORPUS / "save_load" / "balance_run_30min.json", sim::write_json_full_precision(sim.to_save()));
    put(CORPUS / "balance_checkpoint" / "balance_run_30min.json", read(checkpoint));
    put(CORPUS / "exact_number" / "balance_checkpoint.json", read(checkpoint));

    sim::SimCore played(env);
    played.debug_reset(11);
    put(CORPUS / "loadout" / "fresh_game.txt", played.loadout_code());
    played.fast_forward(1800.0);
    put(CORPUS / "loadout" / "played_30min.txt", played.loadout_code());

    // The settings file the settings service writes after a few changes.
    {
        services::Settings settings(scratch, {}, clock, log);
        settings.set_value("audio/master", 0.5);
        settings.set_value("window/position", services::Point2i{120, -40});
        settings.set_value("locale", std::string("de"));
        settings.flush();
    }
    put(CORPUS / "settings" / "settings.cfg", read(scratch / services::Settings::FILE_NAME));

    fs::remove_all(scratch);
    return 0;
}
