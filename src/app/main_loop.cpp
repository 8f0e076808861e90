/*
 * Turns timer ticks into frames: a tick measures the time since the previous one and hands that
 * same value first to the simulation and then to the listeners.
 */
#include "app/main_loop.h"

#include <algorithm>
#include <cmath>

#include "services/save_game.h"
#include "services/settings.h"
#include "sim/sim_api.h"

namespace qv::app {

MainLoop::MainLoop(sim::SimAPI& sim, services::Settings& settings, services::SaveGame* save, QObject* parent)
    : QObject(parent), sim_(sim), settings_(settings), save_(save) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval_ms(fps_cap_));
    connect(&timer_, &QTimer::timeout, this, &MainLoop::run_frame);
    clock_.start();
}

// The clamp keeps the divisor from being zero or negative; a cap of 30 gives 33.3, rounded to 33
// ms, and 20 gives 50 ms.
int MainLoop::interval_ms(int fps) {
    return static_cast<int>(std::lround(1000.0 / std::clamp(fps, 1, 1000)));
}

void MainLoop::start() {
    // Taking the time anew keeps a pause after stop() out of the next frame's dt.
    last_ns_ = clock_.nsecsElapsed();
    timer_.start();
}

void MainLoop::stop() { timer_.stop(); }

void MainLoop::set_fps_cap(int fps) {
    fps_cap_ = std::clamp(fps, 1, 1000);
    timer_.setInterval(interval_ms(fps_cap_));
}

void MainLoop::run_frame() {
    const int64_t now = clock_.nsecsElapsed();
    const double dt = last_ns_ < 0 ? 0.0 : static_cast<double>(now - last_ns_) / 1e9;
    last_ns_ = now;
    ++frames_;
    sim_.frame_step(dt);
    Q_EMIT frame(dt);
    settings_.poll();
    if (save_) save_->poll();
    Q_EMIT repaint_requested();
}

}  // namespace qv::app
