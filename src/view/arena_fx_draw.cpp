// Drawing of the battle view's effects: loot boxes, procedural effects and
// particles, comets, the chest and loot bubble, projectiles, pixel-sheet
// effects, and the boss-path progress, from the view's ArenaFx.
#include "view/arena_view.h"

#include "view/arena_constants.h"
#include "view/vfx_projektil.h"

namespace qv::view {

void ArenaView::_draw_kiri(Canvas& canvas) { fx().draw_kiri(canvas); }
void ArenaView::_draw_vfx(Canvas& canvas, const Texture& flare) { fx().draw_vfx(canvas, flare); }
void ArenaView::_draw_kometen(Canvas& canvas) {
    const double s = st_.buehne.s;
    fx().draw_kometen(canvas, s > 0 ? -st_.buehne.oy / s : arena::STAGE_TOP);
}
void ArenaView::_draw_blasen(Canvas& canvas) { fx().draw_blasen(canvas); }
void ArenaView::_draw_projektil(Canvas& canvas, const FlightRecord& flight, const Color& colour, double progress) {
    VfxProjektil::draw(canvas, flight, colour, st_.settings.performance, progress);
}
Color ArenaView::_fern_farbe(const FlightRecord& flight) const {
    return ArenaFx::fern_farbe(flight.art, flight.feindlich);
}
void ArenaView::_draw_pixel_fx(Canvas& canvas) { fx().draw_pixelfx_active(canvas); }
void ArenaView::_vfx_spawn_pixel(Vec2 pos, const std::string& sheet) { fx().vfx_spawn_pixel(pos, sheet); }
double ArenaView::_weg_zum_boss() const { return const_cast<ArenaView*>(this)->fx().weg_zum_boss(); }

}  // namespace qv::view
