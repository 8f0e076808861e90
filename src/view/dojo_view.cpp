/*
 * Draws a building from lines and polygons, back to front, with all sizes scaled from h. The hall
 * hangs off floor_y, which a stone base raises from tier 3 on, while the gate stands on base.y.
 * Heights chain upwards from floor_y to hall_top to upper, so a change low down moves what rests
 * on it.
 */
#include "view/dojo_view.h"

#include <algorithm>

namespace qv::view {

void DojoView::roof(Canvas& canvas, double x, double W, double T, double k) {
    // Along the top from eave to eave, then back along the underside: a bent band, open below,
    // overhanging W by a tenth on each side.
    const Vec2 pts[] = {{x - 0.1 * W, T},         {x + 0.5 * W, T - 0.22 * k},
                        {x + 1.1 * W, T},         {x + 0.94 * W, T + 0.05 * k},
                        {x + 0.5 * W, T - 0.1 * k}, {x + 0.06 * W, T + 0.05 * k}};
    canvas.polygon(pts, C_ROOF);
}

void DojoView::draw(Canvas& canvas, Vec2 base, double h, int tier) {
    tier = std::clamp(tier, 0, 5);
    const double w = 1.55 * h;
    // The minimum keeps posts visible at small scales; it applies below h of about 27.
    const double p = std::max(1.5, 0.055 * h);
    double floor_y = base.y;
    if (tier >= 3) {
        canvas.rect({base.x - 0.06 * w, base.y - 0.13 * h, 1.12 * w, 0.13 * h}, C_STONE);
        floor_y = base.y - 0.13 * h;
    }
    for (int i = 0; i < 4; ++i) {
        // Posts at 0.02, 0.34, 0.66 and 0.98 of w.
        const double x = base.x + w * (0.02 + 0.32 * i);
        canvas.line({x, floor_y}, {x, floor_y - 0.3 * h}, C_WOOD, p);
    }
    if (tier >= 1) {
        for (double up : {0.14, 0.25}) {
            canvas.line({base.x + 0.02 * w, floor_y - up * h}, {base.x + 0.98 * w, floor_y - up * h},
                        C_WOOD, std::max(1.0, 0.03 * h));
        }
    }
    // Taken outside the tier 2 block because the upper storey stands on it too.
    const double hall_top = floor_y - 0.62 * h;
    if (tier >= 2) {
        for (double f : {0.16, 0.84}) {
            canvas.line({base.x + f * w, floor_y}, {base.x + f * w, hall_top}, C_WOOD, p);
        }
        roof(canvas, base.x, w, hall_top, h);
    }
    if (tier >= 5) {
        const double upper = hall_top - 0.34 * h;
        for (double f : {0.3, 0.7}) {
            canvas.line({base.x + f * w, hall_top}, {base.x + f * w, upper}, C_WOOD, 0.8 * p);
        }
        // Centred over the hall: 0.16 + 0.68 / 2 = 0.5 of w.
        roof(canvas, base.x + 0.16 * w, 0.68 * w, upper, 0.8 * h);
        const Vec2 mast_top{base.x + 0.5 * w, upper - 0.3 * h};
        // The foot ends 0.14 h above `upper`, within the roof's band there (0.08 h to 0.176 h).
        canvas.line(mast_top, mast_top + Vec2{0, 0.16 * h}, C_WOOD, std::max(1.0, 0.022 * h));
        const Vec2 flag[] = {mast_top, mast_top + Vec2{0.14 * w, 0.05 * h}, mast_top + Vec2{0, 0.1 * h}};
        canvas.polygon(flag, C_FLAG);
    }
    if (tier >= 4) {
        const double tx = base.x + 1.02 * w, g = 0.52 * h, v = 0.34 * h;
        const Color gate{C_FLAG.r * 0.9, C_FLAG.g * 0.45, C_FLAG.b * 0.35, ALPHA};
        const double pw = std::max(1.5, 0.045 * h);
        canvas.line({tx - 0.1 * v, base.y}, {tx + 0.02 * v, base.y - g}, gate, pw);
        canvas.line({tx + v, base.y}, {tx + 0.88 * v, base.y - g}, gate, pw);
        canvas.line({tx - 0.22 * v, base.y - g}, {tx + 1.22 * v, base.y - g}, gate,
                    std::max(1.5, 0.055 * h));
        canvas.line({tx - 0.06 * v, base.y - 0.78 * g}, {tx + 1.06 * v, base.y - 0.78 * g}, gate,
                    std::max(1.0, 0.035 * h));
    }
}

}  // namespace qv::view
