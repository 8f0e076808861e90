#include "view/tint_cache.h"

#include <cmath>

#include "view/image_ops.h"

namespace qv::view {

namespace {
int quantise(double v) { return int(std::lround(std::max(0.0, v) * 256.0)); }
}  // namespace

Texture TintCache::tinted(const Texture& texture, double r, double g, double b) {
    if (!texture) return texture;
    const Key key{texture->cacheKey(), quantise(r), quantise(g), quantise(b)};
    if (std::get<1>(key) == 256 && std::get<2>(key) == 256 && std::get<3>(key) == 256) return texture;
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    auto copy = std::make_shared<const QImage>(ImageOps::multiplied(*texture, r, g, b));
    entries_.emplace(key, copy);
    order_.push_back(key);
    while (entries_.size() > capacity_ && !order_.empty()) {
        entries_.erase(order_.front());
        order_.pop_front();
    }
    return copy;
}

TintCache& TintCache::shared() {
    static TintCache cache;
    return cache;
}

}  // namespace qv::view
