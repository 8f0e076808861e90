#include "app/griptest_window.h"

#include <QApplication>
#include <QMouseEvent>

#include "services/window_manager.h"
#include "ui/hud/resize_grip.h"

namespace qv::app {

namespace {

// Pre-order over the widget tree: the node, then each child in order.
QWidget* first_grip(QWidget* node) {
    if (node == nullptr) return nullptr;
    if (qobject_cast<ui::ResizeGrip*>(node)) return node;
    for (QObject* child : node->children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            if (QWidget* found = first_grip(w)) return found;
    }
    return nullptr;
}

void send_mouse(QWidget* target, QEvent::Type type, QPointF global, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

bool GripTestWindow::find_grip() {
    grip_ = first_grip(main_);
    return grip_ != nullptr;
}

bool GripTestWindow::grip_visible() const {
    if (!grip_) return false;
    for (const QWidget* w = grip_; w != nullptr; w = w->parentWidget())
        if (!w->isVisible()) return false;
    return true;
}

bool GripTestWindow::grip_stops_mouse() const {
    if (!grip_ || !main_) return false;
    if (!grip_->isEnabled() || grip_->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    // Nothing lies over it: the window hands a mouse at its centre to the grip.
    const QPoint centre = grip_->mapTo(main_, grip_->rect().center());
    return main_->childAt(centre) == grip_;
}

tools::GripSize GripTestWindow::window_size() const {
    if (!main_) return {};
    const QSize s = main_->size();
    return {s.width(), s.height()};
}

void GripTestWindow::_send_drag(int dx, int dy) {
    QWidget* grip = grip_;
    if (grip == nullptr) return;
    // The press as a click on the grip; motions and release go where the
    // window sends them while the grip holds the mouse: to the grip.
    const QPointF start = grip->mapToGlobal(QPointF(grip->rect().center()));
    send_mouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const QPointF step(dx / 6.0, dy / 6.0);
    QPointF at = start;
    for (int i = 0; i < 6 && grip_; ++i) {
        at += step;
        send_mouse(grip, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    if (grip_) send_mouse(grip, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

tools::GripRect GripTestWindow::usable_rect() const {
    if (!wm_) return {};
    const QRect r = wm_->_usable_rect();
    return {r.x(), r.y(), r.width(), r.height()};
}

tools::GripPoint GripTestWindow::clamp_to_screen(tools::GripSize size, tools::GripPoint position) const {
    if (!wm_) return position;
    const QPoint p = wm_->_clamp_to_screen(QSize(size.w, size.h), QPoint(position.x, position.y));
    return {p.x(), p.y()};
}

}  // namespace qv::app
