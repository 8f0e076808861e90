/*
 * Turns a seed into a crest and paints it with plain canvas calls. Both the title and the drawing
 * start from parts(), so a name and its picture agree, and with no stored state a seed gives the
 * same crest each time. Drawing goes from ring to core to satellites, the ring deciding how large
 * the core is and whether satellites appear. The contact sheet runs many seeds through the same
 * path.
 */
#include "view/mon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::view {

namespace {

// Indexed by CrestParts::Ring, and CORE_NAME by CrestParts::Core, so the order must follow the
// enums. The words carry their own trailing space, and the empty first entry lets an unringed
// title start with the core's name.
constexpr std::array<const char*, 4> RING_PREFIX = {"", "Ringed ", "Double-ringed ", "Hexagon "};
constexpr std::array<const char*, 6> CORE_NAME = {"Disc", "Arrowhead", "Field", "Tomoe", "Cross", "Blossom"};
constexpr std::array<int, 5> COUNTS = {3, 4, 5, 6, 8};

Vec2 dir(double a) { return {std::cos(a), std::sin(a)}; }

void circle(Canvas& c, Vec2 centre, double r, int points, const Color& col, double w) {
    c.arc(centre, r, 0.0, 2 * PI, points, col, w);
}

// Takes the points by value because it appends the first one again to close the line.
void closed_outline(Canvas& c, std::vector<Vec2> pts, const Color& col, double w) {
    if (pts.size() < 2) return;
    pts.push_back(pts.front());
    c.polyline(pts, col, w);
}

void shape(Canvas& c, const std::vector<Vec2>& pts, bool filled, const Color& col, double w) {
    if (filled) c.polygon(pts, col);
    else closed_outline(c, pts, col, w);
}

}  // namespace

CrestParts Mon::parts(int64_t seed) {
    // The magnitude as an unsigned number: the most negative seed has none
    // in the signed range.
    const uint64_t s = seed < 0 ? uint64_t(0) - uint64_t(seed) : uint64_t(seed);
    CrestParts p;
    // Each part is read from the seed at its own divisor. Seed 1001 gives ring 1, core 143 % 6 =
    // 5, satellites 18 % 4 = 2, count COUNTS[3] = 6, spin 0 and not solid, titled "Ringed
    // Blossom". Changing a divisor or the order of COUNTS changes the crests of existing seeds.
    p.ring = int(s % 4);
    p.core = int((s / 7) % 6);
    p.sat = int((s / 53) % 4);
    p.count = COUNTS[(s / 311) % 5];
    p.spin = double((s / 1733) % 12) / 12.0 * 2 * PI;
    p.solid = ((s / 9871) % 3) != 0;
    return p;
}

std::string Mon::title(int64_t seed) {
    const CrestParts p = parts(seed);
    return std::string(RING_PREFIX[p.ring]) + CORE_NAME[p.core];
}

std::vector<Vec2> Mon::polygon_points(Vec2 centre, double radius, int corners, double spin) {
    std::vector<Vec2> out;
    out.reserve(corners);
    // Subtracting a quarter turn puts the first corner at the top, as y grows downwards. Zero
    // corners give an empty list; a negative number must not be passed, since reserve would throw.
    for (int k = 0; k < corners; ++k) out.push_back(centre + dir(spin + 2 * PI * k / corners - PI / 2) * radius);
    return out;
}

// Ignores ring, satellites, count and solid, which would blur at this size. A tomoe becomes a
// plain disc and a blossom has four petals whatever its count.
void Mon::draw_silhouette(Canvas& canvas, Vec2 o, double r, const CrestParts& p, const Color& col) {
    switch (p.core) {
        case CrestParts::DISC:
        case CrestParts::TOMOE: canvas.disc(o, 0.86 * r, col); break;
        case CrestParts::TRIANGLE: canvas.polygon(polygon_points(o, r, 3, p.spin), col); break;
        case CrestParts::SQUARE: canvas.polygon(polygon_points(o, 0.92 * r, 4, p.spin + PI / 4), col); break;
        case CrestParts::CROSS: {
            const double w = std::max(1.0, 0.42 * r);
            canvas.line(o + Vec2{-0.95 * r, 0}, o + Vec2{0.95 * r, 0}, col, w);
            canvas.line(o + Vec2{0, -0.95 * r}, o + Vec2{0, 0.95 * r}, col, w);
            break;
        }
        default:
            for (int i = 0; i < 4; ++i) canvas.disc(o + dir(p.spin + 2 * PI * i / 4) * (0.52 * r), 0.42 * r, col);
    }
}

