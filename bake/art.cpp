/*
 * Paints effect sheets, frame sequences and icons from code and hands them to an Output, which
 * also receives the sheets' JSON, licence and notice. A name picks a colour set through tone_for,
 * often picks the shape as well, and where sparks are scattered it seeds a Seeded generator. Frame
 * numbers become a progress value that drives size, position and opacity. Pictures thus depend on
 * names and on the order of random draws. The bake functions share no state and return the names
 * of what they made, without file extensions.
 */
#include "art.h"

#include "paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "sim/stable_hash.h"

namespace qv::bake {

namespace {

// A small fixed-seed generator (SplitMix64) for scattered sparks.
class Seeded {
public:
    // The same name gives the same sequence on each run, which keeps baked files repeatable. The
    // multiplier is odd, so different hashes stay different start states modulo 2^64.
    explicit Seeded(const std::string& name) : s_(sim::stable_hash({sim::HashValue{name}}) * 0x9E3779B97F4A7C15ull + 1) {}
    // Advances the state by a fixed step, mixes a copy of it and keeps the top 53 bits, as many as
    // a double holds exactly. Scaling by 2^-53 gives a value from 0 up to but not including 1.
    double next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t s_;
};

QColor rgba(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(std::clamp(r, 0.0, 1.0)), float(std::clamp(g, 0.0, 1.0)),
                            float(std::clamp(b, 0.0, 1.0)), float(std::clamp(a, 0.0, 1.0)));
}

// Colours from the centre of a glow to its rim. tone_for fills them in opaque; the drawing code
// sets the alpha on its own copies.
struct Tone {
    QColor core, mid, edge;
};

// Looks for words anywhere in the key, folder included, and the first row that matches wins, so
// the order of rows matters. "nature/earth-spike" turns green by its folder before the earth row
// is reached, while "astral_comet" matches no row and takes the tone at the end.
Tone tone_for(const std::string& key) {
    auto has = [&](const char* w) { return key.find(w) != std::string::npos; };
    if (has("fire") || has("lava") || has("meteor") || has("flame")) return {rgba(1, 0.95, 0.7), rgba(1, 0.55, 0.15), rgba(0.8, 0.15, 0.05)};
    if (has("ice") || has("frost") || has("icicle")) return {rgba(0.95, 1, 1), rgba(0.55, 0.85, 1), rgba(0.2, 0.45, 0.9)};
    if (has("lightning")) return {rgba(1, 1, 0.9), rgba(1, 0.9, 0.35), rgba(0.6, 0.5, 1)};
    if (has("arcane") || has("star")) return {rgba(1, 0.95, 1), rgba(0.8, 0.55, 1), rgba(0.4, 0.2, 0.8)};
    if (has("holy")) return {rgba(1, 1, 0.9), rgba(1, 0.88, 0.45), rgba(0.9, 0.6, 0.2)};
    if (has("shadow") || has("dark")) return {rgba(0.85, 0.7, 1), rgba(0.45, 0.2, 0.65), rgba(0.15, 0.05, 0.25)};
    if (has("poison") || has("acid") || has("nature") || has("jade")) return {rgba(0.9, 1, 0.8), rgba(0.45, 0.9, 0.35), rgba(0.15, 0.5, 0.15)};
    if (has("stone") || has("earth") || has("quake") || has("boulder") || has("crystal")) return {rgba(0.95, 0.9, 0.8), rgba(0.7, 0.58, 0.4), rgba(0.4, 0.3, 0.2)};
    if (has("wind") || has("tornado")) return {rgba(0.95, 1, 0.97), rgba(0.6, 0.95, 0.8), rgba(0.25, 0.6, 0.5)};
    if (has("coin")) return {rgba(1, 1, 0.8), rgba(1, 0.82, 0.3), rgba(0.7, 0.45, 0.1)};
    if (has("crimson")) return {rgba(1, 0.85, 0.85), rgba(0.95, 0.2, 0.25), rgba(0.5, 0.05, 0.1)};
    if (has("poof")) return {rgba(1, 1, 1), rgba(0.85, 0.85, 0.85), rgba(0.55, 0.55, 0.6)};
    return {rgba(1, 1, 1), rgba(1, 0.9, 0.6), rgba(0.9, 0.6, 0.3)};
}

// Fades from the core at opacity a through the mid colour at 0.8 a to a fully clear rim, so the
// circle shows no hard edge. Tiny or invisible glows are skipped. Otherwise the painter is left
// with no pen and the gradient as brush, so callers must set a pen before drawing lines
// afterwards.
void glow(QPainter& g, QPointF c, double r, const Tone& t, double a) {
    if (r <= 0.3 || a <= 0) return;
    QRadialGradient grad(c, r);
    QColor c0 = t.core, c1 = t.mid, c2 = t.edge;
    c0.setAlphaF(float(a));
    c1.setAlphaF(float(0.8 * a));
    c2.setAlphaF(0.0f);
    grad.setColorAt(0, c0);
    grad.setColorAt(0.45, c1);
    grad.setColorAt(1, c2);
    g.setPen(Qt::NoPen);
    g.setBrush(grad);
    g.drawEllipse(c, r, r);
}

// Draws one moment of an explosion, from p = 0 at the flash to p = 1 at the end. The glow grows
// from 0.4 r to r while its opacity falls to 0.2, and the rays fade out completely. Two random
// numbers go to each ray, so another ray count shifts what later frames draw.
void burst(QPainter& g, QPointF c, double r, double p, const Tone& t, Seeded& rnd, int rays) {
    glow(g, c, r * (0.4 + 0.6 * p), t, 1 - p * 0.8);
    for (int k = 0; k < rays; ++k) {
        // A ray starts in its own slice and is pushed by less than half a slice, so rays never
        // cross: with 9 rays a slice is 40 degrees and the push stays below 20.
        const double a = 2 * PI * (k + rnd.next() * 0.5) / rays;
        const double len = r * (0.4 + 0.7 * p) * (0.7 + 0.3 * rnd.next());
        QColor col = t.mid;
        col.setAlphaF(float(std::max(0.0, 1 - p)));
        g.setPen(QPen(col, std::max(1.0, r * 0.08 * (1 - p)), Qt::SolidLine, Qt::RoundCap));
        g.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (len * 0.4), c + QPointF(std::cos(a), std::sin(a)) * len);
    }
}

}  // namespace

