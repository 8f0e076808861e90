// HexStyle: a pointy-top hexagon with an edge, an inner ring and an optional
// halo, drawn into a control's rectangle (the hero panel's hexagonal
// buttons, the focus look of the dock buttons).
#pragma once

#include <array>

#include "view/canvas.h"
#include "ui/frame/palette.h"

namespace qv::ui {

struct HexStyle {
    view::Color fill = view::Color::hex(palette::PANEL);
    view::Color edge = view::Color::hex("d9b777");
    double edge_width = 2.0;
    double glow = 0.0;  // halo strength; 0 draws none

    // The corners of the regular hexagon centred in the rectangle with radius
    // min(w, h) / 2 - inset, the first straight up.
    static std::array<view::Vec2, 6> _hex(const view::Rect& rect, double inset);
    void draw(view::Canvas& canvas, const view::Rect& rect) const;
};

}  // namespace qv::ui
