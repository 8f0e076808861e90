#include "view/coverage_picture.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How far inside its threshold a pixel's distance must come out for the
// pixel to count as wholly covered without its own test: far more than the
// rounding of the distances (coordinates stay below 2^24), so a pixel in a
// run found by it has exactly the coverage 1 that its own test gives.
constexpr double INSIDE_MARGIN = 1e-6;

// The pixels [x0, x1) of a row, their centres at `py`, that lie wholly
// inside a band: its centre distance within `t` (the band's reach less the
// pixel's) by the margin. Checked at both ends (the distance's size is
// convex along the row, so the pixels between pass too).
struct Run {
    int x0, x1;
};
Run inside_run(const Axis& ax, double rest, int x0, int x1) {
    const double t = ax.half - (ax.a + ax.b) / 2;
    if (!(t > INSIDE_MARGIN)) return {x0, x0};
    const auto inside = [&](int x, double margin) {
        return std::abs((x + 0.5) * ax.n.x() + rest - ax.middle) <= t - margin;
    };
    if (ax.n.x() == 0) return inside(x0, 0.0) ? Run{x0, x1} : Run{x0, x0};
    double lo = (-t + INSIDE_MARGIN - (rest - ax.middle)) / ax.n.x();
    double hi = (t - INSIDE_MARGIN - (rest - ax.middle)) / ax.n.x();
    if (lo > hi) std::swap(lo, hi);
    lo = std::clamp(lo - 0.5, double(x0) - 1, double(x1) + 1);
    hi = std::clamp(hi - 0.5, double(x0) - 1, double(x1) + 1);
    int r0 = std::max(x0, int(std::ceil(lo))), r1 = std::min(x1, int(std::floor(hi)) + 1);
    while (r0 < r1 && !inside(r0, INSIDE_MARGIN / 2)) ++r0;
    while (r0 < r1 && !inside(r1 - 1, INSIDE_MARGIN / 2)) --r1;
    return r0 < r1 ? Run{r0, r1} : Run{x0, x0};
}

// The run of a row wholly inside both bands (within [x0, x1)).
Run inside_both(const Axis& one, const Axis& two, double py, int x0, int x1) {
    const Run a = inside_run(one, py * one.n.y(), x0, x1);
    if (a.x0 >= a.x1) return a;
    const Run b = inside_run(two, py * two.n.y(), a.x0, a.x1);
    return b.x0 < b.x1 ? b : Run{x0, x0};
}

// The coverage of pixel centre `px` of a row whose parts across it are
// `r1` and `r2` (py times the normals' y): `cover` with the row's products
// taken once, the same sums in the same order.
inline double cover_in_row(const Axis& one, const Axis& two, double px, double r1, double r2) {
    const double s1 = px * one.n.x() + r1 - one.middle;
    const double c1 = band(s1, one.half, one.a, one.b);
    if (c1 <= 0) return 0.0;
    const double s2 = px * two.n.x() + r2 - two.middle;
    return c1 * band(s2, two.half, two.a, two.b);
}

// The rows of a box and each row's pixels that may be written, and the
// picture made of them: only the rows and columns that some span reaches,
// every pixel of it written once (empty outside the spans), no clearing
// first. `paint(row, y, x0, x1)` writes row[x] for x in [x0, x1) (device
// columns, the row pointer offset to match).
template <class Spans, class Paint>
Picture made(const QRect& box, Spans&& span_of, Paint&& paint) {
    struct RowSpan {
        int x0 = 0, x1 = 0;
    };
    // A small box's spans on the stack: most shapes are a few pixels across.
    RowSpan few[64];
    std::vector<RowSpan> many;
    RowSpan* spans = few;
    if (box.height() > 64) {
        many.resize(std::size_t(box.height()));
        spans = many.data();
    }
    int top = -1, bottom = -1, left = box.right() + 1, right = box.left();
    for (int i = 0; i < box.height(); ++i) {
        int x0 = 0, x1 = 0;
        spans[i] = {};
        if (!span_of(box.top() + i, x0, x1) || x0 >= x1) continue;
        spans[i] = {x0, x1};
        if (top < 0) top = i;
        bottom = i;
        left = std::min(left, x0), right = std::max(right, x1);
    }
    // Nothing reached: made all the same (an empty picture draws nothing).
    if (top < 0) return Picture{QImage(), box.topLeft()};
    Picture out{QImage(right - left, bottom - top + 1, QImage::Format_ARGB32_Premultiplied),
                QPoint(left, box.top() + top)};
    for (int i = top; i <= bottom; ++i) {
        auto* row = reinterpret_cast<QRgb*>(out.image.scanLine(i - top)) - left;
        const RowSpan s = spans[i];
        if (s.x0 >= s.x1) {
            std::fill(row + left, row + right, 0u);
            continue;
        }
        std::fill(row + left, row + s.x0, 0u);
        paint(row, box.top() + i, s.x0, s.x1);
        std::fill(row + s.x1, row + right, 0u);
    }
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
    const QRgb full = shade.at(1.0);
    return made(
        box, [&](int y, int& x0, int& x1) { return row_span(across, along, y, box.left(), box.right() + 1, x0, x1); },
        [&](QRgb* row, int y, int x0, int x1) {
            const double py = y + 0.5;
            const double r1 = py * across.n.y(), r2 = py * along.n.y();
            const Run in = inside_both(across, along, py, x0, x1);
            for (int x = x0; x < in.x0; ++x) row[x] = shade.at(cover_in_row(across, along, x + 0.5, r1, r2));
            std::fill(row + in.x0, row + in.x1, full);
            for (int x = std::max(x0, in.x1); x < x1; ++x)
                row[x] = shade.at(cover_in_row(across, along, x + 0.5, r1, r2));
        });
}

