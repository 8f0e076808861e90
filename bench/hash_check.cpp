// Prints the state hashes of fixed runs, so that a change meant to make the
// simulation faster can be shown to leave every result as it was: run it
// before and after over the same data folder and compare the lines.
//
//   hash_check [--times] [package root]   (default: the source tree)
//
// --times adds one line with the speed of the runs (ticks per second of the
// new game, milliseconds of the 8-hour catch-up): a sanity figure for builds
// run under an emulator, where it is no measure of speed.
// Runs: a new game from a fixed seed for two simulated hours with commands;
// the fixture save loaded, caught up for 8 hours, then one live hour.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "sim/sim_hash.h"

int main(int argc, char** argv) {
    using qv::sim::StateJson;
    const bool times = argc > 1 && std::strcmp(argv[1], "--times") == 0;
    if (times) {
        --argc;
        ++argv;
    }
    const std::string root = argc > 1 ? argv[1] : QV_SOURCE_DIR;
    using Clock = std::chrono::steady_clock;
    const auto ms_since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double new_game_ms = 0.0;
    double catchup_ms = 0.0;
    constexpr int64_t NEW_GAME_TICKS = 2 * 3600 * 20;
    qv::platform::FolderDataSource data(root);
    qv::sim::NullLogSink log;
    qv::sim::FakeClock clock;
    clock.set_unix_ms(qv::bench::FIXTURE_UNIX_SECONDS * 1000);
    qv::sim::SimEnv env{data, log, clock};

    {
        qv::sim::SimCore c(env);
        c.debug_reset(20260101);
        const double dt = c.tick_dt();
        const Clock::time_point start = Clock::now();
        for (int64_t t = 0; t < NEW_GAME_TICKS; ++t) {
            if (t == 400) c.apply_input("set_focus", StateJson::array({1}));
            if (t == 1200) c.apply_input("release_all_power", StateJson::array());
            if (t == 9000) c.apply_input("set_boss_hold", StateJson::array({true}));
            if (t == 30000) c.apply_input("set_boss_hold", StateJson::array({false}));
            if (t % 6000 == 0) {
                c.apply_input("recruit_next_hero", StateJson::array());
                c.apply_input("buy_equipment", StateJson::array({"blade"}));
                c.apply_input("upgrade_dojo", StateJson::array({"teestube"}));
            }
            c.tick(dt);
        }
        new_game_ms = ms_since(start);
        std::printf("new game 2 h:        %s (kills %lld)\n", qv::sim::state_hash(c).c_str(),
                    static_cast<long long>(c.kills));
    }
    {
        auto image = qv::bench::fixture_image();
        qv::sim::SimCore c(env);
        if (!image || !c.from_save(*image)) {
            std::fprintf(stderr, "hash_check: fixture not loadable\n");
            return 1;
        }
        clock.set_unix_ms((qv::bench::FIXTURE_UNIX_SECONDS + 8 * 3600) * 1000);
        const Clock::time_point start = Clock::now();
        const StateJson report = c.apply_offline_progress(0);
        catchup_ms = ms_since(start);
        std::printf("fixture + 8 h away:  %s (report %s)\n", qv::sim::state_hash(c).c_str(), report.dump().c_str());
        c.fast_forward(3600.0);
        std::printf("then 1 h live:       %s (kills %lld)\n", qv::sim::state_hash(c).c_str(),
                    static_cast<long long>(c.kills));
    }
    if (times) {
        std::printf("speed: new game %.0f ticks/s, 8 h catch-up %.0f ms\n",
                    static_cast<double>(NEW_GAME_TICKS) / (new_game_ms / 1000.0), catchup_ms);
    }
    return 0;
}
