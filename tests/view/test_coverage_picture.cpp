// The shapes the canvas makes as pictures of its own (antialiased lines,
// chains, discs, the glow quads) against the raster engine's drawing of the
// same shapes, and pictures drawn in bands against one draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <functional>
#include <string>

#include "view/qt_canvas.h"

namespace qv::view {

namespace {

QImage blank(int w, int h, QRgb fill = 0) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

struct Difference {
    int most = 0;            // largest difference of a channel
    double coverage = 0.0;   // sum of alpha of the first over the second's, less one
    double moved = 0.0;      // distance between the alpha-weighted centres
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    double sa = 0, sb = 0, xa = 0, ya = 0, xb = 0, yb = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24}) d.most = std::max(d.most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            sa += qAlpha(p), sb += qAlpha(q);
            xa += qAlpha(p) * x, ya += qAlpha(p) * y, xb += qAlpha(q) * x, yb += qAlpha(q) * y;
        }
    }
    d.coverage = sb > 0 ? sa / sb - 1 : sa;
    d.moved = sa > 0 && sb > 0 ? std::hypot(xa / sa - xb / sb, ya / sa - yb / sb) : 0.0;
    return d;
}

// The same drawing through the canvas and straight through a painter, on a
// dark opaque ground under the given transform.
std::pair<QImage, QImage> both(const Transform& t, const std::function<void(QtCanvas&)>& canvas_draw,
                               const std::function<void(QPainter&)>& painter_draw) {
    QImage made = blank(200, 120), engine = blank(200, 120);
    {
        QPainter p(&made);
        QtCanvas c(p);
        c.set_transform(t);
        canvas_draw(c);
    }
    {
        QPainter p(&engine);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setWorldTransform(QTransform(t.scale.x, 0, 0, t.scale.y, t.offset.x, t.offset.y));
        painter_draw(p);
    }
    return {made, engine};
}

QPen flat_pen(QColor c, double width) {
    QPen pen(c);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

// A picture drawn in bands leaves exactly the pixels of one draw, under a
// clip of several rectangles, at a fractional position and with opacity.
TEST(DrawInBands, LeavesThePixelsOfOneDraw) {
    QImage picture = blank(150, 203);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(x * 7 % 256, y * 3 % 256, (x + y) % 256, (x * y) % 256)));
    // Under a clip of several rectangles (short bands) and under none (tall
    // bands, which the picture's 203 lines still split in three).
    const QRegion clip = QRegion(0, 0, 90, 240) + QRegion(120, 30, 80, 60) + QRegion(100, 150, 40, 40);
    for (const bool clipped : {true, false}) {
        for (const QPointF at : {QPointF(10, 12), QPointF(20.4, 7.6), QPointF(-5.5, 30.5)}) {
            const auto draw = [&](bool bands) {
                QImage out = blank(200, 240, 0xff336699);
                QPainter p(&out);
                if (clipped) p.setClipRegion(clip);
                p.setOpacity(0.7);
                if (bands) QtCanvas::draw_in_bands(p, at, picture);
                else p.drawImage(at, picture);
                return out;
            };
            SCOPED_TRACE(testing::Message() << (clipped ? "clipped " : "unclipped ") << at.x());
            EXPECT_EQ(draw(true), draw(false));
        }
    }
}

// Lines and discs made as pictures stand where the engine draws them: within
// 4 % of its coverage (a disc of 2 px is 3 % fuller: the engine's circle is
// of curves), their centres within 0.05 px, no pixel's channel off by more
// than the case's bound (lines 6 to 10 of 255, discs 24 to 28 on their
// rims, where the engine's curve and the true circle part).
TEST(CoveragePicture, StrokesAndDiscsStandWhereTheEngineDrawsThem) {
    struct Case {
        const char* name;
        Transform t;
        std::function<void(QtCanvas&)> canvas;
        std::function<void(QPainter&)> painter;
        int bound;
    };
    const QColor blue = QColor::fromRgbF(0.28f, 0.76f, 1.0f, 0.72f);
    const Color c_blue{0.28, 0.76, 1.0, 0.72};
    const Case cases[] = {
        {"beam", {},
         [&](QtCanvas& c) { c.line({10.3, 40.2}, {180.7, 60.9}, c_blue, 12, true); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(flat_pen(blue, 12));
             p.drawLine(QPointF(10.3, 40.2), QPointF(180.7, 60.9));
         },
         6},
        {"thin line, mirrored stage", {{190, 4}, {-1.5, 1.5}},
         [&](QtCanvas& c) { c.line({10, 10}, {90, 60}, {1, 1, 0.95, 0.9}, 1.2, true); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(flat_pen(QColor::fromRgbF(1, 1, 0.95f, 0.9f), 1.2));
             p.drawLine(QPointF(10, 10), QPointF(90, 60));
         },
         10},
        {"disc", {{3, 2}, {1.25, 1.25}},
         [&](QtCanvas& c) { c.disc({60.4, 40.7}, 8, {1.0, 0.3, 0.4, 0.85}); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor::fromRgbF(1.0f, 0.3f, 0.4f, 0.85f));
             p.drawEllipse(QPointF(60.4, 40.7), 8, 8);
         },
         24},
        {"small disc", {},
         [&](QtCanvas& c) { c.disc({30.2, 20.9}, 2, Color::white()); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(30.2, 20.9), 2, 2);
         },
         28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [made, engine] = both(c.t, c.canvas, c.painter);
        const Difference d = compare(made, engine);
        EXPECT_LE(d.most, c.bound);
        EXPECT_NEAR(d.coverage, 0.0, 0.04);
        EXPECT_LT(d.moved, 0.05);
    }
}

