// Drawing of the effect records (the procedural kinds and the pixel sheets),
// flights, sparks, loot boxes, comets, the chest with its bubble and the
// floating texts, in stage units.
#include <algorithm>
#include <array>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_fx.h"
#include "view/assets.h"
#include "view/ease.h"
#include "view/icon_atlas.h"
#include "view/vfx_projektil.h"

namespace qv::view {

using namespace arena;

namespace {

// Snaps a point to whole stage units; the small squares, the explosion's chunks and the healing
// cross go through it so that they step from unit to unit instead of gliding.
Vec2 rnd(Vec2 p) { return {std::round(p.x), std::round(p.y)}; }
void square(Canvas& c, Vec2 p, double side, const Color& col) {
    c.rect({p.x, p.y, side, side}, col);
}
void centred_rect(Canvas& c, Vec2 centre, double w, double h, const Color& col) {
    c.rect({centre.x - w / 2, centre.y - h / 2, w, h}, col);
}

// The radii are multiples of b, and the callers let b grow with age too, so the growth compounds:
// for "schockwelle" b goes from 3 to 11, and the outer ring from 0.45 * 3 = 1.35 to 1.8 * 11 =
// 19.8.
void two_rings(Canvas& c, Vec2 pos, double age, double rest, double b) {
    ArenaFx::ground_ring(c, pos, b * (0.45 + 1.35 * age), {1.0, 0.68, 0.3, 0.3 * rest}, 1);
    ArenaFx::ground_ring(c, pos, b * (0.2 + 0.95 * age), {1.0, 0.97, 0.88, 0.4 * rest}, 0.7);
}

// The arcs run from -0.7 PI to 0.7 PI, which leaves 0.6 PI (108 degrees) of the circle open. As in
// two_rings, s already grows in the caller, so "levelring" ends at an outer radius of 22 * 1.8 =
// 39.6.
void level_arcs(Canvas& c, Vec2 pos, double age, double rest, double s, const Color& outer) {
    const auto a = Canvas::arc_points(pos, s * (0.45 + 1.35 * age), s * (0.45 + 1.35 * age), -0.7 * PI, 0.7 * PI, 18);
    c.polyline(a, outer, 4);
    const auto b = Canvas::arc_points(pos, s * (0.2 + 0.95 * age), s * (0.2 + 0.95 * age), -0.7 * PI, 0.7 * PI, 18);
    c.polyline(b, {1.0, 0.98, 0.92, 0.9 * rest}, 1.5);
}

void pixel_explosion(Canvas& c, Vec2 pos, double age, double rest, bool boss) {
    const double W = boss ? 64 : 30;
    const int n = boss ? 26 : 14;
    const double base = boss ? 7 : 4, ring_w = boss ? 3 : 2;
    // The dark cloud's radius ri grows from 0.22 W to 0.62 W while the bright core rf shrinks from
    // 0.3 W to nothing. Both discs are centred one radius above pos, so they stand on the ground
    // line at any size.
    const double ri = W * (0.22 + 0.4 * age), rf = W * 0.3 * (1 - age);
    c.disc(pos - Vec2{0, ri}, ri, {0.07, 0.04, 0.06, 0.55 * rest});
    c.disc(pos - Vec2{0, rf}, rf, {1.0, 0.95, 0.8, rest});
    static const Color COLS[3] = {Color::hex("fff1c4"), Color::hex("f2b94b"), Color::hex("e0482f")};
    for (int i = 0; i < n; ++i) {
        // Angle, distance and size come from i alone through the remainders, not from a random
        // source, so a chunk keeps its own path from frame to frame and the burst still looks
        // uneven.
        const double w = i * 2 * PI / n + (i % 3) * 0.21;
        const double d = W * (0.08 + 0.07 * (i % 5) + age * (0.75 + 0.15 * (i % 4)));
        // Chunks halve in size over the effect and odd ones are half as big again: for the small
        // explosion an even chunk goes from 4 to 2 and an odd one from 6 to 3.
        const double g = std::round(base * (1 - 0.5 * age) * (1 + 0.5 * (i % 2)));
        // The age * age term is the fall: at age 1 it pulls a chunk down by half of W, 15 units
        // for the small explosion.
        Vec2 q = rnd(pos - Vec2{0, ri} + Vec2{std::cos(w), std::sin(w)} * d + Vec2{0, age * age * W * 0.5});
        // Must follow the fall: it holds the chunk's lower edge at pos.y, so pieces come to lie on
        // the ground instead of sinking through it.
        q.y = std::min(q.y, pos.y - g / 2);
        c.disc(q, g / 2, COLS[i % 3].alpha(rest));
    }
    ArenaFx::ground_ring(c, pos, W * (0.3 + age), {1.0, 0.88, 0.55, 0.85 * rest}, ring_w);
}

void afterglow(Canvas& c, Vec2 pos, double age, double rest, bool frost, double motion) {
    const Color core = frost ? Color{0.7, 0.92, 1.0, 1} : Color{1.0, 0.55, 0.12, 1};
    const Color bright = frost ? Color{0.92, 1.0, 1.0, 1} : Color{1.0, 0.88, 0.45, 1};
    const auto patch = Canvas::ellipse_points(pos + Vec2{0, -3.5}, 15, 3.5, 16);
    c.polygon(patch, frost ? Color{0.55, 0.85, 1.0, 0.3 * rest} : Color{0.08, 0.05, 0.04, 0.45 * rest});
    for (int i = 0; i < 4; ++i) {
        const double x = pos.x + (i - 2) * 6 + 3;
        // Swings between 0.2 and 1, so a tongue never quite vanishes by flickering. It runs on the
        // shared motion clock and not on age, with 1.9 * i putting the four tongues out of step.
        const double flicker = 0.6 + 0.4 * std::sin(23 * motion + 1.9 * i);
        // Rest shrinks the height as well as the alpha below, so the tongues sink into the ground
        // while they fade. The unflickered heights alternate between 9 and 14.
        const double H = (9 + 5 * (i % 2)) * flicker * rest;
        c.line({x, pos.y}, {x, pos.y - H}, core.alpha(0.8 * rest), 3);
        c.line({x, pos.y}, {x, pos.y - 0.55 * H}, bright.alpha(rest), 1.4);
    }
    for (int i = 0; i < 5; ++i)
        square(c, rnd({pos.x + (i - 2) * 5 + 2.5 * std::sin(9 * age + i), pos.y - 4 - age * (26 + 6 * i)}), 2,
               bright.alpha(rest));
}


namespace popup {
double _txt(Canvas& c, Vec2 base, const std::string& text, const TextStyle& look);
}

// A floating text's one draw (its glow, then its face): in the given look,
// kept as a picture since it comes back frame after frame; returns its
// measured width.
double popup::_txt(Canvas& c, Vec2 base, const std::string& text, const TextStyle& look) {
    c.text_cached(base, text, look);
    return c.text_width(text, look.size);
}
}  // namespace

void ArenaFx::ground_ring(Canvas& c, Vec2 p, double r, Color col, double width) {
    // The ring is a flat ellipse, 0.18 times as high as wide. The floor of 1 keeps a small ring
    // from collapsing into a line; it takes effect below a radius of about 5.6.
    const double ry = std::max(1.0, 0.18 * r);
    std::array<Vec2, 25> pts;
    for (int i = 0; i < 25; ++i) {
        const double a = 2 * PI * i / 24;
        // The centre lies ry above p.y, so the ring's lowest point touches p.y exactly. With r =
        // 20, ry is 3.6 and the ring covers p.y - 7.2 to p.y.
        pts[std::size_t(i)] = {p.x + r * std::cos(a), p.y - ry + ry * std::sin(a)};
    }
    // The last angle is a full turn, but its sine and cosine carry rounding errors; copying the
    // first point closes the line exactly.
    pts[24] = pts[0];
    c.polyline(pts, col, width);
}

// Picks the drawing by the art key. Shapes are computed afresh from age and rest, and nothing is
// stored between frames. A key that matches no branch draws nothing, so a new kind needs its own
// branch here.
void ArenaFx::draw_procedural(Canvas& c, const VfxRecord& r, const Texture& flare) const {
    const double rest = r.rest(), age = r.age();
    const Vec2 pos = r.pos;
    const std::string& k = r.art;
    if (k == "komet") {
        // The fall takes the first 65 percent of age; after that travel stays at 1 and the rest of
        // the time belongs to the impact ring.
        const double travel = std::min(1.0, age / 0.65);
        const double rad = 7 + 3 * travel;
        Vec2 head = (pos + Vec2{-64, -80}) + (Vec2{64, 80}) * travel;
        // On landing the head is raised by its radius (10 by then), so that the ball lies on pos
        // instead of being centred on it.
        if (travel >= 1) head = pos - Vec2{0, rad};
        const Vec2 tail = Vec2{-32, -40} * (1 - 0.45 * travel);
        c.line(head + tail, head, {1.0, 0.3, 0.05, 0.65 * rest}, 12);
        c.line(head + tail * 0.75, head, {1.0, 0.72, 0.18, rest}, 5);
        c.disc(head, rad, {1.0, 0.44, 0.08, rest});
        c.disc(head, 3.5, {1.0, 0.97, 0.78, rest});
        // Starts at radius 10 on impact and reaches 10 + 70 * 0.35 = 34.5 at age 1.
        if (age >= 0.65) ground_ring(c, pos, 10 + 70 * (age - 0.65), {1.0, 0.63, 0.16, rest}, 2);
    } else if (k == "windboe") {
        for (int i = 0; i < 3; ++i) {
            const auto a = Canvas::arc_points(pos + Vec2{(i - 1) * 8.0, -5.0 * i}, 10 + 19 * age, 10 + 19 * age,
                                              -0.8 * PI + 4 * age, 0.5 * PI + 4 * age, 24);
            c.polyline(a, {0.56, 1.0, 0.86, 0.85 * rest}, 1.8);
        }
    } else if (k == "blitz") {
        const std::array<Vec2, 6> z = {pos + Vec2{-10, -22}, pos + Vec2{-3, -11}, pos + Vec2{-7, -11},
                                       pos + Vec2{3, 2},     pos + Vec2{0, -7},   pos + Vec2{10, 5}};
        c.polyline(z, {0.72, 0.88, 1.0, rest}, 2);
    } else if (k == "schockwelle") {
        two_rings(c, pos, age, rest, 3 + 8 * age);
    } else if (k == "wellenring") {
        two_rings(c, pos, age, rest, 3 + 6 * age);
    } else if (k == "funkenregen") {
        for (int i = 0; i < 5; ++i) {
            const double dx = (i - 2) * 5.0;
            // Drops further out fall faster: the middle one covers 12 units by age 1, the outer
            // two (dx of 10) cover 15.
            const Vec2 q = pos + Vec2{dx, -7 + age * (12 + 0.3 * std::abs(dx))};
            c.line(q, q + Vec2{-1.5, 4}, {1.0, 0.86, 0.44, rest}, 1.2);
        }
    } else if (k == "staubwolke" || k == "bossrauch") {
        const bool boss = k == "bossrauch";
        for (int i = 0; i < 4; ++i) {
            const double rad = boss ? 4 + 3 * age : 2 + 4 * age;
            // The first puff stays on the ground. The boss smoke's other puffs climb at different
            // speeds, those of the plain dust at the same one.
            const double rise = i == 0 ? 0 : (boss ? age * (8 + 3 * i) : 5 * age);
            // Subtracting rad puts the puff's lower edge on pos.y before any rise, so a growing
            // puff does not dip below the ground.
            c.disc(pos + Vec2{(i - 2) * (boss ? 7.0 : 4.0), -rad - rise}, rad,
                   boss ? Color{0.16, 0.12, 0.2, 0.35 * rest} : Color{0.66, 0.54, 0.38, 0.22 * rest});
        }
    } else if (k == "bluttropfen") {
        for (int i = 0; i < 3; ++i) c.disc(pos + Vec2{(i - 1) * 4.0, age * (8 + 3 * i)}, 1.4, {0.82, 0.12, 0.12, 0.8 * rest});
    } else if (k == "frostsplitter") {
        for (int i = 0; i < 3; ++i) {
            const Vec2 q = pos + Vec2{(i - 1) * 6.0, -8 * age};
            c.line(q + Vec2{-2, -4}, q + Vec2{2, 4}, {0.55, 0.88, 1.0, rest}, 1.5);
        }
    } else if (k == "todesblitz") {
        const double rr = 5 + 7 * age;
        // Without a flare texture a plain disc stands in, with a lower alpha.
        if (flare)
            c.texture_full(flare, {pos.x - rr, pos.y - rr, 2 * rr, 2 * rr}, {1.0, 0.82, 0.48, 0.45 * rest});
        else
            c.disc(pos, rr, {1.0, 0.82, 0.48, 0.35 * rest});
    } else if (k == "seelenlichter") {
        for (int i = 0; i < 3; ++i)
            c.disc(pos + Vec2{(i - 1) * 6 + 2 * std::sin(6 * age + i), -age * (16 + 4 * i)}, 2, {0.62, 0.88, 1.0, 0.72 * rest});
    } else if (k == "pixelexplosion" || k == "pixelexplosion_boss") {
        pixel_explosion(c, pos, age, rest, k == "pixelexplosion_boss");
    } else if (k == "levelring") {
        level_arcs(c, pos, age, rest, 8 + 14 * age, {0.45, 1.0, 0.62, 0.8 * rest});
    } else if (k == "ligaglanz") {
        level_arcs(c, pos, age, rest, 8 + 10 * age, {0.92, 0.74, 1.0, 0.65 * rest});
    } else if (k == "heilfunken") {
        const double L = 5 + 8 * age;
        for (int i = 0; i < 4; ++i) {
            const Vec2 d{std::cos(i * PI / 2), std::sin(i * PI / 2)};
            c.line(pos + d * (0.4 * L), pos + d * L, {0.38, 1.0, 0.64, rest}, 1.4);
        }
    } else if (k == "bildschirmrot") {
        const auto pts = Canvas::arc_points(pos, 16 + 14 * age, 16 + 14 * age, 0, 2 * PI, 24);
        c.polyline(pts, {0.82, 0.08, 0.08, 0.55 * rest}, 1.5);
    } else if (k == "lichtsaeule") {
        // Fades in over the first 12 percent of age, then follows rest.
        const double h = std::min(1.0, age / 0.12) * rest;
        const double B = 30 * (1 - 0.55 * age);
        // The column reaches from the stage's zero line down to pos.y in ten strips, since one
        // rect has a single colour and the fade at the top needs several.
        const double seg = pos.y / 10;
        for (int s = 0; s < 10; ++s) {
            // Measured at the strip's middle: the top three strips are dimmed, and from the fourth
            // (0.35, past the 0.32 edge) the light is full.
            const double sf = smoothstep(0, 0.32, (s + 0.5) / 10);
            const double y = s * seg;
            c.rect({pos.x - B / 2, y, B, seg}, {1.0, 0.7, 0.18, 0.45 * h * sf});
            c.rect({pos.x - 0.3 * B, y, 0.6 * B, seg}, {1.0, 0.84, 0.36, 0.65 * h * sf});
            c.rect({pos.x - 0.12 * B, y, 0.24 * B, seg}, {1.0, 0.99, 0.9, h * sf});
        }
        c.rect({pos.x - 20 - 10 * age, pos.y - 2, 40 + 20 * age, 3}, {1.0, 0.9, 0.55, h});
        for (int i = 0; i < 6; ++i) square(c, rnd({pos.x + (i - 3) * 5 + 2, pos.y - age * (30 + 9 * i)}), 2, {1.0, 0.96, 0.72, h});
    } else if (k == "goldkuppel") {
        // The dome opens over the first 15 percent of age. The square root holds its brightness
        // longer: with rest at 0.25, kk is still 0.5.
        const double o = std::min(1.0, age / 0.15), kk = std::sqrt(rest);
        if (o > 0.05) {
            std::array<Vec2, 17> dome, rib;
            for (int i = 0; i <= 16; ++i) {
                // From PI to 2 PI the sine is zero or negative, and y grows downwards, so the 17
                // points form the upper half of an ellipse from the left foot over the top to the
                // right foot.
                const double w = PI + (i / 16.0) * PI;
                dome[std::size_t(i)] = pos + Vec2{28 * std::cos(w), 46 * std::sin(w)} * o;
                rib[std::size_t(i)] = pos + Vec2{12 * std::cos(w), 46 * std::sin(w)} * o;
            }
            c.polygon(dome, {1.0, 0.8, 0.3, 0.32 * kk});
            c.polyline(rib, {1.0, 0.9, 0.55, 0.45 * kk}, 1.2);
            c.polyline(dome, {1.0, 0.84, 0.36, kk}, 3);
            c.rect({pos.x - 30 * o, pos.y - 1, 60 * o, 2}, {1.0, 0.9, 0.55, kk});
            // A glint hops along the dome's 17 points and starts over at the left foot: at age
            // 0.25 it is on point 10, at age 0.5 on 20 % 17 = 3.
            const int gi = int(std::floor(40 * age)) % 17;
            centred_rect(c, dome[std::size_t(gi)], 4, 4, {1.0, 1.0, 0.9, kk});
        }
    } else if (k == "heilkreis") {
        const double o = std::min(1.0, age / 0.2);
        if (o > 0.05) {
            std::array<Vec2, 32> e;
            for (int i = 0; i < 32; ++i) {
                const double w = (i / 32.0) * 2 * PI;
                // The centre rises together with the ellipse's half height, so the front edge
                // stays on pos.y while the circle opens.
                e[std::size_t(i)] = pos + Vec2{0, -7 * o} + Vec2{26 * std::cos(w), 7 * std::sin(w)} * o;
            }
            c.polygon(e, {0.3, 1.0, 0.45, 0.25 * rest});
            // The fill takes the 32 corners as they are; the outline needs the first corner again
            // as a 33rd point, or a gap would remain.
            std::array<Vec2, 33> closed;
            std::copy(e.begin(), e.end(), closed.begin());
            closed[32] = e[0];
            c.polyline(closed, {0.45, 1.0, 0.55, rest}, 2);
        }
        // The cross is rounded once here and its four bars share that centre, so the light bars
        // cannot drift against the green ones.
        const Vec2 pc = rnd(pos + Vec2{0, -34 - 18 * age});
        centred_rect(c, pc, 16, 6, {0.2, 0.85, 0.35, rest});
        centred_rect(c, pc, 6, 16, {0.2, 0.85, 0.35, rest});
        centred_rect(c, pc, 12, 2, {0.85, 1.0, 0.88, rest});
        centred_rect(c, pc, 2, 12, {0.85, 1.0, 0.88, rest});
        for (int i = 0; i < 4; ++i) square(c, rnd({pos.x + (i - 2) * 9 + 4, pos.y - 4 - age * (14 + 7 * i)}), 2, {0.55, 1.0, 0.62, rest});
    } else if (k == "einschlagblitz") {
        // A record without gross counts as 1, which lets the radius run from 7 to 23; gross 2
        // doubles both. Without a flare just the bright core below is drawn.
        const double R = (7 + 16 * Ease::out_cubic(age)) * r.gross.value_or(1.0);
        const Color f = r.farbe.value_or(Color::white());
        if (flare) c.texture_full(flare, {pos.x - R, pos.y - R, 2 * R, 2 * R}, f.alpha(0.9 * rest));
        c.disc(pos, 0.32 * R, {1.0, 1.0, 0.95, rest});
    } else if (k == "glutrest") {
        const Color f = r.farbe.value_or(Color{1.0, 0.6, 0.2, 1});
        for (int i = 0; i < 4; ++i)
            square(c, rnd({pos.x + (i - 2) * 4 + 2 + 1.5 * std::sin(11 * age + 1.7 * i), pos.y + 4 - age * (14 + 5 * i)}), 2,
                   f.alpha(rest));
    } else if (k == "todespop") {
        const double R = (6 + 22 * Ease::out_cubic(age)) * r.gross.value_or(1.0);
        // The core first grows with R but is also scaled by rest, so it closes while the ring
        // around it still widens.
        c.disc(pos, 0.55 * R * rest, {1.0, 0.98, 0.9, 0.85 * rest});
        const auto circle = Canvas::arc_points(pos, R, R, 0, 2 * PI, 24);
        c.polyline(circle, {1.0, 0.85, 0.5, 0.9 * rest}, 2 * rest + 0.5);
        for (int i = 0; i < 6; ++i) {
            const double a = i * PI / 3 + 0.3;
            const Vec2 d{std::cos(a), std::sin(a)};
            // The six strokes begin inside the ring at 0.7 R and end outside it at 1.15 R, so they
            // cross the line and move outwards with it.
            c.line(pos + d * (0.7 * R), pos + d * (1.15 * R), {1.0, 0.95, 0.75, rest}, 1.6);
        }
    } else if (k == "nachglut" || k == "nachfrost") {
        afterglow(c, pos, age, rest, k == "nachfrost", st_.motion_time);
    }
}

void ArenaFx::draw_vfx(Canvas& c, const Texture& flare) const {
    for (const auto& r : vfx) {
        // Records of art "pixelfx" are left to draw_pixelfx_active, which needs nearest sampling
        // for its sheets.
        if (r.art != "pixelfx") draw_procedural(c, r, flare);
    }
    // The alpha follows the share of lifetime left; a particle with no duration gets 0 instead of
    // a division by zero.
    for (const auto& p : teilchen) c.disc(p.pos, p.gr / 2, p.farbe.times_alpha(clamp01(p.dauer > 0 ? p.t / p.dauer : 0)));
}

// Puts the sheet's pivot on anchor at the given scale. Progress picks both the picture and the
// ground offset, so the two must be given the same value. Returns false, with nothing drawn, when
// the id has no sheet.
bool ArenaFx::draw_pixelfx_frame(Canvas& c, const std::string& id, double progress, Vec2 anchor, double scale) {
    const auto& s = pixelfx(id);
    if (s.empty()) return false;
    const Texture atlas = sheets_.atlas(id);
    Vec2 pivot = s.pivot * scale;
    // A larger pivot.y moves the picture up: an offset of 3 sheet pixels at scale 2 lifts it by 6
    // units, which compensates for what lies below the ground line in that frame.
    if (PixelFxCatalog::is_grounded(id)) pivot.y += PixelFxCatalog::ground_bottom_offset(id, s, progress) * scale;
    const Rect dst{anchor.x - pivot.x, anchor.y - pivot.y, s.frame_w * scale, s.frame_h * scale};
    c.texture_rect(atlas, dst, PixelFxCatalog::frame_region(s, progress), Color::white());
    return true;
}

// Draws the sheets for three sources: stored records, fire and frost flights, and powers. Nearest
// sampling is on for the whole pass and is switched off at the end, whatever it was before, so an
// early return in between would leave it on for later drawing.
void ArenaFx::draw_pixelfx_active(Canvas& c) {
    c.set_nearest(true);
    for (const auto& r : vfx) {
        if (r.art != "pixelfx") continue;
        // t is the time left, so progress runs from 0 to 1; the 0.001 guards against a record with
        // zero duration.
        draw_pixelfx_frame(c, r.sheet, 1 - r.t / std::max(0.001, r.dauer), r.pos, r.scale);
    }
    for (const auto& f : flug) {
        if (f.delay > 0 || (f.art != "feuer" && f.art != "frost")) continue;
        const std::string id = PixelFxCatalog::for_spell(f.spell_fx);
        if (id.empty()) continue;
        const double p = 1 - f.t / fx::FLUG_ZEIT;
        Vec2 a = f.von + (f.nach - f.von) * p;
        // A grounded sheet travels along the foot line; its x still follows the flight, but the
        // height of start and target is ignored.
        if (PixelFxCatalog::is_grounded(id)) a.y = st_.foot_y();
        draw_pixelfx_frame(c, id, p, a, PixelFxCatalog::scale(id));
    }
    for (const auto& pw : powers) {
        if (is_beam_power(pw.kind)) continue;
        const std::string id = PixelFxCatalog::for_spell(pw.spell_fx);
        if (id.empty()) continue;
        // Powers do not travel: the sheet plays in place at the target's x on the foot line, and
        // the clamp holds the first or last picture if t is out of range.
        draw_pixelfx_frame(c, id, clamp01(1 - pw.t / POWER_TIME), {pw.to, st_.foot_y()}, PixelFxCatalog::scale(id));
    }
    c.set_nearest(false);
}

void ArenaFx::draw_flights(Canvas& c) const {
    for (const auto& f : flug) {
        if (f.is_melee() || f.delay > 0) continue;
        // Beams are left out here while fx is on; with fx off they go through the same call as the
        // other flights.
        if (st_.settings.fx && f.art == "beam") continue;
        VfxProjektil::draw(c, f, fern_farbe(f.art, f.feindlich), st_.settings.performance, 1 - f.t / fx::FLUG_ZEIT);
    }
}

void ArenaFx::draw_sparks(Canvas& c, const Texture& flare) const {
    for (const auto& s : sparks) {
        const double k = clamp01(s.t / fx::SPARK_TIME);
        // As k falls from 1 to 0 the spark grows from 0.8 to 1.4 times its base while its alpha
        // sinks: a crit goes from 11.2 to 19.6, a normal hit from 7.2 to 12.6.
        const double r = (s.crit ? 14 : 9) * (1.4 - 0.6 * k);
        const Color col = s.feindlich ? Color{1.0, 0.45, 0.4, 0.9 * k} : Color{1.0, 0.9, 0.6, 0.9 * k};
        if (flare)
            c.texture_full(flare, {s.pos.x - r, s.pos.y - r, 2 * r, 2 * r}, col);
        else
            c.disc(s.pos, r * 0.4, col);
    }
}

void ArenaFx::draw_kiri(Canvas& c) const {
    for (const auto& k : kiri) {
        // A negative age is a box still waiting for its start.
        if (k.age < 0) continue;
        const double travel = clamp01(k.age / fx::KIRI_FLIGHT);
        const double op = clamp01((fx::KIRI_TIME - k.age) / 0.4);
        // The last term bends the straight way into an arc: it is zero at both ends and greatest
        // halfway, 56 * 0.25 = 14 units up.
        const Vec2 p = k.from + (k.to - k.from) * travel - Vec2{0, 56 * travel * (1 - travel)};
        const Color ink{0.12, 0.1, 0.08, 0.85 * op};
        // The ink marks belong to the landing and are drawn before the box, so the box covers them
        // where they overlap.
        if (k.age >= fx::KIRI_FLIGHT) {
            // Stays 0 up to age 0.55 and reaches 1 at 0.69. It scales the blots' distance from
            // k.to, so they run outwards together, and also fades in the seal.
            const double spread = clamp01((k.age - 0.55) / 0.14);
            for (int i = 0; i < 9; ++i)
                c.disc(k.to + Vec2{std::cos(2.4 * i) * (8 + i), std::sin(2.4 * i) * 3} * spread, 0.7 + 0.35 * (i % 3), ink);
            if (k.ancient) {
                const Color seal{0.78, 0.12, 0.08, op * spread};
                const Vec2 tl = k.to + Vec2{7, -4};
                c.rect_outline({tl.x, tl.y, 7, 5}, seal, 1.2);
                c.line(tl + Vec2{2, 1}, tl + Vec2{5, 4}, seal, 1.2);
                c.line(tl + Vec2{5, 1}, tl + Vec2{2, 4}, seal, 1.2);
            }
        }
        const Rect body{p.x - 6, p.y - 8, 12, 8};
        c.rect(body, {0.72, 0.53, 0.31, op});
        c.rect_outline(body, ink, 1);
        c.rect({p.x - 7, p.y - 9 - 3, 14, 3}, {0.89, 0.73, 0.47, op});
        c.line(p + Vec2{-7, -6}, p + Vec2{7, -6}, ink, 1);
        c.line(p + Vec2{0, -12}, p, ink, 1.5);
    }
}

void ArenaFx::draw_kometen(Canvas& c, double top_y) {
    for (const auto& k : kometen) {
        if (k.age < 0) continue;
        auto it = comet_pics_.find(k.art);
        // Whatever load returns is kept, an empty texture included, so a picture that cannot be
        // loaded is not requested again every frame.
        if (it == comet_pics_.end()) it = comet_pics_.emplace(k.art, Assets::load("assets/vfx/kometen/" + k.art + ".png")).first;
        const Texture& pic = it->second;
        // Skips an empty texture and one too narrow to give each picture of the strip a pixel of
        // width.
        if (!pic || pic->width() < fx::KOMET_BILDER) continue;
        const double fw = pic->width() / double(fx::KOMET_BILDER), fh = pic->height();
        const double sc = k.gross / fh;
        const double dw = fw * sc, dh = k.gross;
        int frame;
        Vec2 p = k.ziel;
        if (k.age < fx::KOMET_FALL) {
            const double pr = k.age / fx::KOMET_FALL;
            // Pictures 0 to 2 belong to the fall, a third of it each; the min keeps 3 for the
            // impact.
            frame = std::min(2, int(std::floor(3 * pr)));
            // The comet comes in at a slant, from the right for the hostile side and from the left
            // otherwise; "lightning_strike" stands on its target from the start.
            if (k.art != "lightning_strike") p = k.ziel + Vec2{k.feindlich ? 70.0 : -70.0, -110} * (1 - pr);
            // p.y is the picture's lower edge, so the lower bound keeps its top 2 units under
            // top_y. If the target itself lies higher than that, the inner min lets the target win
            // and also keeps the bounds in order, which std::clamp requires.
            p.y = std::clamp(p.y, std::min(top_y + 2 + dh, k.ziel.y), k.ziel.y);
        } else {
            // Seven impact pictures spread over 0.83: at 0.4 after impact, 0.4 / 0.83 * 7 is 3.37,
            // which gives picture 6. Later ages stay on 9.
            frame = 3 + std::min(6, int(std::floor((k.age - fx::KOMET_FALL) / 0.83 * 7)));
        }
        const double op = clamp01((fx::KOMET_ZEIT - k.age) / 0.15);
        const Rect src{frame * fw, 0, fw, fh};
        const Transform saved = c.transform();
        if (k.feindlich) {
            // Mirror about the comet's own middle.
            Transform m = saved;
            // With scale 2, offset 10 and p.x = 100 the new offset is 410: x = 100 still lands on
            // 410 - 200 = 210, and x = 90 lands on 230, where 110 was before.
            m.offset.x = saved.offset.x + 2 * p.x * saved.scale.x;
            m.scale.x = -saved.scale.x;
            c.set_transform(m);
        }
        c.texture_rect(pic, {p.x - dw / 2, p.y - dh, dw, dh}, src, Color::white(op));
        if (k.feindlich) c.set_transform(saved);
    }
}

void ArenaFx::draw_blasen(Canvas& c) const {
    if (truhe_zeit <= 0 && !blase) return;
    // The chest's countdown is turned into elapsed time for beute_lage. The other case may read
    // blase because the return above has ruled out that both are missing.
    const auto [rise, vis] = truhe_zeit > 0 ? beute_lage(fx::TRUHE_ZEIT - truhe_zeit, fx::TRUHE_ZEIT)
                                            : beute_lage(blase->age);
    const Vec2 a = blasen_anker();
    const Vec2 tl{a.x, a.y - fx::BLASE_H - rise};  // box top-left, lifted
    const Vec2 g = tl + Vec2{14, 11};
    centred_rect(c, g, 16, 10, {0.05, 0.03, 0.02, 0.55 * vis});
    const Rect body{g.x - 7, g.y - 4, 14, 8};
    c.rect(body, {0.72, 0.53, 0.31, vis});
    c.rect({g.x - 8, g.y - 4 - 1.5, 16, 3}, {0.89, 0.73, 0.47, vis});
    const Color ink{0.12, 0.1, 0.08, 0.92 * vis};
    c.rect_outline(body, ink, 1);
    c.line({g.x, g.y - 4}, {g.x, g.y + 4}, ink, 1);
    // The small addend catches products such as 2.9999999 that should be 3, which floor would
    // otherwise turn into one red dot too few.
    const int red = int(std::floor(weg_zum_boss() * 5 + 0.0001));
    for (int i = 0; i < 5; ++i) {
        const Rect dot{tl.x + 3.5 + 4.4 * i, tl.y + 16.5, 3.2, 3.2};
        c.rect(dot.grown(0.6), {0.05, 0.03, 0.02, vis});
        c.rect(dot, i < red ? Color{0.78, 0.12, 0.08, vis} : Color{0.62, 0.56, 0.47, vis});
    }
    if (!blase) return;
    // The bubble moves by its own age, while the chest may still follow its countdown, so the two
    // lifts can differ.
    const auto [brise, bvis] = beute_lage(blase->age);
    const Vec2 mid = Vec2{a.x, a.y - fx::BLASE_H} + Vec2{46, 11 - brise};
    const std::string name = blase->art == "blade" || blase->art == "guard" ? blase->art : "ki";
    if (const Texture icon = IconAtlas::icon(name)) {
        const Rect r{mid.x - 8, mid.y - 1 - 8, 16, 16};
        // Five shifted dark copies under the icon form its outline, with the diagonal one adding
        // weight at the lower right. They must be drawn before the icon.
        for (Vec2 d : {Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}, Vec2{0, 1}, Vec2{1, 1}})
            c.texture_full(icon, {r.x + d.x, r.y + d.y, r.w, r.h}, {0, 0, 0, 0.7 * bvis});
        c.texture_full(icon, r, Color::white(bvis));
    }
    if (blase->age < 0.6) {
        static const Color GRAD[4] = {Color::hex("b8b5ad"), Color::hex("7fc47a"), Color::hex("6ea8e8"), Color::hex("f5b62b")};
        const double f = blase->age / 0.6;
        for (int i = 0; i < 10; ++i) {
            // Fans ten sparks around straight up, 1.26 radians (about 72 degrees) to either side;
            // they move from 6 to 22 units away while fading.
            const double ang = -PI / 2 + (i - 4.5) * 0.28;
            const Vec2 q = mid + Vec2{std::cos(ang), std::sin(ang)} * (6 + 16 * f);
            centred_rect(c, q, 1.6, 1.6, GRAD[blase->grad].alpha((1 - f) * bvis));
        }
    }
}

