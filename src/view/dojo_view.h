// The player's dojo as a simple building in a picture tier from 0 to 5, each
// tier adding parts to the one before.
#pragma once

#include "view/canvas.h"

namespace qv::view {

class DojoView {
public:
    static constexpr double ALPHA = 0.55;
    static constexpr Color C_WOOD{0.42, 0.33, 0.22, ALPHA};
    static constexpr Color C_STONE{0.38, 0.38, 0.36, ALPHA};
    static constexpr Color C_ROOF{0.3, 0.2, 0.18, ALPHA};
    static constexpr Color C_FLAG{0.62, 0.3, 0.22, ALPHA};

    // base: the floor's left end; h: the scale height.
    static void draw(Canvas& canvas, Vec2 base, double h, int tier);

private:
    static void roof(Canvas& canvas, double x, double width, double top, double k);
};

}  // namespace qv::view
