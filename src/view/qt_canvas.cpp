#include "view/qt_canvas.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <deque>
#include <limits>
#include <list>
#include <tuple>
#include <unordered_map>

#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/coverage_picture.h"
#include "view/image_ops.h"
#include "view/tint_cache.h"
#include "view/tuple_hash.h"

namespace qv::view {

namespace {
// Pictures kept by key within a budget of bytes (and of entries), the one
// drawn longest ago out first; `made` counts what was kept.
template <class Key, class Value>
class KeptPictures {
public:
    explicit KeptPictures(std::size_t budget, std::size_t most = std::numeric_limits<std::size_t>::max())
        : budget_(budget), most_(most) {}

    // The kept value, now the one drawn last; null when none is kept.
    const Value* find(const Key& key) {
        const auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        order_.splice(order_.end(), order_, it->second.place);
        return &it->second.value;
    }
    // Keeps a value of `bytes`, letting the oldest go while over a budget.
    const Value& keep(Key key, Value value, std::size_t bytes) {
        ++made_;
        bytes_ += bytes;
        while (!order_.empty() && (bytes_ > budget_ || entries_.size() >= most_)) {
            const auto it = entries_.find(order_.front());
            bytes_ -= it->second.bytes;
            entries_.erase(it);
            order_.pop_front();
        }
        order_.push_back(key);
        return entries_.emplace(std::move(key), Entry{std::move(value), bytes, std::prev(order_.end())})
            .first->second.value;
    }

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t made() const { return made_; }
    void clear() {
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Value value;
        std::size_t bytes = 0;
        typename std::list<Key>::iterator place;
    };
    std::size_t budget_, most_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
    std::unordered_map<Key, Entry, TupleHash> entries_;
    std::list<Key> order_;  // least recently drawn first
};

// Frames scaled once to the size they are drawn at: drawing a scaled
// picture every frame costs far more than drawing a copy at its own size.
// Keyed by the picture (its lasting key: a strip decoded again finds the
// frames of its earlier decode), the source region and the device size; bounded by
// bytes, the one drawn longest ago out first (a figure passing through
// sizes for a moment must not push out the frames drawn every pass).
class ScaledFrames {
public:
    using Key = std::tuple<qint64, int, int, int, int, int, int, bool, bool>;
    // A kept frame: only the part of it that is not transparent, with its
    // place in the whole frame. Drawn over (source over) at that place it
    // leaves the pixels of the whole frame, whose transparent rest leaves
    // what is under it as it is; figures take about a third of their square.
    struct Frame {
        QImage image;
        QPoint offset;
    };
    // `crop`: keep only the opaque part (for drawing source over).
    const Frame& get(const Texture& tex, const QRectF& src, int w, int h, bool smooth, bool crop) {
        const Key key = key_of(Assets::lasting_key(*tex), src, w, h, smooth, crop);
        if (const Frame* kept = find(key)) return *kept;
        return keep(key, make(*tex, src, w, h, smooth, crop));
    }

    // The region of the picture scaled to w x h, not kept.
    static Frame make(const QImage& tex, const QRectF& src, int w, int h, bool smooth, bool crop) {
        QImage scaled = tex.copy(src.toRect()).scaled(w, h, Qt::IgnoreAspectRatio,
                                                      smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        if (scaled.format() != QImage::Format_ARGB32_Premultiplied)
            scaled = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return crop ? cropped(std::move(scaled)) : Frame{std::move(scaled), {}};
    }
    // Only the part of the picture that is not transparent, with its place.
    static Frame cropped(QImage image) {
        const auto box = ImageOps::opaque_bounds(image, {}, 0);
        if (!box) return {};
        if (*box == image.rect()) return {std::move(image), {}};
        return {image.copy(*box), box->topLeft()};
    }

    // A stack composed at w x h (QtCanvas::stacked_texture_rect), kept among
    // the frames under its own lasting key.
    const Frame* find_stack(qint64 lasting_key, int w, int h, bool smooth) {
        return find(key_of(lasting_key, {}, w, h, smooth, true));
    }
    const Frame& keep_stack(qint64 lasting_key, int w, int h, bool smooth, Frame composed) {
        return keep(key_of(lasting_key, {}, w, h, smooth, true), std::move(composed));
    }

    const Frame& keep(const Key& key, Frame made) {
        const auto bytes = std::size_t(made.image.sizeInBytes());
        return kept_.keep(key, std::move(made), bytes);
    }

    // The kept frame of the picture with this lasting key, or null.
    const Frame* find(qint64 lasting_key, const QRectF& src, int w, int h, bool smooth, bool crop) {
        return find(key_of(lasting_key, src, w, h, smooth, crop));
    }

    std::size_t bytes() const { return kept_.bytes(); }
    std::size_t made() const { return kept_.made(); }
    void clear() { kept_.clear(); }

private:
    static Key key_of(qint64 lasting_key, const QRectF& src, int w, int h, bool smooth, bool crop) {
        return {lasting_key, int(src.x()), int(src.y()), int(src.width()), int(src.height()), w, h, smooth, crop};
    }
    const Frame* find(const Key& key) { return kept_.find(key); }
    // Decoded bytes kept at most: the cropped frames and composed figures a
    // stage draws over a few seconds at the small preset fit. The figures'
    // animations come round in cycles, so a budget a little below what they
    // draw misses nearly every frame: in the live window at 30 frames a
    // second 6 MB made 12 new pictures a second (each wanting its strip and
    // halo), 9 MB makes 4.
    static constexpr std::size_t BUDGET = 9u << 20;
    KeptPictures<Key, Frame> kept_{BUDGET};
};

ScaledFrames& scaled_frames() {
    static ScaledFrames cache;
    return cache;
}

// Circle outlines kept as pictures at their device size: an antialiased
// stroke goes through the raster engine's shape filling (handed to its
// thread pool), a picture drawn at its own size does not. The coverage of
// each pixel is computed here, so even a new picture uses no painter. Keyed
// by the device radius and width and the centre's position within its pixel
// (all to a quarter pixel) and the opaque colour; the alpha is applied when
// drawn. Bounded by bytes, the one drawn longest ago out first.
class RingPictures {
public:
    static constexpr int STEPS = 4;  // quarter pixels

