// Mon: the clan crest, derived from the game's run seed alone so it never
// needs storing. The seed is cut into parts (ring, core, satellites, count,
// spin, solid), the parts give the crest's English name, and the crest is
// drawn in one colour at any size; below a radius of 6 only a silhouette.
#pragma once

#include <cstdint>
#include <string>

#include "view/canvas.h"

namespace qv::view {

struct CrestParts {
    enum Ring { NONE = 0, CIRCLE = 1, DOUBLE = 2, HEX = 3 };
    enum Core { DISC = 0, TRIANGLE = 1, SQUARE = 2, TOMOE = 3, CROSS = 4, BLOSSOM = 5 };
    enum Satellite { SAT_NONE = 0, DOTS = 1, WEDGES = 2, LEAVES = 3 };

    int ring = NONE;
    int core = DISC;
    int sat = SAT_NONE;
    int count = 3;       // petals, satellites; count mod 3 + 1 tomoe commas
    double spin = 0.0;   // radians, a twelfth of a turn times 0..11
    bool solid = false;  // filled disc, triangle and square cores

    bool operator==(const CrestParts&) const = default;
};

class Mon {
public:
    static constexpr int RING_COUNT = 4;
    static constexpr int CORE_COUNT = 6;
    static constexpr int SAT_COUNT = 4;

    static CrestParts parts(int64_t seed);
    static std::string title(int64_t seed);
    static void draw(Canvas& canvas, Vec2 centre, double radius, int64_t seed, const Color& color);

    // Corners of a regular polygon: the first points straight up at spin 0.
    static std::vector<Vec2> polygon_points(Vec2 centre, double radius, int corners, double spin);

private:
    static void draw_silhouette(Canvas& canvas, Vec2 centre, double r, const CrestParts& p,
                                const Color& c);
};

// The crest contact sheet: 48 crests of the seeds start_seed + 7919 i in an
// 8 x 6 grid of 60-px cells, each with its silhouette and its name, on a
// 480 x 400 sheet whose bottom 40 px stay empty.
class MonSheet {
public:
    static constexpr int COLS = 8;
    static constexpr int ROWS = 6;
    static constexpr int CELL = 60;
    static constexpr int WIDTH = COLS * CELL;
    static constexpr int HEIGHT = ROWS * CELL + 40;
    int64_t start_seed = 0;

    void draw(Canvas& canvas) const;
};

}  // namespace qv::view
