// The real game over the packaged data, loaded from the mid-game save
// (bench/fixtures/midgame_save.json) or another image, or a new game, at a
// fixed clock, with its live port:
// the ground of the hero-window tests, their pictures and benchmarks.
// Needs QV_SOURCE_DIR (the source tree) from the including target.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/folder_data_source.h"
#include "sim/sim_api.h"
#include "sim/sim_json.h"
#include "view/live_sim_port.h"

namespace qv::fixtures {

struct ImageLoader final : sim::SaveLoader {
    sim::StateJson image;
    bool load_into(sim::SimCore& core) override { return core.from_save(image); }
};

// The mid-game save's image; an empty object when the file cannot be read.
inline sim::StateJson midgame_image() {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/bench/fixtures/midgame_save.json");
    std::stringstream text;
    text << in.rdbuf();
    return sim::sim_json::parse(text.str()).value_or(sim::StateJson::object());
}

struct MidgameGame {
    platform::FolderDataSource data{std::filesystem::path(QV_SOURCE_DIR)};
    sim::NullLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env{data, log, clock};
    ImageLoader loader;
    std::unique_ptr<sim::SimAPI> sim;
    std::unique_ptr<view::LiveSimPort> port;

    // A tool run of the fixture, its gold replaced when one is given.
    explicit MidgameGame(std::optional<int64_t> gold = std::nullopt)
        : MidgameGame(std::optional<sim::StateJson>(midgame_image()), gold) {}
    // A tool run of that image; without one, a new game.
    MidgameGame(std::optional<sim::StateJson> image, std::optional<int64_t> gold) {
        clock.set_unix_ms(1'767'225'600'000);
        sim::SimOptions options;
        options.tool_run = true;
        if (image) {
            loader.image = std::move(*image);
            if (gold && loader.image.is_object()) loader.image["gold"] = *gold;
            options.save_loader = &loader;
        }
        sim = std::make_unique<sim::SimAPI>(env, options);
        sim->start();
        port = std::make_unique<view::LiveSimPort>(*sim);
    }
};

}  // namespace qv::fixtures