    const QImage& get(int radius_q, int width_q, int fx_q, int fy_q, QRgb rgb) {
        const Key key{radius_q, width_q, fx_q, fy_q, rgb};
        if (const QImage* kept = kept_.find(key)) return *kept;
        QImage pic = make(radius_q, width_q, fx_q, fy_q, rgb);
        const auto bytes = std::size_t(pic.sizeInBytes());
        return kept_.keep(key, std::move(pic), bytes);
    }

    std::size_t bytes() const { return kept_.bytes(); }
    std::size_t made() const { return kept_.made(); }

    // The picture's pixel that holds the circle's centre (its top-left
    // corner is drawn at the centre's pixel minus this).
    static int half(int radius_q, int width_q) { return int(std::ceil(double(radius_q + width_q) / STEPS)) + 2; }

private:
    static QImage make(int radius_q, int width_q, int fx_q, int fy_q, QRgb rgb) {
        const double r = double(radius_q) / STEPS, w = double(width_q) / STEPS;
        const int h = half(radius_q, width_q);
        const int side = 2 * h + 1;
        QImage pic(side, side, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::transparent);
        const double cx = h + double(fx_q) / STEPS, cy = h + double(fy_q) / STEPS;
        const double inner = r - w / 2, outer = r + w / 2;
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
            const double dy = y + 0.5 - cy;
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - cx;
                const double d = std::sqrt(dx * dx + dy * dy);
                // The part of the pixel's width across the ring's band.
                const double cover = std::min(outer, d + 0.5) - std::max(inner, d - 0.5);
                if (cover <= 0) continue;
                const int a = int(std::lround(std::min(1.0, cover) * 255));
                line[x] = qRgba(qRed(rgb) * a / 255, qGreen(rgb) * a / 255, qBlue(rgb) * a / 255, a);
            }
        }
        return pic;
    }

    using Key = std::tuple<int, int, int, int, QRgb>;
    // Rings of a fixed size (an aura, a marker) are drawn again and again;
    // a growing ring has a new radius every pass and is seldom drawn twice,
    // so a small budget keeps the first and lets the second pass through.
    static constexpr std::size_t BUDGET = 1u << 20;
    KeptPictures<Key, QImage> kept_{BUDGET};
};

RingPictures& ring_pictures() {
    static RingPictures cache;
    return cache;
}

// Outlined texts rendered once at their device size: filling and stroking a
// glyph outline costs far more than drawing a small picture, and the HUD
// draws the same texts on every frame. Keyed by the text, the device size,
// the opaque colours and the outline width; the alpha is applied when drawn.
// Bounded by count, oldest out.
class TextPictures {
public:
    struct Picture {
        QImage image;
        QPointF origin;  // baseline start inside the image
        QRect ink;       // its pixels that are not transparent (empty: none)
    };

    const Picture& get(const QString& text, double px, QRgb fill, QRgb edge, double outline) {
        const Key key{text, std::lround(px * 64), fill, edge, std::lround(outline * 64)};
        if (auto it = entries_.find(key); it != entries_.end()) return it->second;
        return make(key, px, fill, edge, outline);
    }

    // get() for a text of one character (the pieces of composed numbers):
    // found through an index of whole numbers, so the lookup neither builds,
    // hashes nor compares a string. The same entries and the same eviction.
    const Picture& get(QChar c, double px, QRgb fill, QRgb edge, double outline) {
        const CharKey ck{c.unicode(), std::lround(px * 64), fill, edge, std::lround(outline * 64)};
        if (const auto it = chars_.find(ck); it != chars_.end()) return *it->second;
        const Key key{QString(c), ck.px, fill, edge, ck.outline};
        if (auto it = entries_.find(key); it != entries_.end()) {
            chars_.emplace(ck, &it->second);
            return it->second;
        }
        return make(key, px, fill, edge, outline);
    }

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const {
        std::size_t total = 0;
        for (const auto& [key, pic] : entries_) total += std::size_t(pic.image.sizeInBytes());
        return total;
    }

private:
    using Key = std::tuple<QString, long, QRgb, QRgb, long>;
    struct CharKey {
        char16_t c;
        long px;
        QRgb fill, edge;
        long outline;
        bool operator==(const CharKey&) const = default;
    };

