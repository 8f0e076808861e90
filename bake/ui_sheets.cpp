/*
 * Paints the interface's picture sheets with QPainter and hands them one by one to the output as
 * PNG files. bake_ui_sheets calls one painter function per sheet; that function takes a blank
 * image, draws from back to front at fixed pixel positions and returns the image. Sheets that
 * carry brush grain make their own Grain and pass it by reference to the helpers for plates,
 * frames and streaks, so the calls inside one sheet share a single number sequence. Sheets share
 * no changing state, so their order among themselves does not matter. Within a sheet order matters
 * twice: later shapes cover earlier ones, and pen and brush stay set until the next change.
 */
#include "ui_sheets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paint.h"

namespace qv::bake {

namespace {

// SplitMix64 with a fixed seed per sheet: the grain of the lacquer.
class Grain {
public:
    explicit Grain(uint64_t seed) : s_(seed) {}
    // Returns a value from 0 up to but not including 1, so int(next() * 80) runs from 0 to 79 and
    // cannot reach 80.
    double next() {
        // The state moves on before it is mixed, so two calls never see the same state in a row.
        // Unsigned wrap past 64 bits is well defined and is part of the generator.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Dropping 11 bits leaves 53, which is what a double holds exactly. The factor is 1 /
        // 2^53, so the largest result is just below 1.
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    // The whole state of the generator. Helpers must take a Grain by reference: a copy would leave
    // the caller's state behind and the next helper would repeat the same streaks.
    uint64_t s_;
};

// Fine streaks over a rectangle, the brush marks of lacquer work.
void streaks(QPainter& g, const QRectF& r, Grain& grain, const QColor& colour, int count) {
    // The clip, pen and colour set here must not leak, since callers go on drawing with the pen
    // and brush they had set before the call.
    g.save();
    // A streak may start near the right edge and still be up to half the width long, so without
    // the clip it would run over neighbouring pieces of the sheet.
    g.setClipRect(r);
    for (int i = 0; i < count; ++i) {
        // One streak uses five values: height, start, length, opacity and tilt. A call with a
        // count of 40 therefore moves the sequence on by 200, and changing a count alters the
        // grain of whatever is drawn later in that sheet.
        const double y = r.top() + grain.next() * r.height();
        const double x = r.left() + grain.next() * r.width();
        // Lengths run from 15 to 50 percent of the width; a rectangle 100 px wide gets streaks of
        // 15 to 50 px.
        const double len = r.width() * (0.15 + 0.35 * grain.next());
        QColor c = colour;
        // This replaces the alpha of the colour passed in, so callers choose only the hue; opacity
        // stays between 5 and 15 percent.
        c.setAlphaF(float(0.05 + 0.10 * grain.next()));
        g.setPen(QPen(c, 1.0));
        // The far end lies at most 1 px above or below the start, which keeps the streaks close to
        // horizontal at any length.
        g.drawLine(QPointF(x, y), QPointF(x + len, y + (grain.next() - 0.5) * 2.0));
    }
    g.restore();
}

// A lacquer button plate: rounded body with a vertical sheen, a dark rim and
// a bright inner line, corner studs inside the 12 px slice margin.
void lacquer_plate(QPainter& g, const QRectF& r, const QColor& top, const QColor& bottom, const QColor& rim,
                   Grain& grain) {
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0.0, top.lighter(125));
    body.setColorAt(0.45, top);
    body.setColorAt(1.0, bottom);
    QPainterPath p;
    // A 2 px pen is centred on its path, so insetting the path by 1 px puts the rim on the outer 2
    // px of the rectangle and nothing spills onto the sheet around it.
    p.addRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    g.setPen(QPen(rim, 2.0));
    g.setBrush(body);
    g.drawPath(p);
    // The streaks go on after the body and before the inner line and studs, so those two stay
    // unbroken on top of the grain.
    streaks(g, r.adjusted(6, 6, -6, -6), grain, QColor(255, 250, 230), 40);
    // Without this the body gradient would still be the brush, and the inner line's rectangle
    // would paint over the streaks.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(255, 236, 190, 150), 1.0));
    g.drawRoundedRect(r.adjusted(4, 4, -4, -4), 5, 5);
    g.setPen(Qt::NoPen);
    g.setBrush(rim.darker(130));
    // Centres lie 7 px in from both edges with a radius of 2, so a stud covers 5 to 9 px and stays
    // in the fixed corner of the slice. QRectF's right and bottom are the true edges, so the same
    // offset works at all four corners.
    for (const QPointF c : {r.topLeft() + QPointF(7, 7), r.topRight() + QPointF(-7, 7), r.bottomLeft() + QPointF(7, -7),
                            r.bottomRight() + QPointF(-7, -7)})
        g.drawEllipse(c, 2.0, 2.0);
}

// An item slot frame: a square ring in the grade colour around a dark well.
void slot_frame(QPainter& g, const QRectF& r, const QColor& ring, Grain& grain) {
    g.setPen(Qt::NoPen);
    // The well is slightly see-through at alpha 230, so what was drawn under a slot still shows
    // faintly. It starts 3 px in, under the ring drawn later, which hides the seam.
    g.setBrush(QColor(24, 18, 16, 230));
    g.drawRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
    QLinearGradient edge(r.topLeft(), r.bottomRight());
    edge.setColorAt(0.0, ring.lighter(140));
    edge.setColorAt(0.5, ring);
    edge.setColorAt(1.0, ring.darker(150));
    g.setBrush(Qt::NoBrush);
    // The pen is made from the gradient, whose points are the rectangle's corners, so the light
    // runs across the whole ring from top left to bottom right. At 5 px wide on a 3.5 px inset it
    // covers 1 to 6 px from the edge.
    g.setPen(QPen(QBrush(edge), 5.0));
    g.drawRoundedRect(r.adjusted(3.5, 3.5, -3.5, -3.5), 6, 6);
    g.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
    g.drawRoundedRect(r.adjusted(7, 7, -7, -7), 4, 4);
    // The streaks start 8 px in, just inside the dark line at 7 px, so they touch only the well.
    streaks(g, r.adjusted(8, 8, -8, -8), grain, ring, 12);
}

// A title or navigation plaque: dark wood with a gold border and small
// end caps inside the 10 px slice margin.
void plaque(QPainter& g, const QRectF& r, const QColor& wood, const QColor& gold, Grain& grain) {
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    // Both ends come from the one wood colour, lightened at the top and darkened at the bottom, so
    // a new plaque needs only one body colour and one gold.
    body.setColorAt(0.0, wood.lighter(130));
    body.setColorAt(1.0, wood.darker(140));
    g.setPen(QPen(gold, 2.0));
    g.setBrush(body);
    g.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    streaks(g, r.adjusted(4, 4, -4, -4), grain, QColor(255, 220, 170), 30);
    g.setBrush(Qt::NoBrush);
    // Takes the border's gold with its own alpha of 120, so the inner line follows the border's
    // hue but stays weaker. At a 5 px inset it lies within the slice margin and does not thicken
    // when the middle is stretched.
    g.setPen(QPen(QColor(gold.red(), gold.green(), gold.blue(), 120), 1.0));
    g.drawRect(r.adjusted(5, 5, -5, -5));
}

// The rectangles are fixed places on the sheet and must stay within 1640 x 820: the second plate
// ends at x 1401 + 233 = 1634 and y 756 + 60 = 816. Moving one moves the picture away from whoever
// cuts it out by position.
QImage world_sheet() {
    QImage img = blank(1640, 820);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // The two plates and four frames draw on this one sequence in turn. A plate takes 200 values
    // and a frame 60, so swapping or adding a call changes the grain of the pieces after it.
    Grain grain(0x51a7e0001ull);
    lacquer_plate(g, QRectF(1201, 756, 185, 60), QColor(214, 164, 72), QColor(128, 84, 30), QColor(74, 44, 16), grain);
    lacquer_plate(g, QRectF(1401, 756, 233, 60), QColor(186, 52, 40), QColor(98, 20, 16), QColor(60, 14, 10), grain);
    slot_frame(g, QRectF(1212, 514, 73, 74), QColor(246, 206, 120), grain);  // selected
    slot_frame(g, QRectF(1295, 514, 73, 74), QColor(150, 140, 128), grain);  // grade 0
    slot_frame(g, QRectF(1378, 514, 73, 74), QColor(190, 110, 230), grain);  // grade 3
    slot_frame(g, QRectF(1544, 514, 74, 74), QColor(90, 150, 235), grain);   // grade 2
    return img;
}

// The two plaques have the same size and differ in colours; the first ends at x 974 + 208 = 1182
// and the second starts at 1184, so 2 px keep them apart.
QImage armory_sheet() {
    QImage img = blank(1600, 740);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0xa2e0001ull);
    plaque(g, QRectF(974, 146, 208, 48), QColor(104, 34, 26), QColor(226, 186, 108), grain);   // title
    plaque(g, QRectF(1184, 146, 208, 48), QColor(46, 32, 26), QColor(140, 110, 64), grain);    // navigation
    // The party member's card and the gear slot of the clan window.
    lacquer_plate(g, QRectF(974, 568, 96, 80), QColor(92, 40, 30), QColor(52, 22, 18), QColor(176, 128, 64), grain);
    // slot_frame works from the edges inwards, so it needs no square: this slot is 104 x 80.
    slot_frame(g, QRectF(1490, 654, 104, 80), QColor(176, 140, 88), grain);
    return img;
}

// The hero frame of the clan window's preview: a tall lacquer frame with a
// dark well, at x 592, y 118, 264 x 370 of an otherwise empty sheet.
QImage hero_blank() {
    QImage img = blank(1024, 600);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x4e40b1ull);
    const QRectF r(592, 118, 264, 370);
    QLinearGradient well(r.topLeft(), r.bottomLeft());
    well.setColorAt(0.0, QColor(42, 26, 22, 250));
    well.setColorAt(1.0, QColor(18, 11, 10, 250));
    g.setPen(Qt::NoPen);
    g.setBrush(well);
    g.drawRoundedRect(r.adjusted(2, 2, -2, -2), 12, 12);
    // The glow's centre lies 60 px below the middle of the frame and its radius is 264 * 0.6 =
    // 158.4 px.
    QRadialGradient glow(r.center() + QPointF(0, 60), r.width() * 0.6);
    glow.setColorAt(0.0, QColor(120, 60, 36, 90));
    glow.setColorAt(1.0, QColor(120, 60, 36, 0));
    g.setBrush(glow);
    // Only a flat ellipse of the glow is painted, as a pool of light near the foot of the frame.
    // Its centre is 50 px below the gradient's, about a third of the radius out, so it starts at
    // an alpha near 62, not 90.
    g.drawEllipse(r.center() + QPointF(0, 110), r.width() * 0.42, 26);
    streaks(g, r.adjusted(12, 12, -12, -12), grain, QColor(190, 130, 96), 40);
    // The border goes on last with no brush; otherwise the glow gradient would fill the whole
    // frame over the streaks.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(196, 150, 78), 4.0));
    g.drawRoundedRect(r.adjusted(3, 3, -3, -3), 11, 11);
    g.setPen(QPen(QColor(240, 214, 162, 130), 1.0));
    g.drawRoundedRect(r.adjusted(9, 9, -9, -9), 7, 7);
    return img;
}