// Bakes one strip of ten 64 by 96 frames per name: frames 0 to 2 show the fall, frames 3 to 9 the
// impact. One generator runs through the whole strip, so the rays differ from frame to frame but
// not from bake to bake.
std::vector<std::string> bake_comets(Output& out) {
    const std::vector<std::string> names = {"fire_comet", "ice_comet", "lightning_strike", "wind_vortex",
                                            "astral_comet", "crimson_pillar", "shadow_comet"};
    const int w = 64, h = 96, frames = 10;
    for (const auto& name : names) {
        QImage img = blank(w * frames, h);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        const Tone t = tone_for(name);
        Seeded rnd(name);
        for (int f = 0; f < frames; ++f) {
            g.save();
            // Glows, tails and rays may reach past their frame; the clip stops them from showing
            // up in the neighbouring one.
            g.setClipRect(f * w, 0, w, h);
            const QPointF bottom(f * w + w / 2.0, h - 2.0);
            if (f < 3) {
                // The fall: a head with its tail, lowest at the frame's bottom.
                const double head_y = h - 14.0 - (2 - f) * 6;
                // The head comes down 6 pixels a frame, to y 70, 76 and 82. With a glow radius of
                // 11 it stays above the ground line at 94 even in the last of these frames.
                const QPointF head(bottom.x(), head_y);
                QColor tail = t.mid;
                tail.setAlphaF(0.6f);
                g.setPen(QPen(tail, 7, Qt::SolidLine, Qt::RoundCap));
                g.drawLine(head + QPointF(-14, -40), head);
                glow(g, head, 11, t, 1.0);
                // The ground line sits at h - 2 in the fall and in the impact alike, so the frames
                // share one foot.
                g.setPen(QPen(t.edge, 1.5));
                g.drawLine(QPointF(bottom.x() - 6, h - 2.0), QPointF(bottom.x() + 6, h - 2.0));
            } else {
                const double p = (f - 3) / 6.0;
                if (name == "lightning_strike" || name == "crimson_pillar") {
                    QColor col = t.mid;
                    col.setAlphaF(float(1 - 0.7 * p));
                    // The left offset 6 (1 - p) + 2 is half the width 12 (1 - p) + 4, so the
                    // column stays centred while it narrows from 16 to 4 pixels. It is drawn
                    // before the burst, which lies on top.
                    g.fillRect(QRectF(bottom.x() - 6 * (1 - p) - 2, 0, 12 * (1 - p) + 4, h - 2.0), col);
                }
                burst(g, QPointF(bottom.x(), h - 12.0), 26, p, t, rnd, 9);
                g.setPen(QPen(t.edge, 2));
                g.drawLine(QPointF(bottom.x() - 14 - 10 * p, h - 2.0), QPointF(bottom.x() + 14 + 10 * p, h - 2.0));
            }
            g.restore();
        }
        g.end();
        out.png("vfx/kometen/" + name + ".png", img);
    }
    return names;
}

