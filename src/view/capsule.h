// The store capsule image: the player's clan crest, the game's two-line title
// and a strip of three heroes facing two foes, painted at any size. The
// capture mode paints it at the five store sizes of CAPSULES. The two title
// lines are drawn directly (the image is a fixed format, looked at by hand).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "view/canvas.h"

namespace qv::view {

class Capsule {
public:
    static constexpr std::string_view TITLE_TOP = "QUOR";
    static constexpr std::string_view TITLE_BOT = "VANTH";
    static constexpr std::string_view C_BACK = "0d0d0c";
    static constexpr std::string_view C_GOLD = "d4af37";
    static constexpr std::string_view C_TEXT = "e8e4d8";
    static constexpr int64_t DEFAULT_SEED = 20260809;

    struct Entry {
        std::string_view name;
        int w;
        int h;
    };
    static constexpr std::array<Entry, 5> CAPSULES = {{
        {"header_capsule_460x215", 460, 215},
        {"small_capsule_231x87", 231, 87},
        {"main_capsule_616x353", 616, 353},
        {"library_capsule_600x900", 600, 900},
        {"library_header_460x215", 460, 215},
    }};

    // One figure of the strip.
    struct Figure {
        std::string_view sprite;
        std::string_view class_id;
        double facing;  // +1 right, -1 left
        double attack;
        std::string_view tint;
    };
    static constexpr std::array<Figure, 3> HEROES = {{
        {"orvellin", "klinge", 1, 0.55, "d8d4c8"},
        {"yorra_quor", "speer", 1, 0, "c8b98a"},
        {"brellig", "bogen", 1, 0, "d8d4c8"},
    }};
    static constexpr std::array<Figure, 2> FOES = {{
        {"foe_oni", "klinge", -1, 0, "6e5a5a"},
        {"foe_forest_guardian", "klinge", -1, 0, "6e5a5a"},
    }};

    // Where the parts go on a surface of w x h pixels.
    struct Layout {
        bool tall = false;
        double strip_h = 0;
        double content_h = 0;
        Vec2 crest;
        double crest_r = 0;
        Rect title;
        Rect strip;
    };
    static Layout layout(double w, double h);

    // The title's sizes in its box, measured on the canvas.
    struct TitleSizes {
        int upper = 0;
        int lower = 0;
        double gap = 0;
        double baseline = 0;  // of the upper line
    };
    static TitleSizes title_sizes(Canvas& canvas, const Rect& box);

    void setup(int w, int h, int64_t seed) {
        w_ = w;
        h_ = h;
        seed_ = seed;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    int64_t seed() const { return seed_; }

    // Paints the whole w x h surface.
    void draw(Canvas& canvas) const;

private:
    int w_ = 460;
    int h_ = 215;
    int64_t seed_ = DEFAULT_SEED;
};

}  // namespace qv::view
