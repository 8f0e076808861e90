// Colour-multiplied copies of textures, so that a drawn colour with channels
// above 1 can brighten a picture (the painter alone only darkens). Keyed by
// the source picture, the part of it that is drawn and the colour quantised
// to 1/64 (a pulsing glow reuses a few copies instead of making one a frame);
// bounded by count and by bytes, oldest first out. An evicted copy stays
// alive while a caller still holds it.
#pragma once

#include <QRect>

#include <cstdint>
#include <deque>
#include <map>
#include <tuple>

#include "view/canvas.h"

namespace qv::view {

class TintCache {
public:
    static constexpr int STEPS = 64;
    // Tints are few and cheap to make (a hit's flash over one frame): 2 MB
    // hold those of a fight.
    static constexpr std::size_t MAX_BYTES = 2u << 20;
    explicit TintCache(std::size_t capacity = 256, std::size_t max_bytes = MAX_BYTES)
        : capacity_(capacity), max_bytes_(max_bytes) {}
    // The texture multiplied by (r, g, b), each rounded to 1/64; the texture
    // itself for white. With a region inside the texture only that part is
    // copied (its top-left corner becomes (0, 0)); an empty region, or one
    // that is not inside the texture, copies the whole texture.
    Texture tinted(const Texture& texture, double r, double g, double b, const QRect& region = {});
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Copies made so far (each miss makes one).
    std::size_t made() const { return made_; }
    // Lets go of every copy (their sources were let go).
    void clear() {
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }
    static TintCache& shared();
    // True when (r, g, b) rounds to white, so tinted() hands back the texture.
    static bool is_white(double r, double g, double b);

private:
    using Key = std::tuple<qint64, int, int, int, int, int, int, int>;
    std::size_t capacity_;
    std::size_t max_bytes_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
    std::map<Key, Texture> entries_;
    std::deque<Key> order_;
};

}  // namespace qv::view