namespace {

// The id is the file path below vfx/pixelfx, the tone key, the shape selector and the random seed
// at once, so renaming an effect can change its look. A grounded sheet gets a low pivot and may
// get a different drawing; freeze goes into the JSON in seconds.
struct SheetDef {
    const char* id;
    int frames;
    int size;
    bool grounded;
    double freeze;
};

const SheetDef SHEETS[] = {
    {"impacts/hit-spark", 8, 48, false, 0},     {"impacts/crit-hit", 10, 64, false, 0.05},
    {"impacts/blunt-hit", 8, 48, false, 0.04},  {"impacts/ground-slam", 10, 64, true, 0.06},
    {"melee/sword-slash", 8, 64, false, 0.03},  {"melee/double-slash", 10, 64, false, 0.03},
    {"melee/spin-slash", 10, 64, false, 0.03},  {"melee/thrust", 8, 64, false, 0.03},
    {"melee/heavy-cleave", 10, 64, false, 0.05}, {"melee/spear-sweep", 10, 64, false, 0.03},
    {"melee/dagger-flurry", 12, 64, false, 0.02}, {"fire/flamethrower", 12, 64, false, 0},
    {"fire/fireball", 8, 48, false, 0},         {"fire/meteor", 12, 64, true, 0},
    {"ice/frost-breath", 12, 64, false, 0},     {"ice/icicle-fall", 12, 64, true, 0},
    {"ice/ice-lance", 8, 48, false, 0},         {"ice/ice-spikes", 10, 64, true, 0},
    {"lightning/chain-lightning", 12, 64, false, 0}, {"lightning/ball-lightning", 8, 48, false, 0},
    {"arcane/arcane-beam", 12, 64, false, 0},   {"arcane/star-fall", 12, 64, true, 0},
    {"holy/holy-pillar", 12, 64, true, 0},      {"shadow/dark-explosion", 12, 64, true, 0},
    {"nature/poison-cloud", 12, 64, true, 0},   {"nature/acid-splash", 8, 48, false, 0},
    {"nature/tornado", 12, 64, true, 0},        {"nature/earth-spike", 10, 64, true, 0},
    {"nature/quake", 10, 64, true, 0},          {"nature/boulder", 10, 64, true, 0},
    {"projectiles/arrow", 4, 32, false, 0},     {"spawn/poof", 8, 48, true, 0},
    {"spawn/coin-drop", 8, 32, false, 0},       {"pickups/coin-spin", 8, 32, false, 0},
};

// Picks the drawing by testing the id from top to bottom, and the first matching group returns.
// "impacts/ground-slam" is grounded, so it passes over the impact burst and is drawn as a ground
// effect. The caller sets the clip to the cell and restores the painter afterwards, so pens and
// brushes are changed freely here.
void paint_sheet_frame(QPainter& g, const SheetDef& d, int f, QRectF cell, Seeded& rnd) {
    const std::string id = d.id;
    const Tone t = tone_for(id);
    const double p = double(f) / std::max(1, d.frames - 1);
    const double s = cell.width();
    const QPointF c = cell.center();
    // A tenth of the cell above its bottom edge, matching the 0.9 pivot that bake_pixel_sheets
    // writes for grounded sheets. Changing one without the other would make effects float or sink.
    const QPointF foot(c.x(), cell.bottom() - s * 0.1);
    auto has = [&](const char* w) { return id.find(w) != std::string::npos; };
    if (id.rfind("melee/", 0) == 0) {
        QPainterPath arc;
        // The start angle moves from -2.2 to 0.4 radians, about -126 to 23 degrees, while the
        // sweep stays the same. Qt counts arc angles in degrees, counter-clockwise from three
        // o'clock.
        const double a0 = -2.2 + 2.6 * p;
        arc.arcMoveTo(cell.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), a0 * 180 / PI);
        arc.arcTo(cell.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), a0 * 180 / PI, has("thrust") ? 20 : 110);
        QColor col = t.core;
        col.setAlphaF(float(1 - 0.8 * p));
        g.setPen(QPen(col, s * 0.09 * (1 - 0.6 * p), Qt::SolidLine, Qt::RoundCap));
        g.setBrush(Qt::NoBrush);
        if (has("thrust")) g.drawLine(QPointF(cell.left() + s * 0.1, c.y()), QPointF(cell.left() + s * (0.4 + 0.5 * p), c.y()));
        else g.drawPath(arc);
        if (has("double") || has("flurry") || has("spin")) {
            QTransform tr;
            // These calls act on points in reverse order: centre to origin, turn, then back. A
            // spin's second arc starts on top of the first and ends half a turn away; the others
            // keep it 60 degrees off.
            tr.translate(c.x(), c.y());
            tr.rotate(has("spin") ? 180 * p : 60);
            tr.translate(-c.x(), -c.y());
            g.drawPath(tr.map(arc));
        }
        return;
    }
    if (id.rfind("impacts/", 0) == 0 && !d.grounded) {
        burst(g, c, s * 0.42, p, t, rnd, has("crit") ? 12 : 8);
        return;
    }
    if (has("arrow")) {
        g.setPen(QPen(rgba(0.45, 0.3, 0.15), 2));
        g.drawLine(QPointF(cell.left() + 4, c.y()), QPointF(cell.right() - 6, c.y()));
        g.setPen(Qt::NoPen);
        g.setBrush(rgba(0.85, 0.87, 0.9));
        g.drawPolygon(QPolygonF({QPointF(cell.right() - 2, c.y()), QPointF(cell.right() - 8, c.y() - 3 - p), QPointF(cell.right() - 8, c.y() + 3 + p)}));
        return;
    }
    if (has("coin")) {
        // Turning is faked by squeezing the width: full at p = 0, edge-on at 0.25 and full again
        // at 0.5. The floor of 0.15 below keeps a thin coin visible when edge-on.
        const double squash = std::abs(std::cos(PI * p * 2));
        g.setPen(QPen(t.edge, 1));
        g.setBrush(t.mid);
        const double y = has("drop") ? cell.top() + s * (0.2 + 0.5 * p * p) : c.y();
        g.drawEllipse(QPointF(c.x(), y), s * 0.3 * std::max(0.15, squash), s * 0.3);
        return;
    }
    if (d.grounded) {
        // Something rising from the ground and falling away; the lowest row
        // of every frame stays on the pivot's line.
        const double rise = std::sin(PI * std::min(1.0, p * 1.2));
        if (has("spike") || has("boulder") || has("crystal") || has("earth")) {
            g.setPen(Qt::NoPen);
            for (int k = 0; k < 4; ++k) {
                const double x = cell.left() + s * (0.2 + 0.2 * k);
                // Heights alternate between 0.25 and 0.4 of the cell at full rise; the extra 2
                // pixels leave stubs, so the frame is not empty when rise is 0.
                const double hgt = s * (0.25 + 0.15 * (k % 2)) * rise + 2;
                g.setBrush(k % 2 ? t.mid : t.edge);
                g.drawPolygon(QPolygonF({QPointF(x - s * 0.08, foot.y()), QPointF(x, foot.y() - hgt), QPointF(x + s * 0.08, foot.y())}));
            }
        } else if (has("pillar") || has("tornado")) {
            QColor col = t.mid;
            col.setAlphaF(float(0.3 + 0.7 * rise));
            const double wdt = s * (0.18 + 0.1 * std::sin(p * 12));
            g.fillRect(QRectF(c.x() - wdt / 2, cell.top() + s * 0.1, wdt, foot.y() - cell.top() - s * 0.1), col);
            glow(g, QPointF(c.x(), foot.y() - s * 0.1), s * 0.3, t, rise);
        } else {
            glow(g, QPointF(c.x(), foot.y() - s * 0.28 * (0.5 + rise)), s * (0.18 + 0.22 * rise), t, 1 - 0.5 * p);
            g.setPen(QPen(t.edge, 2));
            g.drawLine(QPointF(c.x() - s * 0.3 * rise - 3, foot.y() - 1), QPointF(c.x() + s * 0.3 * rise + 3, foot.y() - 1));
            for (int k = 0; k < 5; ++k) {
                // Angles from pi to 2 pi have a negative sine, which is up on screen, so the dots
                // fly above the ground. New angles are drawn for each frame, so the dots flicker
                // instead of following paths, with p setting how far out they lie.
                const double a = PI + PI * rnd.next();
                const double r = s * 0.35 * p;
                g.setPen(QPen(t.mid, 2));
                g.drawPoint(QPointF(c.x() + std::cos(a) * r, foot.y() - 4 + std::sin(a) * r));
            }
        }
        return;
    }
    if (has("breath") || has("flamethrower") || has("beam") || has("chain")) {
        // The stream reaches its full 0.95 s at p = 0.625 and then just fades. The glows along it
        // widen from 0.08 s at the source to 0.24 s at the tip.
        const double len = s * (0.3 + 0.65 * std::min(1.0, p * 1.6));
        for (int k = 0; k < 5; ++k) {
            const double x = cell.left() + len * (k / 4.0);
            glow(g, QPointF(x, c.y() + std::sin(p * 9 + k) * s * 0.05), s * (0.08 + 0.04 * k), t, 1 - 0.6 * p);
        }
        return;
    }
    // Bolts and orbs.
    glow(g, c, s * (0.28 + 0.06 * std::sin(2 * PI * p)), t, 1.0);
    QColor trail = t.edge;
    trail.setAlphaF(0.5f);
    g.setPen(QPen(trail, s * 0.08, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(cell.left() + s * 0.1, c.y() + s * 0.04 * std::sin(p * 6)), QPointF(c.x() - s * 0.15, c.y()));
}

