// The input shape of an X11 window through the SHAPE extension (xcb-shape),
// on the connection of the toolkit's xcb platform. Qt's own window mask also
// clips what the window draws, so the click-through band sets the input
// shape alone. Only on the xcb platform; elsewhere available() is false and
// every call does nothing.
#pragma once

#include <vector>

#include "platform/qt_input_region.h"

struct xcb_connection_t;

namespace qv::platform {

class X11InputShape final : public InputRegionSink {
public:
    // Takes the toolkit's xcb connection; needs a QGuiApplication.
    X11InputShape();

    // The platform is xcb and the server has the SHAPE extension.
    bool available() const { return connection_ != nullptr; }

    // An empty list resets the input shape to the whole window: an empty
    // rectangle list handed to the server would instead pass every click.
    bool set_input_region(WId window, const std::vector<QRect>& device_rects) override;

    // The window's input shape as the server holds it (the whole window when
    // none was set); empty when it cannot be read.
    std::vector<QRect> input_region(WId window) const;

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace qv::platform