void ArenaFx::draw_pops(Canvas& c) const {
    for (const auto& p : pops) {
        if (p.verdeckt) continue;
        // Opaque for the first half of the life, then fading slowly at first: with a quarter left
        // the eased value is 0.5 cubed, so op is still 0.875.
        const double op = 1 - Ease::in_cubic(clamp01(2 * (1 - p.life / POP_LIFE) - 1));
        double size = p.size;
        double w = p.w;
        Vec2 base{popup_x(p.pos.x, p.w), p.pos.y};
        if (st_.settings.fx && !p.ohne_aufpoppen && p.age < 0.26) {
            const double r = 1 - p.age / 0.26;
            // Starts at 1.55 times the size and shrinks quickly: size 20 at age 0.13 has r = 0.5
            // and gives 21. Whole sizes also mean fewer different pictures for text_cached while
            // the text shrinks.
            size = std::max(double(p.size), std::round(p.size * (1 + 0.55 * r * r * r)));
            w = p.w * size / std::max(1, p.size);
            // Re-centred on the middle of the placed text, and still inside
            // the stage while it is bigger (a name near the edge is not cut).
            const double middle = base.x + p.w / 2;
            // The sine adds a small hop, first up and then down, which r damps to nothing as the
            // pop-in ends.
            base = {popup_x(middle, w), p.pos.y - 3 * std::sin(2 * PI * p.age / 0.26) * r};
        }
        if (p.wichtig) {
            TextStyle o;
            o.size = size;
            // The face is transparent in this pass, so just the wide outline shows as a glow; it
            // has to come before the normal text to lie under it.
            o.color = p.color.alpha(0);
            o.outline = 6;
            o.outline_color = {0.42, 0.2, 0.02, 0.9 * op};
            popup::_txt(c, base, p.text, o);
        }
        TextStyle s;
        s.size = size;
        s.color = p.color.alpha(op);
        s.outline = st_.settings.performance ? 0 : 3;
        s.outline_color = {0.05, 0.03, 0.02, 0.9};
        popup::_txt(c, base, p.text, s);
    }
}

}  // namespace qv::view