const char* MIT_LICENSE =
    "MIT License\n\n"
    "Copyright (c) The Quorvanth authors\n\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of these effect\n"
    "sheets and associated metadata (the \"Art\"), to deal in the Art without restriction, including\n"
    "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or\n"
    "sell copies of the Art, and to permit persons to whom the Art is furnished to do so, subject to the\n"
    "following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all copies or\n"
    "substantial portions of the Art.\n\n"
    "THE ART IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT\n"
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.\n"
    "IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN\n"
    "CONNECTION WITH THE ART OR THE USE OR OTHER DEALINGS IN THE ART.\n";

const char* NOTICE =
    "# Pixel effect sheets\n\n"
    "Every sheet in this folder is painted from code by the game's asset baker (`bake/`) with fixed\n"
    "seeds, at build time; nothing here is drawn by hand or taken from elsewhere. Each `<id>.png` is an\n"
    "atlas of `columns` x `frameSize` cells, described by the `meta.pixelfx` record of `<id>.json`\n"
    "(`frameSize`, `pivot`, `frames`, `fps`, `columns`, and `act.hits[0].freeze`, the hit-freeze in\n"
    "seconds). The sheets are released under the MIT licence in `LICENSE`.\n";

}  // namespace

// Writes each sheet as a PNG with a JSON of the same name beside it, then one licence and one
// notice for the folder. The ids returned keep their folder part, such as "fire/meteor".
std::vector<std::string> bake_pixel_sheets(Output& out) {
    std::vector<std::string> ids;
    for (const auto& d : SHEETS) {
        const int columns = 4;
        // Rounds up, so 10 frames take 3 rows and the last 2 cells stay unpainted.
        const int rows = (d.frames + columns - 1) / columns;
        QImage img = blank(columns * d.size, rows * d.size);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        Seeded rnd(d.id);
        for (int f = 0; f < d.frames; ++f) {
            const QRectF cell((f % columns) * d.size, (f / columns) * d.size, d.size, d.size);
            g.save();
            g.setClipRect(cell);
            paint_sheet_frame(g, d, f, cell, rnd);
            g.restore();
        }
        g.end();
        // A grounded 64-pixel sheet gives 57.6, cut to 57 in the JSON; a 48-pixel one gives 43.2
        // and so 43. The others pivot on the middle of the cell.
        const double pivot_y = d.grounded ? d.size * 0.9 : d.size / 2.0;
        // nlohmann reads a list of pairs that start with a string as an object and a list of two
        // numbers as an array. The json::array call makes sure the single hit stays an element of
        // a list. Its frame lies a third of the way in, such as 3 for 10 frames.
        nlohmann::json meta = {{"frameSize", {d.size, d.size}},
                               {"pivot", {d.size / 2, int(pivot_y)}},
                               {"frames", d.frames},
                               {"fps", 24},
                               {"columns", columns},
                               {"act", {{"hits", nlohmann::json::array({{{"frame", d.frames / 3}, {"freeze", d.freeze}}})}}}};
        nlohmann::json doc = {{"meta", {{"pixelfx", meta}}}};
        out.png(std::string("vfx/pixelfx/") + d.id + ".png", img);
        out.text(std::string("vfx/pixelfx/") + d.id + ".json", doc.dump(1) + "\n");
        ids.push_back(d.id);
    }
    out.text("vfx/pixelfx/LICENSE", MIT_LICENSE);
    out.text("vfx/pixelfx/NOTICE.md", NOTICE);
    return ids;
}

