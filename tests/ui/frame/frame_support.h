// Shared set-up of the frame tests: the window tests' rig (real services over
// a temporary folder, a main window with the window service on one injected
// 1920 x 1080 screen whose work area is 1920 x 1040), an injectable active
// window, and PNG output into the build folder.
#pragma once

#include <QDir>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include "../../desktop/desktop_support.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"

namespace frame_test {

using namespace desktop_test;

// Sets which window counts as focused while it lives.
struct ActiveWindow {
    QWidget* active = nullptr;
    ActiveWindow() { qv::ui::AuxWindowLayout::active_window_source() = [this] { return active; }; }
    ~ActiveWindow() {
        qv::ui::AuxWindowLayout::active_window_source() = [] { return QApplication::activeWindow(); };
    }
};

inline QString render_path(const QString& name) {
    QDir().mkpath(QV_RENDER_DIR);
    return QString(QV_RENDER_DIR) + "/" + name;
}

inline QImage grab(QWidget* w) {
    w->ensurePolished();
    if (QLayout* l = w->layout()) l->activate();
    return w->grab().toImage();
}

}  // namespace frame_test
