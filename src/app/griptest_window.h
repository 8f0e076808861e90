// The program's window as the live window self-check drives it: the first
// resize grip of the window tree, the window's size, synthetic drags on the
// grip, and the window service's work area and placement.
#pragma once

#include <QPointer>
#include <QWidget>

#include "tools/griptest_runner.h"

namespace qv::services {
class WindowManager;
}

namespace qv::app {

class GripTestWindow : public tools::GripWindow {
public:
    // `wm` may be null (no window service): no work area, nothing moves.
    GripTestWindow(QWidget* main_window, services::WindowManager* wm) : main_(main_window), wm_(wm) {}

    bool find_grip() override;
    bool grip_visible() const override;
    bool grip_stops_mouse() const override;
    tools::GripSize window_size() const override;
    void _send_drag(int dx, int dy) override;
    tools::GripRect usable_rect() const override;
    tools::GripPoint clamp_to_screen(tools::GripSize size, tools::GripPoint position) const override;

    QWidget* grip() const { return grip_; }

private:
    QPointer<QWidget> main_;
    QPointer<services::WindowManager> wm_;
    QPointer<QWidget> grip_;
};

}  // namespace qv::app
