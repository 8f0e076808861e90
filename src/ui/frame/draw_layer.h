// Drawing layers of the main window: a container widget that stands for a
// layer carries its layer number in the property PROPERTY; every control
// inside it lies in that layer (0 when none). A higher layer is drawn over
// a lower one whatever the order of the widget tree.
#pragma once

#include <QVariant>
#include <QWidget>

namespace qv::ui {

struct DrawLayer {
    static constexpr const char* PROPERTY = "draw_layer";
    static constexpr int HUD = 1;
    static constexpr int HITBOX_OVERLAY = 120;

    static void mark(QWidget* container, int layer) { container->setProperty(PROPERTY, layer); }
    // The layer of the nearest marked container of w (w itself included).
    static int of(const QWidget* w) {
        for (; w; w = w->parentWidget()) {
            const QVariant v = w->property(PROPERTY);
            if (v.isValid()) return v.toInt();
        }
        return 0;
    }
};

}  // namespace qv::ui
