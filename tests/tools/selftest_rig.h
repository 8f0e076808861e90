// The live game of the self-check tests: a tool run over the packaged data
// (or a copy with edits), its save service in a fresh user folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../services/temp_dir.h"
#include "platform/process.h"
#include "platform/system.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "tools/selftest.h"
#include "tools_support.h"

namespace qv::tools {

// A live game as the program makes it for --selftest: a tool run over the
// packaged data (a copy with edits for the broken fixtures), its save
// service in a fresh user folder, and a package folder holding a walk image
// for every hero.
struct SelftestRig {
    // A wall clock in place of the fixed test clock, for checks that time
    // budgets.
    explicit SelftestRig(const std::function<void(spine_test::OverlaySource&)>& edit = {}, bool wall_clock = false)
        : rig(spine_test::packaged_data()) {
        if (edit) edit(rig.source);
        user = tmp / "user";
        std::filesystem::create_directories(user);
        save = std::make_unique<services::SaveGame>(user, std::vector<std::string>{"--selftest"}, rig.clock, rig.log);
        settings = std::make_unique<services::Settings>(user, std::vector<std::string>{"--selftest"}, rig.clock, rig.log);
        sim::SimOptions options;
        options.tool_run = true;
        options.save_loader = save.get();
        sim = wall_clock ? std::make_unique<sim::SimAPI>(wall_env, options) : rig.sim(options);
        sim->start();
        package = tmp / "package";
        const sim::Json& heroes = sim->core().d.heroes();
        std::filesystem::create_directories(package / "assets" / "fighters");
        for (const auto& h : heroes["heroes"]) std::ofstream(package / "assets" / "fighters" / (h["id"].get<std::string>() + "_walk.png"));
        env.save = save.get();
        env.settings = settings.get();
        env.user_dir = user;
        env.pid = platform::current_pid();  // the lock names a running process
        env.fx_classes = std::vector<std::string>{"klinge", "speer", "bogen", "waechter", "magier", "beam", "feuer", "frost"};
    }
    ~SelftestRig() {
        if (save) save->forget_core();
    }

    // Runs the whole table through the dispatch; returns the exit status.
    int run_all() {
        ToolContext c{*sim, out, err, package, {}};
        c.ops.run_selftest = [this](ToolContext& ctx) { run_selftest(ctx, env); };
        const ToolArgs args({"--selftest"});
        status = run_tool_mode(pick_tool_mode(args), args, c);
        return status;
    }
    // Runs only the given steps.
    void run(const std::vector<std::function<void(SelftestRun&)>>& steps) {
        ToolContext c{*sim, out, err, package, {}};
        SelftestRun r{c, env, std::nullopt, sim::StateJson::object(), nullptr};
        for (const auto& s : steps) s(r);
        fails = c.fails;
    }
    std::vector<std::string> failed() const {
        std::vector<std::string> f;
        for (const std::string& l : tools_test::lines_of(out.str()))
            if (l.rfind("  [FEHLER] ", 0) == 0) f.push_back(l.substr(11));
        return f;
    }

    test::TempDir tmp;
    spine_test::Rig rig;
    platform::SystemClock wall;
    sim::SimEnv wall_env{rig.source, rig.log, wall};
    std::filesystem::path user, package;
    std::unique_ptr<services::SaveGame> save;
    std::unique_ptr<services::Settings> settings;
    std::unique_ptr<sim::SimAPI> sim;
    SelftestEnv env;
    std::ostringstream out, err;
    int status = -1;
    int fails = 0;
};

}  // namespace qv::tools
