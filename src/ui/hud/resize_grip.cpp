/*
 * Turns a left-button drag into window sizes: the press stores the starting size and pointer
 * position, each motion requests a new size, and end_drag closes the drag from either a release or
 * a loss of the active state.
 */
#include "ui/hud/resize_grip.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <cmath>

#include "ui/frame/tr.h"

namespace qv::ui {

ResizeGrip::ResizeGrip(std::function<QSize()> main_window_size, std::function<void(QSize)> resize_to,
                       QWidget* parent)
    : QWidget(parent), size_(std::move(main_window_size)), resize_to_(std::move(resize_to)) {
    setObjectName("ResizeGrip");
    setFixedSize(SIZE, SIZE);
    setCursor(Qt::SizeFDiagCursor);
    setToolTip(tr("Drag to resize"));
    setAttribute(Qt::WA_NoSystemBackground);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) end_drag();
    });
}

void ResizeGrip::end_drag() {
    if (!_dragging) return;
    _dragging = false;
    // The grab may already have passed to another widget; only the grip's own is released.
    if (mouseGrabber() == this) releaseMouse();
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _dragging = true;
    _from_size = size_ ? size_() : QSize();
    _moved = QPointF(0, 0);
    // Global coordinates, since the grip's local ones shift when the grip itself moves with the
    // resized window.
    last_ = event->globalPosition();
    grabMouse();
    event->accept();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging) {
        event->ignore();
        return;
    }
    const QPointF now = event->globalPosition();
    _moved += now - last_;
    last_ = now;
    if (resize_to_) {
        // The sum is rounded, not each motion, so fractions are not lost: three motions of 0.4 px
        // add up to 1.2 and widen the window by 1, where rounding each would give 0.
        resize_to_(QSize(_from_size.width() + int(std::lround(_moved.x())),
                         _from_size.height() + int(std::lround(_moved.y()))));
    }
    event->accept();
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) end_drag();
    event->accept();
}

}  // namespace qv::ui
