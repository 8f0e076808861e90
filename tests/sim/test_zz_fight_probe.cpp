/*
 * Plays a seeded game for eight simulated hours and prints its progress after each one, then the
 * real time taken, the party size, the state hash and the chronicle. The only check is that the
 * data is valid; the printed figures are meant for reading.
 */
#include <gtest/gtest.h>
#include <chrono>
#include "fight_support.h"
#include "sim/sim_hash.h"
namespace qv::sim {
TEST(FightProbe, Run) {
    fighttest::World w(QV_SOURCE_DIR);
    SimCore& c = *w.core;
    // Ends the test on unusable data before any play.
    ASSERT_TRUE(c.d.is_valid());
    c.debug_reset(12345);
    auto t0 = std::chrono::steady_clock::now();
    for (int h = 0; h < 8; ++h) {
        c.fast_forward(3600.0);
        printf("hour %d: league %lld wave %lld honor %lld deaths %lld kills %lld gold %lld lvl %lld waves %lld best_stage %lld\n", h+1,
               (long long)c.league, (long long)c.wave, (long long)c.honor, (long long)c.deaths, (long long)c.kills,
               (long long)c.gold, (long long)c.party[0].level, (long long)c.waves, (long long)c.best_stage);
    }
    auto t1 = std::chrono::steady_clock::now();
    printf("time %lld ms; party %zu; hash %s\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t1-t0).count(), c.party.size(), state_hash(c).c_str());
    for (auto& e : c.chronicle) printf("  %s %s x%lld\n", e.text.c_str(), e.args.dump().c_str(), (long long)e.n);
}
}
