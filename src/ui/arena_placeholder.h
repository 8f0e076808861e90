// Stands in for the battle view until it is built: the league, the wave and
// the simulation's tick count on the window's translucent panel, redrawn
// every frame. A press on it drags the companion window.
#pragma once

#include <QWidget>
#include <functional>

namespace qv::sim {
class SimAPI;
}
namespace qv::services {
class WindowManager;
}

namespace qv::ui {

class ArenaPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit ArenaPlaceholder(const sim::SimAPI& sim, services::WindowManager* window_manager = nullptr);
    void set_window_manager(services::WindowManager* wm) { wm_ = wm; }

    // The lines it shows now (translated).
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const sim::SimAPI& sim_;
    services::WindowManager* wm_;
};

}  // namespace qv::ui