// The dojo window's backdrop: dusk hills and a mist band behind the path,
// drawn dark (the window darkens it further).
QImage rune_path_backdrop() {
    const int w = 900, h = 430;
    QImage img = blank(w, h);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0xd0c0ba7ull);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(70, 46, 52));
    sky.setColorAt(0.6, QColor(120, 72, 54));
    sky.setColorAt(1.0, QColor(60, 40, 30));
    g.fillRect(img.rect(), sky);
    // Far to near: the base line drops by 0.16 of the height per layer, from 193.5 to 262.3 to
    // 331.1, so a nearer hill covers the foot of the one behind it.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = h * (0.45 + 0.16 * layer);
        hill.moveTo(0, h);
        hill.lineTo(0, base);
        // The step must divide the width: 900 / 30 puts the last point exactly on the right edge.
        // With another step the closing line would slope from an earlier point down to the corner
        // and leave a gap.
        for (int x = 0; x <= w; x += 30) {
            // The sine gives up to 40 px either way and the grain lifts a point by up to 18 more,
            // so the crest stays between 58 px above and 40 px below the base. The wave tightens
            // and shifts with the layer, so the crests do not run in parallel.
            const double y = base - 40.0 * std::sin(x * (0.006 + 0.003 * layer) + layer) - 18.0 * grain.next();
            hill.lineTo(x, y);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        g.setPen(Qt::NoPen);
        // Red falls from 40 to 30 to 20, so nearer hills are darker. More than 10 layer steps of
        // this size would need other factors, as the channels would go below zero.
        g.setBrush(QColor(40 - 10 * layer, 28 - 6 * layer, 26 - 6 * layer, 220));
        g.drawPath(hill);
    }
    // The disc relies on the pen still being off from the hill loop.
    g.setBrush(QColor(230, 200, 170, 40));
    g.drawEllipse(QPointF(w * 0.78, h * 0.22), 46, 46);
    // The band from y 150.5 to 236.5 is drawn after the hills, so the mist lies in front of their
    // upper slopes.
    streaks(g, QRectF(0, h * 0.35, w, h * 0.2), grain, QColor(240, 220, 200), 120);
    return img;
}