std::optional<Picture> disc(QPointF centre, double radius, QRgb rgb, double alpha, const QRect& bounds) {
    if (!(radius > 0) || !(alpha > 0)) return std::nullopt;
    const QPointF one[] = {centre};
    const QRect box = box_of(one, radius + 2, bounds);
    if (box.isEmpty()) return std::nullopt;
    const Shade shade(rgb, alpha);
    const QRgb full = shade.at(1.0);
    const double reach = radius + 0.5;  // pixels whose centre lies farther are empty
    const double inner = reach - 1;     // pixels whose centre lies nearer are wholly covered
    // A squared distance past this is past the reach (the square root
    // rounds to the reach or more): its pixel is empty, no root taken.
    const double beyond = reach * reach * (1 + 1e-9);
    const auto cover_at = [&](int x, double dy) {
        const double dx = x + 0.5 - centre.x();
        const double q = dx * dx + dy * dy;
        return q > beyond ? 0.0 : reach - std::sqrt(q);
    };
    return made(
        box,
        [&](int y, int& x0, int& x1) {
            const double dy = y + 0.5 - centre.y();
            if (std::abs(dy) >= reach) return false;
            const double half = std::sqrt(reach * reach - dy * dy);
            x0 = std::max(box.left(), int(std::floor(centre.x() - half - 0.5)));
            x1 = std::min(box.right() + 1, int(std::ceil(centre.x() + half + 0.5)));
            return x0 < x1;
        },
        [&](QRgb* row, int y, int x0, int x1) {
            const double dy = y + 0.5 - centre.y();
            // The pixels wholly inside, by the margin, checked at both ends
            // (the distance is convex along the row).
            int r0 = x0, r1 = x0;
            const double margin = INSIDE_MARGIN * (1 + reach);
            if (inner > margin && std::abs(dy) < inner - margin) {
                const double half = std::sqrt((inner - margin) * (inner - margin) - dy * dy);
                r0 = std::max(x0, int(std::ceil(centre.x() - half - 0.5)));
                r1 = std::min(x1, int(std::floor(centre.x() + half - 0.5)) + 1);
                while (r0 < r1 && !(cover_at(r0, dy) >= 1 + margin / 2)) ++r0;
                while (r0 < r1 && !(cover_at(r1 - 1, dy) >= 1 + margin / 2)) --r1;
                if (r0 >= r1) r0 = r1 = x0;
            }
            for (int x = x0; x < r0; ++x) row[x] = shade.at(cover_at(x, dy));
            std::fill(row + r0, row + r1, full);
            for (int x = std::max(x0, r1); x < x1; ++x) row[x] = shade.at(cover_at(x, dy));
        });
}