// Writes 24 separate 128 by 96 images per effect, under a folder for the family and one for the
// id. The family is the part before the first underscore; beam, comet and shoot have their own
// drawing, and whatever remains, here ground, is drawn as spikes.
std::vector<std::string> bake_flipbooks(Output& out) {
    const std::vector<std::string> ids = {
        "beam_fire", "beam_ice", "beam_lightning", "beam_arcane", "beam_holy",
        "comet_fire", "comet_ice", "comet_star", "comet_shadow", "comet_poison",
        "shoot_fireball", "shoot_ice_shard", "shoot_lightning_orb", "shoot_poison_bubble", "shoot_wind_blade",
        "ground_stone_spikes", "ground_earthquake", "ground_crystal_spines", "ground_lava_rift", "ground_ice_spikes"};
    const int W = 128, H = 96;
    for (const auto& id : ids) {
        const std::string family = id.substr(0, id.find('_'));
        const Tone t = tone_for(id);
        // Made once per effect, outside the frame loop; a new one for each frame would repeat the
        // same rays throughout the burst.
        Seeded rnd(id);
        for (int f = 0; f < 24; ++f) {
            const double p = f / 23.0;
            QImage img = blank(W, H);
            QPainter g(&img);
            g.setRenderHint(QPainter::Antialiasing);
            if (family == "beam") {
                const double reach = W * std::min(1.0, 0.15 + p * 1.5);
                const double thick = 10 + 8 * std::sin(PI * p);
                QColor body = t.mid;
                body.setAlphaF(float(0.85 * std::sin(PI * std::min(1.0, p * 1.1))));
                g.fillRect(QRectF(4, H / 2.0 - thick / 2, reach - 8, thick), body);
                glow(g, QPointF(reach - 8, H / 2.0), 18, t, 1 - 0.5 * p);
            } else if (family == "comet") {
                // The fall takes the first half: frames 0 to 11 show the head, and from frame 12,
                // where p is about 0.52, the burst begins at roughly 0.04 of its own progress.
                const double fall = std::min(1.0, p / 0.5);
                const QPointF head(W * (0.2 + 0.3 * fall), (H - 14) * fall + 8);
                if (p < 0.5) {
                    QColor tail = t.edge;
                    tail.setAlphaF(0.6f);
                    g.setPen(QPen(tail, 8, Qt::SolidLine, Qt::RoundCap));
                    g.drawLine(head - QPointF(20, 26), head);
                    glow(g, head, 12, t, 1);
                } else {
                    burst(g, QPointF(W / 2.0, H - 12.0), 40, (p - 0.5) / 0.5, t, rnd, 10);
                }
                g.setPen(QPen(t.edge, 2));
                g.drawLine(QPointF(W / 2.0 - 20, H - 2.0), QPointF(W / 2.0 + 20, H - 2.0));
            } else if (family == "shoot") {
                const QPointF c(W * (0.15 + 0.7 * p), H / 2.0 + 6 * std::sin(p * 8));
                QColor trail = t.edge;
                trail.setAlphaF(0.5f);
                g.setPen(QPen(trail, 6, Qt::SolidLine, Qt::RoundCap));
                g.drawLine(c - QPointF(26, 0), c);
                glow(g, c, 14, t, 1);
            } else {
                const double rise = std::sin(PI * std::min(1.0, p * 1.15));
                g.setPen(Qt::NoPen);
                for (int k = 0; k < 6; ++k) {
                    const double x = 12 + k * (W - 24) / 5.0;
                    // The factor (k * 7) % 3 runs 0, 1, 2, 0, 1, 2, giving full heights of 20, 31
                    // and 42 pixels plus a stub of 3, so neighbours differ without random numbers.
                    const double hgt = (20 + 22 * ((k * 7) % 3) / 2.0) * rise + 3;
                    g.setBrush(k % 2 ? t.mid : t.edge);
                    g.drawPolygon(QPolygonF({QPointF(x - 9, H - 2.0), QPointF(x, H - 2.0 - hgt), QPointF(x + 9, H - 2.0)}));
                }
            }
            g.end();
            char name[16];
            // Two digits keep file names in playing order when sorted; "frame_23.png" and its end
            // mark take 13 of the 16 bytes.
            std::snprintf(name, sizeof name, "frame_%02d.png", f);
            out.png("vfx/g498/" + family + "/" + id + "/" + name, img);
        }
    }
    return ids;
}