    // Renders the entry of `key`, first taking out the oldest past the count.
    const Picture& make(const Key& key, double px, QRgb fill, QRgb edge, double outline) {
        const QString& text = std::get<0>(key);
        QPainterPath path = BundledFont::text_path(text, px);
        const double pad = outline / 2 + 2;
        const QRectF box = path.boundingRect().adjusted(-pad, -pad, pad, pad);
        const int w = std::max(1, int(std::ceil(box.width())) + 1);
        const int h = std::max(1, int(std::ceil(box.height())) + 1);
        Picture pic;
        pic.origin = QPointF(-std::floor(box.x()), -std::floor(box.y()));
        pic.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        pic.image.fill(Qt::transparent);
        {
            QPainter p(&pic.image);
            p.setRenderHint(QPainter::Antialiasing, true);
            path.translate(pic.origin);
            if (outline > 0 && qAlpha(edge) > 0) {
                QPen pe{QColor::fromRgba(edge)};
                pe.setWidthF(outline);
                pe.setJoinStyle(Qt::RoundJoin);
                p.strokePath(path, pe);
            }
            p.fillPath(path, QColor::fromRgba(fill));
        }
        pic.image = ImageOps::without_painter(pic.image);
        pic.ink = ImageOps::opaque_bounds(pic.image).value_or(QRect());
        if (order_.size() >= CAPACITY) {
            const Key& oldest = order_.front();
            if (const QString& t = std::get<0>(oldest); t.size() == 1)
                chars_.erase(CharKey{t[0].unicode(), std::get<1>(oldest), std::get<2>(oldest), std::get<3>(oldest),
                                     std::get<4>(oldest)});
            entries_.erase(oldest);
            order_.pop_front();
        }
        order_.push_back(key);
        return entries_.emplace(key, std::move(pic)).first->second;
    }

    struct CharKeyHash {
        std::size_t operator()(const CharKey& k) const {
            std::size_t h = k.c;
            for (const std::size_t v : {std::size_t(k.px), std::size_t(k.fill), std::size_t(k.edge), std::size_t(k.outline)})
                h = (h ^ v) * 0x100000001b3ull;
            return h;
        }
    };
    static constexpr std::size_t CAPACITY = QtCanvas::TEXT_PICTURES_KEPT;
    std::unordered_map<Key, Picture, TupleHash> entries_;
    std::deque<Key> order_;
    // The one-character entries of entries_ (whose elements never move).
    std::unordered_map<CharKey, const Picture*, CharKeyHash> chars_;
};

TextPictures& text_pictures() {
    static TextPictures cache;
    return cache;
}

// Numbers change from frame to frame (hit points, damage, gold): a text of
// digits and the marks between them is put together from kept pictures of
// its characters rather than kept whole, which would render a new picture
// for nearly every frame.
bool changing_text(const QString& s) {
    if (s.size() < 2 || s.size() > 40) return false;
    bool digit = false;
    for (const QChar c : s) {
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        if (!QStringView(u" ,.:/-+%\u2726\u00d7").contains(c)) return false;
    }
    return digit;
}

// The picture of such a text: every character's outline first, then every
// character's fill, so a neighbour's outline never covers a fill, placed by
// the characters' advances (digits and these marks are not kerned).
TextPictures::Picture composed_text(const QString& s, double px, QRgb fill, QRgb edge, double outline) {
    struct Layer {
        TextPictures::Picture pic;
        int x;
    };
    std::vector<Layer> edges, fills;
    edges.reserve(std::size_t(s.size()));
    fills.reserve(std::size_t(s.size()));
    const bool stroked = outline > 0 && qAlpha(edge) > 0;
    double advance = 0;
    for (const QChar c : s) {
        const int x = int(std::lround(advance));
        // Copies (the images are shared): a later lookup may evict an entry.
        if (stroked) edges.push_back({text_pictures().get(c, px, 0u, edge, outline), x});
        fills.push_back({text_pictures().get(c, px, fill, 0u, 0.0), x});
        advance += BundledFont::text_width(QString(c), px);
    }
    QRect box;
    for (const auto* layers : {&edges, &fills})
        for (const Layer& l : *layers)
            box |= QRect(QPoint(l.x - int(l.pic.origin.x()), -int(l.pic.origin.y())), l.pic.image.size());
    TextPictures::Picture out;
    out.origin = QPointF(-box.x(), -box.y());
    out.image = QImage(std::max(1, box.width()), std::max(1, box.height()), QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    QPainter g(&out.image);
    for (const auto* layers : {&edges, &fills})
        for (const Layer& l : *layers)
            g.drawImage(QPoint(l.x - int(l.pic.origin.x()) - box.x(), -int(l.pic.origin.y()) - box.y()), l.pic.image);
    g.end();
    out.image = ImageOps::without_painter(out.image);
    out.ink = ImageOps::opaque_bounds(out.image).value_or(QRect());
    return out;
}

// The numbers put together above mostly stay the same for many frames (a
// counter between hits, the clock within its second): the last few are kept
// whole, keyed by their exact sizes, so an unchanged number is copied rather
// than put together again. Bounded by count and bytes, the one drawn longest
// ago out first.
class ComposedTexts {
public:
    const TextPictures::Picture& get(const QString& s, double px, QRgb fill, QRgb edge, double outline) {
        const Key key{s, std::bit_cast<std::uint64_t>(px), fill, edge, std::bit_cast<std::uint64_t>(outline)};
        if (const auto* kept = kept_.find(key)) return *kept;
        TextPictures::Picture pic = composed_text(s, px, fill, edge, outline);
        const auto bytes = std::size_t(pic.image.sizeInBytes());
        return kept_.keep(key, std::move(pic), bytes);
    }
    std::size_t size() const { return kept_.size(); }
    std::size_t made() const { return kept_.made(); }
    void clear() { kept_.clear(); }

private:
    using Key = std::tuple<QString, std::uint64_t, QRgb, QRgb, std::uint64_t>;
    static constexpr std::size_t BUDGET = 512u << 10;
    KeptPictures<Key, TextPictures::Picture> kept_{BUDGET, QtCanvas::COMPOSED_TEXTS_KEPT};
};

ComposedTexts& composed_texts() {
    static ComposedTexts cache;
    return cache;
}

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}
// The device's pixels when the painter paints on one at a ratio of 1 (the
// pictures made here are device pixels); empty otherwise.
QRect device_pixels(const QPainter& p) {
    const QPaintDevice* d = p.device();
    if (!d || d->devicePixelRatioF() != 1.0) return {};
    return QRect(0, 0, d->width(), d->height());
}
// The factor of a transform that scales alike in both directions (and may
// mirror), 0 for any other.
double uniform_scale(const QTransform& wt) {
    if (wt.type() > QTransform::TxScale || std::abs(wt.m11()) != std::abs(wt.m22()) || wt.m11() == 0) return 0.0;
    return std::abs(wt.m11());
}
QPolygonF qpoly(std::span<const Vec2> pts) {
    QPolygonF poly;
    poly.reserve(qsizetype(pts.size()));
    for (const auto& p : pts) poly << QPointF(p.x, p.y);
    return poly;
}
}  // namespace

