// Colour-multiplied copies of textures, so that a drawn colour with channels
// above 1 can brighten a picture (the painter alone only darkens). Keyed by
// the source picture and the colour quantised to 1/256; bounded, oldest first
// out. An evicted copy stays alive while a caller still holds it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <tuple>

#include "view/canvas.h"

namespace qv::view {

class TintCache {
public:
    explicit TintCache(std::size_t capacity = 256) : capacity_(capacity) {}
    // The texture multiplied by (r, g, b); the texture itself for white.
    Texture tinted(const Texture& texture, double r, double g, double b);
    std::size_t size() const { return entries_.size(); }
    static TintCache& shared();

private:
    using Key = std::tuple<qint64, int, int, int>;
    std::size_t capacity_;
    std::map<Key, Texture> entries_;
    std::deque<Key> order_;
};

}  // namespace qv::view