// The fighters' glow quads (a picture mapped onto a turned quad) made from
// the picture against the engine's clipped, transformed draw of it: no
// channel off by more than 4 of 255, the coverage within 2 %, the centre
// within a quarter pixel (the engine samples at 1/256 of a pixel).
TEST(CoveragePicture, GlowQuadsMatchTheEnginesTransformedDraw) {
    QImage mask = blank(64, 16);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const double a = std::sin(3.14159 * (y + 0.5) / 16) * (x + 0.5) / 64;
            mask.setPixel(x, y, qPremultiply(qRgba(255, 200, 120, int(255 * a))));
        }
    }
    mask = mask.convertToFormat(QImage::Format_ARGB32);
    const auto texture = std::make_shared<const QImage>(mask);
    struct Case {
        Vec2 centre;
        double angle, length, thickness;
        Transform t;
    };
    const Case cases[] = {
        {{80, 50}, 0.0, 60, 10, {}},
        {{90.3, 60.6}, 0.7, 70, 14, {{5, 3}, {1.25, 1.25}}},
        {{100, 50}, -2.4, 50, 12, {{195, 0}, {-1.0, 1.0}}},
        {{70, 60}, 1.5708, 40, 30, {}},
    };
    const Color glow{1, 1, 1, 0.8};  // white: the picture as it is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Vec2 d = Vec2{std::cos(c.angle), std::sin(c.angle)} * (c.length / 2);
        const Vec2 n = Vec2{-std::sin(c.angle), std::cos(c.angle)} * (c.thickness / 2);
        const Vec2 pts[] = {c.centre - d - n, c.centre + d - n, c.centre + d + n, c.centre - d + n};
        const Vec2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const auto canvas_draw = [&](QtCanvas& cv) { cv.textured_polygon(pts, uvs, texture, glow); };
        // The engine's way: the picture under the quad's map, clipped
        // to the quad.
        const auto painter_draw = [&](QPainter& p) {
            QtCanvas cv(p);
            cv.set_transform(c.t);
            QPolygonF src, dst;
            for (int i = 0; i < 4; ++i) {
                src << QPointF(uvs[i].x * 64, uvs[i].y * 16);
                dst << QPointF(pts[i].x, pts[i].y);
            }
            QTransform map;
            ASSERT_TRUE(QTransform::quadToQuad(src, dst, map));
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath clip;
            clip.addPolygon(dst);
            clip.closeSubpath();
            p.setClipPath(clip, Qt::IntersectClip);
            p.setWorldTransform(map * p.worldTransform());
            p.setOpacity(0.8);
            p.drawImage(QPointF(0, 0), mask);
            p.restore();
        };
        const auto [made, engine] = both(c.t, canvas_draw, painter_draw);
        const Difference diff = compare(made, engine);
        EXPECT_LE(diff.most, 4);
        EXPECT_NEAR(diff.coverage, 0.0, 0.02);
        EXPECT_LT(diff.moved, 0.25);
    }
}

}  // namespace qv::view

