/*
 * Loads fighter strips, keeps them decoded in a map shared by the whole program, and cuts or
 * recolours them. frames() is strip() followed by cut(): the path is the cache key, and a miss
 * loads, converts and stores the image. Only decoded strips are cached; frames, portraits and
 * recoloured pictures are computed anew on each call. The cache grows until forget() clears it,
 * and images already handed out stay valid then, because QImage shares its pixels by reference
 * count.
 */
#include "ui/items/sprite_strip.h"

#include <algorithm>
#include <map>
#include <optional>

#include "view/assets.h"
#include "view/image_ops.h"

namespace qv::ui {

namespace {

std::map<std::string, QImage>& decoded() {
    static std::map<std::string, QImage> cache;
    return cache;
}

// An image already in this format is returned as a shared copy, without touching pixels.
QImage premultiplied(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::vector<QImage> SpriteStrip::cut(const QImage& source, const Options& options) {
    if (source.isNull()) return {};
    const int h = source.height();
    const int w = source.width();
    if (h <= 0 || w <= 0 || w % h != 0) return {};
    const QImage strip = premultiplied(source);
    const int count = w / h;
    // The union of the drawn boxes, in frame coordinates.
    std::optional<QRect> crop;
    for (int i = 0; i < count; ++i) {
        const std::optional<QRect> box = view::ImageOps::opaque_bounds(strip, QRect(i * h, 0, h, h));
        if (!box) {
            if (options.empty_frame_fatal) return {};
            continue;
        }
        // Moves the box from strip to frame coordinates so that boxes of different frames can be
        // united: with height 100, a box at x 230 in frame 2 becomes x 30.
        const QRect local = box->translated(-i * h, 0);
        crop = crop ? crop->united(local) : local;
    }
    if (!crop) return {};
    // Clipping keeps the grown crop from reaching into the neighbouring frame. With margin 12, a
    // left edge at 30 moves to 18, while one at 5 stops at 0.
    QRect c = crop->adjusted(-options.margin, -options.margin, options.margin, options.margin)
                  .intersected(QRect(0, 0, h, h));
    std::vector<QImage> out;
    out.reserve(size_t(count));
    // The same crop is shifted to each frame, so all results have equal size and the figure does
    // not jump. Frames without drawn pixels still get an entry, which keeps the indices.
    for (int i = 0; i < count; ++i) out.push_back(strip.copy(c.translated(i * h, 0)));
    return out;
}

QImage SpriteStrip::portrait(const QImage& source) {
    if (source.isNull() || source.height() <= 0 || source.width() <= 0) return {};
    const QImage strip = premultiplied(source);
    const QRect square(0, 0, std::min(strip.height(), strip.width()), strip.height());
    const std::optional<QRect> box = view::ImageOps::opaque_bounds(strip, square);
    // `box` is already in strip coordinates, since the square starts at 0.
    return strip.copy(box ? *box : square);
}

std::string SpriteStrip::path(const std::string& hero_id, const std::string& action) {
    return "assets/fighters/" + hero_id + "_" + action + ".png";
}

QImage SpriteStrip::strip(const std::string& hero_id, const std::string& action) {
    const std::string p = path(hero_id, action);
    auto& cache = decoded();
    if (const auto it = cache.find(p); it != cache.end()) return it->second;
    const view::Texture t = view::Assets::load(p);
    if (!t || t->isNull()) return {};
    QImage image = premultiplied(*t);
    cache.emplace(p, image);
    return image;
}

std::vector<QImage> SpriteStrip::frames(const std::string& hero_id, const std::string& action,
                                        const Options& options) {
    return cut(strip(hero_id, action), options);
}

int SpriteStrip::cached_strips() { return int(decoded().size()); }
void SpriteStrip::forget() { decoded().clear(); }

QImage SpriteStrip::bright(const QImage& source) {
    if (source.isNull()) return {};
    return view::ImageOps::multiplied(source, BRIGHT_R, BRIGHT_G, BRIGHT_B);
}

QImage SpriteStrip::grey(const QImage& source, double amount) {
    if (source.isNull()) return {};
    amount = std::clamp(amount, 0.0, 1.0);
    QImage image = premultiplied(source).copy();
    // The clamp returns exactly 0.0 for anything at or below it, so the comparison is reliable and
    // the pixel loop is skipped.
    if (amount == 0.0) return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = px[x];
            const int a = qAlpha(c);
            if (a == 0) continue;
            // The luminance is linear, so it mixes the premultiplied channels alike.
            const double l = 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
            // Adding 0.5 rounds to nearest, and the cap at alpha keeps the pixel valid, as a
            // premultiplied channel may not exceed it. For opaque pure red 200 the luminance is
            // 42.52; with amount 0.5 red becomes 121 and green and blue become 21.
            const auto mix = [&](int v) { return std::min(a, int(v + (l - v) * amount + 0.5)); };
            px[x] = qRgba(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)), a);
        }
    }
    return image;
}

}  // namespace qv::ui
