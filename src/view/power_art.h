// Procedural pictures of the power attacks that are not beams, made of
// lines, discs, polygons and tapered ribbons: the arcane art of the later
// power kinds (coloured through the ability-colour cosmetic), the art of the
// second and third of every three uses of feuer, nagi, ameya, frost and iai,
// and their base art with the painted fire and ice sheets. Stage units, y
// down; p is the power's progress, a its envelope, o the origin at the
// caster, x the target point and foot the foot line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "view/canvas.h"

namespace qv::view {

class PowerArt {
public:
    static constexpr const char* FIRE_SHEET = "assets/vfx/fire_painted.png";
    static constexpr const char* ICE_SHEET = "assets/vfx/ice_painted.png";
    static constexpr int PAINTED_FRAMES = 6;

    // A ribbon 2 w thick at its middle that tapers to nothing at both ends.
    static void ribbon(Canvas& canvas, std::span<const Vec2> points, double half_width, const Color& c);

    // Index into NEW_POWER_KINDS; indices 0 to 2 are beams and draw nothing here.
    static void draw_arcane(Canvas& canvas, int index, double p, double a, Vec2 o, Vec2 x, double foot);
    // Variant 1 or 2 of feuer, nagi, ameya, frost, iai; false for any other kind or variant.
    static bool draw_variant(Canvas& canvas, std::string_view kind, int variant, double p, double a,
                             Vec2 o, Vec2 x, double foot);
    // Variant 0 of those five kinds; false for any other kind.
    static bool draw_base(Canvas& canvas, std::string_view kind, double p, double a, Vec2 o, Vec2 x,
                          double foot);

    // The palette colour of an arcane kind, before the cosmetic hue shift.
    static Color arcane_palette(int index);
    // The painted sheet, loaded once (a missing one is remembered).
    static Texture painted_sheet(const char* path);
    static void forget_sheets();
};

}  // namespace qv::view
