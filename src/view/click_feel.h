// Click feedback shared by the interface and the battle view: the swell and
// ring animations, the foot rings, and the marking colours.
#pragma once

#include <functional>

#include "view/animator.h"
#include "view/canvas.h"

namespace qv::view {

class ClickFeel {
public:
    static constexpr Color GOLD{0xf1 / 255.0, 0xd3 / 255.0, 0x9b / 255.0, 1.0};
    static constexpr Color ROT{1.0, 0.5, 0.4, 1.0};

    // 1.0 up to 1.04 in 0.06 s (sine out), back to 1.0 in 0.14 s (sine in-out).
    static TweenHandle pop_wert(Animator& owner, std::function<void(double)> setter);
    // 0 to 1, linear, in 0.25 s.
    static TweenHandle ring_wert(Animator& owner, std::function<void(double)> setter);
    // The interface click; silent until the sound bank exists.
    static void ton();
    static bool hover_fuss(Canvas& canvas, Vec2 foot, double half_width, const Color& c);
    static void ring_fuss(Canvas& canvas, Vec2 foot, double half_width, double f, const Color& c);
};

}  // namespace qv::view