// The frame ends at x 1104 + 513 = 1617 and y 96 + 764 = 860, just inside the 1620 x 864 sheet.
QImage salvage_sheet() {
    QImage img = blank(1620, 864);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x5a1'0a6eull);
    const QRectF r(1104, 96, 513, 764);
    // Border only: the thin frame draws no centre.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(120, 92, 52), 4.0));
    g.drawRect(r.adjusted(2, 2, -2, -2));
    g.setPen(QPen(QColor(222, 190, 122, 200), 1.0));
    g.drawRect(r.adjusted(6, 6, -6, -6));
    // Grain is limited to strips 8 px high along the top and bottom. Streaks over the whole
    // rectangle would put marks in the centre, which has to stay empty.
    streaks(g, QRectF(r.left(), r.top(), r.width(), 8), grain, QColor(255, 230, 180), 20);
    streaks(g, QRectF(r.left(), r.bottom() - 8, r.width(), 8), grain, QColor(255, 230, 180), 20);
    return img;
}

// The synthesis ring at (1215, 215), 348 x 326: a dark lacquer ground, a
// gold ring, the three ingredient slots and the result well in its middle.
QImage synthesis_sheet() {
    QImage img = blank(1563, 541);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x5e47'4e515ull);
    // The rectangle ends exactly at the sheet's right and bottom edge: 1215 + 348 = 1563 and 215 +
    // 326 = 541. Enlarging it needs a larger sheet.
    const QRectF r(1215, 215, 348, 326);
    QLinearGradient ground(r.topLeft(), r.bottomLeft());
    ground.setColorAt(0.0, QColor(44, 30, 24));
    ground.setColorAt(1.0, QColor(22, 16, 14));
    g.setPen(Qt::NoPen);
    g.setBrush(ground);
    g.drawRoundedRect(r, 10, 10);
    streaks(g, r.adjusted(8, 8, -8, -8), grain, QColor(255, 220, 170), 60);
    const QRectF ring(r.left() + 40, r.top() + 40, 268, 240);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(196, 150, 72), 6.0));
    g.drawEllipse(ring);
    g.setPen(QPen(QColor(255, 226, 160, 160), 1.5));
    g.drawEllipse(ring.adjusted(6, 6, -6, -6));
    const QColor gold(214, 170, 84);
    // Slot positions are relative to the ring's rectangle and are moved by its corner, so the
    // first lands at (1353, 230). They are drawn after the ring because their wells and rings are
    // meant to sit over its gold line.
    for (const QRectF slot : {QRectF(138, 15, 73, 71), QRectF(19, 98, 65, 71), QRectF(270, 98, 68, 71),
                              QRectF(139, 158, 73, 78)})
        slot_frame(g, slot.translated(r.topLeft()), gold, grain);
    return img;
}

// A nine-slice frame: with a 90 px margin on both sides, only 192 - 180 = 12 px in the middle
// stretch. Ornaments have to stay inside the margins or they would be pulled out of shape.
QImage window_frame() {
    const int s = 192;
    QImage img = blank(s, s);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x1ac0e7ull);
    const QRectF r(0, 0, s, s);
    // The radius is 134.4 px and a corner is 135.8 px from the centre, so the dark end colour is
    // reached just at the corners.
    QRadialGradient body(r.center(), s * 0.7);
    body.setColorAt(0.0, QColor(36, 24, 20, 245));
    body.setColorAt(1.0, QColor(20, 13, 11, 250));
    g.setPen(Qt::NoPen);
    g.setBrush(body);
    g.drawRoundedRect(r.adjusted(2, 2, -2, -2), 10, 10);
    streaks(g, r.adjusted(10, 10, -10, -10), grain, QColor(180, 120, 90), 60);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(110, 78, 40), 5.0));
    // The 5 px pen at a 4.5 px inset covers 2 to 7 px, so its outer edge meets the body's edge at
    // 2 px.
    g.drawRoundedRect(r.adjusted(4.5, 4.5, -4.5, -4.5), 9, 9);
    g.setPen(QPen(QColor(222, 184, 110), 1.5));
    g.drawRoundedRect(r.adjusted(9, 9, -9, -9), 6, 6);
    // Corner ornaments, inside the 90 px slice margin.
    g.setPen(QPen(QColor(222, 184, 110), 2.0));
    // Bit 0 of the counter picks right over left and bit 1 bottom over top; the signs turn the
    // same shape inwards. Corner 3 has its origin at (178, 178) and both arms run back up and to
    // the left, reaching 48 px from the edge.
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = (corner & 1) ? -1.0 : 1.0;
        const double sy = (corner & 2) ? -1.0 : 1.0;
        const QPointF o((corner & 1) ? s - 14.0 : 14.0, (corner & 2) ? s - 14.0 : 14.0);
        QPainterPath p;
        p.moveTo(o + QPointF(sx * 0, sy * 34));
        p.lineTo(o);
        p.lineTo(o + QPointF(sx * 34, 0));
        // The path is an open angle, and the brush is off, so only its two strokes appear; with a
        // brush the triangle between them would be filled.
        g.drawPath(p);
        g.drawEllipse(o + QPointF(sx * 10, sy * 10), 4.0, 4.0);
    }
    return img;
}

