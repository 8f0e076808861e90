/*
 * Builds the curved shapes of the canvas from its virtual primitives: points are computed on an
 * ellipse, then handed to polyline() or polygon(), so a subclass gets arcs and ellipses without
 * code of its own. Too few points for a shape draw nothing.
 */
#include "view/canvas.h"

#include <cmath>

namespace qv::view {

void Canvas::texture_full(const Texture& texture, const Rect& dst, const Color& modulate) {
    // The size is read from the picture below, so an empty texture has to stop here.
    if (!texture) return;
    texture_rect(texture, dst, Rect{0, 0, double(texture->width()), double(texture->height())},
                 modulate);
}

std::vector<Vec2> Canvas::arc_points(Vec2 centre, double rx, double ry, double a0, double a1,
                                     int points) {
    std::vector<Vec2> out;
    if (points <= 0) return out;
    out.reserve(points);
    for (int i = 0; i < points; ++i) {
        // Dividing by points - 1 puts a point on both ends: 5 points from 0 to PI lie PI / 4
        // apart. A single point would divide by zero and is placed at a0 instead.
        const double t = points == 1 ? 0.0 : double(i) / (points - 1);
        const double a = a0 + (a1 - a0) * t;
        out.push_back({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry});
    }
    return out;
}

std::vector<Vec2> Canvas::ellipse_points(Vec2 centre, double rx, double ry, int segments) {
    std::vector<Vec2> out;
    if (segments <= 0) return out;
    out.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        // Divided by segments, not segments - 1: 4 segments give 0, 90, 180 and 270 degrees, and
        // the start is not repeated at 360.
        const double a = 2 * PI * i / segments;
        out.push_back({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry});
    }
    return out;
}

void Canvas::arc(Vec2 centre, double radius, double a0, double a1, int points, const Color& c,
                 double width, bool smooth) {
    const auto pts = arc_points(centre, radius, radius, a0, a1, points);
    if (pts.size() >= 2) polyline(pts, c, width, smooth);
}

void Canvas::ellipse(Vec2 centre, double rx, double ry, int segments, const Color& c) {
    const auto pts = ellipse_points(centre, rx, ry, segments);
    if (pts.size() >= 3) polygon(pts, c);
}

void Canvas::ellipse_outline(Vec2 centre, double rx, double ry, int segments, const Color& c,
                             double width, bool smooth) {
    auto pts = ellipse_points(centre, rx, ry, segments);
    if (pts.size() < 3) return;
    // A polyline does not close itself, so the first vertex is added again: 28 segments become 29
    // points.
    pts.push_back(pts.front());
    polyline(pts, c, width, smooth);
}

}  // namespace qv::view