namespace {

// The floor of a sample position, as std::floor gives it, without a call
// for the positions a picture's samples have.
inline double floor_of(double v) {
    if (!(v > -1e9 && v < 1e9)) return std::floor(v);
    const int i = int(v);
    return double(i - (double(i) > v));
}

}  // namespace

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
    const int last_x = source.width() - 1, last_y = source.height() - 1;
    const double m11 = back.m11(), m12 = back.m12(), m21 = back.m21(), m22 = back.m22();
    const double tx = back.dx(), ty = back.dy();
    const uchar* bits = source.constBits();
    const qsizetype stride = source.bytesPerLine();
    // The bilinear sample at device pixel centre (dx, the row's dy) at the
    // coverage `c` (squared for the weight); `rx`, `ry` are m21 * dy and
    // m22 * dy, taken once for the row.
    const auto sample = [&](double dx, double rx, double ry, double c) -> QRgb {
        const double fx = m11 * dx + rx + tx - 0.5;
        const double fy = m12 * dx + ry + ty - 0.5;
        const double bx = floor_of(fx), by = floor_of(fy);
        const double wx = fx - bx, wy = fy - by;
        const int xa = std::clamp(int(bx), 0, last_x), xb = std::clamp(int(bx) + 1, 0, last_x);
        const int ya = std::clamp(int(by), 0, last_y), yb = std::clamp(int(by) + 1, 0, last_y);
        const auto* ra = reinterpret_cast<const QRgb*>(bits + ya * stride);
        const auto* rb = reinterpret_cast<const QRgb*>(bits + yb * stride);
        QRgb p00 = ra[xa], p10 = ra[xb], p01 = rb[xa], p11 = rb[xb];
        if (!premultiplied) p00 = qPremultiply(p00), p10 = qPremultiply(p10), p01 = qPremultiply(p01), p11 = qPremultiply(p11);
        const double k = c * c;
#if defined(__SSE2__)
        // The same products and sums per channel, two channels a step.
        const __m128i zero = _mm_setzero_si128();
        const auto halves = [zero](QRgb p, __m128d& lo, __m128d& hi) {
            const __m128i w = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
            lo = _mm_cvtepi32_pd(w);                           // blue, green
            hi = _mm_cvtepi32_pd(_mm_shuffle_epi32(w, 0x0e));  // red, alpha
        };
        __m128d a0, a1, b0, b1, c0, c1, d0, d1;
        halves(p00, a0, a1), halves(p10, b0, b1), halves(p01, c0, c1), halves(p11, d0, d1);
        const __m128d vx = _mm_set1_pd(wx), vy = _mm_set1_pd(wy), vk = _mm_set1_pd(k), half = _mm_set1_pd(0.5);
        const auto mix = [&](__m128d q00, __m128d q10, __m128d q01, __m128d q11) {
            const __m128d top = _mm_add_pd(q00, _mm_mul_pd(_mm_sub_pd(q10, q00), vx));
            const __m128d bottom = _mm_add_pd(q01, _mm_mul_pd(_mm_sub_pd(q11, q01), vx));
            const __m128d v = _mm_add_pd(top, _mm_mul_pd(_mm_sub_pd(bottom, top), vy));
            return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(v, vk), half));
        };
        const __m128i lo = mix(a0, b0, c0, d0), hi = mix(a1, b1, c1, d1);
        // Saturating packs: each channel clamped to 0..255, in QRgb's byte order.
        const __m128i four = _mm_unpacklo_epi64(lo, hi);
        return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(four, zero), zero)));
#else
        const auto mix = [&](int shift) {
            const auto ch = [shift](QRgb p) { return double((p >> shift) & 0xff); };
            const double top = ch(p00) + (ch(p10) - ch(p00)) * wx, bottom = ch(p01) + (ch(p11) - ch(p01)) * wx;
            return unsigned(std::clamp(int((top + (bottom - top) * wy) * k + 0.5), 0, 255));
        };
        return (mix(24) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
#endif
    };
    return made(
        box, [&](int y, int& x0, int& x1) { return row_span(one, two, y, box.left(), box.right() + 1, x0, x1); },
        [&](QRgb* row, int y, int x0, int x1) {
            const double py = y + 0.5;
            const double r1 = py * one.n.y(), r2 = py * two.n.y();
            const double rx = m21 * py, ry = m22 * py;
            const auto edge = [&](int x) {
                const double c = cover_in_row(one, two, x + 0.5, r1, r2);
                row[x] = c <= 0 ? 0u : sample(x + 0.5, rx, ry, c);
            };
            const Run in = inside_both(one, two, py, x0, x1);
            for (int x = x0; x < in.x0; ++x) edge(x);
            for (int x = in.x0; x < in.x1; ++x) row[x] = sample(x + 0.5, rx, ry, 1.0);
            for (int x = std::max(x0, in.x1); x < x1; ++x) edge(x);
        });
}

}  // namespace qv::view::coverage
