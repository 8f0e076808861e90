/*
 * Paints five glow and motion pictures and writes them as PNG files under vfx through Output. The
 * two streaks are computed pixel by pixel by one helper, while the flare, the smear and the flame
 * bolt are drawn with QPainter on a blank image. bake_masks gathers the picture names in the order
 * they are made and returns them for the manifest lists.
 */
#include "effects.h"

#include "paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace qv::bake {

namespace {

// A soft horizontal streak, brightest at `peak` along its length.
QImage streak(int w, int h, double peak, double taper) {
    QImage img = blank(w, h);
    for (int y = 0; y < h; ++y) {
        // Falls from nearly 1 at the middle rows to nearly 0 at the upper and lower edges, sampled
        // at pixel centres.
        const double v = 1.0 - std::abs((y + 0.5) / h * 2 - 1);
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            // With a peak of 0.85 and a taper of 2, halfway to the peak gives 0.5 squared, a
            // quarter of full strength. Past the peak the power 0.6 holds the light longer, then
            // drops steeply at the end.
            const double along = u < peak ? std::pow(u / peak, taper) : std::pow((1 - u) / (1 - peak), 0.6);
            const double a = std::clamp(along * std::pow(v, 1.6), 0.0, 1.0);
            const int A = int(std::lround(a * 255));
            img.setPixel(x, y, qRgba(A, A, A, A));
        }
    }
    return img;
}
}  // namespace

std::vector<std::string> bake_masks(Output& out) {
    std::vector<std::string> names;
    {
        QImage img = blank(64, 64);
        QPainter g(&img);
        QRadialGradient grad(32, 32, 32);
        grad.setColorAt(0, QColor(255, 255, 255, 255));
        grad.setColorAt(0.35, QColor(255, 255, 255, 150));
        grad.setColorAt(1, QColor(255, 255, 255, 0));
        g.fillRect(img.rect(), grad);
        g.end();
        out.png("vfx/fx_flare.png", img);
        names.push_back("fx_flare");
    }
    out.png("vfx/fx_trail.png", streak(128, 24, 0.85, 2.0));
    out.png("vfx/fx_streak.png", streak(128, 32, 0.7, 1.2));
    names.push_back("fx_trail");
    names.push_back("fx_streak");
    {
        // A crescent smear of a sword swing.
        QImage img = blank(128, 48);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 10; ++k) {
            QPainterPath p;
            const double t = k / 9.0;
            p.moveTo(4, 40);
            p.quadTo(64, 4 + 10 * t, 124, 40);
            // Later arcs sag lower but are thinner: mid-arc the upper edge moves from row 15 to 26
            // while the lower one stays near 29, so the translucent layers pile up along the inner
            // edge.
            g.setPen(QPen(QColor(255, 255, 255, int(40 + 20 * t)), 14 - 12 * t, Qt::SolidLine, Qt::RoundCap));
            g.drawPath(p);
        }
        g.end();
        out.png("vfx/fx_smear.png", img);
        names.push_back("fx_smear");
    }
    {
        // Twelve cells of a flame bolt, flickering.
        const int side = 64, cells = 12;
        QImage img = blank(side * cells, side);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < cells; ++c) {
            // One full turn over the twelve cells, so the flicker runs from the last cell into the
            // first without a jump.
            const double ph = 2 * PI * c / cells;
            const double cx = c * side + 40, cy = 32;
            QRadialGradient grad(cx, cy, 22 + 3 * std::sin(ph));
            grad.setColorAt(0, QColor(255, 250, 220, 255));
            grad.setColorAt(0.4, QColor(255, 170, 60, 220));
            grad.setColorAt(1, QColor(220, 50, 10, 0));
            g.setPen(Qt::NoPen);
            g.setBrush(grad);
            QPainterPath tail;
            tail.moveTo(cx + 16, cy);
            tail.cubicTo(cx, cy - 18 - 3 * std::cos(ph), cx - 30, cy - 6 * std::sin(ph * 2), c * side + 2.0, cy + 4 * std::sin(ph));
            tail.cubicTo(cx - 30, cy + 8 + 2 * std::cos(ph), cx, cy + 18, cx + 16, cy);
            g.drawPath(tail);
        }
        g.end();
        out.png("vfx/fx_flame_bolt.png", img);
        names.push_back("fx_flame_bolt");
    }
    return names;
}

}  // namespace qv::bake
