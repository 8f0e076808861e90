// The offline-yield comparison (--offlinevergleich): could the offline
// progress of a long absence be extrapolated from a short measured stretch?
// Simulates the full stretch of an 8-hour absence on a fresh private game,
// measures 300 s on an identical one and extrapolates, and compares gold and
// kills; before that it shows what the player's save would yield after
// absences of 15, 60, 240 and 480 minutes. Only prints; the live game is read
// (its save image) and never advanced or changed.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "sim/sim_api.h"

namespace qv::tools {

class OfflineVergleich {
public:
    static constexpr double ABSENCE_SECONDS = 8.0 * 3600.0;
    static constexpr double DEFAULT_EFFICIENCY = 0.5;
    static constexpr int64_t SEED = 4251;
    static constexpr double MEASURED_SECONDS = 300.0;
    static constexpr std::array<int64_t, 4> ABSENCE_MINUTES = {15, 60, 240, 480};
    static constexpr double TOLERANCE_PERCENT = 5.0;

    OfflineVergleich(sim::SimAPI& sim, std::ostream& out) : sim_(sim), out_(out) {}

    // The whole mode (_offline_vergleich).
    void run();

    // Results of the last run, for tests.
    struct Result {
        int64_t a_ms = 0, a_gold = 0, a_kills = 0;
        int64_t b_ms = 0, b_gold = 0, b_kills = 0;
        double gold_deviation = 0.0;  // percent
        double kill_deviation = 0.0;  // percent
    };
    const Result& result() const { return result_; }

private:
    void _fine_run(double stretch);
    void _extrapolated_run(double stretch);
    void _real_save(double efficiency);
    void _compare();
    int64_t _now_ms() const { return sim_.env().clock.monotonic_ms(); }

    sim::SimAPI& sim_;
    std::ostream& out_;
    Result result_;
};

}  // namespace qv::tools