namespace qv::view {

// Shapes cut by the device's edges: the pictures keep only the rows and
// columns their shapes reach, so what stands must still be where the
// engine draws it, and every pixel away from the engine's drawing must be
// left exactly as it was (nothing of a picture's unwritten rest shows).
TEST(CoveragePicture, ShapesCutByTheDeviceEdgesLeaveTheRestAsItWas) {
    const auto texture = [] {
        QImage mask = blank(32, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) mask.setPixel(x, y, qPremultiply(qRgba(255, 220, 160, 40 + 6 * x)));
        return std::make_shared<const QImage>(mask);
    }();
    const Color warm{1.0, 0.6, 0.3, 0.9};
    const QColor q_warm = QColor::fromRgbF(1.0f, 0.6f, 0.3f, 0.9f);
    struct Case {
        const char* name;
        Transform t;
        std::function<void(QtCanvas&)> canvas;
        std::function<void(QPainter&)> painter;
        int bound;
    };
    const Vec2 quad[] = {{150, 90}, {230, 110}, {225, 130}, {145, 110}};
    const Vec2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Case cases[] = {
        {"line across the left and top edges", {},
         [&](QtCanvas& c) { c.line({-30.5, 50.2}, {60.3, -20.7}, warm, 9, true); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(flat_pen(q_warm, 9));
             p.drawLine(QPointF(-30.5, 50.2), QPointF(60.3, -20.7));
         },
         6},
        {"ground line along the bottom edge, mirrored stage", {{200, 0}, {-1, 1}},
         [&](QtCanvas& c) { c.line({-10, 119.4}, {260, 119.4}, warm, 2, true); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(flat_pen(q_warm, 2));
             p.drawLine(QPointF(-10, 119.4), QPointF(260, 119.4));
         },
         6},
        {"disc over the top right corner", {},
         [&](QtCanvas& c) { c.disc({195.3, 3.6}, 14, warm); },
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(q_warm);
             p.drawEllipse(QPointF(195.3, 3.6), 14, 14);
         },
         24},
        {"quad over the bottom right corner", {},
         [&](QtCanvas& c) { c.textured_polygon(quad, uvs, texture, {1, 1, 1, 0.8}); },
         [&](QPainter& p) {
             QPolygonF src, dst;
             for (int i = 0; i < 4; ++i) {
                 src << QPointF(uvs[i].x * 32, uvs[i].y * 8);
                 dst << QPointF(quad[i].x, quad[i].y);
             }
             QTransform map;
             ASSERT_TRUE(QTransform::quadToQuad(src, dst, map));
             p.setRenderHint(QPainter::Antialiasing, true);
             QPainterPath clip;
             clip.addPolygon(dst);
             clip.closeSubpath();
             p.setClipPath(clip, Qt::IntersectClip);
             p.setWorldTransform(map * p.worldTransform());
             p.setOpacity(0.8);
             p.drawImage(QPointF(0, 0), *texture);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [made, engine] = both(c.t, c.canvas, c.painter);
        const Difference d = compare(made, engine);
        EXPECT_LE(d.most, c.bound);
        EXPECT_NEAR(d.coverage, 0.0, 0.04);
        EXPECT_LT(d.moved, 0.25);
        // Two pixels or more from anything the engine drew: untouched.
        int touched = 0, stray = 0;
        for (int y = 0; y < made.height(); ++y) {
            for (int x = 0; x < made.width(); ++x) {
                bool near = false;
                for (int v = std::max(0, y - 2); v <= std::min(made.height() - 1, y + 2) && !near; ++v)
                    for (int u = std::max(0, x - 2); u <= std::min(made.width() - 1, x + 2) && !near; ++u)
                        near = engine.pixel(u, v) != 0;
                touched += engine.pixel(x, y) != 0;
                stray += !near && made.pixel(x, y) != 0;
            }
        }
        EXPECT_GT(touched, 50);
        EXPECT_EQ(stray, 0);
    }
}

}  // namespace qv::view

namespace qv::view {

// Long lines' pictures are kept from frame to frame by their exact line: a
// line drawn right after another of the same points, or after itself
// moved, recoloured, thickened or under another stage transform, stands
// as the engine draws it (a kept picture of the other would not).
TEST(CoveragePicture, KeptLongLinesAreTheLinesDrawn) {
    struct Line {
        const char* name;
        Transform t;
        Vec2 a, b;
        Color c;
        double width;
    };
    const Color green{0.3, 0.8, 0.4, 1.0};
    const Line lines[] = {
        {"ground", {}, {-5, 101.5}, {205, 101.5}, green, 1.5},
        {"recoloured", {}, {-5, 101.5}, {205, 101.5}, {0.9, 0.2, 0.6, 1.0}, 1.5},
        {"fainter", {}, {-5, 101.5}, {205, 101.5}, green.alpha(0.4), 1.5},
        {"thicker", {}, {-5, 101.5}, {205, 101.5}, green, 4},
        {"lower", {}, {-5, 104.25}, {205, 104.25}, green, 1.5},
        {"mirrored stage", {{200, 0}, {-1, 1}}, {-5, 101.5}, {205, 101.5}, green, 1.5},
        {"ground again", {}, {-5, 101.5}, {205, 101.5}, green, 1.5},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        const auto [made, engine] = both(
            l.t, [&](QtCanvas& c) { c.line(l.a, l.b, l.c, l.width, true); },
            [&](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(flat_pen(QColor::fromRgbF(float(l.c.r), float(l.c.g), float(l.c.b), float(l.c.a)), l.width));
                p.drawLine(QPointF(l.a.x, l.a.y), QPointF(l.b.x, l.b.y));
            });
        const Difference d = compare(made, engine);
        EXPECT_LE(d.most, 6);
        EXPECT_NEAR(d.coverage, 0.0, 0.04);
        EXPECT_LT(d.moved, 0.05);
    }
}

}  // namespace qv::view
