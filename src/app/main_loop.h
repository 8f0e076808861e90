// The main loop: a precise timer at the frame cap (30 per second with focus,
// 20 without), the frame time from a monotonic clock, and per frame, in this
// order: the simulation's frame step (standby check, fixed steps, then the
// work given to Sim::post), the frame signal for sound and HUD, the settings'
// and the save's timers, and a repaint request. It runs on while the window
// is hidden or minimised.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace qv::sim {
class SimAPI;
}
namespace qv::services {
class SaveGame;
class Settings;
}  // namespace qv::services

namespace qv::app {

class MainLoop : public QObject {
    Q_OBJECT

public:
    MainLoop(sim::SimAPI& sim, services::Settings& settings, services::SaveGame* save, QObject* parent = nullptr);

    void start();
    void stop();
    bool running() const { return timer_.isActive(); }

    // Frames per second the timer aims at.
    void set_fps_cap(int fps);
    int fps_cap() const { return fps_cap_; }
    // The timer's interval for a cap, whole milliseconds.
    static int interval_ms(int fps);

    int64_t frames() const { return frames_; }
    // One frame now with the time since the last one (also what the timer runs).
    void run_frame();

Q_SIGNALS:
    void frame(double dt);
    void repaint_requested();

private:
    sim::SimAPI& sim_;
    services::Settings& settings_;
    services::SaveGame* save_;
    QTimer timer_;
    QElapsedTimer clock_;
    int64_t last_ns_ = -1;
    int fps_cap_ = 30;
    int64_t frames_ = 0;
};

}  // namespace qv::app