// Dock icons: a round lacquer plate with a simple sign per id.
void dock_sign(QPainter& g, const std::string& id, const QRectF& cell) {
    const QPointF c = cell.center();
    // Sizes are fractions of the cell width, so the signs scale with the cell. For a 96 px cell
    // the plate's radius is 40.3 px and its rim reaches about 42 px, short of the 48 px where the
    // next cell starts.
    const double s = cell.width();
    QRadialGradient plate(c - QPointF(s * 0.1, s * 0.12), s * 0.5);
    plate.setColorAt(0.0, QColor(96, 64, 40));
    plate.setColorAt(1.0, QColor(40, 26, 20));
    g.setPen(QPen(QColor(212, 172, 98), s * 0.04));
    g.setBrush(plate);
    g.drawEllipse(c, s * 0.42, s * 0.42);
    g.setPen(QPen(QColor(244, 214, 150), s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    if (id == "heroes") {
        g.drawEllipse(c + QPointF(0, -s * 0.12), s * 0.09, s * 0.09);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. Thus 0 to
        // 180 * 16 draws the upper half of the ellipse, here as shoulders and below as the box's
        // handle.
        g.drawArc(QRectF(c.x() - s * 0.2, c.y() + s * 0.0, s * 0.4, s * 0.36), 0, 180 * 16);
    } else if (id == "inventory") {
        g.drawRoundedRect(QRectF(c.x() - s * 0.2, c.y() - s * 0.1, s * 0.4, s * 0.28), s * 0.04, s * 0.04);
        g.drawArc(QRectF(c.x() - s * 0.1, c.y() - s * 0.22, s * 0.2, s * 0.2), 0, 180 * 16);
    } else if (id == "skills") {
        QPainterPath star;
        for (int k = 0; k < 10; ++k) {
            // Starts straight up, since y grows downwards, and turns 36 degrees per step. Even
            // steps lie on the outer radius and odd ones on the inner, 23 and 9.6 px for a 96 px
            // cell, which gives five points.
            const double a = -PI / 2 + k * PI / 5;
            const double rad = (k % 2 == 0) ? s * 0.24 : s * 0.1;
            const QPointF p = c + QPointF(std::cos(a), std::sin(a)) * rad;
            if (k == 0) star.moveTo(p);
            else star.lineTo(p);
        }
        star.closeSubpath();
        g.drawPath(star);
    } else if (id == "formation") {
        // The middle disc goes up by 0.07 of the cell and the outer two go down by as much, making
        // a wedge above the line.
        for (int k = 0; k < 3; ++k) g.drawEllipse(c + QPointF((k - 1) * s * 0.16, (k == 1 ? -1 : 1) * s * 0.07), s * 0.05, s * 0.05);
        g.drawLine(c + QPointF(-s * 0.22, s * 0.2), c + QPointF(s * 0.22, s * 0.2));
    } else {  // settings: a cog
        // This branch also takes an id that matches none of the names above, so a new or misspelt
        // id shows a cog and raises no error. The eight teeth start outside the hub, at 0.17
        // against a radius of 0.12.
        g.drawEllipse(c, s * 0.12, s * 0.12);
        for (int k = 0; k < 8; ++k) {
            const double a = k * PI / 4;
            g.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.17, c + QPointF(std::cos(a), std::sin(a)) * s * 0.26);
        }
    }
}

// A single row of cells in the order of the list: "skills" is third and starts at x 192. Changing
// the order moves the icons in the strip, and a new id also widens it. This sheet uses no Grain.
QImage dock_icons() {
    const int cell = 96;
    const std::vector<std::string> ids = {"heroes", "inventory", "skills", "formation", "settings"};
    QImage img = blank(cell * int(ids.size()), cell);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < ids.size(); ++i) dock_sign(g, ids[i], QRectF(double(i) * cell, 0, cell, cell));
    return img;
}

// The hero windows' sheet: the dusk courtyard behind the details portrait
// at (530, 145, 618, 337).
QImage skills_sheet() {
    QImage img = blank(1640, 889);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x5c111eull);
    const QRectF r(530, 145, 618, 337);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(44, 30, 40));
    sky.setColorAt(0.55, QColor(92, 54, 44));
    sky.setColorAt(1.0, QColor(34, 22, 20));
    g.fillRect(r, sky);
    g.save();
    // The clip is needed at the left: the first roof's middle can be at x 570, which puts its eave
    // at 500, 30 px outside the scene.
    g.setClipRect(r);
    // Far roofs and a gate, then the courtyard floor.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(26, 18, 20, 230));
    for (int k = 0; k < 4; ++k) {
        // The jitter of up to 30 px is small against the 150 px spacing, so the roofs keep their
        // order but do not look ruled.
        const double x = r.left() + 40 + k * 150 + 30 * grain.next();
        const double y = r.top() + r.height() * (0.42 + 0.06 * grain.next());
        QPainterPath roof;
        roof.moveTo(x - 70, y);
        roof.quadTo(x, y - 46, x + 70, y);
        roof.lineTo(x + 52, y + 10);
        roof.lineTo(x - 52, y + 10);
        roof.closeSubpath();
        g.drawPath(roof);
        g.drawRect(QRectF(x - 46, y + 10, 92, 60));
    }
    g.setBrush(QColor(120, 40, 32, 210));
    // The gate is symmetric about the scene's middle: the posts span -70 to -58 and 58 to 70, and
    // the beams 92 and 80 px to either side. The floor comes later and covers the posts' feet.
    g.drawRect(QRectF(r.center().x() - 70, r.top() + 90, 12, 150));
    g.drawRect(QRectF(r.center().x() + 58, r.top() + 90, 12, 150));
    g.drawRect(QRectF(r.center().x() - 92, r.top() + 84, 184, 12));
    g.drawRect(QRectF(r.center().x() - 80, r.top() + 108, 160, 8));
    QLinearGradient floor(QPointF(0, r.top() + r.height() * 0.7), r.bottomLeft());
    floor.setColorAt(0.0, QColor(70, 50, 40, 240));
    floor.setColorAt(1.0, QColor(30, 22, 18, 250));
    g.setBrush(floor);
    g.drawRect(QRectF(r.left(), r.top() + r.height() * 0.7, r.width(), r.height() * 0.3));
    g.setBrush(QColor(240, 210, 170, 36));
    g.drawEllipse(QPointF(r.right() - 90, r.top() + 60), 34, 34);
    // The clip has to go before the page frame is drawn: the scene ends at x 1148 and the page
    // starts at 1176, so nothing of it would appear.
    g.restore();
    streaks(g, r, grain, QColor(240, 210, 180), 80);
    // The page frame at (1176, 55, 464, 834): a 10 px rim, drawn without a
    // centre; the training-card frame at (1306, 220, 67, 67) sits inside it.
    const QRectF page(1176, 55, 464, 834);
    // Only the border may be painted here; a filled page would leave no open centre. The card
    // below turns a brush on for its own dark ground and off again for its inner line.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(96, 70, 40), 6.0));
    g.drawRoundedRect(page.adjusted(3, 3, -3, -3), 8, 8);
    g.setPen(QPen(QColor(196, 150, 90, 200), 1.5));
    g.drawRoundedRect(page.adjusted(8, 8, -8, -8), 5, 5);
    const QRectF card(1306, 220, 67, 67);
    g.setPen(QPen(QColor(120, 90, 52), 2.0));
    g.setBrush(QColor(24, 21, 18, 240));
    g.drawRoundedRect(card.adjusted(1, 1, -1, -1), 5, 5);
    g.setPen(QPen(QColor(200, 160, 100, 150), 1.0));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(card.adjusted(4, 4, -4, -4), 3, 3);
    return img;
}

