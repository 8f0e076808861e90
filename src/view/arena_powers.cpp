// The power attack drawings of the battle view: the foes' specials mirrored
// once their delay ran out, then the hero power list, or the newest hero
// power alone while the list is empty. The choice of art per record and its
// caches live in the PowerPainter, over the effect layer's sheet cache.
#include "view/arena_view.h"
#include "view/power_drawing.h"

namespace qv::view {

PowerPainter& ArenaView::power_painter() {
    if (!power_painter_) {
        power_painter_ = std::make_shared<PowerPainter>();
        power_painter_->hooks = PowerPainter::effect_art(fx().sheet_cache());
    }
    return *power_painter_;
}

void ArenaView::_draw_power_onto(Canvas& canvas, Vec2 offset, double scale) {
    PowerPainter& painter = power_painter();
    painter.fx = fx_ok();
    const PowerPainter::Records records{_powers, _enemy_powers, _power ? &*_power : nullptr};
    painter.draw_onto(canvas, records, st_.foot_y(), offset, scale);
}

void ArenaView::_draw_power(Canvas& canvas) {
    // The pass's stage transform, camera shake included.
    const Transform t = canvas.transform();
    _draw_power_onto(canvas, t.offset, t.scale.x);
}

}  // namespace qv::view
