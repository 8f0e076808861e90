/*
 * Paints a grid of labelled cells, with progress growing to the right. The first four rows pass
 * the phase to the fighter's own drawing; the later rows draw a fighter at rest and lay one power
 * record over it through the painter. Each power changes the canvas transform, which is put back
 * before the label and the next cell.
 */
#include "view/vfx_sheet.h"

#include <cmath>
#include <string>
#include <vector>

#include "view/arena_constants.h"
#include "view/fighter.h"

namespace qv::view {

namespace {
constexpr std::array<const char*, 4> COL_BODY = {"e0533d", "4f9de0", "6dc46d", "b06de0"};
constexpr Color BACKGROUND{0.06, 0.07, 0.07, 1.0};
constexpr Color GRID{0.16, 0.17, 0.17, 1.0};
constexpr Color TEXT{0.72, 0.71, 0.66, 1.0};
}  // namespace

// Rounds because truncating would lose a percent on inexact products: 0.29 * 100 falls just under
// 29.
std::string VfxSheet::label(std::string_view name, double p) {
    return std::string(name) + "  " + std::to_string(int(std::lround(p * 100))) + "%";
}

void VfxSheet::draw(Canvas& canvas) {
    const Transform base = canvas.transform();
    canvas.rect({0, 0, double(WIDTH), double(HEIGHT)}, BACKGROUND);
    TextStyle heading;
    heading.size = 14;
    heading.color = TEXT;
    heading.width = 580;
    canvas.text({10, 24}, "Attack effects \xE2\x80\x94 rows: class / power, columns: progress", heading);
    TextStyle small = heading;
    small.size = 11;
    small.width = 138;
    const std::vector<PowerRecord> none;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            const Vec2 o{double(CELL * c), 40.0 + CELL * r};
            canvas.rect_outline({o.x, o.y, double(CELL), double(CELL)}, GRID, 1);
            const Vec2 foot = o + Vec2{75, 117};
            const Color body = Color::hex(COL_BODY[r % 4]);
            const double p = PHASES[c];
            std::string_view name;
            if (r < 4) {
                name = CLASSES[r];
                Fighter::draw(canvas, foot, 62, body, std::string(name), 1, 1 - p, false);
            } else {
                // ROWS fixes 21 power rows, so POWER_KINDS must hold at least 21 entries.
                name = arena::POWER_KINDS[r - 4];
                Fighter::draw(canvas, foot, 62, body, "klinge", 1, 0, false);
                PowerRecord rec;
                rec.kind = std::string(name);
                // Runs down as progress grows: 0.15 leaves 85 % of POWER_TIME.
                rec.t = arena::POWER_TIME * (1 - p);
                rec.from = foot.x;
                rec.to = foot.x + 56;
                rec.targets = 3;
                // Moved down so the power lands on the cell's foot line.
                const Vec2 shift{base.offset.x, base.offset.y + (foot.y - VIEW_FOOT) * base.scale.y};
                // In row 4 foot.y is 40 + 600 + 117 = 757; with an identity base the offset is 757
                // - 136 = 621.
                canvas.set_transform({shift, base.scale});
                painter.draw_onto(canvas, {none, none, &rec}, VIEW_FOOT, shift, base.scale.y);
                canvas.set_transform(base);
            }
            canvas.text(o + Vec2{6, 16}, label(name, p), small);
        }
    }
}

}  // namespace qv::view