// The market sheet's blank parchment at (780, 150, 220, 130), drawn with a
// 12 px rim so that it stretches as a nine-slice.
QImage market_blank_sheet() {
    QImage img = blank(1200, 700);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x9a4c4e17ull);
    const QRectF r(780, 150, 220, 130);
    // The radius of 154 px is longer than the 128 px to a corner, so the paper darkens towards its
    // edges but does not quite reach the end colour.
    QRadialGradient paper(r.center(), r.width() * 0.7);
    paper.setColorAt(0.0, QColor(232, 214, 176));
    paper.setColorAt(1.0, QColor(204, 180, 136));
    g.setPen(QPen(QColor(120, 86, 50), 3.0));
    g.setBrush(paper);
    g.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    // The streaks start 12 px in, so they lie in the part that stretches and the fixed rim has
    // none.
    streaks(g, r.adjusted(12, 12, -12, -12), grain, QColor(150, 110, 70), 50);
    g.setPen(QPen(QColor(150, 110, 66, 160), 1.0));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(r.adjusted(6, 6, -6, -6), 4, 4);
    return img;
}

// The market's item preview: an empty stall at dusk, a striped awning over
// two posts, a bare counter and an empty shelf (drawn to be cropped: the
// stall keeps to the middle).
QImage market_empty_stall() {
    const int w = 960, h = 540;
    QImage img = blank(w, h);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x57a11ull);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(44, 28, 40));
    sky.setColorAt(0.6, QColor(92, 52, 46));
    sky.setColorAt(1.0, QColor(34, 22, 20));
    g.fillRect(QRectF(0, 0, w, h), sky);
    // The ground.
    g.fillRect(QRectF(0, h * 0.78, w, h * 0.22), QColor(40, 28, 22));
    streaks(g, QRectF(0, h * 0.8, w, h * 0.18), grain, QColor(90, 64, 44), 60);
    // Posts.
    const QColor wood(104, 68, 40), dark_wood(66, 42, 26);
    // The posts stand from y 150 to 440 and are drawn before the counter, which hides everything
    // below its top at 332.
    for (double x : {260.0, 680.0}) {
        g.fillRect(QRectF(x, 150, 22, 290), dark_wood);
        g.fillRect(QRectF(x + 4, 150, 6, 290), wood);
    }
    // The shelf behind, empty.
    g.fillRect(QRectF(292, 250, 376, 14), dark_wood);
    g.fillRect(QRectF(292, 250, 376, 4), wood);
    // The counter.
    QLinearGradient counter(0, 340, 0, 440);
    counter.setColorAt(0.0, QColor(128, 86, 52));
    counter.setColorAt(1.0, QColor(72, 46, 28));
    g.setPen(Qt::NoPen);
    g.setBrush(counter);
    g.drawRoundedRect(QRectF(230, 340, 500, 100), 6, 6);
    streaks(g, QRectF(240, 350, 480, 80), grain, QColor(160, 112, 70), 40);
    g.fillRect(QRectF(222, 332, 516, 14), QColor(150, 102, 62));
    // The awning: stripes, then a scalloped hem.
    const double top = 96, bottom = 158, left = 220, right = 740;
    const int stripes = 10;
    // Ten stripes over 520 px are 52 px wide. Red comes first and cream last because the count is
    // even.
    const double sw = (right - left) / stripes;
    for (int i = 0; i < stripes; ++i) {
        const QColor c = i % 2 ? QColor(226, 206, 168) : QColor(168, 40, 36);
        QPainterPath band;
        // The top edge is shifted 10 px to the right of the bottom one, so the awning leans: the
        // first stripe runs from 230 to 282 at the top and from 220 to 272 at the hem.
        band.moveTo(left + i * sw + 10, top);
        band.lineTo(left + (i + 1) * sw + 10, top);
        band.lineTo(left + (i + 1) * sw, bottom);
        band.lineTo(left + i * sw, bottom);
        band.closeSubpath();
        g.setBrush(c);
        g.drawPath(band);
        // An ellipse as wide as its stripe and in the same colour. Its upper half merges with the
        // stripe, so only the lower half, down to y 172, shows as a scallop.
        g.drawEllipse(QPointF(left + (i + 0.5) * sw, bottom), sw / 2, 14);
    }
    g.setPen(QPen(QColor(60, 30, 22), 3.0));
    g.drawLine(QPointF(left + 10, top), QPointF(right + 10, top));
    // A paper lantern's glow at one post.
    QRadialGradient glow(QPointF(300, 200), 90);
    glow.setColorAt(0.0, QColor(255, 190, 110, 120));
    glow.setColorAt(1.0, QColor(255, 190, 110, 0));
    // The rail's pen must be turned off again, or the glow would get a dark outline.
    g.setPen(Qt::NoPen);
    g.setBrush(glow);
    g.drawEllipse(QPointF(300, 200), 90, 90);
    g.setBrush(QColor(232, 150, 80));
    g.drawRoundedRect(QRectF(288, 180, 24, 36), 10, 10);
    return img;
}

