/*
 * Makes colour-multiplied copies of textures and hands the same copy out again for an equal
 * request. entries_ finds a copy by key, order_ holds the same keys by age and bytes_ sums the
 * sizes of the copies, so an insertion or eviction must update all three.
 */
#include "view/tint_cache.h"

#include "view/assets.h"

#include <algorithm>
#include <cmath>

#include "view/image_ops.h"

namespace qv::view {

namespace {
// Channels above 16 brighten nothing further that a picture can show.
int quantise(double v) {
    // Clamping lets NaN through and rounding it has no defined result, so NaN and both infinities
    // count as 0.
    if (!std::isfinite(v)) v = 0.0;
    return int(std::lround(std::clamp(v, 0.0, 16.0) * TintCache::STEPS));
}
double level(int q) { return double(q) / TintCache::STEPS; }
}  // namespace

bool TintCache::is_white(double r, double g, double b) {
    return quantise(r) == STEPS && quantise(g) == STEPS && quantise(b) == STEPS;
}

Texture TintCache::tinted(const Texture& texture, double r, double g, double b, const QRect& region) {
    if (!texture) return texture;
    const int qr = quantise(r), qg = quantise(g), qb = quantise(b);
    if (qr == STEPS && qg == STEPS && qb == STEPS) return texture;
    // A region equal to the whole texture counts as no region, so both requests share one key.
    const bool part = !region.isEmpty() && texture->rect().contains(region) && region != texture->rect();
    const QRect area = part ? region : texture->rect();
    const Key key{Assets::lasting_key(*texture), area.x(), area.y(), area.width(), area.height(), qr, qg, qb};
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    ++made_;
    auto copy = std::make_shared<const QImage>(
        ImageOps::multiplied(part ? texture->copy(area) : *texture, level(qr), level(qg), level(qb)));
    entries_.emplace(key, copy);
    order_.push_back(key);
    bytes_ += std::size_t(copy->sizeInBytes());
    // The newest copy always stays, however large.
    while ((entries_.size() > capacity_ || bytes_ > max_bytes_) && order_.size() > 1) {
        // A hit does not move its key, so the front is the oldest made, not the least recently
        // used. Its size must be read before the erase.
        auto it = entries_.find(order_.front());
        bytes_ -= std::size_t(it->second->sizeInBytes());
        entries_.erase(it);
        order_.pop_front();
    }
    return copy;
}

TintCache& TintCache::shared() {
    static TintCache cache;
    return cache;
}

}  // namespace qv::view