void Mon::draw(Canvas& canvas, Vec2 o, double r, int64_t seed, const Color& col) {
    const CrestParts p = parts(seed);
    if (r < 6) {
        draw_silhouette(canvas, o, r, p, col);
        return;
    }
    const double w = std::max(1.0, 0.14 * r);
    switch (p.ring) {
        case CrestParts::CIRCLE: circle(canvas, o, r, 24, col, w); break;
        case CrestParts::DOUBLE:
            circle(canvas, o, r, 24, col, w);
            circle(canvas, o, 0.8 * r, 20, col, 0.7 * w);
            break;
        case CrestParts::HEX: closed_outline(canvas, polygon_points(o, r, 6, p.spin), col, w); break;
        default: break;
    }
    const bool open = p.ring == CrestParts::NONE;
    // A ring leaves the core less room: at radius 20 the core measures 8.4 inside a ring and 16
    // without one.
    const double c = open ? 0.8 * r : 0.42 * r;
    switch (p.core) {
        case CrestParts::DISC:
            if (p.solid) canvas.disc(o, c, col);
            else circle(canvas, o, c, 18, col, w);
            break;
        case CrestParts::TRIANGLE: shape(canvas, polygon_points(o, 1.15 * c, 3, p.spin), p.solid, col, w); break;
        case CrestParts::SQUARE: shape(canvas, polygon_points(o, 1.05 * c, 4, p.spin + PI / 4), p.solid, col, w); break;
        case CrestParts::TOMOE: {
            // Keeps the commas between one and three: counts 3 and 6 give 1, 4 gives 2, 5 and 8
            // give 3.
            const int n = p.count % 3 + 1;
            for (int i = 0; i < n; ++i) {
                const double a = p.spin + 2 * PI * i / n;
                canvas.disc(o + dir(a) * (0.48 * c), 0.4 * c, col);
                canvas.arc(o, 0.62 * c, a + 0.15, a + 1.5, 10, col, 0.22 * c);
            }
            break;
        }
        case CrestParts::CROSS:
            canvas.line(o + Vec2{-1.2 * c, 0}, o + Vec2{1.2 * c, 0}, col, 1.4 * w);
            canvas.line(o + Vec2{0, -1.2 * c}, o + Vec2{0, 1.2 * c}, col, 1.4 * w);
            break;
        default:
            for (int i = 0; i < p.count; ++i) canvas.disc(o + dir(p.spin + 2 * PI * i / p.count) * (0.62 * c), 0.42 * c, col);
    }
    // Satellites sit between core and ring, so an open crest, whose core fills that space, gets
    // none.
    if (p.sat == CrestParts::SAT_NONE || open) return;
    for (int i = 0; i < p.count; ++i) {
        // The extra half step sets each satellite between two petals; with a count of 4 that is 45
        // degrees.
        const double a = p.spin + 2 * PI * i / p.count + PI / p.count;
        const Vec2 q = o + dir(a) * (0.66 * r);
        if (p.sat == CrestParts::DOTS) {
            canvas.disc(q, 0.11 * r, col);
        } else if (p.sat == CrestParts::WEDGES) {
            // One corner outwards along a: the triangle's first corner points
            // up at spin 0, so it is turned by a + pi/2.
            canvas.polygon(polygon_points(q, 0.16 * r, 3, a + PI / 2), col);
        } else {
            const Vec2 d = dir(a), n{-d.y, d.x};
            const std::array<Vec2, 4> pts = {q + d * (0.2 * r), q + n * (0.09 * r), q - d * (0.2 * r), q - n * (0.09 * r)};
            canvas.polygon(pts, col);
        }
    }
}

void MonSheet::draw(Canvas& canvas) const {
    canvas.rect({0, 0, double(WIDTH), double(HEIGHT)}, {0.09, 0.09, 0.1, 1.0});
    const Color gold{0.85, 0.7, 0.35, 1.0};
    TextStyle label;
    label.size = 7;
    label.color = {0.55, 0.55, 0.58, 1.0};
    label.width = 54;
    for (int i = 0; i < COLS * ROWS; ++i) {
        const int64_t seed = start_seed + 7919 * int64_t(i);
        // Integer division gives the row. Crest 9 falls in column 1, row 1, so its centre is (90,
        // 90).
        const Vec2 centre{((i % COLS) + 0.5) * CELL, ((i / COLS) + 0.5) * CELL};
        Mon::draw(canvas, centre, 20, seed, gold);
        // Radius 4 lies below the limit of 6 in Mon::draw, so this call takes the silhouette path.
        Mon::draw(canvas, centre + Vec2{0, 22}, 4, seed, gold);
        canvas.text(centre + Vec2{-27, 27.6}, Mon::title(seed), label);
    }
}

}  // namespace qv::view
