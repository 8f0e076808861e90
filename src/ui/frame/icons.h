// Icons: 27 vector glyphs by id, drawn on a canvas around a centre with a
// radius r (coordinates below in units of r, y downward). Menu rows, the
// heal buttons and the dojo window name their symbols by these ids; the dojo
// building ids and the equipment slot ids are glyph ids too. An id without a
// glyph draws a plain ring.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "view/canvas.h"

namespace qv::ui {

class Icons {
public:
    static constexpr std::string_view IDS[] = {
        "blade",   "armor", "guard",  "talisman", "sandals",    "schmiede",    "halle",      "teestube", "schrein",
        "tor",     "heal",  "recruit", "hero",    "goal",       "page",        "menu",       "sound",    "glow",
        "pause",   "pin",   "through", "size_small", "size_medium", "size_large", "size_fill", "minimize", "quit"};

    static void draw(view::Canvas& canvas, std::string_view id, view::Vec2 centre, double r,
                     const view::Color& colour);
    static bool has_glyph(std::string_view id);
    // The base line width of a glyph of radius r.
    static double line_width(double r) { return r * 0.16 < 1.0 ? 1.0 : r * 0.16; }

    static std::vector<view::Vec2> through_pointer(view::Vec2 centre, double r);
    // Closed outline through the points.
    static void _poly(view::Canvas& canvas, std::span<const view::Vec2> points, const view::Color& colour,
                      double width);
    static void _roof(view::Canvas& canvas, view::Vec2 centre, double r, const view::Color& colour, double width);
    static void _star(view::Canvas& canvas, view::Vec2 centre, double radius, const view::Color& colour);
};

}  // namespace qv::ui
