/*
 * Paints landscapes, a hall, props and league grounds with QPainter and hands them to Output as
 * PNG. Random-looking detail comes from a hash of the picture's name or its league and number, so
 * it does not depend on what was painted before. Pictures are built from back to front: sky,
 * ridges, scenery, then ground, with later layers covering the lower ends of earlier ones. The
 * WORLDS table drives both the backdrops and the league grounds, and its order carries meaning in
 * both. The bake functions return the names they painted; failed writes show in Output's error
 * count instead.
 */
#include "scenery.h"

#include "paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "sim/stable_hash.h"

namespace qv::bake {

namespace {

constexpr int PICTURE_H = 724;
constexpr int PICTURE_W = 1086;

// A ridge line of summed sines with phases from the seed; periodic over the
// picture width, so tiles join.
double ridge(double x, double w, uint32_t seed, int octaves) {
    double y = 0, amp = 1, total = 0;
    for (int k = 1; k <= octaves; ++k) {
        // Another slice of the seed for each octave gives a phase of 0 to 6.27, nearly a full
        // turn. Seed 80 gives 0.10 for k = 1 (80 >> 3 is 10) and 0.01 for k = 2. The shift must
        // stay below 32, so octaves may not exceed 10.
        const double phase = double((seed >> (k * 3)) % 628) / 100.0;
        // The factors 1, 3, 5, 7 are whole numbers of waves over w, which makes the left and right
        // edges meet.
        y += amp * std::sin(2 * PI * x / w * (k * 2 - 1) + phase);
        total += amp;
        amp *= 0.55;
    }
    // Dividing by the summed amplitudes keeps the result within -1 to 1. It needs at least one
    // octave, or this is 0 / 0.
    return y / total;
}

// Fills everything from the ridge down to the bottom of the picture; what comes nearer must be
// painted afterwards. The ridge stays between base - height and base, since the noise is mapped to
// 0 to 1.
void hills(QPainter& g, int w, double base, double height, uint32_t seed, const QColor& c) {
    QPainterPath p;
    p.moveTo(0, PICTURE_H);
    // Steps of 6 px land exactly on the right edge for the picture width (1086 = 181 * 6), so the
    // last ridge point is the one that matches the left edge.
    for (int x = 0; x <= w; x += 6) p.lineTo(x, base - height * (0.5 + 0.5 * ridge(x, w, seed, 4)));
    p.lineTo(w, PICTURE_H);
    p.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(c);
    g.drawPath(p);
}

// Three overlapping triangles, widest at the bottom, over a short trunk whose top (0.3 h) hides
// behind the lowest one (from 0.25 h). The tip ends at 1.1 h above the foot, a little more than
// the height asked for.
void pine(QPainter& g, double x, double foot, double h, const QColor& c) {
    g.setPen(Qt::NoPen);
    g.setBrush(c.darker(130));
    g.drawRect(QRectF(x - h * 0.03, foot - h * 0.3, h * 0.06, h * 0.3));
    g.setBrush(c);
    for (int k = 0; k < 3; ++k) {
        const double y = foot - h * (0.25 + 0.25 * k);
        const double wdt = h * (0.32 - 0.08 * k);
        g.drawPolygon(QPolygonF({QPointF(x - wdt, y), QPointF(x, y - h * 0.35), QPointF(x + wdt, y)}));
    }
}

// Three storeys, each narrower by a fifth of the lowest. The step of 0.28 h equals the wall
// height, so a wall stands on the eaves line below it: the second spans 0.30 h to 0.58 h. The top
// roof ends at 0.98 h.
void temple(QPainter& g, double x, double foot, double h, const QColor& c) {
    g.setPen(Qt::NoPen);
    g.setBrush(c);
    for (int k = 0; k < 3; ++k) {
        const double y = foot - h * (0.3 + 0.28 * k);
        const double wdt = h * (0.5 - 0.1 * k);
        g.drawRect(QRectF(x - wdt * 0.6, y, wdt * 1.2, h * 0.28));
        g.drawPolygon(QPolygonF({QPointF(x - wdt, y), QPointF(x, y - h * 0.12), QPointF(x + wdt, y)}));
    }
}

// Colours are six hex digits without the leading sign, which hex() adds.
struct World {
    const char* name;
    const char* sky_top;
    const char* sky_bottom;
    const char* horizon;
    const char* grass;
};

// The order of the backdrop list; the colours of the world variants.
const World WORLDS[] = {
    {"bg_fern", "1b2a33", "4d6b70", "34483f", "5f7d4a"},
    {"bg_japan_2d", "17252d", "496b6a", "314840", "66804a"},
    {"bg_japan_autumn", "2b242d", "6f4c42", "4d3932", "667746"},
    {"bg_japan_temple", "182b2d", "506f63", "304b3d", "5f8448"},
    {"bg_winter_pass", "26364d", "70869c", "4d6170", "668b78"},
    {"bg_hafen_nacht", "101a2f", "253d59", "182a41", "4f7b67"},
    {"bg_bambuswald", "19332b", "537157", "31513d", "5d8a48"},
    {"bg_vulkanfestung", "2b1718", "75433a", "4b2b27", "647548"},
    {"bg_kirschburg", "243042", "6b778a", "465366", "6f824d"},
};

QColor hex(const char* h) { return QColor(QString("#") + h); }

// A painted landscape whose walking path lies 94/724 of its height above
// its bottom edge.
QImage paint_world(const World& wd, int variant) {
    // A new QImage holds undefined pixels; the sky fill below covers the whole picture, so no
    // separate clearing is needed.
    QImage img(PICTURE_W, PICTURE_H, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // The seed depends on the name alone: renaming an entry changes its hills, moving it in the
    // table does not.
    const uint32_t seed = sim::stable_hash({sim::HashValue{std::string(wd.name)}});
    QLinearGradient sky(0, 0, 0, PICTURE_H * 0.7);
    sky.setColorAt(0, hex(wd.sky_top));
    sky.setColorAt(1, hex(wd.sky_bottom));
    g.fillRect(img.rect(), sky);
    const double path = PICTURE_H - 94;
    const QColor horizon = hex(wd.horizon);
    // With the path at 630, the far ridge lies between y 240 and 400 and the near one between 400
    // and 510, so the near ridge never rises above the far one.
    hills(g, PICTURE_W, path - 230, 160, seed, horizon.lighter(115));
    // Scrambling the seed (unsigned, so it wraps harmlessly) gives the near ridge other phases
    // than the far one.
    hills(g, PICTURE_W, path - 120, 110, seed * 7 + 3, horizon);
    // Scenery of the variant between the hills and the path.
    const QColor near = horizon.darker(140);
    for (int k = 0; k < 7; ++k) {
        // Seven places 150 px apart, shifted right by 0 to 59 px, so neighbours keep at least 91
        // px between them and the last lies at 1039 or less.
        const double x = 80 + k * 150.0 + double((seed >> k) % 60);
        // Variant is the table position minus one: 2 is bg_japan_temple, with a temple near the
        // middle and pines around it, and 5 is bg_bambuswald, with tall leaning stems instead of
        // trees.
        if (variant == 2 && k == 3) temple(g, x, path - 30, 260, near);
        else if (variant == 5) {
            g.setPen(QPen(near, 10));
            g.drawLine(QPointF(x, path), QPointF(x + 8, path - 380));
        } else pine(g, x, path - 20, 180 + double((seed >> (k + 2)) % 80), near);
    }
    if (variant == 4) {
        // For bg_hafen_nacht a dark band over the feet of the trees. The ground painted next
        // covers its lower 18 px, which leaves 22 px in view.
        g.fillRect(QRectF(0, path - 40, PICTURE_W, 40), hex("0e1a30"));
    }
    // Ground and path.
    g.setPen(Qt::NoPen);
    // Grass is filled down to the bottom, but the path covers all but its upper 18 px.
    g.fillRect(QRectF(0, path - 18, PICTURE_W, PICTURE_H - path + 18), hex(wd.grass).darker(120));
    g.fillRect(QRectF(0, path, PICTURE_W, PICTURE_H - path), QColor(118, 98, 72));
    g.fillRect(QRectF(0, path, PICTURE_W, 4), QColor(150, 128, 96));
    g.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Uses the same path height as the landscapes, 94 px above the bottom edge, so the walking line
// does not shift between backdrops.
QImage paint_hall() {
    QImage img(PICTURE_W, PICTURE_H, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const double path = PICTURE_H - 94;
    QLinearGradient wall(0, 0, 0, path);
    wall.setColorAt(0, QColor(28, 14, 12));
    wall.setColorAt(1, QColor(78, 36, 26));
    g.fillRect(img.rect(), wall);
    for (int k = 0; k < 6; ++k) {
        const double x = 60 + k * 190.0;
        g.fillRect(QRectF(x, 60, 44, path - 60), QColor(60, 26, 18));
        g.fillRect(QRectF(x + 6, 60, 8, path - 60), QColor(96, 44, 30));
        // Hanging lantern.
        g.setPen(QPen(QColor(40, 20, 14), 3));
        // The offset 117 is the middle of the gap between two pillars: one ends at x + 44 and the
        // next begins at x + 190.
        g.drawLine(QPointF(x + 117, 60), QPointF(x + 117, 180));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(230, 150, 60));
        g.drawEllipse(QPointF(x + 117, 205), 22, 28);
    }
    // The ceiling beam reaches down to y 66 and is painted late so that it hides the tops of the
    // pillars and lantern cords, which begin at 60.
    g.fillRect(QRectF(0, 30, PICTURE_W, 36), QColor(50, 20, 14));
    g.fillRect(QRectF(0, path, PICTURE_W, PICTURE_H - path), QColor(70, 44, 30));
    for (int x = 0; x < PICTURE_W; x += 60) g.fillRect(QRectF(x, path, 2, PICTURE_H - path), QColor(50, 30, 20));
    // Painted after the floor joints, so the light front edge runs unbroken across them.
    g.fillRect(QRectF(0, path, PICTURE_W, 4), QColor(120, 80, 50));
    g.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Returns bare names in table order with the hall last; the file of a name is bg/<name>.png.
std::vector<std::string> bake_world(Output& out) {
    std::vector<std::string> names;
    int position = 0;
    for (const auto& w : WORLDS) {
        // The first entry gets variant -1, which matches no special case and so shows plain pines.
        // Inserting or moving a table entry shifts the variants of those behind it.
        out.png(std::string("bg/") + w.name + ".png", paint_world(w, position - 1));
        names.push_back(w.name);
        ++position;
    }
    out.png("bg/bg_boss_halle.png", paint_hall());
    names.push_back("bg_boss_halle");
    return names;
}

namespace {

// Nearly all measures are fractions of S, so the same drawing serves the 256-px props and the
// 128-px decor; feet stand 2 px above the bottom edge. A name without its own branch ends in the
// last one and paints the cave, so a new prop needs a branch as well as an entry in bake_props().
void paint_prop(QPainter& g, const std::string& name, double S) {
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    const QColor stone(150, 148, 140), wood(112, 78, 46), dark(50, 40, 32);
    const double foot = S - 2;
    if (name == "laterne") {
        g.setBrush(stone);
        g.drawRect(QRectF(S * 0.42, foot - S * 0.5, S * 0.16, S * 0.5));
        g.drawRect(QRectF(S * 0.3, foot - S * 0.06, S * 0.4, S * 0.06));
        g.drawRect(QRectF(S * 0.32, foot - S * 0.7, S * 0.36, S * 0.22));
        g.setBrush(QColor(255, 200, 120));
        g.drawRect(QRectF(S * 0.43, foot - S * 0.66, S * 0.14, S * 0.12));
        g.setBrush(stone.darker(115));
        g.drawPolygon(QPolygonF({QPointF(S * 0.2, foot - S * 0.7), QPointF(S * 0.5, foot - S * 0.86), QPointF(S * 0.8, foot - S * 0.7)}));
    } else if (name == "fels") {
        g.setBrush(stone.darker(110));
        g.drawPolygon(QPolygonF({QPointF(S * 0.08, foot), QPointF(S * 0.2, foot - S * 0.35), QPointF(S * 0.45, foot - S * 0.5),
                                 QPointF(S * 0.75, foot - S * 0.4), QPointF(S * 0.92, foot)}));
        g.setBrush(stone);
        g.drawPolygon(QPolygonF({QPointF(S * 0.25, foot - S * 0.3), QPointF(S * 0.45, foot - S * 0.46), QPointF(S * 0.6, foot - S * 0.3)}));
    } else if (name == "kiefer") {
        g.setBrush(wood);
        g.drawRect(QRectF(S * 0.46, foot - S * 0.45, S * 0.08, S * 0.45));
        g.setBrush(QColor(46, 86, 58));
        for (int k = 0; k < 3; ++k) g.drawEllipse(QPointF(S * (0.35 + 0.15 * k), foot - S * (0.55 + 0.1 * (k % 2))), S * 0.16, S * 0.08);
    } else if (name == "bambus") {
        for (int k = 0; k < 4; ++k) {
            const double x = S * (0.25 + 0.16 * k);
            g.setBrush(QColor(96, 150, 80));
            g.drawRect(QRectF(x, foot - S * (0.7 + 0.06 * k), S * 0.05, S * (0.7 + 0.06 * k)));
            g.setBrush(QColor(70, 110, 60));
            // The joints sit at 0.16 to 0.64 S, below the top of the shortest stem at 0.70 S.
            for (int j = 1; j < 5; ++j) g.drawRect(QRectF(x - 1, foot - S * 0.16 * j, S * 0.05 + 2, 3));
        }
    } else if (name == "zaun") {
        g.setBrush(wood);
        for (int k = 0; k < 5; ++k) g.drawRect(QRectF(S * (0.1 + 0.19 * k), foot - S * 0.4, S * 0.05, S * 0.4));
        g.drawRect(QRectF(S * 0.06, foot - S * 0.32, S * 0.88, S * 0.04));
        g.drawRect(QRectF(S * 0.06, foot - S * 0.16, S * 0.88, S * 0.04));
    } else if (name == "waffenstaender") {
        g.setBrush(wood);
        g.drawRect(QRectF(S * 0.2, foot - S * 0.5, S * 0.05, S * 0.5));
        g.drawRect(QRectF(S * 0.75, foot - S * 0.5, S * 0.05, S * 0.5));
        g.drawRect(QRectF(S * 0.18, foot - S * 0.42, S * 0.64, S * 0.04));
        g.setPen(QPen(QColor(200, 205, 215), S * 0.02));
        for (int k = 0; k < 3; ++k) g.drawLine(QPointF(S * (0.35 + 0.12 * k), foot - S * 0.05), QPointF(S * (0.33 + 0.12 * k), foot - S * 0.75));
    } else if (name == "strohpuppe") {
        g.setBrush(wood);
        g.drawRect(QRectF(S * 0.48, foot - S * 0.4, S * 0.04, S * 0.4));
        g.setBrush(QColor(200, 170, 90));
        g.drawEllipse(QPointF(S * 0.5, foot - S * 0.5), S * 0.12, S * 0.16);
        g.drawEllipse(QPointF(S * 0.5, foot - S * 0.72), S * 0.07, S * 0.07);
        g.drawRect(QRectF(S * 0.3, foot - S * 0.58, S * 0.4, S * 0.05));
    } else if (name == "banner") {
        g.setBrush(dark);
        g.drawRect(QRectF(S * 0.3, foot - S * 0.9, S * 0.03, S * 0.9));
        g.setBrush(QColor(170, 40, 40));
        g.drawRect(QRectF(S * 0.33, foot - S * 0.86, S * 0.22, S * 0.5));
        g.setBrush(QColor(240, 220, 190));
        g.drawEllipse(QPointF(S * 0.44, foot - S * 0.68), S * 0.06, S * 0.06);
    } else {  // hoehle: a cave mouth in a rock face
        g.setBrush(stone.darker(125));
        g.drawPolygon(QPolygonF({QPointF(S * 0.05, foot), QPointF(S * 0.15, foot - S * 0.5), QPointF(S * 0.45, foot - S * 0.7),
                                 QPointF(S * 0.8, foot - S * 0.55), QPointF(S * 0.95, foot)}));
        g.setBrush(QColor(22, 18, 16));
        // The ellipse is centred on the foot line, so what shows is its upper half, an arch 0.3 S
        // high.
        g.drawEllipse(QPointF(S * 0.5, foot), S * 0.2, S * 0.3);
    }
}

}  // namespace

std::vector<std::string> bake_props(Output& out) {
    const std::vector<std::string> names = {"laterne", "fels", "kiefer", "bambus", "zaun", "waffenstaender", "strohpuppe", "banner", "hoehle"};
    for (const auto& n : names) {
        // Props cover just part of their picture, so it has to start out transparent.
        QImage img = blank(256, 256);
        QPainter g(&img);
        paint_prop(g, n, 256);
        g.end();
        out.png("props/" + n + ".png", img);
    }
    return names;
}

// Paints nine grounds and three decor sprites per league. The result lists the grounds as
// "holz/boss" or "holz/boden_1", without folder prefix or ending; the sprites are written but not
// listed.
std::vector<std::string> bake_maps(Output& out) {
    const std::vector<std::string> leagues = {"holz", "eisen", "silber", "gold", "meister"};
    std::vector<std::string> made;
    const int walk_edge = 578;
    for (std::size_t li = 0; li < leagues.size(); ++li) {
        const std::string& lg = leagues[li];
        // The leagues take the colours of table entries 1 to 5, so holz uses bg_japan_2d and
        // meister bg_hafen_nacht. Reordering the table recolours the leagues.
        const World& wd = WORLDS[1 + li];
        for (int w = 0; w <= 8; ++w) {
            QImage img(PICTURE_W, PICTURE_H, QImage::Format_ARGB32_Premultiplied);
            QPainter g(&img);
            g.setRenderHint(QPainter::Antialiasing);
            // League and number together make the seed, so the nine pictures of a league get
            // ridges of their own.
            const uint32_t seed = sim::stable_hash({sim::HashValue{lg}, sim::HashValue{int64_t(w)}});
            QLinearGradient sky(0, 0, 0, walk_edge);
            // Number 0 is the boss ground and gets a red sky in place of the league's colours.
            sky.setColorAt(0, w == 0 ? QColor(30, 12, 12) : hex(wd.sky_top));
            sky.setColorAt(1, w == 0 ? QColor(90, 30, 24) : hex(wd.sky_bottom));
            g.fillRect(img.rect(), sky);
            // The ridge lies between y 278 and 418; its fill reaches the bottom and is covered by
            // the floor from 578 down.
            hills(g, PICTURE_W, walk_edge - 160, 140, seed, hex(wd.horizon));
            g.fillRect(QRectF(0, walk_edge, PICTURE_W, PICTURE_H - walk_edge), QColor(108, 90, 66));
            g.fillRect(QRectF(0, walk_edge, PICTURE_W, 5), QColor(140, 118, 88));
            g.end();
            const std::string name = w == 0 ? "boss" : "boden_" + std::to_string(w);
            out.png("maps/" + lg + "/" + name + ".png", img.convertToFormat(QImage::Format_ARGB32));
            made.push_back(lg + "/" + name);
        }
        // Decor sprites that stand on the ground pictures.
        for (int n = 1; n <= 3; ++n) {
            QImage img = blank(128, 128);
            QPainter g(&img);
            paint_prop(g, n == 1 ? "kiefer" : n == 2 ? "fels" : "laterne", 128);
            g.end();
            out.png("maps/" + lg + "/deko_" + std::to_string(n) + ".png", img);
        }
    }
    return made;
}

}  // namespace qv::bake
