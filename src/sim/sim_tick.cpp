// One simulation step and the fast forward.
#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/sim_core.h"

namespace qv::sim {

double SimCore::tick_hz() const { return std::max(1.0, d.b(bal::TICK_HZ)); }

double SimCore::tick_dt() const { return 1.0 / tick_hz(); }

void SimCore::tick(double dt) {
    {
        // Restores the flag also when a tick is (wrongly) nested in another.
        const bool outer = _im_takt;
        if (outer) _stat_event();
        _im_takt = true;
        _tick_body(dt);
        _im_takt = outer;
    }
    // Commands that the facade held back during the tick are applied now, in
    // the order they arrived. Not inside a catch-up slice: those commands wait
    // until the slice has ended.
    if (host_ != nullptr && !_im_takt && !_holt_nach) host_->tick_ended(*this);
}

void SimCore::_tick_body(double dt) {
    sim_tick += 1;
    if (starter_selection_pending || (_paused && !_holt_nach) || foes.empty()) return;
    playtime += dt;
    if (_holt_nach) {
        _attempt_seconds = -1.0;  // a caught-up attempt sets no best time
    } else if (_attempt_seconds >= 0.0) {
        _attempt_seconds += dt;
    }
    _tick_heroes(dt);
    _maybe_reinforce();
    _tick_foes(dt);
    if (!_holt_nach) _tick_danger(dt);
    _check_achievements();
}

int64_t SimCore::fast_forward_count(double seconds, double step) const {
    if (!(step > 0.0)) step = tick_dt();
    const double whole = seconds / step;
    if (!(whole >= 1.0)) return 0;  // also NaN
    return checked_trunc(whole, COMMAND_INT_BOUND).value_or(0);
}

void SimCore::run_ticks(int64_t count, double step) {
    if (!(step > 0.0)) step = tick_dt();
    for (int64_t i = 0; i < count; ++i) tick(step);
}

int64_t SimCore::fast_forward(double seconds, double step) {
    const int64_t count = fast_forward_count(seconds, step);
    run_ticks(count, step);
    return count;
}

int64_t SimCore::fast_forward_as_catch_up(double seconds) {
    const bool before = _holt_nach;
    _holt_nach = true;
    const int64_t steps = fast_forward(seconds);
    _holt_nach = before;
    return steps;
}

}  // namespace qv::sim
