// A shot in flight: an arrow or an orb on a shallow arc with fading
// after-images.
#pragma once

#include "view/canvas.h"
#include "view/fx_records.h"

namespace qv::view {

class VfxProjektil {
public:
    static constexpr int NACHBILDER = 4;
    static constexpr int NACHBILDER_LEICHT = 2;
    static constexpr double SCHRITT = 0.09;
    static constexpr double PFEIL_LAENGE = 18.0;

    static int nachbilder(bool light) { return light ? NACHBILDER_LEICHT : NACHBILDER; }
    // The lift of the arc over a shot between the two points.
    static double lift(Vec2 start, Vec2 end);
    // The arc point at the progress (0..1).
    static Vec2 bahn(Vec2 start, Vec2 end, double progress);
    // Unit flight direction at the progress.
    static Vec2 richtung(Vec2 start, Vec2 end, double progress);
    static bool is_arrow(const FlightRecord& f) { return f.art == "pfeil" || f.art == "bogen"; }
    static void draw(Canvas& canvas, const FlightRecord& flight, const Color& colour, bool light,
                     double progress);
};

}  // namespace qv::view
