// ResizeGrip: the 12 x 12 corner control that resizes the main window. A
// left press starts a drag that takes every input event of the main window
// (it grabs the mouse); each motion adds its movement and asks the window
// service for the size the drag began with plus that movement. The release,
// or the application losing the focus, ends the drag. It draws nothing.
#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>
#include <functional>

namespace qv::ui {

class ResizeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int SIZE = 12;

    // `main_window_size` gives the window's size when a drag begins;
    // `resize_to` is the window service's.
    ResizeGrip(std::function<QSize()> main_window_size, std::function<void(QSize)> resize_to,
               QWidget* parent = nullptr);

    QSize _from_size;
    QPointF _moved;
    bool _dragging = false;

    // Ends a running drag (focus loss, release).
    void end_drag();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<QSize()> size_;
    std::function<void(QSize)> resize_to_;
    QPointF last_;
};

}  // namespace qv::ui