// The material vault's backdrop: an empty storehouse of dark timber, bare
// racks along the walls, an open chest and a lantern's glow on the stone
// floor, drawn edge to edge (the panel crops it to cover its own shape).
QImage materials_vault_empty() {
    const int w = 1280, h = 720;
    QImage img = blank(w, h);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x7a017ull);
    // Back wall of planks.
    QLinearGradient wall(0, 0, 0, h * 0.72);
    wall.setColorAt(0.0, QColor(38, 26, 20));
    wall.setColorAt(1.0, QColor(70, 46, 30));
    g.fillRect(QRectF(0, 0, w, h * 0.72), wall);
    // 1280 / 64 gives 20 planks. Streaks are made plank by plank, from 4 to 62 px after the seam's
    // left side, so the grain stops at the seams as on separate boards.
    for (int x = 0; x < w; x += 64) {
        g.fillRect(QRectF(x, 0, 2, h * 0.72), QColor(22, 14, 10, 180));
        streaks(g, QRectF(x + 4, 0, 58, h * 0.72), grain, QColor(120, 84, 56), 14);
    }
    // Stone floor.
    QLinearGradient floor(0, h * 0.72, 0, h);
    floor.setColorAt(0.0, QColor(58, 50, 44));
    floor.setColorAt(1.0, QColor(26, 22, 20));
    g.fillRect(QRectF(0, h * 0.72, w, h * 0.28), floor);
    g.setPen(QPen(QColor(18, 14, 12, 160), 2.0));
    for (int i = 0; i < 5; ++i) g.drawLine(QPointF(0, h * 0.72 + i * 44), QPointF(w, h * 0.72 + i * 44));
    // The joints slant 300 px to the left on their way down, so the loop runs past both sides of
    // the picture. Ending it at the right edge would leave the lower right corner of the floor
    // without joints.
    for (int x = -200; x < w + 200; x += 160) g.drawLine(QPointF(x + 200, h * 0.72), QPointF(x - 100, h));
    // Two racks of empty shelves.
    const QColor post(54, 34, 22), board(112, 74, 44);
    for (double left : {90.0, 820.0}) {
        const double width = 370;
        // fillRect ignores the pen, but the dust ellipses below do not; without this they would be
        // outlined with the stone joints' pen.
        g.setPen(Qt::NoPen);
        g.fillRect(QRectF(left, 120, 16, 420), post);
        g.fillRect(QRectF(left + width - 16, 120, 16, 420), post);
        for (int shelf = 0; shelf < 4; ++shelf) {
            const double y = 150 + shelf * 110;
            g.fillRect(QRectF(left - 6, y, width + 12, 12), board);
            g.fillRect(QRectF(left - 6, y + 12, width + 12, 4), QColor(30, 20, 14, 200));
            // Dust marks where pieces once lay.
            for (int m = 0; m < 3; ++m) {
                // Marks are 60 px wide, 110 px apart and shifted by less than 30, so they cannot
                // overlap. The last ends at most 340 px from the rack's left side, before the
                // right post at 354.
                const double x = left + 30 + m * 110 + grain.next() * 30;
                g.setBrush(QColor(150, 120, 90, 40));
                g.drawEllipse(QRectF(x, y - 5, 60, 8));
            }
        }
    }
    // An open, empty chest in the middle.
    g.setBrush(QColor(92, 52, 30));
    g.drawRoundedRect(QRectF(520, 430, 240, 110), 6, 6);
    g.setBrush(QColor(20, 12, 8));
    g.drawRect(QRectF(536, 440, 208, 30));
    g.setBrush(QColor(120, 72, 40));
    // The lid's lower edge at y 432 overlaps the chest's top at 430 by 2 px, so no gap shows
    // between the two.
    QPainterPath lid;
    lid.moveTo(520, 432);
    lid.lineTo(548, 340);
    lid.lineTo(732, 340);
    lid.lineTo(760, 432);
    lid.closeSubpath();
    g.drawPath(lid);
    g.setPen(QPen(QColor(196, 150, 70), 4.0));
    g.drawLine(QPointF(520, 470), QPointF(760, 470));
    g.drawLine(QPointF(640, 432), QPointF(640, 540));
    // The lantern's glow.
    QRadialGradient glow(QPointF(640, 210), 340);
    glow.setColorAt(0.0, QColor(255, 186, 100, 110));
    glow.setColorAt(1.0, QColor(255, 186, 100, 0));
    g.setPen(Qt::NoPen);
    g.setBrush(glow);
    g.drawEllipse(QPointF(640, 210), 340, 340);
    g.setBrush(QColor(232, 150, 80));
    g.drawRoundedRect(QRectF(624, 180, 32, 48), 12, 12);
    g.fillRect(QRectF(638, 0, 4, 180), QColor(30, 20, 14));
    return img;
}

// A frame drawn as a border only (the runes frames draw no centre).
void rune_border(QPainter& g, const QRectF& r, Grain& grain) {
    // The brush must be turned off here, since the caller arrives with a gradient from its last
    // lantern light still set, and a filled rectangle would close the centre.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(110, 80, 44), 4.0));
    g.drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
    g.setPen(QPen(QColor(226, 190, 120, 190), 1.0));
    g.drawRoundedRect(r.adjusted(7, 7, -7, -7), 4, 4);
    // The 9 px strips cover both border lines, at 0 to 4 px and near 7 px, and leave the centre
    // unmarked. With 16 streaks at the top and 16 at the bottom a frame uses 160 values.
    streaks(g, QRectF(r.left(), r.top(), r.width(), 9), grain, QColor(255, 228, 176), 16);
    streaks(g, QRectF(r.left(), r.bottom() - 9, r.width(), 9), grain, QColor(255, 228, 176), 16);
}

// The progression window's sheet: the shrine scenery below the path buttons
// at (0, 550, 330, 350) and the frames of the main area and the summary.
QImage runes_sheet() {
    QImage img = blank(1660, 900);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x2a7e5ull);
    const QRectF scene(0, 550, 330, 350);
    QLinearGradient sky(scene.topLeft(), scene.bottomLeft());
    sky.setColorAt(0.0, QColor(22, 20, 30));
    sky.setColorAt(1.0, QColor(60, 36, 34));
    g.setPen(Qt::NoPen);
    g.setBrush(sky);
    g.drawRoundedRect(scene.adjusted(4, 4, -4, -4), 10, 10);
    // A stone lantern with four element lights.
    const QPointF base(scene.center().x(), scene.bottom() - 50);
    g.setBrush(QColor(70, 62, 60));
    g.drawRect(QRectF(base.x() - 50, base.y(), 100, 18));
    g.drawRect(QRectF(base.x() - 14, base.y() - 120, 28, 120));
    g.drawRect(QRectF(base.x() - 46, base.y() - 170, 92, 50));
    QPainterPath cap;
    cap.moveTo(base.x() - 70, base.y() - 170);
    cap.lineTo(base.x(), base.y() - 220);
    cap.lineTo(base.x() + 70, base.y() - 170);
    cap.closeSubpath();
    g.drawPath(cap);
    const QColor lights[] = {QColor(216, 83, 72), QColor(100, 153, 229), QColor(225, 174, 85), QColor(112, 184, 137)};
    for (int k = 0; k < 4; ++k) {
        // The lights stand at x 135, 155, 175 and 195, centred on the lantern, and at y 705,
        // halfway up the light box. Their 18 px radius is almost the spacing, so neighbours blend.
        QRadialGradient glow(QPointF(base.x() - 30 + k * 20, base.y() - 145), 18);
        QColor c = lights[k];
        glow.setColorAt(0.0, c);
        // The outer stop is the same colour at alpha 0, so a light fades out in its own hue. The
        // copy c is changed after the first stop has taken the full colour.
        c.setAlpha(0);
        glow.setColorAt(1.0, c);
        g.setBrush(glow);
        g.drawEllipse(QPointF(base.x() - 30 + k * 20, base.y() - 145), 18, 18);
    }
    streaks(g, scene, grain, QColor(240, 210, 180), 40);
    // The frames must not overlap, as they are separate pieces: the first ends at x 1292 and the
    // others start at 1305, and the second ends at y 690 while the third starts at 707.
    for (const QRectF& r : {QRectF(342, 80, 950, 770), QRectF(1305, 80, 355, 610), QRectF(1305, 707, 354, 157)})
        rune_border(g, r, grain);
    return img;
}

