/*
 * Borrows the toolkit's xcb connection at construction and uses it to set or read a window's input
 * shape. The connection stays null unless each check in the constructor passes, and both methods
 * test it first. Both then wait for the server's answer before they return.
 */
#include "platform/x11_input_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

namespace qv::platform {

X11InputShape::X11InputShape() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    // This reply belongs to xcb's own cache and must not be freed, unlike the replies further
    // down.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(x11->connection(), &xcb_shape_id);
    if (shape == nullptr || !shape->present) return;
    // Still owned by the toolkit, so it is not closed here and must not be used after the
    // application object is gone.
    connection_ = x11->connection();
}

bool X11InputShape::set_input_region(WId window, const std::vector<QRect>& device_rects) {
    if (connection_ == nullptr || window == 0) return false;
    const auto win = static_cast<xcb_window_t>(window);
    xcb_void_cookie_t cookie;
    if (device_rects.empty()) {
        cookie = xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, win, 0, 0, XCB_PIXMAP_NONE);
    } else {
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(device_rects.size());
        for (const QRect& r : device_rects) {
            // A negative width or height becomes 0; cast directly, -1 would turn into 65535.
            rects.push_back(xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                            static_cast<uint16_t>(std::max(0, r.width())),
                                            static_cast<uint16_t>(std::max(0, r.height()))});
        }
        // SET replaces the former shape instead of adding to it, and UNSORTED lets the rectangles
        // come in any order.
        cookie = xcb_shape_rectangles_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                              XCB_CLIP_ORDERING_UNSORTED, win, 0, 0,
                                              static_cast<uint32_t>(rects.size()), rects.data());
    }
    // A checked request hands its error to this call instead of the event queue, at the price of a
    // round trip to the server.
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    if (error != nullptr) {
        std::free(error);
        return false;
    }
    return true;
}

std::vector<QRect> X11InputShape::input_region(WId window) const {
    std::vector<QRect> out;
    if (connection_ == nullptr || window == 0) return out;
    xcb_shape_get_rectangles_cookie_t cookie =
        xcb_shape_get_rectangles(connection_, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT);
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(connection_, cookie, nullptr);
    if (reply == nullptr) return out;
    // Points into the reply, so the copying has to finish before the free.
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    const int n = xcb_shape_get_rectangles_rectangles_length(reply);
    for (int i = 0; i < n; ++i) out.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(reply);
    return out;
}

}  // namespace qv::platform
