/*
 * Starts the click animations as tweens and draws each ring purely from a progress f, keeping no
 * ring state. ring_wert runs over the same 0 to 1 that ring_hex and ring_fuss take as f. The
 * shared state is the switch `aus` and the sound hook, which can be set even while the switch is
 * on.
 */
#include "view/click_feel.h"

#include <cmath>
#include <vector>

namespace qv::view {

namespace {
constexpr int SEGMENTS = 24;
constexpr double FLAT = 0.32;

std::function<void()>& click_sound() {
    static std::function<void()> play;
    return play;
}
}  // namespace

bool ClickFeel::aus = false;

TweenHandle ClickFeel::pop_wert(Animator& owner, std::function<void(double)> setter) {
    // The setter is dropped uncalled, so the caller's value stays as it was.
    if (aus) return nullptr;
    return owner.start({{1.0, POP, POP_HOCH, Curve::SineOut}, {POP, 1.0, POP_ZURUECK, Curve::SineInOut}},
                       std::move(setter));
}

TweenHandle ClickFeel::ring_wert(Animator& owner, std::function<void(double)> setter) {
    if (aus) return nullptr;
    return owner.start({{0.0, 1.0, RING_ZEIT, Curve::Linear}}, std::move(setter));
}

void ClickFeel::ton() {
    if (aus) return;
    if (click_sound()) click_sound()();
}

void ClickFeel::set_click_sound(std::function<void()> play) { click_sound() = std::move(play); }

void ClickFeel::ring_hex(Canvas& canvas, Vec2 centre, double r, double f, const Color& c) {
    // Negated so that a NaN progress is rejected too.
    if (aus || !(f > 0 && f < 1)) return;
    // Fast at first, then slowing: f = 0.5 gives k = 0.75, so a radius of 1.24 r.
    const double k = 1 - (1 - f) * (1 - f);
    const double rad = r * (1.06 + 0.24 * k);
    std::vector<Vec2> pts;
    for (int i = 0; i <= 6; ++i) {
        // i % 6 makes the seventh point equal the first exactly, closing the hexagon.
        const double a = (-90.0 + 60.0 * (i % 6)) * PI / 180.0;
        pts.push_back({centre.x + std::cos(a) * rad, centre.y + std::sin(a) * rad});
    }
    canvas.polyline(pts, c.alpha(RING_ALPHA * (1 - f)), 1.5, true);
}

bool ClickFeel::hover_fuss(Canvas& canvas, Vec2 foot, double hw, const Color& c) {
    if (aus) return false;
    canvas.ellipse(foot, 0.85 * hw, 0.85 * hw * FLAT, SEGMENTS, c.alpha(0.18));
    // Dark and wider, so it must come first to rim the coloured line.
    canvas.ellipse_outline(foot, hw, hw * FLAT, SEGMENTS, Color{0.08, 0.05, 0.03, 0.35}, 2.4, true);
    canvas.ellipse_outline(foot, hw, hw * FLAT, SEGMENTS, c.alpha(0.75), 1.1, true);
    return true;
}

void ClickFeel::ring_fuss(Canvas& canvas, Vec2 foot, double hw, double f, const Color& c) {
    if (aus || f <= 0 || f >= 1) return;
    const double k = 1 - (1 - f) * (1 - f);
    const double r = hw * (0.9 + 0.6 * k);
    canvas.ellipse_outline(foot, r, r * FLAT, SEGMENTS, c.alpha(0.45 * (1 - f)), 1.2, true);
}

}  // namespace qv::view
