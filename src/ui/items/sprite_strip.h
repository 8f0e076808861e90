// SpriteStrip: the square frames of a fighter strip
// (assets/fighters/<hero_id>_<action>.png, one row of frames as wide as the
// strip is high), cut with one shared crop so that a figure keeps its place
// from frame to frame. Every hero window cuts through here; each states its
// own margin, its rule for empty frames and whether it wants the first
// square as a portrait.
//
// Decoded strips are kept in one cache for all windows; a strip that is
// missing or does not decode is not cached and is read again next time.
// The per-pixel looks of the hero windows (the portrait brightening and the
// greyscale of locked heroes) are image work done once and cached by the
// callers, not filters run on every paint.
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace qv::ui {

struct SpriteStripOptions {
    // Grown around the shared crop on every side, clipped to the frame square.
    int margin = 0;
    // A frame without drawn pixels makes the whole strip count as missing;
    // otherwise it adds nothing to the crop.
    bool empty_frame_fatal = false;
};

class SpriteStrip {
public:
    using Options = SpriteStripOptions;
    static constexpr Options PLAIN{0, false};
    static constexpr Options DETAILS{12, true};

    // The colour multiplier of every portrait and preview picture.
    static constexpr double BRIGHT_R = 1.45, BRIGHT_G = 1.42, BRIGHT_B = 1.38;

    // ---- Pure rules on a decoded strip
    // No frames for a null strip, height 0, a width that is no multiple of
    // the height, or no drawn pixel in any frame (or in one, when fatal).
    static std::vector<QImage> cut(const QImage& strip, const Options& options = PLAIN);
    // The first square (side: the height; never wider than the strip)
    // cropped to its drawn pixels, or the whole square when it has none; a
    // null image for a null strip or height 0.
    static QImage portrait(const QImage& strip);

    // ---- Packaged strips
    static std::string path(const std::string& hero_id, const std::string& action);
    // The decoded strip, premultiplied ARGB; a null image when missing.
    static QImage strip(const std::string& hero_id, const std::string& action);
    static std::vector<QImage> frames(const std::string& hero_id, const std::string& action,
                                      const Options& options = PLAIN);
    // How many decoded strips the cache holds; forget() empties it.
    static int cached_strips();
    static void forget();

    // ---- Per-pixel looks
    // Colours multiplied by the portrait brightening, clamped; alpha kept.
    static QImage bright(const QImage& image);
    // Each colour mixed toward its luminance (0.2126 R + 0.7152 G + 0.0722 B)
    // by `amount` (0..1); alpha kept.
    static QImage grey(const QImage& image, double amount);
};

}  // namespace qv::ui