// Writes five frames per style: rings stacked into a funnel for tornado, overlapping waves for the
// rest. The returned names are the styles, while the files are numbered, such as ice_0.png to
// ice_4.png.
std::vector<std::string> bake_beams(Output& out) {
    const std::vector<std::string> styles = {"ice", "water", "wind", "tornado", "nature"};
    for (const auto& style : styles) {
        const Tone t = tone_for(style == "water" ? "ice" : (style == "nature" ? "nature" : style == "ice" ? "ice" : "wind"));
        for (int f = 0; f < 5; ++f) {
            const bool whirl = style == "tornado";
            const int W = whirl ? 96 : 256, H = whirl ? 96 : 48;
            QImage img = blank(W, H);
            QPainter g(&img);
            g.setRenderHint(QPainter::Antialiasing);
            if (whirl) {
                for (int k = 0; k < 7; ++k) {
                    // Rings go up from y 90 to 18 and widen from radius 10 to 40, so the funnel
                    // stands on its narrow end. Because the sway uses f + k, a ring takes over the
                    // offset the ring above it had one frame before, and the twist travels down.
                    const double y = H - 6 - k * 12.0;
                    const double r = 10 + k * 5.0;
                    QColor col = k % 2 ? t.mid : t.edge;
                    col.setAlphaF(0.8f);
                    g.setPen(QPen(col, 4));
                    g.setBrush(Qt::NoBrush);
                    g.drawEllipse(QPointF(W / 2.0 + 4 * std::sin(f + k), y), r, r * 0.3);
                }
            } else {
                for (int k = 0; k < 6; ++k) {
                    QPainterPath wave;
                    const double amp = 6 + 2 * k;
                    wave.moveTo(0, H / 2.0);
                    for (int x = 0; x <= W; x += 8) wave.lineTo(x, H / 2.0 + amp * std::sin(x * 0.05 + f * 1.2 + k));
                    QColor col = k % 2 ? t.mid : t.core;
                    col.setAlphaF(0.5f);
                    g.setPen(QPen(col, 3));
                    g.setBrush(Qt::NoBrush);
                    g.drawPath(wave);
                }
            }
            g.end();
            out.png("vfx/beams_hd/" + style + "_" + std::to_string(f) + ".png", img);
        }
    }
    return styles;
}

// Paints two strips of six frames, each 215 pixels wide, which gives the image width of 1290.
// Variation comes from sines and remainders of f and k in place of random numbers, so there is no
// seed.
std::vector<std::string> bake_painted(Output& out) {
    {
        QImage img = blank(1290, 124);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        const Tone t = tone_for("fire");
        for (int f = 0; f < 6; ++f) {
            g.save();
            g.setClipRect(f * 215, 0, 215, 124);
            for (int k = 0; k < 9; ++k) {
                const double x = f * 215 + 20 + k * 22.0;
                const double hgt = 50 + 40 * std::abs(std::sin(f * 1.1 + k * 0.9));
                QPainterPath flame;
                flame.moveTo(x - 14, 124);
                flame.cubicTo(x - 16, 124 - hgt * 0.5, x - 4 + 6 * std::sin(f + k), 124 - hgt * 0.8, x + 2 * std::sin(f * 2 + k), 124 - hgt);
                flame.cubicTo(x + 8, 124 - hgt * 0.7, x + 16, 124 - hgt * 0.4, x + 14, 124);
                QLinearGradient grad(x, 124, x, 124 - hgt);
                grad.setColorAt(0, t.core);
                grad.setColorAt(0.5, t.mid);
                QColor e = t.edge;
                e.setAlphaF(0.2f);
                grad.setColorAt(1, e);
                g.setPen(Qt::NoPen);
                g.setBrush(grad);
                g.drawPath(flame);
            }
            g.restore();
        }
        g.end();
        out.png("vfx/fire_painted.png", img);
    }
    {
        QImage img = blank(1290, 200);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        const Tone t = tone_for("ice");
        for (int f = 0; f < 6; ++f) {
            g.save();
            g.setClipRect(f * 215, 0, 215, 200);
            // The crystals grow over 0.25, 0.5 and 0.75 to full size in frame 3 and then stand
            // still.
            const double grow = std::min(1.0, (f + 1) / 4.0);
            for (int k = 0; k < 7; ++k) {
                const double x = f * 215 + 25 + k * 28.0;
                const double hgt = (90 + 60 * ((k * 5) % 3) / 2.0) * grow;
                g.setPen(QPen(t.edge, 2));
                g.setBrush(k % 2 ? t.mid : t.core);
                g.drawPolygon(QPolygonF({QPointF(x - 16, 200), QPointF(x - 4, 200 - hgt), QPointF(x + 3, 200 - hgt * 1.05), QPointF(x + 16, 200)}));
            }
            g.restore();
        }
        g.end();
        out.png("vfx/ice_painted.png", img);
    }
    return {"fire_painted", "ice_painted"};
}

