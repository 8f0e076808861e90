// The attack-effect contact sheet: every class's attack trail and every
// power kind at four moments of their progress, one 150-px cell each, under
// a heading line: 600 x 3790 pixels. Powers are drawn through the power
// pass onto the sheet with the ground line as their foot line.
#pragma once

#include <array>
#include <string_view>

#include "view/canvas.h"
#include "view/power_drawing.h"

namespace qv::view {

class VfxSheet {
public:
    static constexpr int COLS = 4;
    static constexpr int CELL = 150;
    static constexpr std::array<double, 4> PHASES = {0.15, 0.4, 0.65, 0.9};
    static constexpr std::array<std::string_view, 4> CLASSES = {"klinge", "speer", "bogen", "waechter"};
    static constexpr int ROWS = 4 + 21;
    static constexpr int WIDTH = COLS * CELL;
    static constexpr int HEIGHT = ROWS * CELL + 40;
    // The foot line of a view that is never placed: its ground line.
    static constexpr double VIEW_FOOT = 136.0;

    // The power pass the sheet draws through; the capture gives it the
    // effect layer's hooks.
    PowerPainter painter;

    void draw(Canvas& canvas);
    // "%s  %d%%": the row's name and the progress in whole percent.
    static std::string label(std::string_view name, double p);
};

}  // namespace qv::view