void QtCanvas::draw_in_bands(QPainter& painter, QPointF at, const QImage& image) {
    // While the clip is one rectangle (a whole widget repainted) a line is
    // one span, and a band of 95 lines stays below the pool's 96; under a
    // clip of several rectangles, 16 lines keep below it with up to five
    // rectangles across a line. Each band is a call into the engine, so the
    // fewer the better.
    const QPaintEngine* engine = painter.paintEngine();
    const bool one_rect = !painter.hasClipping() && engine && engine->systemClip().rectCount() <= 1;
    const int band_h = one_rect ? 95 : 16;
    const qreal ratio = image.devicePixelRatio();
    if (image.height() <= band_h || ratio != 1.0 || image.isNull() || image.depth() < 32) {
        painter.drawImage(at, image);
        return;
    }
    const int bpl = int(image.bytesPerLine());
    for (int y = 0; y < image.height(); y += band_h) {
        const int h = std::min(band_h, image.height() - y);
        // A view of the picture's lines, no copy.
        const QImage band(image.constScanLine(y), image.width(), h, bpl, image.format());
        painter.drawImage(QPointF(at.x(), at.y() + y), band);
    }
}

QtCanvas::QtCanvas(QPainter& painter) : p_(painter) {
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    set_transform({});
}

QPen QtCanvas::pen(const Color& c, double width) const {
    QPen pen(qcolor(c));
    pen.setWidthF(std::max(0.0, width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

template <typename Draw>
void QtCanvas::in_device_pixels(double alpha, const Draw& draw) {
    // Without a view transform only the world transform and the opacity
    // change, and they are set back: far cheaper than saving the painter's
    // whole state for every picture.
    if (p_.viewTransformEnabled()) {
        p_.save();
        p_.resetTransform();
        p_.setOpacity(p_.opacity() * alpha);
        draw();
        p_.restore();
        return;
    }
    const QTransform was = p_.worldTransform();
    const double opacity = p_.opacity();
    if (alpha != 1.0) p_.setOpacity(opacity * alpha);
    p_.resetTransform();
    draw();
    p_.setWorldTransform(was);
    if (alpha != 1.0) p_.setOpacity(opacity);
}

bool QtCanvas::draw_made(const std::optional<coverage::Picture>& pic, double alpha) {
    if (!pic) return false;
    if (pic->image.isNull()) return true;  // made, and nothing in it
    in_device_pixels(alpha, [&] { draw_in_bands(p_, QPointF(pic->at), pic->image); });
    return true;
}


namespace {
// The pictures of the last few long lines (the ground's edge, drawn at the
// same place every frame), by their exact device points, width, colour and
// bounds: made again they would come out the same, pixel for pixel. Short
// lines (the effects' sparks and strokes) mostly move from frame to frame
// and are made each time.
class LongLines {
public:
    static constexpr double LONG = 128;  // device pixels
    static constexpr std::size_t KEPT = 4;

    const std::optional<coverage::Picture>& get(QPointF from, QPointF to, double width, QRgb rgb, double alpha,
                                                const QRect& bounds) {
        const Key key{std::bit_cast<quint64>(from.x()), std::bit_cast<quint64>(from.y()),
                      std::bit_cast<quint64>(to.x()),   std::bit_cast<quint64>(to.y()),
                      std::bit_cast<quint64>(width),    std::bit_cast<quint64>(alpha),
                      rgb,                              quint64(bounds.x()) << 32 | quint32(bounds.y()),
                      quint64(bounds.width()) << 32 | quint32(bounds.height())};
        if (const auto* kept = kept_.find(key)) return *kept;
        auto made = coverage::line(from, to, width, rgb, alpha, bounds);
        const std::size_t bytes = made ? std::size_t(made->image.sizeInBytes()) : 0;
        return kept_.keep(key, std::move(made), bytes);
    }
    static LongLines& shared() {
        static LongLines lines;
        return lines;
    }

private:
    using Key = std::tuple<quint64, quint64, quint64, quint64, quint64, quint64, quint64, quint64, quint64>;
    KeptPictures<Key, std::optional<coverage::Picture>> kept_{std::numeric_limits<std::size_t>::max(), KEPT};
};
}  // namespace

bool QtCanvas::line_made(Vec2 a, Vec2 b, const Color& c, double width) {
    const QTransform& wt = p_.worldTransform();
    const double k = uniform_scale(wt);
    const QRect bounds = device_pixels(p_);
    // Below a device pixel the engine's own thin lines are kept.
    if (k == 0 || bounds.isEmpty() || !(width * k >= 1.0)) return false;
    const QPointF from = wt.map(QPointF(a.x, a.y)), to = wt.map(QPointF(b.x, b.y));
    const QRgb rgb = qcolor(c.alpha(1.0)).rgba();
    const double alpha = std::min(1.0, c.a);
    const QPointF d = to - from;
    if (std::abs(d.x()) + std::abs(d.y()) >= LongLines::LONG)
        return draw_made(LongLines::shared().get(from, to, width * k, rgb, alpha, bounds), 1.0);
    return draw_made(coverage::line(from, to, width * k, rgb, alpha, bounds), 1.0);
}

void QtCanvas::line(Vec2 a, Vec2 b, const Color& c, double width, bool smooth) {
    if (c.a <= 0) return;
    if (smooth && line_made(a, b, c, width)) return;
    p_.setRenderHint(QPainter::Antialiasing, smooth);
    p_.setPen(pen(c, width));
    p_.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

void QtCanvas::polyline(std::span<const Vec2> points, const Color& c, double width, bool smooth) {
    if (c.a <= 0 || points.size() < 2) return;
    p_.setRenderHint(QPainter::Antialiasing, smooth);
    p_.setPen(pen(c, width));
    p_.setBrush(Qt::NoBrush);
    p_.drawPolyline(qpoly(points));
}

void QtCanvas::polygon(std::span<const Vec2> points, const Color& c) {
    if (c.a <= 0 || points.size() < 3) return;
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(Qt::NoPen);
    p_.setBrush(qcolor(c));
    p_.drawPolygon(qpoly(points));
}

void QtCanvas::textured_polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                                const Texture& texture, const Color& c) {
    if (!texture || texture->isNull() || c.a <= 0 || points.size() < 3 ||
        uvs.size() != points.size())
        return;
    const Texture tex = TintCache::shared().tinted(texture, c.r, c.g, c.b);
    const double w = tex->width(), h = tex->height();
    QTransform map;
    bool ok = false;
    if (points.size() == 4) {
        QPolygonF src, dst;
        for (std::size_t i = 0; i < 4; ++i) {
            src << QPointF(uvs[i].x * w, uvs[i].y * h);
            dst << QPointF(points[i].x, points[i].y);
        }
        ok = QTransform::quadToQuad(src, dst, map);
    }
    if (!ok) {
        // Affine map from the first three corners.
        const QPointF s0(uvs[0].x * w, uvs[0].y * h), s1(uvs[1].x * w, uvs[1].y * h),
            s2(uvs[2].x * w, uvs[2].y * h);
        const double det = (s1.x() - s0.x()) * (s2.y() - s0.y()) - (s2.x() - s0.x()) * (s1.y() - s0.y());
        if (det == 0) return;
        QTransform to_unit = QTransform(s1.x() - s0.x(), s1.y() - s0.y(), s2.x() - s0.x(),
                                        s2.y() - s0.y(), s0.x(), s0.y())
                                 .inverted();
        QTransform from_unit(points[1].x - points[0].x, points[1].y - points[0].y,
                             points[2].x - points[0].x, points[2].y - points[0].y, points[0].x,
                             points[0].y);
        map = to_unit * from_unit;
    }
    // A four-cornered quad (a parallelogram under the stage transform) is
    // made here from the picture; anything else goes to the engine.
    if (points.size() == 4 && !device_pixels(p_).isEmpty()) {
        const QTransform to_device = map * p_.worldTransform();
        const QImage& src = *tex;
        if (to_device.isAffine() && (src.format() == QImage::Format_ARGB32_Premultiplied ||
                                     src.format() == QImage::Format_ARGB32)) {
            // The quad's alpha stands for the painter's opacity, as below.
            const double before = p_.opacity();
            p_.setOpacity(std::clamp(c.a, 0.0, 1.0));
            const bool made = draw_made(coverage::mapped(src, to_device, device_pixels(p_)), 1.0);
            p_.setOpacity(before);
            if (made) return;
        }
    }
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addPolygon(qpoly(points));
    clip.closeSubpath();
    p_.setClipPath(clip, Qt::IntersectClip);
    p_.setWorldTransform(map * p_.worldTransform());
    p_.setOpacity(std::clamp(c.a, 0.0, 1.0));
    p_.drawImage(QPointF(0, 0), *tex);
    p_.restore();
}

void QtCanvas::disc(Vec2 centre, double radius, const Color& c) {
    if (c.a <= 0 || radius <= 0) return;
    {
        const QTransform& wt = p_.worldTransform();
        const double k = uniform_scale(wt);
        const QRect bounds = device_pixels(p_);
        if (k > 0 && !bounds.isEmpty() && radius * k >= 1.0 &&
            draw_made(coverage::disc(wt.map(QPointF(centre.x, centre.y)), radius * k, qcolor(c.alpha(1.0)).rgba(),
                                     std::min(1.0, c.a), bounds),
                      1.0))
            return;
    }
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(Qt::NoPen);
    p_.setBrush(qcolor(c));
    p_.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
}

void QtCanvas::rect(const Rect& r, const Color& c) {
    if (c.a <= 0 || r.empty()) return;
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.fillRect(QRectF(r.x, r.y, r.w, r.h), qcolor(c));
}

void QtCanvas::rect_outline(const Rect& r, const Color& c, double width) {
    if (c.a <= 0) return;
    p_.setRenderHint(QPainter::Antialiasing, false);
    QPen pe = pen(c, width);
    pe.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pe);
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRectF(r.x, r.y, r.w, r.h));
}

namespace {
// The picture a draw of `source` with `modulate` samples: for a tint, the
// tinted copy of only the drawn part (one frame of a strip, one icon of an
// atlas), not of the whole picture, with `source` moved into that copy.
Texture tinted_source(const Texture& texture, QRectF& source, const Color& modulate) {
    if (TintCache::is_white(modulate.r, modulate.g, modulate.b)) return texture;
    const bool whole_pixels = source == source.toRect();
    const QRect region = (whole_pixels ? source.toRect() : source.toAlignedRect()) & texture->rect();
    Texture tex = TintCache::shared().tinted(texture, modulate.r, modulate.g, modulate.b, region);
    if (!region.isEmpty() && tex->size() == region.size()) source.translate(-region.topLeft());
    return tex;
}
}  // namespace

void QtCanvas::texture_rect(const Texture& texture, const Rect& dst, const Rect& src,
                            const Color& modulate) {
    if (!texture || texture->isNull() || modulate.a <= 0 || dst.w == 0 || dst.h == 0) return;
    QRectF source(src.x, src.y, src.w, src.h);
    const bool whole_pixels = source == source.toRect();
    const Texture tex = tinted_source(texture, source, modulate);
    const double old = p_.opacity();
    p_.setOpacity(old * std::clamp(modulate.a, 0.0, 1.0));
    if (!whole_pixels || !axis_aligned()) {
        p_.drawImage(QRectF(dst.x, dst.y, dst.w, dst.h), *tex, source);
    } else if (const auto at = device_size(dst)) {
        // Axis-aligned: draw a copy scaled once to the device size.
        const bool smooth = p_.renderHints().testFlag(QPainter::SmoothPixmapTransform);
        // A whole picture already at its device size is drawn as it is.
        const bool as_is = source == QRectF(tex->rect()) && tex->width() == at->w && tex->height() == at->h;
        const bool over = p_.compositionMode() == QPainter::CompositionMode_SourceOver;
        if (as_is) {
            draw_at_device(at->dev, *tex, {});
        } else {
            const auto& kept = scaled_frames().get(tex, source, at->w, at->h, smooth, over);
            draw_at_device(at->dev, kept.image, kept.offset);
        }
    }
    p_.setOpacity(old);
}

bool QtCanvas::axis_aligned() const {
    const QTransform& wt = p_.worldTransform();
    return wt.type() <= QTransform::TxScale && wt.m11() > 0 && wt.m22() > 0;
}

std::optional<QtCanvas::DeviceSize> QtCanvas::device_size(const Rect& dst) const {
    const QRectF dev = p_.worldTransform().mapRect(QRectF(dst.x, dst.y, dst.w, dst.h));
    const int w = int(std::lround(dev.width())), h = int(std::lround(dev.height()));
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return std::nullopt;
    return DeviceSize{dev, w, h};
}

void QtCanvas::draw_at_device(const QRectF& dev, const QImage& frame, QPoint offset) {
    if (frame.isNull()) return;
    in_device_pixels(1.0, [&] {
        draw_in_bands(p_, QPointF(std::round(dev.x()) + offset.x(), std::round(dev.y()) + offset.y()), frame);
    });
}

bool QtCanvas::kept_texture_rect(qint64 lasting_key, const Rect& dst, const Rect& src, const Color& modulate) {
    // Only what texture_rect() would draw from a scaled copy can be found.
    if (!TintCache::is_white(modulate.r, modulate.g, modulate.b)) return false;
    const QRectF source(src.x, src.y, src.w, src.h);
    if (source != QRectF(source.toRect()) || !axis_aligned()) return false;
    const auto at = device_size(dst);
    if (!at) return false;
    const bool smooth = p_.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    const bool over = p_.compositionMode() == QPainter::CompositionMode_SourceOver;
    const auto* kept = scaled_frames().find(lasting_key, source, at->w, at->h, smooth, over);
    if (!kept) return false;
    const double old = p_.opacity();
    p_.setOpacity(old * std::clamp(modulate.a, 0.0, 1.0));
    draw_at_device(at->dev, kept->image, kept->offset);
    p_.setOpacity(old);
    return true;
}

std::optional<QtCanvas::DeviceSize> QtCanvas::stack_size(const Rect& dst) const {
    // Composed layers drawn once equal the layers drawn in turn only at full
    // opacity, source over; the copies are made under a plain scale.
    if (p_.opacity() < 1.0 || p_.compositionMode() != QPainter::CompositionMode_SourceOver || !axis_aligned())
        return std::nullopt;
    return device_size(dst);
}

void QtCanvas::stacked_texture_rect(qint64 lasting_key, const Rect& dst, std::span<const Layer> layers) {
    auto at = stack_size(dst);
    for (const Layer& l : layers) {
        const QRectF source(l.src.x, l.src.y, l.src.w, l.src.h);
        if (!l.texture || l.texture->isNull() || l.modulate.a < 1.0 || source != QRectF(source.toRect())) at.reset();
    }
    if (!at) {
        Canvas::stacked_texture_rect(lasting_key, dst, layers);
        return;
    }
    const bool smooth = p_.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    QImage out(at->w, at->h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter g(&out);
        for (const Layer& l : layers) {
            // Each layer as texture_rect() scales it: its tinted region, then
            // the region scaled to the device size.
            QRectF source(l.src.x, l.src.y, l.src.w, l.src.h);
            const Texture tex = tinted_source(l.texture, source, l.modulate);
            const ScaledFrames::Frame f = ScaledFrames::make(*tex, source, at->w, at->h, smooth, true);
            if (!f.image.isNull()) draw_in_bands(g, QPointF(f.offset), f.image);
        }
    }
    const auto& kept = scaled_frames().keep_stack(lasting_key, at->w, at->h, smooth, ScaledFrames::cropped(std::move(out)));
    draw_at_device(at->dev, kept.image, kept.offset);
}

bool QtCanvas::kept_stack(qint64 lasting_key, const Rect& dst) {
    const auto at = stack_size(dst);
    if (!at) return false;
    const bool smooth = p_.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    const auto* kept = scaled_frames().find_stack(lasting_key, at->w, at->h, smooth);
    if (!kept) return false;
    draw_at_device(at->dev, kept->image, kept->offset);
    return true;
}

void QtCanvas::text(Vec2 pos, std::string_view text, const TextStyle& style) {
    if (text.empty() || style.size <= 0) return;
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const double tw = text_width(text, style.size);
    double x = pos.x;
    if (style.width > 0 && style.align == TextAlign::Center) x = pos.x + (style.width - tw) / 2;
    if (style.width > 0 && style.align == TextAlign::Right) x = pos.x + style.width - tw;
    QPainterPath path = BundledFont::text_path(s, style.size);
    path.translate(x, pos.y);
    p_.save();
    if (style.width > 0) {
        p_.setClipRect(QRectF(pos.x - style.outline, pos.y - style.size * 2,
                              style.width + 2 * style.outline, style.size * 3),
                       Qt::IntersectClip);
    }
    p_.setRenderHint(QPainter::Antialiasing, true);
    if (style.outline > 0 && style.outline_color.a > 0) {
        QPen pe(qcolor(style.outline_color));
        pe.setWidthF(style.outline);
        pe.setJoinStyle(Qt::RoundJoin);
        p_.strokePath(path, pe);
    }
    p_.fillPath(path, qcolor(style.color));
    p_.restore();
}

void QtCanvas::text_cached(Vec2 pos, std::string_view text, const TextStyle& style) {
    const QTransform& wt = p_.worldTransform();
    const bool plain_scale = wt.type() <= QTransform::TxScale && wt.m11() > 0 && wt.m11() == wt.m22();
    if (!plain_scale) {
        this->text(pos, text, style);
        return;
    }
    if (text.empty() || style.size <= 0 || style.color.a <= 0) return;
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const double k = wt.m11();
    const double tw = style.width > 0 && style.align != TextAlign::Left ? text_width(text, style.size) : 0.0;
    double x = pos.x;
    if (style.width > 0 && style.align == TextAlign::Center) x = pos.x + (style.width - tw) / 2;
    if (style.width > 0 && style.align == TextAlign::Right) x = pos.x + style.width - tw;
    const QRgb fill = qcolor(style.color.alpha(1.0)).rgba();
    const QRgb edge = qcolor(style.outline_color).rgba();
    const TextPictures::Picture pic = changing_text(s) ? composed_texts().get(s, style.size * k, fill, edge, style.outline * k)
                                                       : text_pictures().get(s, style.size * k, fill, edge, style.outline * k);
    const QPointF dev = wt.map(QPointF(x, pos.y));
    const QPointF at(std::round(dev.x() - pic.origin.x()), std::round(dev.y() - pic.origin.y()));
    const QRectF room(pos.x - style.outline, pos.y - style.size * 2, style.width + 2 * style.outline, style.size * 3);
    // A room that holds all of the picture's pixels that are not
    // transparent cuts nothing: then the picture is drawn without the clip,
    // and without saving the painter's state (only its world transform and
    // opacity change, and are set back). The clip's device rectangle has its
    // edges rounded to the nearest pixel: half a pixel to spare each way.
    const QRectF ink = pic.ink.translated(int(at.x()), int(at.y()));
    const bool cut = style.width > 0 && !wt.mapRect(room).adjusted(0.5, 0.5, -0.5, -0.5).contains(ink);
    const double alpha = std::clamp(style.color.a, 0.0, 1.0);
    if (cut || p_.viewTransformEnabled()) {
        p_.save();
        p_.setClipRect(room, Qt::IntersectClip);
        p_.setOpacity(p_.opacity() * alpha);
        p_.resetTransform();
        p_.drawImage(at, pic.image);
        p_.restore();
        return;
    }
    in_device_pixels(alpha, [&] { p_.drawImage(at, pic.image); });
}

std::size_t QtCanvas::cached_text_count() { return text_pictures().size(); }

void QtCanvas::ring(Vec2 centre, double radius, const Color& c, double width) {
    const QTransform& wt = p_.worldTransform();
    const bool plain_scale = wt.type() <= QTransform::TxScale && wt.m11() > 0 && wt.m11() == wt.m22();
    if (!plain_scale || !(radius > 0) || !(width > 0)) {
        Canvas::ring(centre, radius, c, width);
        return;
    }
    if (c.a <= 0) return;
    constexpr int Q = RingPictures::STEPS;
    constexpr double MOST_PX = 1024.0;    // larger rings are stroked
    constexpr double FAR_PX = 1 << 24;    // a centre past this (or not a number) too
    const double k = wt.m11();
    const QPointF dev = wt.map(QPointF(centre.x, centre.y));
    if (!(radius * k <= MOST_PX) || !(width * k <= MOST_PX) || !(std::abs(dev.x()) < FAR_PX) ||
        !(std::abs(dev.y()) < FAR_PX)) {
        Canvas::ring(centre, radius, c, width);
        return;
    }
    const int radius_q = int(std::lround(radius * k * Q)), width_q = std::max(1, int(std::lround(width * k * Q)));
    // The centre to a quarter pixel: its pixel and the quarter within it.
    const auto qx = std::llround(dev.x() * Q), qy = std::llround(dev.y() * Q);
    const auto px = qx >= 0 ? qx / Q : (qx - Q + 1) / Q, py = qy >= 0 ? qy / Q : (qy - Q + 1) / Q;
    const QImage& pic =
        ring_pictures().get(radius_q, width_q, int(qx - px * Q), int(qy - py * Q), qcolor(c.alpha(1.0)).rgba());
    const int h = RingPictures::half(radius_q, width_q);
    p_.save();
    p_.setOpacity(p_.opacity() * std::min(1.0, c.a));
    p_.resetTransform();
    p_.drawImage(QPoint(int(px) - h, int(py) - h), pic);
    p_.restore();
}

double QtCanvas::text_ascent(double size) { return BundledFont::ascent(size); }

double QtCanvas::text_descent(double size) { return BundledFont::descent(size); }

double QtCanvas::text_width(std::string_view text, double size) {
    return BundledFont::text_width(QString::fromUtf8(text.data(), qsizetype(text.size())), size);
}

void QtCanvas::set_transform(const Transform& t) {
    transform_ = t;
    p_.setWorldTransform(QTransform(t.scale.x, 0, 0, t.scale.y, t.offset.x, t.offset.y));
}

std::size_t QtCanvas::scaled_frame_bytes() { return scaled_frames().bytes(); }
std::size_t QtCanvas::ring_bytes() { return ring_pictures().bytes(); }
std::size_t QtCanvas::scaled_frames_made() { return scaled_frames().made(); }
std::size_t QtCanvas::rings_made() { return ring_pictures().made(); }
std::size_t QtCanvas::cached_text_bytes() { return text_pictures().bytes(); }
void QtCanvas::forget_scaled_frames() { scaled_frames().clear(); }
std::size_t QtCanvas::composed_text_count() { return composed_texts().size(); }
std::size_t QtCanvas::composed_texts_made() { return composed_texts().made(); }
void QtCanvas::forget_composed_texts() { composed_texts().clear(); }

void QtCanvas::set_nearest(bool on) { p_.setRenderHint(QPainter::SmoothPixmapTransform, !on); }

}  // namespace qv::view
