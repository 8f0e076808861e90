/*
 * Draws a beam that grows from an origin to a target, holds, then shrinks and fades as progress
 * runs from 0 to 1. draw() turns kind and variant into a style, takes that style's five pictures
 * from a cache filled on first use, and has place() work out rectangle and alpha from the
 * picture's proportions. An unknown kind or a missing picture ends in false before anything is
 * painted.
 */
#include "view/beam_art.h"

#include <algorithm>
#include <cmath>

#include "view/assets.h"

namespace qv::view {

std::string_view BeamArt::style(std::string_view kind, int variant) {
    static constexpr std::array<std::string_view, 3> FROST = {"ice", "water", "ice"};
    static constexpr std::array<std::string_view, 3> NAGI = {"wind", "tornado", "nature"};
    const auto v = std::size_t(std::clamp(variant, 0, 2));
    if (kind == "frost") return FROST[v];
    if (kind == "nagi") return NAGI[v];
    return {};
}

std::string BeamArt::frame_path(std::string_view style, int frame) {
    return "assets/vfx/beams_hd/" + std::string(style) + "_" + std::to_string(frame) + ".png";
}

std::map<std::string, std::array<Texture, 5>, std::less<>>& BeamArt::cache() {
    static std::map<std::string, std::array<Texture, 5>, std::less<>> frames;
    return frames;
}

// A picture that failed to load is cached as null and not tried again. The returned reference
// stays valid when other styles are added, because map nodes do not move.
const std::array<Texture, 5>& BeamArt::frames(std::string_view style) {
    auto& c = cache();
    auto it = c.find(style);
    if (it == c.end()) {
        std::array<Texture, 5> pics;
        for (int f = 0; f < 5; ++f) pics[std::size_t(f)] = Assets::load(frame_path(style, f));
        it = c.emplace(std::string(style), pics).first;
    }
    return it->second;
}

BeamArt::Placement BeamArt::place(std::string_view style, std::string_view kind, double p,
                                  Vec2 origin, Vec2 target, double ground_y, double pic_w,
                                  double pic_h) {
    Placement out;
    // Five equal steps: p = 0.5 gives floor(2.5) = 2. At p = 1 the product is 5, one past the last
    // picture, hence the cap at 4.
    out.frame = std::min(4, int(std::floor(5 * clamp01(p))));
    // Rises to 1 by p = 0.4, stays there until 0.72 and is back at 0 when p = 1.
    const double reach = smoothstep(0, 0.4, p) * (1 - smoothstep(0.72, 1, p));
    double w, h, left, bottom;
    if (style == "tornado") {
        h = 34;
        w = 39;
        // The tornado keeps its size and travels instead of stretching; 19.5 is half its width,
        // which centres it on the travelling point.
        left = lerp(origin.x, target.x, reach) - 19.5;
        bottom = ground_y + 1;
    } else {
        w = std::max(1.0, std::abs(target.x - origin.x) * reach);
        // Height follows the picture's proportions up to 30: a 400 x 100 picture drawn 100 wide is
        // 25 high, drawn 200 wide it is capped from 50 to 30. A picture width of 0 gives height 0
        // instead of a division by zero.
        h = std::min(30.0, pic_w > 0 ? w * pic_h / pic_w : 0.0);
        // The end at the origin stays fixed. With origin 100, target 40 and reach 0.5, w is 30 and
        // the strip covers 70 to 100.
        left = target.x >= origin.x ? origin.x : origin.x - w;
        // Frost stands on the ground, sunk by one unit; the other kinds are centred on the
        // origin's height.
        bottom = kind == "frost" ? ground_y + 1 : origin.y + h / 2;
    }
    out.rect = {left, bottom - h, w, h};
    out.alpha = smoothstep(0, 0.08, p) * (1 - smoothstep(0.85, 1, p));
    return out;
}

bool BeamArt::draw(Canvas& canvas, std::string_view kind, int variant, double progress,
                   Vec2 origin, Vec2 target, double ground_y) {
    const auto st = style(kind, variant);
    if (st.empty()) return false;
    const auto& pics = frames(st);
    // The same formula as in place(), needed earlier because place() wants the size of the chosen
    // picture. Change both together.
    const int f = std::min(4, int(std::floor(5 * clamp01(progress))));
    const Texture& pic = pics[std::size_t(std::max(0, f))];
    if (!pic) return false;
    const auto pl = place(st, kind, progress, origin, target, ground_y, pic->width(), pic->height());
    canvas.texture_full(pic, pl.rect, Color::white(pl.alpha));
    return true;
}

}  // namespace qv::view
