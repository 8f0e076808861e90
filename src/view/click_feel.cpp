#include "view/click_feel.h"

namespace qv::view {

namespace {
constexpr int SEGMENTS = 24;
constexpr double FLAT = 0.32;
}  // namespace

TweenHandle ClickFeel::pop_wert(Animator& owner, std::function<void(double)> setter) {
    return owner.start({{1.0, 1.04, 0.06, Curve::SineOut}, {1.04, 1.0, 0.14, Curve::SineInOut}},
                       std::move(setter));
}

TweenHandle ClickFeel::ring_wert(Animator& owner, std::function<void(double)> setter) {
    return owner.start({{0.0, 1.0, 0.25, Curve::Linear}}, std::move(setter));
}

void ClickFeel::ton() {}

bool ClickFeel::hover_fuss(Canvas& canvas, Vec2 foot, double hw, const Color& c) {
    canvas.ellipse(foot, 0.85 * hw, 0.85 * hw * FLAT, SEGMENTS, c.alpha(0.18));
    canvas.ellipse_outline(foot, hw, hw * FLAT, SEGMENTS, Color{0.08, 0.05, 0.03, 0.35}, 2.4, true);
    canvas.ellipse_outline(foot, hw, hw * FLAT, SEGMENTS, c.alpha(0.75), 1.1, true);
    return true;
}

void ClickFeel::ring_fuss(Canvas& canvas, Vec2 foot, double hw, double f, const Color& c) {
    if (f <= 0 || f >= 1) return;
    const double k = 1 - (1 - f) * (1 - f);
    const double r = hw * (0.9 + 0.6 * k);
    canvas.ellipse_outline(foot, r, r * FLAT, SEGMENTS, c.alpha(0.45 * (1 - f)), 1.2, true);
}

}  // namespace qv::view