namespace {
// Draws one icon inside r, which is expected to be square, with measures taken as fractions of its
// width, so the same code serves 32 and 64 pixel cells. Names without a branch of their own before
// the last one get a framed plate. Pen and brush are left changed.
void icon_glyph(QPainter& g, const std::string& name, QRectF r) {
    const Tone t = tone_for(name == "fire" ? "fire" : name == "frost" || name == "ice" ? "ice" : name == "lightning" ? "lightning" : name == "wind" ? "wind" : name);
    const QPointF c = r.center();
    const double s = r.width();
    g.setPen(QPen(QColor(20, 16, 12), s * 0.06));
    auto fill = [&](const QColor& col) { g.setBrush(col); };
    if (name == "fire") {
        fill(t.mid);
        QPainterPath p;
        p.moveTo(c.x(), r.top() + s * 0.1);
        p.cubicTo(c.x() + s * 0.4, c.y(), c.x() + s * 0.3, r.bottom() - s * 0.1, c.x(), r.bottom() - s * 0.1);
        p.cubicTo(c.x() - s * 0.3, r.bottom() - s * 0.1, c.x() - s * 0.4, c.y(), c.x(), r.top() + s * 0.1);
        g.drawPath(p);
    } else if (name == "frost" || name == "ice") {
        g.setPen(QPen(t.mid, s * 0.1, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 3; ++k) {
            const double a = k * PI / 3;
            g.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.38, c - QPointF(std::cos(a), std::sin(a)) * s * 0.38);
        }
    } else if (name == "lightning") {
        fill(t.mid);
        g.drawPolygon(QPolygonF({QPointF(c.x() + s * 0.1, r.top() + s * 0.08), QPointF(c.x() - s * 0.25, c.y() + s * 0.05), QPointF(c.x(), c.y() + s * 0.05),
                                 QPointF(c.x() - s * 0.1, r.bottom() - s * 0.08), QPointF(c.x() + s * 0.25, c.y() - s * 0.05), QPointF(c.x(), c.y() - s * 0.05)}));
    } else if (name == "wind") {
        g.setPen(QPen(t.mid, s * 0.09, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 3; ++k) {
            QPainterPath p;
            const double y = r.top() + s * (0.28 + 0.22 * k);
            p.moveTo(r.left() + s * 0.12, y);
            p.cubicTo(c.x(), y - s * 0.12, c.x() + s * 0.2, y + s * 0.1, r.right() - s * 0.12, y - s * 0.04);
            g.drawPath(p);
        }
    } else if (name == "blade" || name == "slash") {
        g.setPen(QPen(QColor(210, 215, 225), s * 0.1, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(r.left() + s * 0.2, r.bottom() - s * 0.2), QPointF(r.right() - s * 0.15, r.top() + s * 0.15));
        g.setPen(QPen(QColor(160, 120, 60), s * 0.1));
        g.drawLine(QPointF(r.left() + s * 0.22, r.bottom() - s * 0.42), QPointF(r.left() + s * 0.42, r.bottom() - s * 0.22));
    } else if (name == "guard") {
        fill(QColor(120, 140, 170));
        g.drawPolygon(QPolygonF({QPointF(r.left() + s * 0.2, r.top() + s * 0.18), QPointF(r.right() - s * 0.2, r.top() + s * 0.18),
                                 QPointF(r.right() - s * 0.22, c.y() + s * 0.1), QPointF(c.x(), r.bottom() - s * 0.1), QPointF(r.left() + s * 0.22, c.y() + s * 0.1)}));
    } else if (name == "ki" || name == "comet") {
        fill(name == "ki" ? QColor(150, 210, 255) : QColor(255, 150, 60));
        g.drawEllipse(c + QPointF(s * 0.08, s * 0.08), s * 0.24, s * 0.24);
        g.setPen(QPen(QColor(255, 240, 200), s * 0.06));
        g.drawLine(c - QPointF(s * 0.35, s * 0.35), c);
    } else {
        // Menu icons: a framed plate with a mark of its own per destination,
        // so a row of icons without captions still tells them apart.
        fill(QColor(70, 58, 44));
        g.drawRoundedRect(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), s * 0.1, s * 0.1);
        // The hue comes from the name, so an icon keeps its colour when the list is reordered, but
        // a renamed one may get another. Fixed saturation and value keep the ink bright on the
        // brown plate.
        const uint32_t h = sim::stable_hash({sim::HashValue{name}});
        const QColor ink = QColor::fromHsvF(float((h % 360) / 360.0), 0.5f, 0.95f);
        const double w = s * 0.07;
        // Maps fractions of the icon to its pixels, with (0, 0) at the top left and (0.5, 0.5) in
        // the middle.
        const auto at = [&](double fx, double fy) { return QPointF(r.left() + s * fx, r.top() + s * fy); };
        g.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        if (name == "heroes") {  // a head over shoulders
            g.setBrush(ink);
            g.drawEllipse(at(0.5, 0.38), s * 0.1, s * 0.1);
            QPainterPath body;
            body.moveTo(at(0.3, 0.74));
            body.cubicTo(at(0.3, 0.5), at(0.7, 0.5), at(0.7, 0.74));
            body.closeSubpath();
            g.drawPath(body);
        } else if (name == "inventory") {  // a tied bag
            QPainterPath bag;
            bag.moveTo(at(0.4, 0.36));
            bag.cubicTo(at(0.22, 0.5), at(0.24, 0.74), at(0.5, 0.74));
            bag.cubicTo(at(0.76, 0.74), at(0.78, 0.5), at(0.6, 0.36));
            bag.closeSubpath();
            g.drawPath(bag);
            g.drawLine(at(0.38, 0.3), at(0.62, 0.3));
        } else if (name == "world") {  // a globe
            g.drawEllipse(at(0.5, 0.52), s * 0.22, s * 0.22);
            g.drawEllipse(at(0.5, 0.52), s * 0.09, s * 0.22);
            g.drawLine(at(0.28, 0.52), at(0.72, 0.52));
        } else if (name == "dojo") {  // a gate: two beams on two posts
            g.drawLine(at(0.24, 0.32), at(0.76, 0.32));
            g.drawLine(at(0.3, 0.42), at(0.7, 0.42));
            g.drawLine(at(0.36, 0.32), at(0.36, 0.76));
            g.drawLine(at(0.64, 0.32), at(0.64, 0.76));
        } else if (name == "forge") {  // a hammer
            g.drawLine(at(0.34, 0.74), at(0.58, 0.42));
            g.setBrush(ink);
            g.drawPolygon(QPolygonF({at(0.46, 0.3), at(0.62, 0.26), at(0.74, 0.42), at(0.58, 0.46)}));
        } else if (name == "skills") {  // a five-pointed star
            QPolygonF star;
            for (int k = 0; k < 10; ++k) {
                // Steps of 36 degrees from straight up, alternating between radius 0.24 and 0.1,
                // give five points and five notches.
                const double a = -PI / 2 + k * PI / 5;
                const double rr = (k % 2 ? 0.1 : 0.24) * s;
                star << QPointF(c.x() + std::cos(a) * rr, c.y() + s * 0.02 + std::sin(a) * rr);
            }
            g.drawPolygon(star);
        } else if (name == "formation") {  // three fighters in a wedge
            g.setBrush(ink);
            for (const QPointF& p : {at(0.5, 0.34), at(0.33, 0.64), at(0.67, 0.64)}) g.drawEllipse(p, s * 0.07, s * 0.07);
        } else if (name == "stash") {  // a scroll
            g.drawRect(QRectF(at(0.32, 0.3), at(0.68, 0.72)));
            for (double y : {0.42, 0.52, 0.62}) g.drawLine(at(0.4, y), at(0.6, y));
        } else if (name == "settings") {  // a cog
            for (int k = 0; k < 8; ++k) {
                const double a = k * PI / 4;
                g.drawLine(QPointF(c.x() + std::cos(a) * s * 0.17, c.y() + std::sin(a) * s * 0.17),
                           QPointF(c.x() + std::cos(a) * s * 0.27, c.y() + std::sin(a) * s * 0.27));
            }
            g.drawEllipse(c, s * 0.16, s * 0.16);
            g.drawEllipse(c, s * 0.05, s * 0.05);
        } else {
            // Two to four bars depending on the hash, spread from 0.3 to 0.7 of the height: three
            // bars lie at 0.3, 0.5 and 0.7.
            const int marks = 2 + int(h % 3);
            for (int k = 0; k < marks; ++k) {
                const double y = r.top() + s * (0.3 + 0.4 * k / std::max(1, marks - 1));
                g.drawLine(QPointF(r.left() + s * 0.3, y), QPointF(r.right() - s * 0.3, y));
            }
        }
    }
}
}  // namespace

// Writes five separate 32-pixel element icons and one 256-pixel atlas, and returns their paths
// without the extension.
std::vector<std::string> bake_icons(Output& out) {
    std::vector<std::string> made;
    for (const char* name : {"fire", "ice", "wind", "comet", "slash"}) {
        QImage img = blank(32, 32);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        icon_glyph(g, name, QRectF(0, 0, 32, 32));
        g.end();
        out.png(std::string("elements/") + name + ".png", img);
        made.push_back(std::string("elements/") + name);
    }
    // Position in this list is the position in the atlas, row by row, so inserting a name moves
    // the ones after it. Sixteen names fill the 4 by 4 grid exactly; a further one would fall
    // outside the image.
    const std::vector<std::string> atlas = {"fire", "frost", "lightning", "wind", "blade", "guard", "ki", "heroes",
                                            "inventory", "world", "dojo", "forge", "skills", "formation", "stash", "settings"};
    const int cell = 64;
    QImage img = blank(cell * 4, cell * 4);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < atlas.size(); ++i) {
        icon_glyph(g, atlas[i], QRectF(double(i % 4) * cell, double(i / 4) * cell, cell, cell));
    }
    g.end();
    out.png("ui/arena_icons_v2.png", img);
    made.push_back("ui/arena_icons_v2");
    return made;
}

}  // namespace qv::bake