// The map window's province backdrop: a dark ink map on aged paper with
// ridges, a winding river, fields and a faint survey grid. Wide, so the
// rows' centred band crop keeps the middle.
QImage province_map() {
    QImage img = blank(1600, 700);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0x9a0b1ce0001ull);
    QLinearGradient paper(0, 0, 0, 700);
    paper.setColorAt(0.0, QColor(58, 48, 34));
    paper.setColorAt(0.5, QColor(44, 36, 26));
    paper.setColorAt(1.0, QColor(30, 25, 19));
    g.fillRect(QRectF(0, 0, 1600, 700), paper);
    streaks(g, QRectF(0, 0, 1600, 700), grain, QColor(255, 226, 170), 160);
    // Survey grid.
    g.setPen(QPen(QColor(214, 182, 120, 26), 1.0));
    for (int x = 0; x <= 1600; x += 80) g.drawLine(QPointF(x, 0), QPointF(x, 700));
    // The height is no multiple of 80, so the last row line is at y 640 and the bottom row of the
    // grid is only 60 px high.
    for (int y = 0; y <= 700; y += 80) g.drawLine(QPointF(0, y), QPointF(1600, y));
    // Fields: soft patches of green-grey wash.
    for (int i = 0; i < 26; ++i) {
        const QPointF c(grain.next() * 1600, grain.next() * 700);
        const double r = 40 + grain.next() * 90;
        QRadialGradient wash(c, r);
        wash.setColorAt(0.0, QColor(92, 104, 70, 60));
        wash.setColorAt(1.0, QColor(92, 104, 70, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(wash);
        // The ellipse is flattened to 0.7 of the radius while the gradient stays round, so at the
        // top and bottom a patch ends at an alpha of about 18 and at the sides at 0.
        g.drawEllipse(c, r, r * 0.7);
    }
    // Ridges: rows of ink peaks.
    for (int i = 0; i < 70; ++i) {
        const double x = grain.next() * 1600, y = 40 + grain.next() * 620;
        const double w = 26 + grain.next() * 46, h = 18 + grain.next() * 34;
        QPainterPath peak;
        // The path is left open on purpose of its shape: the fill closes it by itself, but the pen
        // draws only the slopes, so a peak has no base line.
        peak.moveTo(x - w / 2, y);
        peak.lineTo(x - w * 0.1, y - h);
        peak.lineTo(x + w * 0.05, y - h * 0.82);
        peak.lineTo(x + w / 2, y);
        g.setBrush(QColor(20, 16, 12, 70));
        g.setPen(QPen(QColor(196, 160, 98, 90), 1.2));
        g.drawPath(peak);
    }
    // The river, a broad blue-grey band and its bright edge.
    QPainterPath river;
    // The river starts 20 px left of the sheet and ends 20 px right of it, so the round ends of
    // the 26 px pen, 13 px long, fall outside.
    river.moveTo(-20, 520);
    river.cubicTo(300, 380, 520, 640, 820, 420);
    river.cubicTo(1060, 250, 1300, 380, 1620, 180);
    // The ridges leave a brush set; with it the river would be filled as a large area between the
    // curve and the line joining its ends.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(52, 70, 78, 200), 26, Qt::SolidLine, Qt::RoundCap));
    g.drawPath(river);
    g.setPen(QPen(QColor(150, 178, 180, 120), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawPath(river);
    // A darkened rim, as on an old sheet.
    QRadialGradient rim(QPointF(800, 350), 900);
    // Nothing is darkened within 0.55 * 900 = 495 px of the middle. The top and bottom edges are
    // only 350 px away there, so the shade falls on the two ends and is strongest in the corners,
    // at an alpha near 140.
    rim.setColorAt(0.55, QColor(0, 0, 0, 0));
    rim.setColorAt(1.0, QColor(0, 0, 0, 150));
    g.setPen(Qt::NoPen);
    g.setBrush(rim);
    g.drawRect(QRectF(0, 0, 1600, 700));
    return img;
}

// The chapter view's scenery: a fortress on a ridge under an ash-red sky,
// ember motes rising. Tall, cropped to cover its box.
QImage chapter_fortress() {
    QImage img = blank(900, 1100);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0xa54e5f0e7ull);
    QLinearGradient sky(0, 0, 0, 1100);
    sky.setColorAt(0.0, QColor(34, 18, 22));
    sky.setColorAt(0.45, QColor(118, 46, 32));
    sky.setColorAt(0.7, QColor(62, 30, 26));
    sky.setColorAt(1.0, QColor(18, 14, 14));
    g.fillRect(QRectF(0, 0, 900, 1100), sky);
    // A low sun behind the haze.
    QRadialGradient sun(QPointF(620, 470), 220);
    sun.setColorAt(0.0, QColor(255, 178, 96, 200));
    sun.setColorAt(1.0, QColor(255, 178, 96, 0));
    g.setPen(Qt::NoPen);
    g.setBrush(sun);
    g.drawEllipse(QPointF(620, 470), 220, 220);
    // Two ranges of ash mountains.
    for (int layer = 0; layer < 2; ++layer) {
        QPainterPath ridge;
        const double base = 600 + layer * 120;
        ridge.moveTo(0, 1100);
        ridge.lineTo(0, base);
        // The step of 60 divides 900, so the last point lies on the right edge and the ridge
        // closes straight down. The first range peaks between y 400 and 540, the second between
        // 570 and 660, so both stay visible.
        for (int x = 0; x <= 900; x += 60)
            ridge.lineTo(x, base - 60 - grain.next() * (140 - layer * 50));
        ridge.lineTo(900, 1100);
        g.setBrush(layer == 0 ? QColor(58, 34, 34) : QColor(32, 22, 22));
        g.drawPath(ridge);
    }
    // The fortress: a stone base, walls and a three-roof keep.
    const QColor ink(14, 10, 10);
    g.setBrush(ink);
    QPainterPath base;
    base.moveTo(180, 900);
    base.lineTo(260, 760);
    base.lineTo(640, 760);
    base.lineTo(720, 900);
    base.closeSubpath();
    g.drawPath(base);
    g.drawRect(QRectF(200, 720, 140, 40));
    g.drawRect(QRectF(560, 720, 140, 40));
    // Width and foot of the current tier; the loop changes both, so the tiers have to be drawn
    // from the bottom up.
    double w = 300, y = 760;
    for (int tier = 0; tier < 3; ++tier) {
        const double body = 70 - tier * 8;
        g.drawRect(QRectF(450 - w / 2 + 30, y - body, w - 60, body));
        QPainterPath roof;
        roof.moveTo(450 - w / 2 - 20, y - body + 6);
        roof.quadTo(450 - w / 4, y - body - 14, 450, y - body - 46);
        roof.quadTo(450 + w / 4, y - body - 14, 450 + w / 2 + 20, y - body + 6);
        roof.closeSubpath();
        g.drawPath(roof);
        // The roof's tip is body + 46 above the tier's foot, but the next tier starts only body +
        // 40 above it, so they overlap by 6 px. On the first tier the tip is at y 644 and the
        // second tier stands at 650.
        y -= body + 40;
        w *= 0.72;
    }
    // Lit windows.
    g.setBrush(QColor(255, 170, 80, 210));
    // The windows lie at y 712 to 726 and x 370 to 524, within the lowest tier's wall of 330 to
    // 570 by 690 to 760. Changing the first tier's size means moving them too.
    for (int i = 0; i < 5; ++i) g.drawRect(QRectF(370 + i * 36, 712, 10, 14));
    // Ember motes.
    for (int i = 0; i < 140; ++i) {
        const QPointF c(grain.next() * 900, 300 + grain.next() * 760);
        const double r = 0.8 + grain.next() * 2.2;
        // Since next() stays below 1, green ends at 219 and alpha at 229, both within the 255 that
        // QColor accepts.
        g.setBrush(QColor(255, 140 + int(grain.next() * 80), 60, 90 + int(grain.next() * 140)));
        g.drawEllipse(c, r, r);
    }
    return img;
}

// The engraving codex's notice picture: a forge courtyard at dusk, drawn
// edge to edge (the codex scales it to cover its notice panel).
QImage engraving_codex_courtyard() {
    const int w = 1200, h = 640;
    QImage img = blank(w, h);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    Grain grain(0xc0de7ull);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(30, 22, 34));
    sky.setColorAt(0.55, QColor(78, 44, 38));
    sky.setColorAt(1.0, QColor(28, 18, 16));
    g.fillRect(QRectF(0, 0, w, h), sky);
    // Far roofs along the courtyard wall.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(22, 16, 18, 235));
    for (int k = 0; k < 6; ++k) {
        const double x = 20 + k * 200 + 40 * grain.next();
        const double top = 250 + 40 * grain.next();
        QPainterPath roof;
        roof.moveTo(x - 20, top + 40);
        roof.quadTo(x + 80, top - 30, x + 180, top + 40);
        roof.closeSubpath();
        g.drawPath(roof);
        // The walls reach down to y 490 at least, past the floor's start at 460.8, so the floor
        // drawn next covers their feet and no sky shows between.
        g.drawRect(QRectF(x, top + 40, 160, 200));
    }
    // The courtyard floor with its flagstones.
    g.fillRect(QRectF(0, h * 0.72, w, h * 0.28), QColor(42, 30, 24));
    g.setPen(QPen(QColor(28, 20, 16), 2));
    // The joints are 90 px apart at the wall and 110 px apart at the front edge, so they fan out
    // towards the viewer.
    for (int i = 0; i < 14; ++i) g.drawLine(QPointF(i * 90 + 20, h * 0.72), QPointF(i * 110 - 180, h));
    g.drawLine(QPointF(0, h * 0.84), QPointF(w, h * 0.84));
    // The forge: a stone hearth with its glow.
    g.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(w * 0.5, h * 0.64), 260);
    glow.setColorAt(0.0, QColor(255, 150, 60, 200));
    glow.setColorAt(1.0, QColor(255, 120, 40, 0));
    g.setBrush(glow);
    // The glow goes on before the hearth, so it shows around the stone and not on it; the mouth is
    // then painted as a solid bright shape.
    g.drawEllipse(QPointF(w * 0.5, h * 0.64), 260, 200);
    g.setBrush(QColor(60, 50, 46));
    g.drawRoundedRect(QRectF(w * 0.5 - 110, h * 0.5, 220, 150), 14, 14);
    g.setBrush(QColor(255, 170, 70));
    g.drawRoundedRect(QRectF(w * 0.5 - 60, h * 0.56, 120, 50), 10, 10);
    g.setBrush(QColor(70, 58, 52));
    // The chimney ends at 0.18 + 0.32 = 0.5 of the height, exactly where the hearth begins. The
    // two shares have to change together.
    g.drawRect(QRectF(w * 0.5 - 40, h * 0.18, 80, h * 0.32));
    // Sparks over the hearth.
    for (int i = 0; i < 120; ++i) {
        // Sparks spread up to 210 px to either side of the middle and from 0.2 to 0.6 of the
        // height, so they also pass in front of the chimney and hearth.
        const QPointF c(w * 0.5 + (grain.next() - 0.5) * 420, h * 0.2 + grain.next() * h * 0.4);
        const double r = 0.8 + grain.next() * 2.0;
        g.setBrush(QColor(255, 150 + int(grain.next() * 80), 60, 80 + int(grain.next() * 150)));
        g.drawEllipse(c, r, r);
    }
    return img;
}

}  // namespace

