/*
 * Draws one moment of a shot from its flight record and progress. Head and after-images are points
 * of the same arc at earlier and earlier progress, so no past positions are stored between frames.
 */
#include "view/vfx_projektil.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::view {

double VfxProjektil::lift(Vec2 start, Vec2 end) {
    // A shot of 100 rises 7; those under about 71 get 5 and those over 200 get 14.
    return std::clamp(0.07 * (end - start).length(), 5.0, 14.0);
}

Vec2 VfxProjektil::bahn(Vec2 start, Vec2 end, double progress) {
    const Vec2 p = start + (end - start) * progress;
    // The sine is zero at both ends, so the arc meets start and end; subtracting raises it on
    // screen.
    return {p.x, p.y - std::sin(PI * progress) * lift(start, end)};
}

Vec2 VfxProjektil::richtung(Vec2 start, Vec2 end, double progress) {
    const Vec2 a = bahn(start, end, std::max(0.0, progress - 0.04));
    const Vec2 b = bahn(start, end, std::min(1.0, progress + 0.04));
    Vec2 d = b - a;
    // With equal end points the samples at progress 0.5 coincide and end - start is zero too,
    // hence the fixed direction below instead of a division by zero.
    if (d.length() <= 0.01) d = end - start;
    const double len = d.length();
    return len > 0 ? d / len : Vec2{1, 0};
}

void VfxProjektil::draw(Canvas& canvas, const FlightRecord& flight, const Color& k, bool light,
                        double progress) {
    const int n = nachbilder(light);
    const bool arrow = is_arrow(flight);
    std::array<Vec2, NACHBILDER + 1> pts{};
    for (int i = 0; i <= n; ++i)
        pts[std::size_t(i)] = bahn(flight.von, flight.nach, std::max(0.0, progress - i * SCHRITT));
    const Vec2 head = pts[0];
    // Oldest first, so brighter segments cover fainter ones; with four after-images b runs from
    // 0.2 to 0.8.
    for (int i = n; i >= 1; --i) {
        const double b = 1.0 - double(i) / (n + 1);
        canvas.line(pts[std::size_t(i)], pts[std::size_t(i - 1)], k.alpha(0.65 * b),
                    (arrow ? 2.4 : 5.0) * b + 0.8);
        if (!arrow) canvas.disc(pts[std::size_t(i)], 3.4 * b, k.alpha(0.5 * b));
    }
    if (arrow) {
        const Vec2 r = richtung(flight.von, flight.nach, progress);
        // The direction turned by a right angle, used to spread the tip and the feathers to both
        // sides.
        const Vec2 q{-r.y, r.x};
        const Vec2 tail = head - r * PFEIL_LAENGE;
        canvas.disc(head, 6.5, k.alpha(0.28));
        canvas.line(tail, head, {0.22, 0.12, 0.05, 0.85}, 3.4);
        canvas.line(tail, head, k.lightened(0.45), 1.8);
        const std::array<Vec2, 3> tip = {head + r * 4.5, head - r * 1.5 + q * 2.6,
                                         head - r * 1.5 - q * 2.6};
        canvas.polygon(tip, {1.0, 1.0, 0.96, 1.0});
        canvas.line(tail + r * 5, tail + q * 3 - r, k, 1.2);
        canvas.line(tail + r * 5, tail - q * 3 - r, k, 1.2);
    } else {
        canvas.disc(head, 8, k.alpha(0.25));
        canvas.disc(head, 4, k.alpha(0.95));
        canvas.disc(head, 2, {1.0, 1.0, 0.95, 1.0});
    }
}

}  // namespace qv::view
