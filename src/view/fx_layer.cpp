/*
 * Paints short-lived combat effects on a transparent widget that is a child of the arena view and
 * lets mouse events through. The widget keeps no effect data: its paint event wraps the painter in
 * a canvas and hands it to the view's own drawing method, defined below. That method reads the
 * view's records and stage transform, so effects line up with the last drawn stage. Later groups
 * cover earlier ones, from slashes up to the pixel effects.
 */
#include "view/fx_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "view/arena_view.h"
#include "view/click_feel.h"
#include "view/ease.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"

namespace qv::view {

FxLayer::FxLayer(ArenaView& view) : QWidget(&view), view_(view) {
    setObjectName("FxLayer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FxLayer::paintEvent(QPaintEvent*) {
    ++paints_;
    // The click ring has its own test, so a running ring is still painted when fx_alive() is
    // false. The counter above includes these skipped paints.
    if (!view_.fx_alive() && view_.state().klick_ring.progress >= 1.0) return;
    QPainter painter(this);
    QtCanvas canvas(painter);
    canvas.set_nearest(true);
    view_.draw_fx_layer(canvas);
}

}  // namespace qv::view

namespace qv::view {

namespace {
const Color COL_CRIT = Color::hex("ffd460");
}

// Slashes, stars, the click ring, impact rings and pixel sheets, in the stage
// transform of the view's last pass (shake included).
void ArenaView::draw_fx_layer(Canvas& canvas) {
    canvas.set_transform(st_.buehne.as_transform());
    for (const SlashRecord& s : _slashes) {
        const double r = s.crit ? 34 : 26;
        const double width = s.crit ? 13 : 9;
        const double f = clamp01(s.t / SLASH_TIME);
        const double age = 1 - f;
        // The tail waits until age 0.2 while the head arrives at age 0.5, so the arc grows, then
        // shrinks into its end. At age 0.5 it spans about 0.24 to 1.3 radians; at age 1 both ends
        // are 1.3.
        const double tail = -0.4 + 1.7 * std::max(0.0, (age - 0.2) / 0.8);
        const double head = -0.4 + 1.7 * std::min(1.0, age / 0.5);
        const Vec2 centre = s.pos + Vec2{-0.8 * r * s.dir, -0.55 * r};
        const Color core = s.crit ? COL_CRIT : s.enemy ? Color{1.0, 0.5, 0.42, 1} : Color{1.0, 0.97, 0.88, 1};
        // The whole dark rim goes down first; drawn per segment, it would cover the neighbouring
        // core.
        for (int pass = 0; pass < 2; ++pass) {
            const bool rim = pass == 0;
            for (int i = 0; i < SLASH_SEG; ++i) {
                const double u = double(i) / SLASH_SEG + 0.5 / SLASH_SEG;
                const double a0 = tail + (head - tail) * double(i) / SLASH_SEG;
                const double a1 = tail + (head - tail) * double(i + 1) / SLASH_SEG;
                const Vec2 p0 = centre + Vec2{std::cos(a0) * r * s.dir, std::sin(a0) * r};
                const Vec2 p1 = centre + Vec2{std::cos(a1) * r * s.dir, std::sin(a1) * r};
                const double thick = std::max(0.6, width * std::pow(std::sin(PI * u), 0.8)) * (rim ? 1.6 : 1.0);
                const double alpha = f * (0.35 + 0.6 * u) * (rim ? 0.55 : 1.0);
                canvas.line(p0, p1, (rim ? Color{0.3, 0.06, 0.04, 1} : core).alpha(alpha), thick, true);
            }
        }
    }
    for (const StarRecord& s : _stars) {
        const double f = clamp01(s.t / STAR_TIME);
        const double len = (s.crit ? 15 : 10) * (0.7 + 0.3 * f);
        const Color core = s.crit ? COL_CRIT : Color{1.0, 0.96, 0.82, 1};
        const Vec2 dirs[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const Vec2& d : dirs) {
            // The arm along dir is longest: a fresh crit reaches 25.5 forward, 11.25 back and 15
            // vertically.
            const double k = d.x * s.dir > 0 ? 1.7 : (d.x * s.dir < 0 ? 0.75 : 1.0);
            const Vec2 end = s.pos + d * (len * k);
            canvas.line(s.pos, end, core.alpha(0.9 * f), 2.6 * f + 0.6, true);
            canvas.line(s.pos, s.pos + d * (len * k * 0.55), Color::white(f), 1.2, true);
        }
        canvas.disc(s.pos, (s.crit ? 4 : 2.8) * (0.6 + 0.4 * f), {1.0, 1.0, 0.95, f});
    }
    const auto& ring = st_.klick_ring;
    ClickFeel::ring_fuss(canvas, ring.foot, ring.half_width, ring.progress, ring.color);
    const Texture flare = Fighter::_mask("fx_flare");
    for (const RingRecord& r : _rings) {
        // A zero duration gives f = 0, avoiding the division and leaving the ring fully
        // transparent.
        const double f = clamp01(r.dauer > 0 ? r.t / r.dauer : 0.0);
        const double radius = r.r * (0.3 + 0.7 * Ease::out_cubic(1 - f));
        canvas.ring(r.pos, radius, {0.25, 0.08, 0.02, 0.6 * f}, 2 + 3 * f);
        canvas.ring(r.pos, radius, r.farbe.alpha(0.95 * f), 1 + 1.6 * f);
        if (flare) canvas.texture_full(flare, {r.pos.x - radius, r.pos.y - radius, 2 * radius, 2 * radius}, r.farbe.alpha(0.35 * f));
    }
    if (fx_ok()) _draw_pixel_fx(canvas);
}

}  // namespace qv::view
