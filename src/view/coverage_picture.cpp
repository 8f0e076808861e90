#include "view/coverage_picture.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace qv::view::coverage {

namespace {

// The part of a unit pixel on the inner side of a straight edge whose unit
// normal has the components `a` >= `b` >= 0 (in size), the pixel's centre
// `d` inside it (negative: outside).
double half_plane(double d, double a, double b) {
    const double half = (a + b) / 2;
    if (d >= half) return 1.0;
    if (d <= -half) return 0.0;
    if (std::abs(d) <= (a - b) / 2) return 0.5 + d / a;
    const double t = half - std::abs(d);
    const double corner = t * t / (2 * a * b);
    return d > 0 ? 1.0 - corner : corner;
}

// A band between two parallel edges `half_width` either side of its middle
// line, the pixel's centre `s` off that line across it. Exact: both half
// planes together cover the whole pixel.
double band(double s, double half_width, double a, double b) {
    // Inside by more than the pixel's reach: wholly covered (most pixels of
    // a wide line).
    if (std::abs(s) <= half_width - (a + b) / 2) return 1.0;
    return std::max(0.0, half_plane(half_width - s, a, b) + half_plane(half_width + s, a, b) - 1.0);
}

struct Axis {
    QPointF n;     // unit normal of the band's edges
    double middle; // the band's middle line: dot(p, n) == middle
    double half;   // half its width
    double a, b;   // the normal's components by size
};

Axis axis(QPointF n, double middle, double half) {
    const double x = std::abs(n.x()), y = std::abs(n.y());
    return {n, middle, half, std::max(x, y), std::min(x, y)};
}

double cover(const Axis& one, const Axis& two, double px, double py) {
    const double s1 = px * one.n.x() + py * one.n.y() - one.middle;
    const double c1 = band(s1, one.half, one.a, one.b);
    if (c1 <= 0) return 0.0;
    const double s2 = px * two.n.x() + py * two.n.y() - two.middle;
    return c1 * band(s2, two.half, two.a, two.b);
}

// The pixels of row `y` (centres at y + 0.5) that may touch the
// parallelogram of both bands (each widened by a pixel), as [x0, x1).
bool row_span(const Axis& one, const Axis& two, int y, int left, int right, int& x0, int& x1) {
    double lo = left, hi = right;
    const double py = y + 0.5;
    for (const Axis* ax : {&one, &two}) {
        const double h = ax->half + 1.0;
        const double rest = py * ax->n.y() - ax->middle;
        if (std::abs(ax->n.x()) < 1e-12) {
            if (std::abs(rest) > h) return false;
            continue;
        }
        double a = (-h - rest) / ax->n.x(), b = (h - rest) / ax->n.x();
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a - 0.5);
        hi = std::min(hi, b + 0.5);
    }
    if (!(lo < hi)) return false;
    x0 = std::max(left, int(std::floor(lo)));
    x1 = std::min(right, int(std::ceil(hi)) + 1);
    return x0 < x1;
}

// The device pixels of a box around the points, widened by `pad`, within
// `bounds`; empty when it is empty or too large.
QRect box_of(std::span<const QPointF> points, double pad, const QRect& bounds) {
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return {};
    const double far = 1 << 24;
    if (x0 < -far || y0 < -far || x1 > far || y1 > far) return {};
    const QRect box(QPoint(int(std::floor(x0)), int(std::floor(y0))), QPoint(int(std::ceil(x1)), int(std::ceil(y1))));
    const QRect in = box & bounds;
    if (in.isEmpty() || qint64(in.width()) * in.height() > MOST_PIXELS) return {};
    return in;
}

// One colour at a coverage, premultiplied.
struct Shade {
    double r, g, b, a;  // the colour's channels times its alpha
    Shade(QRgb rgb, double alpha)
        : r(qRed(rgb) * alpha), g(qGreen(rgb) * alpha), b(qBlue(rgb) * alpha), a(qAlpha(rgb) * alpha) {}
    QRgb at(double cover) const {
        const double k = std::min(1.0, cover);
        if (k <= 0) return 0u;
        return qRgba(int(r * k + 0.5), int(g * k + 0.5), int(b * k + 0.5), int(a * k + 0.5));
    }
};

Picture blank(const QRect& box) {
    Picture out{QImage(box.size(), QImage::Format_ARGB32_Premultiplied), box.topLeft()};
    out.image.fill(Qt::transparent);
    return out;
}

}  // namespace

std::optional<Picture> line(QPointF from, QPointF to, double width, QRgb rgb, double alpha, const QRect& bounds) {
    if (!(width > 0) || !(alpha > 0)) return std::nullopt;
    const QPointF points[] = {from, to};
    const QRect box = box_of(points, width / 2 + 2, bounds);
    if (box.isEmpty()) return std::nullopt;
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 1e-9)) return std::nullopt;
    const QPointF u = d / len, n(-u.y(), u.x());
    const QPointF m = (from + to) / 2;
    const Axis across = axis(n, m.x() * n.x() + m.y() * n.y(), width / 2);
    const Axis along = axis(u, m.x() * u.x() + m.y() * u.y(), len / 2);
    const Shade shade(rgb, alpha);
    Picture out = blank(box);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int x0 = 0, x1 = 0;
        if (!row_span(across, along, y, box.left(), box.right() + 1, x0, x1)) continue;
        auto* row = reinterpret_cast<QRgb*>(out.image.scanLine(y - box.top())) - box.left();
        for (int x = x0; x < x1; ++x) row[x] = shade.at(cover(across, along, x + 0.5, y + 0.5));
    }
    return out;
}

