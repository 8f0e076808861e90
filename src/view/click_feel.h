// Click feedback shared by the interface and the battle view: the swell and
// ring animations, the hexagon ring and the foot rings, the marking colours
// and the click sound. The interface's control feel (src/ui/click_feel.h)
// builds on these.
#pragma once

#include <functional>

#include "view/animator.h"
#include "view/canvas.h"

namespace qv::view {

class ClickFeel {
public:
    static constexpr double PRESS = 0.94;
    static constexpr double POP = 1.04;
    static constexpr double POP_HOCH = 0.06;
    static constexpr double POP_ZURUECK = 0.14;
    static constexpr double RING_ZEIT = 0.25;
    static constexpr double RING_ALPHA = 0.45;
    static constexpr Color GOLD{0xf1 / 255.0, 0xd3 / 255.0, 0x9b / 255.0, 1.0};
    static constexpr Color ROT{1.0, 0.5, 0.4, 1.0};

    // Process-wide switch, off by default: while on, every operation here
    // does nothing (animations none, drawings nothing, hover_fuss false).
    static bool aus;

    // 1.0 up to 1.04 in 0.06 s (sine out), back to 1.0 in 0.14 s (sine in-out).
    static TweenHandle pop_wert(Animator& owner, std::function<void(double)> setter);
    // 0 to 1, linear, in 0.25 s.
    static TweenHandle ring_wert(Animator& owner, std::function<void(double)> setter);
    // The interface click through the sound hook (the sound service's
    // interface click at its default gain); nothing while no hook is set.
    static void ton();
    static void set_click_sound(std::function<void()> play);

    // The hexagon ring of radius r around the centre at progress f (nothing
    // at f <= 0 or f >= 1): grows from 1.06 r to 1.30 r and fades.
    static void ring_hex(Canvas& canvas, Vec2 centre, double r, double f, const Color& c);
    static bool hover_fuss(Canvas& canvas, Vec2 foot, double half_width, const Color& c);
    static void ring_fuss(Canvas& canvas, Vec2 foot, double half_width, double f, const Color& c);
};

}  // namespace qv::view
