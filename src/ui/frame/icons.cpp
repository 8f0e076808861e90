/*
 * Draws each glyph from a few strokes and fills given in units of the radius. draw() picks the
 * branch for the id and works through a Pen, which scales the coordinates, and the stroke widths
 * with them, so a glyph keeps its shape at different sizes. The public helpers for the roof, the
 * star and the pointer take canvas coordinates instead. An id needs both an entry in the id list
 * and a branch in draw(): the first decides what has_glyph() answers, the second what appears.
 */
#include "ui/frame/icons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qv::ui {

using view::Canvas;
using view::Color;
using view::PI;
using view::Vec2;

namespace {

// Holds the canvas, centre, radius, base line width and colour for one glyph. It keeps a reference
// to the canvas, so it must not outlive the draw call.
struct Pen {
    Canvas& c;
    Vec2 o;
    double r;
    double w;
    Color col;

    // With the centre at (50, 50) and r = 20, the unit point (-0.8, -0.62) becomes (34, 37.6).
    Vec2 at(double x, double y) const { return {o.x + x * r, o.y + y * r}; }
    void line(double x0, double y0, double x1, double y1, double k) const {
        // k multiplies the base width: at r = 20 the base is 3.2, so k = 1.5 gives a stroke of
        // 4.8.
        c.line(at(x0, y0), at(x1, y1), col, w * k, true);
    }
    std::vector<Vec2> pts(std::initializer_list<Vec2> units) const {
        std::vector<Vec2> out;
        for (const Vec2& u : units) out.push_back(at(u.x, u.y));
        return out;
    }
    void outline(std::initializer_list<Vec2> units, double k) const { Icons::_poly(c, pts(units), col, w * k); }
    void fill(std::initializer_list<Vec2> units) const { c.polygon(pts(units), col); }
    void box(double x, double y, double bw, double bh) const {
        fill({{x, y}, {x + bw, y}, {x + bw, y + bh}, {x, y + bh}});
    }
    void frame(double x, double y, double bw, double bh, double k) const {
        outline({{x, y}, {x + bw, y}, {x + bw, y + bh}, {x, y + bh}}, k);
    }
    void arc(double cx, double cy, double rad, double a0, double a1, int points, double k) const {
        // The radius is in units too, but the angles are radians and pass through unscaled.
        c.arc(at(cx, cy), rad * r, a0, a1, points, col, w * k, true);
    }
    void dot(double cx, double cy, double rad) const { c.disc(at(cx, cy), rad * r, col); }
};

// A screen outline with a filled window centred in it. f scales both sides alike, so the window
// keeps the screen's proportions: 0.34 gives 0.544 x 0.4216 units inside 1.6 x 1.24.
void window_preset(const Pen& p, double f) {
    p.frame(-0.8, -0.62, 1.6, 1.24, 0.8);
    p.box(-0.8 * f, -0.62 * f, 1.6 * f, 1.24 * f);
}

}  // namespace

bool Icons::has_glyph(std::string_view id) { return std::find(std::begin(IDS), std::end(IDS), id) != std::end(IDS); }

// The seven corners of an arrow pointer with its tip at (-0.3, -0.5), already in canvas
// coordinates. They are not closed by a repeated first point, which the polygon fill in draw()
// does not need.
std::vector<Vec2> Icons::through_pointer(Vec2 centre, double r) {
    const Vec2 units[] = {{-0.3, -0.5}, {-0.3, 0.45}, {-0.05, 0.22}, {0.12, 0.6},
                          {0.27, 0.53}, {0.1, 0.16},  {0.42, 0.14}};
    std::vector<Vec2> out;
    for (const Vec2& u : units) out.push_back({centre.x + u.x * r, centre.y + u.y * r});
    return out;
}