std::optional<Picture> disc(QPointF centre, double radius, QRgb rgb, double alpha, const QRect& bounds) {
    if (!(radius > 0) || !(alpha > 0)) return std::nullopt;
    const QPointF one[] = {centre};
    const QRect box = box_of(one, radius + 2, bounds);
    if (box.isEmpty()) return std::nullopt;
    const Shade shade(rgb, alpha);
    Picture out = blank(box);
    const double reach = radius + 0.5;  // pixels whose centre lies farther are empty
    for (int y = 0; y < box.height(); ++y) {
        const double dy = box.top() + y + 0.5 - centre.y();
        if (std::abs(dy) >= reach) continue;
        const double half = std::sqrt(reach * reach - dy * dy);
        const int x0 = std::max(0, int(std::floor(centre.x() - half - 0.5)) - box.left());
        const int x1 = std::min(box.width(), int(std::ceil(centre.x() + half + 0.5)) - box.left());
        auto* row = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const double dx = box.left() + x + 0.5 - centre.x();
            row[x] = shade.at(reach - std::sqrt(dx * dx + dy * dy));
        }
    }
    return out;
}

std::optional<Picture> mapped(const QImage& source, const QTransform& to_device, const QRect& bounds) {
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    if (source.isNull() || !(premultiplied || source.format() == QImage::Format_ARGB32) || !to_device.isAffine())
        return std::nullopt;
    bool invertible = false;
    const QTransform back = to_device.inverted(&invertible);
    if (!invertible) return std::nullopt;
    const double W = source.width(), H = source.height();
    const QPointF o = to_device.map(QPointF(0, 0));
    const QPointF e1 = to_device.map(QPointF(W, 0)) - o, e2 = to_device.map(QPointF(0, H)) - o;
    const QPointF corners[] = {o, o + e1, o + e1 + e2, o + e2};
    const QRect box = box_of(corners, 2, bounds);
    if (box.isEmpty()) return std::nullopt;
    const double l1 = std::hypot(e1.x(), e1.y()), l2 = std::hypot(e2.x(), e2.y());
    if (!(l1 > 1e-9) || !(l2 > 1e-9)) return std::nullopt;
    // The band between the edges along e1 (normal n1) and the one between
    // the edges along e2 (normal n2).
    const QPointF n1(-e1.y() / l1, e1.x() / l1), n2(-e2.y() / l2, e2.x() / l2);
    const QPointF mid = o + (e1 + e2) / 2;
    const auto dot = [](QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); };
    const Axis one = axis(n1, dot(mid, n1), std::abs(dot(e2, n1)) / 2);
    const Axis two = axis(n2, dot(mid, n2), std::abs(dot(e1, n2)) / 2);
    Picture out{QImage(box.size(), QImage::Format_ARGB32_Premultiplied), box.topLeft()};
    out.image.fill(Qt::transparent);
    const int last_x = source.width() - 1, last_y = source.height() - 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int x0 = 0, x1 = 0;
        if (!row_span(one, two, y, box.left(), box.right() + 1, x0, x1)) continue;
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y - box.top()));
        for (int x = x0; x < x1; ++x) {
            const double c = cover(one, two, x + 0.5, y + 0.5);
            if (c <= 0) continue;
            const double dx = x + 0.5, dy = y + 0.5;
            const double fx = back.m11() * dx + back.m21() * dy + back.dx() - 0.5;
            const double fy = back.m12() * dx + back.m22() * dy + back.dy() - 0.5;
            const double bx = std::floor(fx), by = std::floor(fy);
            const double wx = fx - bx, wy = fy - by;
            const int xa = std::clamp(int(bx), 0, last_x), xb = std::clamp(int(bx) + 1, 0, last_x);
            const int ya = std::clamp(int(by), 0, last_y), yb = std::clamp(int(by) + 1, 0, last_y);
            const auto* ra = reinterpret_cast<const QRgb*>(source.constScanLine(ya));
            const auto* rb = reinterpret_cast<const QRgb*>(source.constScanLine(yb));
            const auto fetch = [premultiplied](QRgb p) { return premultiplied ? p : qPremultiply(p); };
            const QRgb p00 = fetch(ra[xa]), p10 = fetch(ra[xb]), p01 = fetch(rb[xa]), p11 = fetch(rb[xb]);
            const double k = c * c;
            const auto mix = [&](int shift) {
                const auto ch = [shift](QRgb p) { return double((p >> shift) & 0xff); };
                const double top = ch(p00) + (ch(p10) - ch(p00)) * wx, bottom = ch(p01) + (ch(p11) - ch(p01)) * wx;
                return unsigned(std::clamp(int((top + (bottom - top) * wy) * k + 0.5), 0, 255));
            };
            line[x - box.left()] = (mix(24) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
        }
    }
    return out;
}

}  // namespace qv::view::coverage
