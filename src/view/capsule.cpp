/*
 * Paints a store image as a backdrop, a crest, a two-line title and a strip of figures along the
 * bottom. draw() takes the stored size and seed, gets every position from layout() as fractions of
 * that size, and then paints from back to front. The title is the one part that also depends on
 * the canvas, since its size is fitted by measuring text.
 */
#include "view/capsule.h"

#include <algorithm>
#include <string>

#include "view/fighter.h"
#include "view/mon.h"

namespace qv::view {

Capsule::Layout Capsule::layout(double w, double h) {
    Layout l;
    // 600 x 900 is tall (900 > 720) and puts the crest above the title; 460 x 215 is not and puts
    // them side by side.
    l.tall = h > 1.2 * w;
    l.strip_h = h * (l.tall ? 0.2 : 0.26);
    l.content_h = h - l.strip_h;
    const double c = l.content_h;
    if (l.tall) {
        l.crest = {w * 0.5, c * 0.34};
        l.crest_r = std::min(w, c) * 0.26;
        l.title = {w * 0.06, c * 0.58, w * 0.88, c * 0.34};
    } else {
        l.crest = {w * 0.17, c * 0.5};
        // The radius is at most 0.13 w around a centre at 0.17 w, so the crest ends by 0.30 w,
        // clear of the title that starts at 0.34 w.
        l.crest_r = std::min(w * 0.13, c * 0.34);
        l.title = {w * 0.34, c * 0.2, w * 0.6, c * 0.6};
    }
    l.strip = {0, h - l.strip_h, w, l.strip_h};
    return l;
}

Capsule::TitleSizes Capsule::title_sizes(Canvas& canvas, const Rect& box) {
    TitleSizes t;
    // Starts from the box width and shrinks until the upper line fits, stopping at 9 even if it is
    // still too wide. A box 276 wide starts at 37.
    t.upper = std::clamp(static_cast<int>(box.w * 0.135), 9, 70);
    while (t.upper > 9 && canvas.text_width(TITLE_TOP, t.upper) > box.w) --t.upper;
    // 37 gives int(24.42) = 24; at the smallest upper size, 9, the result 5 is raised to 8.
    t.lower = std::max(8, static_cast<int>(t.upper * 0.66));
    t.gap = t.upper * 0.3;
    const double block = t.upper + t.gap + t.lower;
    // Centres both lines and the gap as one block, then goes down by the upper size, because text
    // is positioned by its baseline.
    t.baseline = box.y + (box.h - block) / 2 + t.upper;
    return t;
}

namespace {

void draw_title(Canvas& canvas, const Rect& box) {
    const Capsule::TitleSizes t = Capsule::title_sizes(canvas, box);
    const Color gold = Color::hex(Capsule::C_GOLD);
    TextStyle top;
    top.size = t.upper;
    top.color = Color::hex(Capsule::C_TEXT);
    top.width = box.w;
    canvas.text({box.x, t.baseline}, Capsule::TITLE_TOP, top);
    // Lies a little above the middle of the gap, so it touches neither line as long as gap and
    // sizes come from title_sizes().
    const double rule_y = t.baseline + t.gap * 0.45;
    canvas.line({box.x, rule_y}, {box.x + box.w * 0.62, rule_y}, gold.alpha(0.45), std::max(1.0, t.upper * 0.035));
    TextStyle bottom = top;
    bottom.size = t.lower;
    bottom.color = gold;
    canvas.text({box.x, t.baseline + t.gap + t.lower}, Capsule::TITLE_BOT, bottom);
}

void draw_strip(Canvas& canvas, const Rect& s) {
    canvas.rect(s, {0.06, 0.06, 0.055, 1});
    canvas.rect({s.x, s.y, s.w, 1}, Color::hex(Capsule::C_GOLD, 0.3));
    // The common foot line of all figures, 16 % of the strip's height above its lower edge.
    const double ground = s.y + s.h - s.h * 0.16;
    // Horizontal positions here are fractions of s.w without s.x; they fit because layout() starts
    // the strip at x = 0.
    canvas.line({s.w * 0.06, ground}, {s.w * 0.94, ground}, {0.3, 0.28, 0.24, 0.7}, std::max(1.0, s.h * 0.035));
    const double fig_h = s.h * 0.62;
    const auto figure = [&canvas, ground](const Capsule::Figure& f, double x, double height) {
        FighterOptions opt;
        opt.hero_id = std::string(f.sprite);
        Fighter::draw(canvas, {x, ground}, height, Color::hex(f.tint), std::string(f.class_id), f.facing, f.attack, false,
                      opt);
    };
    // Heroes stand at 0.24, 0.315 and 0.39 of the width, foes at 0.62 and 0.695, which leaves a
    // gap between the groups. A further figure in either array takes the next step of 0.075 to the
    // right.
    for (std::size_t i = 0; i < Capsule::HEROES.size(); ++i)
        figure(Capsule::HEROES[i], s.w * (0.24 + 0.075 * double(i)), fig_h);
    for (std::size_t i = 0; i < Capsule::FOES.size(); ++i)
        figure(Capsule::FOES[i], s.w * (0.62 + 0.075 * double(i)), fig_h * 0.94);
}

}  // namespace

void Capsule::draw(Canvas& canvas) const {
    const double w = w_;
    const double h = h_;
    canvas.rect({0, 0, w, h}, Color::hex(C_BACK));
    // A faint glow whose alpha falls from 0.05 at the top to 0 at the bottom. Each band is one
    // unit taller than its step, so rounding leaves no seams.
    for (int i = 0; i < 18; ++i)
        canvas.rect({0, h * i / 17.0, w, h / 17.0 + 1}, {0.1, 0.09, 0.08, 0.05 * (1.0 - i / 17.0)});
    const Layout l = layout(w, h);
    Mon::draw(canvas, l.crest, l.crest_r, seed_, Color::hex(C_GOLD));
    draw_title(canvas, l.title);
    // Comes last, as its opaque ground covers the part of the glow beneath it.
    draw_strip(canvas, l.strip);
}

}  // namespace qv::view
