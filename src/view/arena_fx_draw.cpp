// Drawing of the battle view's effects: loot boxes, procedural effects and
// particles, comets, the chest and loot bubble, projectiles, pixel-sheet
// effects, and the boss-path progress.
//
// STAND-IN: the effects work fills these in. Until then the lists they draw
// stay empty and nothing is drawn; the boss-path progress falls back to the
// share of the waves behind the party.
#include <algorithm>

#include "view/arena_view.h"

namespace qv::view {

void ArenaView::_draw_kiri(Canvas&) {}
void ArenaView::_draw_vfx(Canvas&, const Texture&) {}
void ArenaView::_draw_kometen(Canvas&) {}
void ArenaView::_draw_blasen(Canvas&) {}
void ArenaView::_draw_projektil(Canvas&, const FlightRecord&, const Color&, double) {}
Color ArenaView::_fern_farbe(const FlightRecord& flight) const {
    return flight.feindlich ? Color{1.0, 0.45, 0.35, 1.0} : Color{1.0, 0.92, 0.7, 1.0};
}
void ArenaView::_draw_pixel_fx(Canvas&) {}
void ArenaView::_vfx_spawn_pixel(Vec2, const std::string&) {}

double ArenaView::_weg_zum_boss() const {
    const sim::WorldSnapshot w = port_.world();
    if (w.is_boss) return 1.0;
    const double waves = double(std::max<int64_t>(1, w.waves_per_league));
    return std::clamp(double(w.wave - 1) / waves, 0.0, 1.0);
}

}  // namespace qv::view
