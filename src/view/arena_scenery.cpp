// Backdrop and scenery of the battle view.
//
// STAND-IN: the scenery work (painted backdrops, props, the boss hall, map
// scenes) fills this in. Until then no picture is loaded and the stage gets a
// plain ground: a sky in the league's tint over the shown range and a ground
// band below the foot line.
#include "view/arena_constants.h"
#include "view/arena_view.h"

namespace qv::view {

void ArenaView::_load_scenery() { st_.painted_backdrop = false; }

void ArenaView::_draw_scenery(Canvas& canvas) {
    const auto [left, right] = st_.sicht_x();
    const StageTransform& t = st_.buehne;
    const double top = t.s > 0 ? -t.oy / t.s : arena::STAGE_TOP;
    const double foot = st_.foot_y();
    const Color tint = Color::hex(_bg);
    const Color sky = tint.lightened(0.12);
    canvas.rect({left, top, right - left, foot - top}, sky);
    // A lighter haze towards the horizon.
    for (int i = 0; i < 6; ++i) {
        const double y = foot - 60 + i * 10;
        canvas.rect({left, y, right - left, 10}, tint.lightened(0.16 + 0.03 * i).alpha(0.5));
    }
    canvas.rect({left, foot, right - left, arena::STAGE_H - foot + 40}, Color::hex("3a3226"));
    canvas.line({left, foot}, {right, foot}, Color::hex("6b5a40"), 1.0);
}

}  // namespace qv::view
