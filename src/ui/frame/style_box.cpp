/*
 * Paints a StyleBox into a rectangle, either as one bordered shape or as up to nine stretched
 * pieces of a picture. Painter state is saved and restored around the drawing, so callers get
 * their pen, brush and hints back.
 */
#include "ui/frame/style_box.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qv::ui {

namespace {

// The slice margins shrunk proportionally when the target is too small.
void fit_margins(double& a, double& b, double room) {
    // Margins 30 and 10 in a room of 20 become 15 and 5. The second is the remainder, so both
    // together fill the room without a rounding gap.
    const double sum = a + b;
    if (sum > room && sum > 0) {
        a = a * room / sum;
        b = room - a;
    }
}

void nine_slice(QPainter& p, const QImage& img, const QMargins& m, bool center, const QRectF& r) {
    const double sw = img.width(), sh = img.height();
    // Source margins are capped by the picture, the left and top ones first, so the cuts below
    // never run backwards.
    double sl = std::min<double>(m.left(), sw), sr = std::min<double>(m.right(), sw - sl);
    double st = std::min<double>(m.top(), sh), sb = std::min<double>(m.bottom(), sh - st);
    double dl = sl, dr = sr, dt = st, db = sb;
    fit_margins(dl, dr, r.width());
    fit_margins(dt, db, r.height());
    const double sx[4] = {0, sl, sw - sr, sw};
    const double sy[4] = {0, st, sh - sb, sh};
    const double dxr[4] = {r.left(), r.left() + dl, r.left() + r.width() - dr, r.left() + r.width()};
    const double dyr[4] = {r.top(), r.top() + dt, r.top() + r.height() - db, r.top() + r.height()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!center && row == 1 && col == 1) continue;
            const QRectF src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            const QRectF dst(dxr[col], dyr[row], dxr[col + 1] - dxr[col], dyr[row + 1] - dyr[row]);
            // A zero margin or a shrunken target leaves some pieces without area; they are
            // skipped.
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
            p.drawImage(dst, img, src);
        }
    }
}

}  // namespace

void StyleBox::paint(QPainter& painter, const QRectF& rect) const {
    if (kind == Kind::NONE || rect.isEmpty()) return;
    painter.save();
    if (kind == Kind::FLAT) {
        painter.setRenderHint(QPainter::Antialiasing, radius > 0);
        // A pen is centred on its path, so moving in by half the border keeps the whole stroke
        // inside the rectangle: 1.5 for a border of 3.
        const double inset = border / 2.0;
        const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
        painter.setPen(border > 0 && edge.alpha() > 0 ? QPen(edge, border) : QPen(Qt::NoPen));
        painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
        if (radius > 0) painter.drawRoundedRect(r, radius, radius);
        else painter.drawRect(r);
    } else if (texture && !texture->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        nine_slice(painter, *texture, slice, draw_center, rect);
    }
    painter.restore();
}

}  // namespace qv::ui