void Icons::_poly(Canvas& canvas, std::span<const Vec2> points, const Color& colour, double width) {
    // A single point has no outline, and front() below needs a point to exist.
    if (points.size() < 2) return;
    std::vector<Vec2> closed(points.begin(), points.end());
    closed.push_back(points.front());
    canvas.polyline(closed, colour, width, true);
}

// An open line from eave to ridge to eave, with c on the level of the eaves and not in the middle
// of the roof.
void Icons::_roof(Canvas& canvas, Vec2 c, double r, const Color& colour, double width) {
    const Vec2 pts[] = {{c.x - 0.8 * r, c.y}, {c.x, c.y - 0.7 * r}, {c.x + 0.8 * r, c.y}};
    canvas.polyline(pts, colour, width * 1.3, true);
}

void Icons::_star(Canvas& canvas, Vec2 c, double radius, const Color& colour) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up. Even ones lie on the full radius and
        // odd ones at 0.42 of it, which makes five points.
        const double a = -PI / 2 + i * 2 * PI / 10;
        const double rad = i % 2 == 0 ? radius : radius * 0.42;
        pts.push_back({c.x + std::cos(a) * rad, c.y + std::sin(a) * rad});
    }
    canvas.polygon(pts, colour);
}

void Icons::draw(Canvas& canvas, std::string_view id, Vec2 centre, double r, const Color& colour) {
    // The base width never falls below 1: r = 5 would give 0.8 and gets 1. The factors of the
    // single strokes still apply to that, so a stroke with k = 0.7 may be thinner.
    const Pen p{canvas, centre, r, line_width(r), colour};
    if (id == "blade") {
        p.line(-0.62, 0.72, 0.72, -0.72, 1.5);
        p.line(-0.3, 0.16, -0.02, 0.48, 1);
    } else if (id == "armor") {
        p.outline({{-0.42, -0.5}, {0.42, -0.5}, {0.34, 0.7}, {-0.34, 0.7}}, 1);
        p.line(-0.42, -0.5, -0.85, -0.15, 1);
        p.line(0.42, -0.5, 0.85, -0.15, 1);
    } else if (id == "guard") {
        p.outline({{0, -0.8}, {0.62, -0.35}, {0, 0.8}, {-0.62, -0.35}}, 1);
    } else if (id == "talisman") {
        p.arc(0, 0.12, 0.52, 0.15 * PI, 1.5 * PI, 14, 1.4);
        p.dot(0.48, -0.06, 0.2);
        p.line(-0.55, -0.5, 0.55, -0.5, 0.7);
    } else if (id == "sandals") {
        p.outline({{-0.3, -0.75}, {0.3, -0.75}, {0.4, 0.55}, {0, 0.8}, {-0.4, 0.55}}, 1);
        p.line(-0.3, -0.2, 0.3, -0.2, 0.8);
        p.line(0, -0.7, 0, -0.2, 0.8);
    } else if (id == "schmiede") {
        p.box(-0.65, -0.2, 1.3, 0.42);
        // Begins at y = 0.22, exactly where the upper block ends (-0.2 + 0.42), so the two read as
        // one shape.
        p.box(-0.22, 0.22, 0.44, 0.42);
    } else if (id == "halle") {
        _roof(canvas, centre, r, colour, p.w);
        // The posts start at y = 0, the level of the eaves.
        p.line(-0.45, 0, -0.45, 0.7, 1);
        p.line(0.45, 0, 0.45, 0.7, 1);
    } else if (id == "teestube") {
        p.arc(0, 0.1, 0.55, 0, PI, 14, 1.2);
        p.line(-0.6, 0.1, 0.6, 0.1, 1);
        p.arc(0, -0.55, 0.22, 0.2 * PI, 1.1 * PI, 8, 0.7);
    } else if (id == "schrein") {
        p.line(-0.75, -0.5, 0.75, -0.5, 1.3);
        p.line(-0.6, -0.18, 0.6, -0.18, 1);
        p.line(-0.42, -0.5, -0.5, 0.7, 1);
        p.line(0.42, -0.5, 0.5, 0.7, 1);
    } else if (id == "tor") {
        p.arc(0, 0.5, 0.62, PI, 2 * PI, 16, 1.2);
        // The posts continue from the ends of the arc at (-0.62, 0.5) and (0.62, 0.5).
        p.line(-0.62, 0.5, -0.62, 0.75, 1.2);
        p.line(0.62, 0.5, 0.62, 0.75, 1.2);
    } else if (id == "heal") {
        p.line(-0.62, 0, 0.62, 0, 2);
        p.line(0, -0.62, 0, 0.62, 2);
    } else if (id == "recruit") {
        p.dot(-0.15, -0.32, 0.28);
        p.arc(-0.15, 0.55, 0.5, PI, 2 * PI, 12, 1.4);
        // A small plus sign beside the figure; its strokes cross at (0.575, 0.1), the middle of
        // both.
        p.line(0.35, 0.1, 0.8, 0.1, 1);
        p.line(0.575, -0.12, 0.575, 0.32, 1);
    } else if (id == "hero") {
        p.dot(0, -0.32, 0.3);
        p.arc(0, 0.55, 0.55, PI, 2 * PI, 12, 1.5);
    } else if (id == "goal") {
        _star(canvas, centre, 0.8 * r, colour);
    } else if (id == "page") {
        p.outline({{-0.25, -0.6}, {0.45, 0}, {-0.25, 0.6}}, 1);
    } else if (id == "menu") {
        for (double y : {-0.46, 0.0, 0.46}) p.line(-0.7, y, 0.7, y, 1.6);
    } else if (id == "sound") {
        p.fill({{-0.7, -0.25}, {-0.3, -0.25}, {0, -0.7}, {0, 0.7}, {-0.3, 0.25}, {-0.7, 0.25}});
        p.arc(-0.05, 0, 0.55, -0.45 * PI, 0.45 * PI, 10, 1);
    } else if (id == "glow") {
        p.frame(-0.34, -0.34, 0.68, 0.68, 1);
        for (int i = 0; i < 4; ++i) {
            const double a = PI / 4 + i * PI / 2;
            // Rays along the diagonals. The square's corners are about 0.48 from the centre, so
            // starting at 0.58 leaves a small gap.
            p.line(std::cos(a) * 0.58, std::sin(a) * 0.58, std::cos(a) * 0.88, std::sin(a) * 0.88, 1);
        }
    } else if (id == "pause") {
        p.box(-0.42, -0.6, 0.28, 1.2);
        p.box(0.14, -0.6, 0.28, 1.2);
    } else if (id == "pin") {
        p.line(0, 0.1, 0, 0.8, 1);
        // The head ends at y = 0.1, where the needle drawn before it begins.
        p.fill({{-0.55, -0.7}, {0.55, -0.7}, {0.3, 0.1}, {-0.3, 0.1}});
    } else if (id == "through") {
        p.frame(-0.7, -0.7, 1.4, 1.4, 0.8);
        canvas.polygon(through_pointer(centre, r), colour);
    } else if (id == "size_small") {
        window_preset(p, 0.34);
    } else if (id == "size_medium") {
        window_preset(p, 0.52);
    } else if (id == "size_large") {
        window_preset(p, 0.72);
    } else if (id == "size_fill") {
        window_preset(p, 0.94);
    } else if (id == "minimize") {
        p.line(-0.65, 0.5, 0.65, 0.5, 1.6);
    } else if (id == "quit") {
        p.line(-0.55, -0.55, 0.55, 0.55, 1.4);
        p.line(0.55, -0.55, -0.55, 0.55, 1.4);
    } else {
        // Unknown and empty ids end here, so a wrong id shows as a ring instead of a blank spot.
        p.arc(0, 0, 0.6, 0, 2 * PI, 16, 1);
    }
}

}  // namespace qv::ui
