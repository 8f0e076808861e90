/*
 * Tests whether a long absence can be extrapolated from a short simulated stretch. One private
 * core simulates the full stretch, a second one with the same seed simulates only the start and is
 * scaled up, and both leave gold, kills and time in the shared result. The comparison reads that
 * result, so it has to come after both runs. In between, copies of the player's save are caught up
 * over several absences, which are only printed.
 */
#include "tools/offline_vergleich.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sim/sim_core.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace {

using ll = long long;

// A real cut to a whole number, held within the int64 range (NaN reads 0).
int64_t whole(double v) {
    // A NaN would pass through the clamp, and casting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    // Just below 2^63 (about 9.223e18), so the cast cannot overflow.
    constexpr double LIMIT = 9.2e18;
    return static_cast<int64_t>(std::clamp(std::trunc(v), -LIMIT, LIMIT));
}

}  // namespace

void OfflineVergleich::run() {
    result_ = Result{};
    const double efficiency = sim_.core().d.b("offline/efficiency", DEFAULT_EFFICIENCY);
    // Efficiency shortens the simulated time: 28800 s at 0.5 leave 14400 s.
    const double stretch = ABSENCE_SECONDS * efficiency;
    out_ << strf("Offline-Vergleich · %.0f h abwesend · Wirkungsgrad %.2f · %.0f s zu rechnen",
                 ABSENCE_SECONDS / 3600.0, efficiency, stretch)
         << '\n';
    _fine_run(stretch);
    _extrapolated_run(stretch);
    _real_save(efficiency);
    _compare();
    out_.flush();
}

void OfflineVergleich::_fine_run(double stretch) {
    auto core = std::make_unique<sim::SimCore>(sim_.env(), sim_);
    core->debug_reset(SEED);
    const int64_t start = _now_ms();
    core->fast_forward(stretch);
    result_.a_ms = _now_ms() - start;
    result_.a_gold = core->gold;
    result_.a_kills = core->kills;
    out_ << strf("A fein     : %8lld ms · Gold %12lld · Kills %6lld", ll(result_.a_ms), ll(result_.a_gold),
                 ll(result_.a_kills))
         << '\n';
}

void OfflineVergleich::_extrapolated_run(double stretch) {
    auto core = std::make_unique<sim::SimCore>(sim_.env(), sim_);
    core->debug_reset(SEED);
    const int64_t gold0 = core->gold;
    const int64_t kills0 = core->kills;
    const int64_t start = _now_ms();
    core->fast_forward(MEASURED_SECONDS);
    const double gold_rate = static_cast<double>(core->gold - gold0) / MEASURED_SECONDS;
    const double kill_rate = static_cast<double>(core->kills - kills0) / MEASURED_SECONDS;
    // The measured seconds are already in the core's gold and kills, so only the remainder is
    // scaled: of 14400 s, 14100 s are left, and a rate of 2 gold per second adds 28200.
    const double rest = stretch - MEASURED_SECONDS;
    result_.b_gold = whole(static_cast<double>(core->gold) + gold_rate * rest);
    result_.b_kills = whole(static_cast<double>(core->kills) + kill_rate * rest);
    result_.b_ms = _now_ms() - start;
    out_ << strf("B hochger. : %8lld ms · Gold %12lld · Kills %6lld", ll(result_.b_ms), ll(result_.b_gold),
                 ll(result_.b_kills))
         << '\n';
}

void OfflineVergleich::_real_save(double efficiency) {
    out_ << '\n' << "Abwesenheit → Ertrag auf dem echten Spielstand:" << '\n';
    // Taken once, so every absence starts from the same state.
    const sim::StateJson image = sim_.to_save();
    for (int64_t minutes : ABSENCE_MINUTES) {
        auto core = std::make_unique<sim::SimCore>(sim_.env(), sim_);
        // An image the core refuses drops this absence's line and nothing else.
        if (!core->from_save(image)) continue;
        const int64_t gold0 = core->gold;
        const int64_t start = _now_ms();
        core->fast_forward_as_catch_up(static_cast<double>(minutes) * 60.0 * efficiency);
        const int64_t ms = _now_ms() - start;
        // A catch-up that lost gold (a wipe takes back attempt gold) yields nothing.
        core->gold = std::max(core->gold, gold0);
        out_ << strf("  %4lld min weg → %7lld ms · Gold %+15lld · Truppe %lld · Wellen %lld", ll(minutes), ll(ms),
                     ll(core->gold - gold0), ll(core->party.size()), ll(core->waves))
             << '\n';
    }
}

void OfflineVergleich::_compare() {
    // The floor of 1 ms avoids dividing by zero when the short run finishes within one clock tick.
    const double speed = static_cast<double>(result_.a_ms) / std::max<double>(1.0, static_cast<double>(result_.b_ms));
    const auto deviation = [](int64_t b, int64_t a) {
        // Signed percent of the full run, with a divisor of at least 1: 1040 against 1000 gives
        // +4.0.
        return (static_cast<double>(b) - static_cast<double>(a)) / std::max(1.0, static_cast<double>(a)) * 100.0;
    };
    result_.gold_deviation = deviation(result_.b_gold, result_.a_gold);
    result_.kill_deviation = deviation(result_.b_kills, result_.a_kills);
    out_ << '\n'
         << strf("→ %.0f× schneller · Gold %+.1f %% · Kills %+.1f %%", speed, result_.gold_deviation,
                 result_.kill_deviation)
         << '\n';
    // Gold alone decides the verdict, in either direction and with exactly 5 % still passing; the
    // kill deviation is only printed.
    if (std::abs(result_.gold_deviation) <= TOLERANCE_PERCENT) {
        out_ << "[ok] Hochrechnung liegt innerhalb von 5 % — als Ersatz brauchbar\n";
    } else {
        out_ << strf("[FEHLER] Hochrechnung weicht um %.1f %% ab — nicht brauchbar", result_.gold_deviation) << '\n';
    }
}

}  // namespace qv::tools
