/*
 * Draws the hexagon from back to front as halo, fill, edge and inner ring, using the same corner
 * routine with different insets.
 */
#include "ui/frame/hex_style.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::ui {

using view::Vec2;

std::array<Vec2, 6> HexStyle::_hex(const view::Rect& rect, double inset) {
    const Vec2 c{rect.x + rect.w / 2, rect.y + rect.h / 2};
    const double r = std::min(rect.w, rect.h) / 2 - inset;
    std::array<Vec2, 6> out;
    for (int i = 0; i < 6; ++i) {
        // With y downward, -90 degrees points up: a 40 x 40 rectangle at the origin with inset 1
        // has its first corner at (20, 1).
        const double a = (-90.0 + 60.0 * i) * view::PI / 180.0;
        out[i] = {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
    }
    return out;
}

namespace {
std::vector<Vec2> closed(const std::array<Vec2, 6>& h) {
    std::vector<Vec2> out(h.begin(), h.end());
    out.push_back(h.front());
    return out;
}
}  // namespace

void HexStyle::draw(view::Canvas& canvas, const view::Rect& rect) const {
    // A halo needs room, so the body moves in from 1 to 3.
    const auto outer = _hex(rect, glow > 0 ? 3.0 : 1.0);
    if (glow > 0) canvas.polyline(closed(_hex(rect, 0.5)), edge.times_alpha(0.35 * glow), 4.0, true);
    canvas.polygon(outer, fill);
    canvas.polyline(closed(outer), edge, edge_width, true);
    canvas.polyline(closed(_hex(rect, 5.0)), edge.times_alpha(0.35), 1.0, true);
}

}  // namespace qv::ui
