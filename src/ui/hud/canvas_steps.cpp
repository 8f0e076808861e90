/*
 * Records drawing calls and replays them later on whatever painter a step is given. Each primitive
 * packs its arguments into a closure and passes it to add(), which stores it with a copy of the
 * transform, sampling and opacity set at that moment. Replay happens after the call has returned,
 * so points and strings held by spans and views are copied into containers that the closure owns.
 */
#include "ui/hud/canvas_steps.h"

#include <string>

#include "view/qt_canvas.h"

namespace qv::ui {

using view::Color;
using view::Rect;
using view::Vec2;

void CanvasSteps::add(Draw draw) {
    steps_.push_back([s = state_, draw = std::move(draw)](QPainter& q) {
        // The painter's transform (a picture's origin) under the one set here.
        const QTransform base = q.worldTransform();
        view::QtCanvas c(q);
        // Combines both transforms by hand, the recorded one applied first. With a base scale of 2
        // and origin 10, a recorded offset of 5 and scale of 3 give offset 20 and scale 6. Only
        // scale and translation of the base are read, so a rotated or sheared painter is not
        // supported.
        c.set_transform({{base.m11() * s.transform.offset.x + base.dx(), base.m22() * s.transform.offset.y + base.dy()},
                         {base.m11() * s.transform.scale.x, base.m22() * s.transform.scale.y}});
        if (s.nearest) c.set_nearest(true);
        if (s.opacity >= 0) c.set_opacity(s.opacity);
        draw(c);
    });
}

void CanvasSteps::line(Vec2 a, Vec2 b, const Color& c, double width, bool smooth) {
    add([=](view::Canvas& to) { to.line(a, b, c, width, smooth); });
}

void CanvasSteps::polyline(std::span<const Vec2> points, const Color& c, double width, bool smooth) {
    add([pts = std::vector<Vec2>(points.begin(), points.end()), c, width, smooth](view::Canvas& to) {
        to.polyline(pts, c, width, smooth);
    });
}

void CanvasSteps::polygon(std::span<const Vec2> points, const Color& c) {
    add([pts = std::vector<Vec2>(points.begin(), points.end()), c](view::Canvas& to) { to.polygon(pts, c); });
}

void CanvasSteps::textured_polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                                   const view::Texture& texture, const Color& c) {
    add([pts = std::vector<Vec2>(points.begin(), points.end()), uv = std::vector<Vec2>(uvs.begin(), uvs.end()),
         texture, c](view::Canvas& to) { to.textured_polygon(pts, uv, texture, c); });
}

void CanvasSteps::disc(Vec2 centre, double radius, const Color& c) {
    add([=](view::Canvas& to) { to.disc(centre, radius, c); });
}

void CanvasSteps::rect(const Rect& r, const Color& c) {
    add([=](view::Canvas& to) { to.rect(r, c); });
}

void CanvasSteps::rect_outline(const Rect& r, const Color& c, double width) {
    add([=](view::Canvas& to) { to.rect_outline(r, c, width); });
}

void CanvasSteps::texture_rect(const view::Texture& texture, const Rect& dst, const Rect& src, const Color& modulate) {
    add([=](view::Canvas& to) { to.texture_rect(texture, dst, src, modulate); });
}

double CanvasSteps::_txt(Vec2 pos, std::string_view s, const view::TextStyle& style) {
    // Drawing is put off, but the width is returned at once, measured from the text and size alone
    // without the recorded transform.
    add([pos, s = std::string(s), style](view::Canvas& to) { to.text(pos, s, style); });
    return measure_.text_width(s, style.size);
}

void CanvasSteps::text(Vec2 pos, std::string_view s, const view::TextStyle& style) { _txt(pos, s, style); }

void CanvasSteps::ring(Vec2 centre, double radius, const Color& c, double width) {
    add([=](view::Canvas& to) { to.ring(centre, radius, c, width); });
}

}  // namespace qv::ui
