// High-resolution beam strips of the frost and wind-slash powers: three
// styles per kind picked by the drawing variant, five pictures per style
// loaded on the style's first use and kept for the whole run.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "view/canvas.h"

namespace qv::view {

class BeamArt {
public:
    // The style of a kind and variant (clamped to 0..2); empty for a kind
    // without strips.
    static std::string_view style(std::string_view kind, int variant);
    static std::string frame_path(std::string_view style, int frame);
    // Draws the strip; false when the kind has no style or the picture is
    // missing (the caller then draws its own fallback).
    static bool draw(Canvas& canvas, std::string_view kind, int variant, double progress,
                     Vec2 origin, Vec2 target, double ground_y);
    // The rectangle and alpha the strip takes (for tests and the drawing).
    struct Placement {
        Rect rect;
        double alpha = 0.0;
        int frame = 0;
    };
    static Placement place(std::string_view style, std::string_view kind, double progress,
                           Vec2 origin, Vec2 target, double ground_y, double pic_w, double pic_h);
    // The five pictures of a style (loaded once; a missing one stays empty).
    static const std::array<Texture, 5>& frames(std::string_view style);

private:
    static std::map<std::string, std::array<Texture, 5>, std::less<>>& cache();
};

}  // namespace qv::view
