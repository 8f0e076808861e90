/*
 * Draws the powers that are not beams as plain canvas shapes, computed anew on each call from the
 * progress p, the envelope a and a few stage points. Nothing is kept between frames but the map of
 * painted sheets, so a picture can be drawn at any p in any order. draw_arcane picks a family
 * helper by index, while draw_variant and draw_base compare the kind and return whether they
 * recognised it, which lets a caller try one after the other. Most moving parts follow one
 * pattern: a clamped, delayed share of p gives a position, and a late threshold on that share
 * starts the impact.
 */
#include "view/power_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "services/cosmetics.h"
#include "view/assets.h"

namespace qv::view {

namespace {

// The angle is in radians; with y down a growing angle turns clockwise on screen.
Vec2 dir(double t) { return {std::cos(t), std::sin(t)}; }
// The normal of a direction: points up for a direction to the right.
Vec2 normal(Vec2 d) { return {d.y, -d.x}; }
// A vector of almost no length yields the direction to the right, so a caster standing on its
// target causes no division by zero.
Vec2 unit(Vec2 v) {
    const double l = v.length();
    return l > 1e-9 ? v / l : Vec2{1, 0};
}
double clamp(double v) { return clamp01(v); }

// Entry 0 belongs to index 3, and each run of three entries colours one family.
constexpr std::array<const char*, 12> PALETTE = {"ff6b32", "5de09a", "f5d8ff", "c9a46a", "ff4938", "50bfe6",
                                                 "8fd9ff", "77e8ee", "c7eeff", "f5e18a", "9e74d9", "f28bb8"};

// The corners must come in outline order (end, side, other end, side); swapping two neighbours
// would make the outline cross itself.
void kite(Canvas& c, Vec2 a, Vec2 b, Vec2 d, Vec2 e, const Color& col) {
    const std::array<Vec2, 4> pts = {a, b, d, e};
    c.polygon(pts, col);
}

// From PI to 2 PI the sine is negative, which is upward here, so the arc is the upper half and
// stands on the centre's height.
void half_ring(Canvas& c, Vec2 centre, double r, int points, const Color& col, double w) {
    c.arc(centre, r, PI, 2 * PI, points, col, w);
}

void circle(Canvas& c, Vec2 centre, double r, int points, const Color& col, double w) {
    c.arc(centre, r, 0, 2 * PI, points, col, w);
}

void comets(Canvas& c, int v, double p, double a, Vec2 x, double foot, const Color& col) {
    const int count = v == 0 ? 1 : v == 1 ? 3 : 6;
    for (int k = 0; k < count; ++k) {
        // Landing points lie 13 apart and centred on the target: three comets land at -13, 0 and
        // 13.
        const Vec2 e{x.x + (k - (count - 1) / 2.0) * 13, foot + 1};
        // Comet k starts 0.035 k later and falls for 0.62 of the progress, so the last of six
        // lands at p = 0.175 + 0.62 = 0.795.
        const double fall = clamp((p - 0.035 * k) / 0.62);
        // The remaining offset shrinks with the square of the fall, so the comet speeds up and
        // stands exactly on e at fall 1. Halfway through, it still has 75% of the way to go.
        const Vec2 pos = e + Vec2{-42.0 + 3 * k, -64} * (1 - fall * fall);
        c.line(pos - Vec2{18, 24}, pos, col.alpha(0.65 * a), 3);
        c.disc(pos, 4 + v, col.lightened(0.35).alpha(a));
        // The ring grows from radius 4 to about 16 and then keeps that size, because fall stays at
        // 1; only the envelope fades it.
        if (fall > 0.86) half_ring(c, e, 4 + 85 * (fall - 0.86), 18, col.alpha(a), 1.5);
    }
}

void breakers(Canvas& c, int v, double p, double a, Vec2 x, double foot, const Color& col) {
    // Variant 2 is three rings round the target point; the others are spikes on the foot line,
    // three for v = 0 and five for v = 1.
    if (v == 2) {
        for (int k = 0; k < 3; ++k) half_ring(c, x, 9 + 9 * k + 8 * p, 24, col.alpha((1 - 0.2 * k) * a), 2);
        return;
    }
    const int count = 3 + 2 * v;
    for (int k = 0; k < count; ++k) {
        const double sx = x.x + (k - (count - 1) / 2.0) * 10;
        // Heights alternate between 12 and 25, and the spikes are fully up at p = 1/6.
        const double h = (12 + 13 * (k % 2)) * std::min(1.0, 6 * p);
        const std::array<Vec2, 3> tri = {Vec2{sx - 5, foot}, Vec2{sx, foot - h}, Vec2{sx + 5, foot}};
        c.polygon(tri, col.alpha(0.82 * a));
    }
}

void shards(Canvas& c, int v, double p, double a, Vec2 x, const Color& col) {
    const int count = v == 0 ? 5 : v == 1 ? 7 : 10;
    for (int k = 0; k < count; ++k) {
        // The even spacing 2 PI / count closes the circle, and the added share of p turns it as a
        // whole, by 2 radians for variant 2 and 0.4 for the others.
        const double t = k * 2 * PI / count + p * (v == 2 ? 2.0 : 0.4);
        const Vec2 d = dir(t), m = normal(d);
        const Vec2 q = x + d * (10 + 7 * v);
        kite(c, q + d * 9, q + m * 3, q - d * 6, q - m * 3, col.alpha(0.82 * a));
    }
    circle(c, x, 8 + 8 * v, 28, col.lightened(0.35).alpha(a), 1.4);
}

void orbiters(Canvas& c, int v, double p, double a, Vec2 x, const Color& col) {
    const int count = v == 0 ? 5 : v == 1 ? 4 : 8;
    for (int k = 0; k < count; ++k) {
        const double t = k * 2 * PI / count + p * (v == 0 ? 5.0 : 1.2);
        const Vec2 d = dir(t);
        const Vec2 q = x + d * (13 + 5 * v);
        // Variant 1 draws four spokes instead of discs, from 8 to 28 units off the centre, since q
        // lies at 18.
        if (v == 1) {
            c.line(q - d * 10, q + d * 10, col.alpha(a), 2.4);
            continue;
        }
        c.disc(q, v == 0 ? 3 : 4.5, col.alpha(0.82 * a));
        // The arc is centred on the angle t, so it bows round the side of the disc that faces away
        // from the target.
        if (v == 2) c.arc(q, 7, t - 0.7, t + 0.7, 8, col.lightened(0.35).alpha(a), 1.4);
    }
}

// Comets of ameya's variants: count 1 (r 11) or 3 (r 6).
void big_comets(Canvas& c, int count, double r, double p, double a, Vec2 x, double foot) {
    // This is the same vector as the start offset below, so the tail lies along the flight path;
    // change both together.
    const Vec2 d = unit({60, 74}), m = normal(d);
    for (int k = 0; k < count; ++k) {
        const double t = clamp((p - 0.08 * k) / 0.65);
        const Vec2 e{x.x + (k - (count - 1) / 2.0) * 24, foot + 1};
        const Vec2 q = e - Vec2{60, 74} * (1 - t * t);
        kite(c, q - d * (5 * r), q + m * r, q + d * r, q - m * r, {1.0, 0.23, 0.04, 0.55 * a});
        c.disc(q, r, {1.0, 0.52, 0.1, a});
        c.disc(q, r / 2, {1.0, 0.94, 0.66, a});
        // Seven rays fan over the upper half circle. Their length follows p and not t, so they go
        // on growing after the comet has landed.
        if (t > 0.85) {
            for (int j = 0; j <= 6; ++j) {
                const Vec2 s = dir(PI + j * PI / 6);
                c.line(e + s * 7, e + s * (12 + 16 * p), {1.0, 0.69, 0.25, a}, 2);
            }
        }
    }
}

// The shard points to the right whatever the flight direction, with its tip 12 units ahead of q
// and its tail 11 behind.
void frost_shard(Canvas& c, Vec2 q, double a) {
    const std::array<Vec2, 4> pts = {q + Vec2{12, 0}, q + Vec2{-4, -4}, q - Vec2{11, 0}, q + Vec2{-4, 4}};
    c.polygon(pts, {0.39, 0.8, 1.0, a});
    c.line(q - Vec2{10, 0}, q + Vec2{10, 0}, {0.9, 1.0, 1.0, a}, 1.2);
}

// The frame must be 0 to 5, as it is not clamped here. Without a sheet nothing is drawn, and the
// shapes round it still appear.
void painted(Canvas& c, const char* path, int frame, const Rect& dst, double a) {
    const Texture sheet = PowerArt::painted_sheet(path);
    if (!sheet) return;
    const double fw = double(sheet->width()) / PowerArt::PAINTED_FRAMES;
    c.texture_rect(sheet, dst, {frame * fw, 0, fw, double(sheet->height())}, Color::white(a));
}

std::map<std::string, Texture>& sheets() {
    static std::map<std::string, Texture> s;
    return s;
}

}  // namespace

// The texture is returned by value, so no caller holds a reference into the map when forget_sheets
// clears it.
Texture PowerArt::painted_sheet(const char* path) {
    auto& s = sheets();
    if (auto it = s.find(path); it != s.end()) return it->second;
    return s.emplace(path, Assets::load(path)).first->second;
}

// The next request for a path goes back to Assets, also for one that gave no picture before.
void PowerArt::forget_sheets() { sheets().clear(); }

// The half width at point i is w * sin(PI * i / (n - 1)): with 25 points, point 12 has the full w
// and point 6 about 0.71 w. The taper goes by index and not by distance, so points should be
// evenly spaced. Two points draw nothing, since both are ends.
void PowerArt::ribbon(Canvas& canvas, std::span<const Vec2> pts, double w, const Color& c) {
    const std::size_t n = pts.size();
    if (n < 2) return;
    for (std::size_t i = 1; i < n; ++i) {
        const Vec2 seg = pts[i] - pts[i - 1];
        // A segment shorter than about 0.03 units has no dependable direction. Skipping it leaves
        // the later widths alone, as they depend on i only.
        if (seg.x * seg.x + seg.y * seg.y < 0.001) continue;
        const double s0 = std::sin(PI * double(i - 1) / double(n - 1));
        const double s1 = std::sin(PI * double(i) / double(n - 1));
        // Both ends tapered to nothing: nothing to fill.
        if (s0 < 1e-9 && s1 < 1e-9) continue;
        // Each quad uses the normal of its own segment, so neighbours do not quite share corners
        // on a bend; closely sampled points keep that unseen.
        const Vec2 m = normal(unit(seg)) * w;
        const std::array<Vec2, 4> quad = {pts[i - 1] + m * s0, pts[i] + m * s1, pts[i] - m * s1, pts[i - 1] - m * s0};
        canvas.polygon(quad, c);
    }
}

Color PowerArt::arcane_palette(int index) {
    if (index < 3 || index > 14) return Color::white();
    return Color::hex(PALETTE[index - 3]);
}

void PowerArt::draw_arcane(Canvas& canvas, int index, double p, double a, Vec2 o, Vec2 x, double foot) {
    (void)o;
    // The guard also keeps the family within 1 to 4, which is why the default branch below can
    // stand for family 4.
    if (index < 3 || index > 14) return;
    const Color base = arcane_palette(index);
    const services::CosmeticsColor shifted = services::Cosmetics::power_color({base.r, base.g, base.b, base.a});
    // The alpha is set to 1 here because the helpers put in their own from the envelope.
    const Color col{shifted.r, shifted.g, shifted.b, 1.0};
    // Index 10, for example, gives family 3 and variant 1: seven shards in the palette's entry 7.
    const int family = index / 3, v = index % 3;
    switch (family) {
        case 1: comets(canvas, v, p, a, x, foot, col); break;
        case 2: breakers(canvas, v, p, a, x, foot, col); break;
        case 3: shards(canvas, v, p, a, x, col); break;
        default: orbiters(canvas, v, p, a, x, col); break;
    }
}

bool PowerArt::draw_variant(Canvas& c, std::string_view kind, int variant, double p, double a, Vec2 o,
                            Vec2 x, double foot) {
    // This and the last return come before anything is drawn, so after a false the caller can draw
    // the base art on a clean start.
    if (variant != 1 && variant != 2) return false;
    // The flight leaves at p = 0.08 and arrives at p = 0.63.
    const double tv = clamp((p - 0.08) / 0.55);
    const Vec2 d = unit(x - o), n = normal(d);
    const Vec2 along = o + (x - o) * tv;
    if (kind == "feuer") {
        const Color fire{1.0, 0.3, 0.06, 1.0};
        if (variant == 1) {
            const double r = 11;
            // The path bows by up to 8 units at half way, against the normal, which is downward
            // for a shot to the right.
            const Vec2 q = along + n * (std::sin(PI * tv) * -8);
            kite(c, q - d * (4 * r), q + n * (0.75 * r), q + d * r, q - n * (0.75 * r), fire.alpha(0.3 * a));
            c.disc(q, 1.4 * r, fire.alpha(0.16 * a));
            c.disc(q, r, fire.alpha(0.85 * a));
            c.disc(q + d * 2, 0.52 * r, {1.0, 0.87, 0.4, a});
            c.arc(q, r + 3, 8 * p, 8 * p + 1.4 * PI, 22, fire.alpha(a), 1.5);
        } else {
            for (int k = 0; k < 5; ++k) {
                std::vector<Vec2> pts;
                for (int i = 0; i <= 20; ++i) {
                    const double u = i / 20.0;
                    // The factor u * tv stretches the whole strand as it flies. The last term fans
                    // the five strands out to -8 to 8 at the tip, and the phase 15 u - 20 p makes
                    // the waves run towards it.
                    pts.push_back(o + (x - o) * (u * tv) + n * (3 * std::sin(15 * u - 20 * p + k) + (k - 2) * u * 4));
                }
                ribbon(c, pts, 3.5, {1.0, 0.25 + 0.13 * k, 0.06, 0.7 * a});
            }
        }
        if (tv > 0.85) circle(c, x, 8 + 130 * (tv - 0.85), 28, fire.alpha(a), 2);
        return true;
    }
    if (kind == "nagi") {
        const double vert = variant == 1 ? 0.8 : 0.32;
        for (int k = 0; k < 6; ++k) {
            const double rho = 8 + 2.2 * k;
            std::vector<Vec2> pts;
            for (int i = 0; i <= 26; ++i) {
                const double t = (i / 26.0) * 1.7 * PI + 10 * p + 0.6 * k;
                Vec2 off{rho * std::cos(t), vert * rho * std::sin(t)};
                // Rings of radius 8 to 19 are stacked from 19 below the path to 16 above it, which
                // makes a funnel that widens upwards.
                if (variant == 2) off.y += 19 - 7 * k;
                pts.push_back(along + off);
            }
            ribbon(c, pts, 1.5, {0.4 + 0.08 * k, 1.0, 0.78, 0.8 * a});
        }
        return true;
    }
    if (kind == "ameya") {
        if (variant == 1) big_comets(c, 1, 11, p, a, x, foot);
        else big_comets(c, 3, 6, p, a, x, foot);
        return true;
    }
    if (kind == "frost") {
        for (int k = 0; k < 5; ++k) {
            // Variant 1 is a slanted row trailing to the left of the flight point; variant 2 is a
            // ring of radius 14 that turns.
            const Vec2 q = variant == 1 ? along + Vec2{-9.0 * k, 6.0 * (k - 2)} : along + dir(k * 2 * PI / 5 + 7 * p) * 14;
            frost_shard(c, q, a);
        }
        return true;
    }
    if (kind == "iai") {
        const int count = variant == 1 ? 2 : 3;
        const Vec2 z{x.x, foot - 20};
        for (int k = 0; k < count; ++k) {
            const double t = clamp((p - 0.1 * k) / 0.45);
            std::vector<Vec2> pts;
            for (int i = 0; i <= 24; ++i) {
                const double u = i / 24.0;
                Vec2 q = o + (z + Vec2{14, 0} - o) * (u * t);
                // Even and odd cuts slant in opposite ways, 22 units to each side of the middle,
                // so they cross.
                q.y += (u - 0.5) * (k % 2 == 0 ? 44 : -44) + 3 * k;
                pts.push_back(q);
            }
            // The wide, dim ribbon goes first so that the narrow, bright one lies on it as its
            // core.
            ribbon(c, pts, 3, {1.0, 0.59, 0.16, 0.55 * a});
            ribbon(c, pts, 1.3, {1.0, 0.97, 0.81, a});
        }
        return true;
    }
    return false;
}

bool PowerArt::draw_base(Canvas& c, std::string_view kind, double p, double a, Vec2 o, Vec2 x, double foot) {
    const double tb = clamp((p - 0.08) / 0.42);
    if (kind == "feuer") {
        c.rect({x.x - 29, foot - 4, 58, 5}, {1.0, 0.27, 0.04, std::min(1.0, 1.8 * a)});
        // The six frames loop three times over the whole progress.
        const int frame = int(std::floor(18 * p)) % 6;
        // The flame reaches its full 43 units at p = 1/9; its lower edge stays at foot + 1 because
        // the top is moved by the same h.
        const double h = 43 * std::min(1.0, 9 * p);
        if (h > 0) painted(c, FIRE_SHEET, frame, {x.x - 36, foot + 1 - h, 72, h}, a);
        return true;
    }
    if (kind == "frost") {
        c.rect({x.x - 35, foot - 4, 70, 5}, {0.28, 0.69, 0.94, std::min(1.0, 1.8 * a)});
        // The ice plays once and holds its last frame, as p = 1 would otherwise give frame 6.
        const int frame = std::min(5, int(std::floor(6 * p)));
        painted(c, ICE_SHEET, frame, {x.x - 35, foot - 51, 70, 52}, a);
        return true;
    }
    if (kind == "nagi") {
        for (int k = 0; k < 3; ++k) {
            // Each crescent trails the one before by 0.12 of the way, so the third ends at 76% of
            // it when the first is at the target.
            const Vec2 centre = o + (x - o) * clamp(tb - 0.12 * k);
            std::vector<Vec2> pts;
            for (int i = 0; i <= 24; ++i) {
                const double t = lerp(-1.35, 1.35, i / 24.0);
                pts.push_back(centre + Vec2{(12 + 3 * k) * std::cos(t), (22 + 4 * k) * std::sin(t)});
            }
            ribbon(c, pts, 3 - 0.6 * k, {0.4 + 0.15 * k, 1.0, 0.76, (1 - 0.2 * k) * a});
        }
        for (int k = 0; k < 5; ++k) {
            // The streaks wrap round by fmod, independent of tb: p = 0.5 and k = 1 give 1.09, so
            // that streak is at 9% of the way again.
            const Vec2 q = o + (x - o) * std::fmod(1.8 * p + 0.19 * k, 1.0) + Vec2{0, 17 * std::sin(2 * k + 4 * p)};
            c.line(q - Vec2{9, 0}, q, {0.6, 1.0, 0.85, 0.6 * a}, 1);
        }
        return true;
    }
    if (kind == "ameya") {
        const Vec2 d = unit({37, 67}), m = normal(d);
        for (int k = 0; k < 4; ++k) {
            const double t = clamp((p - 0.06 * k) / 0.62);
            const Vec2 e{x.x + (k - 1.5) * 16, foot + 1};
            const Vec2 q = e + Vec2{-37, -67} * (1 - t * t);
            kite(c, q - d * 30, q + m * 4, q + d * 5, q - m * 4, {1.0, 0.32, 0.08, 0.75 * a});
            c.line(q - d * 15, q, {1.0, 0.88, 0.52, a}, 2);
            if (t > 0.85) half_ring(c, e, 5 + 80 * (t - 0.85), 18, {1.0, 0.64, 0.25, a}, 1.5);
        }
        return true;
    }
    if (kind == "iai") {
        const Vec2 z{x.x, foot - 20};
        // The head starts fast and slows down: at tb = 0.5 it has covered 75% of the way.
        const Vec2 head = o + (z - o) * (1 - (1 - tb) * (1 - tb));
        std::vector<Vec2> pts;
        for (int i = 0; i <= 24; ++i) {
            const double u = i / 24.0;
            pts.push_back(o + (head + Vec2{16, 0} - o) * u + Vec2{0, -16 + 29 * u - 8 * std::sin(PI * u)});
        }
        ribbon(c, pts, 4, {1.0, 0.65, 0.2, 0.65 * a});
        ribbon(c, pts, 1.7, {1.0, 0.96, 0.78, a});
        // The closing crescent starts while the head is still about 18% short of the target, so
        // the two movements overlap.
        if (p > 0.32) {
            std::vector<Vec2> arc;
            for (int i = 0; i <= 19; ++i) {
                const double t = lerp(-1.4, 1.1, i / 19.0);
                arc.push_back(z + Vec2{13 * std::cos(t), 27 * std::sin(t)});
            }
            ribbon(c, arc, 2.2, {1.0, 0.89, 0.52, a});
        }
        return true;
    }
    return false;
}

}  // namespace qv::view
