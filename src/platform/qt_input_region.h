// Where the window service hands the part of a native window that receives
// the mouse. Outside it, clicks pass through to what lies below.
#pragma once

#include <QRect>
#include <QWindow>
#include <vector>

namespace qv::platform {

class InputRegionSink {
public:
    virtual ~InputRegionSink() = default;
    // Rectangles in device pixels of the native window `window`; an empty list
    // makes the whole window receive the mouse again. False when the window
    // system refused.
    virtual bool set_input_region(WId window, const std::vector<QRect>& device_rects) = 0;
};

}  // namespace qv::platform