// Returns the names, without ".png", of the sheets that out.png reported as written. A sheet that
// fails is left out and the others still go on, so a caller sees a failure only as a name that is
// not there.
std::vector<std::string> bake_ui_sheets(Output& out) {
    // Building this list paints every sheet before the first is written, so all the images are in
    // memory at once. The name is the path under which a sheet is stored, and must be unique in
    // the list.
    const std::vector<std::pair<std::string, QImage>> sheets = {
        {"ui/dock_icons_v3", dock_icons()},       {"ui/world_original", world_sheet()},
        {"ui/armory_original", armory_sheet()},   {"ui/salvage_original", salvage_sheet()},
        {"ui/lacquer_frame_v1", window_frame()},   {"ui/hero_blank_original", hero_blank()},
        {"ui/rune_path_backdrop_2026_09_25", rune_path_backdrop()},
        {"ui/skills_original", skills_sheet()},    {"ui/market_blank_original", market_blank_sheet()},
        {"ui/runes_original", runes_sheet()},
        {"ui/province_map_v1", province_map()},    {"ui/chapter_ashen_fortress", chapter_fortress()},
        {"ui/market_empty_stall_2026_09_28", market_empty_stall()},
        {"ui/synthesis_original", synthesis_sheet()},
        {"ui/engraving_codex_courtyard_2026_09_28", engraving_codex_courtyard()},
        {"ui/materials_vault_empty_2026_09_28", materials_vault_empty()},
    };
    std::vector<std::string> made;
    for (const auto& [name, image] : sheets) {
        if (out.png(name + ".png", image)) made.push_back(name);
    }
    return made;
}

}  // namespace qv::bake
