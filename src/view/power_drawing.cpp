/*
 * Turns the power records of a battle into pictures on a canvas. draw_onto walks the records and
 * draw_one derives progress, envelope and the two end points, then tries the kinds of art in a
 * fixed order, in which the first that accepts the power ends the search. Beams are drawn here,
 * other procedural art comes from PowerArt, and the hooks supply what depends on other catalogues;
 * an unset hook just drops its step. Icons, spell frames and their ground offsets are cached on
 * first use.
 */
#include "view/power_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_fx.h"
#include "view/assets.h"
#include "view/beam_art.h"
#include "view/spell_vfx_catalog.h"
#include "view/image_ops.h"
#include "view/power_art.h"

namespace qv::view {

namespace {

const std::map<std::string_view, const char*> ELEMENT_ART = {
    {"feuer", "assets/elements/fire.png"}, {"frost", "assets/elements/ice.png"},
    {"nagi", "assets/elements/wind.png"},  {"ameya", "assets/elements/comet.png"},
    {"iai", "assets/elements/slash.png"}};

// Whatever the load gives is kept, an empty texture included, so a missing icon is not looked up
// again on every frame.
Texture element_icon(const char* path) {
    static std::map<std::string, Texture> icons;
    if (auto it = icons.find(path); it != icons.end()) return it->second;
    return icons.emplace(path, Assets::load(path)).first->second;
}

// The position is the index that PowerArt::draw_arcane takes, so the order of the list decides the
// picture; -1 means the kind is not in it.
int new_power_index(std::string_view kind) {
    const auto& kinds = arena::NEW_POWER_KINDS;
    const auto it = std::find(kinds.begin(), kinds.end(), kind);
    return it == kinds.end() ? -1 : int(it - kinds.begin());
}

}  // namespace

// The first hook holds a reference to the cache, so the cache must outlive these hooks and every
// copy of them.
PowerPainter::Hooks PowerPainter::effect_art(PixelFxCache& sheets) {
    Hooks h;
    h.pixel_sheet_loads = [&sheets](const std::string& spell_fx) {
        const std::string id = PixelFxCatalog::for_spell(spell_fx);
        return !id.empty() && !sheets.get(id).empty();
    };
    h.beam_art = [](Canvas& c, const std::string& kind, int variant, double p, Vec2 o, Vec2 x, double foot) {
        return BeamArt::draw(c, kind, variant, p, o, x, foot);
    };
    h.frame_path = [](const std::string& id, int frame) { return SpellVfxCatalog::frame_path(id, frame); };
    h.family = [](const std::string& id) { return SpellVfxCatalog::family(id); };
    return h;
}

// The beam fades in from p = 0.05 to 0.18, stays full until 0.8 and is gone at 1.
double beam_time_alpha(double p) { return smoothstep(0.05, 0.18, p) * (1 - smoothstep(0.8, 1.0, p)); }

// Here d is the share of the beam's length from its start; the first 32% fades in.
double beam_spatial_alpha(double d) { return smoothstep(0, 0.32, d); }

// One colour table for the beam and the embers of its impact.
Color PowerPainter::beam_color(std::string_view kind, bool enemy) { return ArenaFx::beam_color(kind, enemy); }

bool PowerPainter::is_beam(std::string_view kind) {
    return kind == "beam" || kind == "thunder_lance" || kind == "moon_beam" || kind == "void_beam";
}

// The formula reads t as time left: t = POWER_TIME gives 0, t = 0 gives 1, and larger times stay
// at 0.
double PowerPainter::progress(const PowerRecord& r) { return clamp01(1 - r.t / arena::POWER_TIME); }

// It rises within the first ninth and then falls, to about 0.68 at p = 0.5 and 0 at p = 1. It
// needs p up to 1, since a negative base with this exponent gives NaN; progress() clamps for that.
double PowerPainter::envelope(double p) { return std::min(1.0, 9 * p) * std::pow(1 - p, 0.55); }

// Enemy powers go first, so the player's lie over them. The transform is set only round enemy
// powers; otherwise the caller's stays in force, so it must already hold this offset and scale.
void PowerPainter::draw_onto(Canvas& canvas, const Records& records, double foot, Vec2 offset, double scale) {
    for (const PowerRecord& r : records.enemy_powers) {
        if (r.delay > 0) continue;
        // The negative x scale mirrors the picture, so the art is written once for one side; the
        // transform after the draw undoes it for whatever follows.
        canvas.set_transform({offset, {-scale, scale}});
        draw_one(canvas, r, foot);
        canvas.set_transform({offset, {scale, scale}});
    }
    // The single record counts only when the list is empty.
    if (records.powers.empty()) {
        if (records.power) draw_one(canvas, *records.power, foot);
        return;
    }
    for (const PowerRecord& r : records.powers) draw_one(canvas, r, foot);
}

void PowerPainter::draw_one(Canvas& canvas, const PowerRecord& r, double foot) {
    const double p = progress(r);
    const double a = envelope(p);
    const Vec2 o{r.from + 8, foot - 30};
    // The target point takes the origin's height, so the line between them is level.
    const Vec2 x{r.to, o.y};
    if (is_beam(r.kind)) {
        draw_beam(canvas, r, p, o, x, foot);
        return;
    }
    // This comes before the arcane test, so a power with usable spell frames shows those even when
    // its kind has arcane art.
    if (fx && !r.spell_fx.empty() && draw_spell_frame(canvas, r.spell_fx, p, o, x, foot)) return;
    if (const int idx = new_power_index(r.kind); idx >= 0) {
        PowerArt::draw_arcane(canvas, idx, p, a, o, x, foot);
        return;
    }
    if (p < 0.42) {
        if (auto it = ELEMENT_ART.find(r.kind); it != ELEMENT_ART.end()) {
            if (const Texture icon = element_icon(it->second)) {
                // The sine brings the icon from clear to full at p = 0.21 and back to clear at
                // 0.42, so it does not vanish abruptly. There is no return after it: the power's
                // own art is drawn over it.
                canvas.texture_rect(icon, {o.x - 8, o.y - 24 - 8 * p, 16, 16},
                                    {0, 0, double(icon->width()), double(icon->height())},
                                    Color::white(std::sin(PI * p / 0.42)));
            }
        }
    }
    if (hooks.beam_art && hooks.beam_art(canvas, r.kind, r.variant, p, o, x, foot)) return;
    if ((r.variant == 1 || r.variant == 2) && PowerArt::draw_variant(canvas, r.kind, r.variant, p, a, o, x, foot))
        return;
    // The result is ignored, since this is the last resort; an unknown kind draws nothing.
    PowerArt::draw_base(canvas, r.kind, p, a, o, x, foot);
}

void PowerPainter::draw_beam(Canvas& canvas, const PowerRecord& r, double p, Vec2 o, Vec2 x, double foot) {
    const Color c = beam_color(r.kind, r.enemy);
    // The second modulo keeps negative variants in range: -2 gives -2, then 1, and so counts as
    // vertical.
    const bool vertical = ((r.variant % 3) + 3) % 3 == 1;
    const Vec2 s = vertical ? Vec2{x.x, x.y - 108} : o;
    const Vec2 f = vertical ? Vec2{x.x, foot + 1} : x;
    // The tip leaves the start at p = 0.12 and reaches f exactly when the impact below begins.
    const double reach = smoothstep(0.12, BEAM_IMPACT_PROGRESS, p);
    const Vec2 tip = s + (f - s) * reach;
    const double fade = beam_time_alpha(p);
    if (p < 0.18) {
        const double k = smoothstep(0, 0.18, p);
        // A vertical beam gathers at its landing point, the others at the caster; the ring shrinks
        // from radius 18 to 6 while it brightens.
        const Vec2 charge = vertical ? f : s;
        canvas.arc(charge, lerp(18, 6, k), 18 * p, 18 * p + 1.5 * PI, 24, c.alpha(0.9 * k), 2.2);
        canvas.disc(charge, 2 + 4 * k, {0.94, 0.99, 1.0, k});
    }
    if (vertical && p < 0.44) canvas.arc(f, 9 + 13 * p, 0, 2 * PI, 32, c.alpha(0.7 * fade), 2);
    // Until the beam has some length only the charge shows; this return must stay below it.
    if (reach <= 0) return;
    const double w = vertical ? 34 : (r.variant == 2 ? 30 : 26);
    // Four strokes from wide and faint to narrow and white build the glow, so their order matters.
    // For w = 26 the widths are 40, 26, about 12.5 and 3.64.
    const auto body = [&](Vec2 a, Vec2 b, double k) {
        canvas.line(a, b, c.alpha(0.16 * fade * k), w + 14);
        canvas.line(a, b, c.alpha(0.58 * fade * k), w);
        canvas.line(a, b, c.lightened(0.42).alpha(0.92 * fade * k), 0.48 * w);
        canvas.line(a, b, Color::white(fade * k), std::max(3.0, 0.14 * w));
    };
    if (vertical) {
        for (int k = 0; k < 12; ++k) {
            // A stroke has one alpha along its length, so the fade at the top is made of twelve
            // pieces, each with the alpha of its middle. The first is nearly clear and from the
            // fifth on they are full.
            body(s + (tip - s) * (k / 12.0), s + (tip - s) * ((k + 1) / 12.0), beam_spatial_alpha((k + 0.5) / 12));
        }
    } else {
        body(s, tip, 1.0);
        const Vec2 d = f - s;
        const double len = d.length();
        // With caster and target on one point the normal falls back to up, which avoids a division
        // by zero.
        const Vec2 n = len > 1e-9 ? Vec2{d.y / len, -d.x / len} : Vec2{0, -1};
        for (int sign : {-1, 1}) {
            std::array<Vec2, 13> pts;
            for (int i = 0; i <= 12; ++i) {
                pts[i] = s + (tip - s) * (i / 12.0) +
                         n * (sign * std::sin(PI * i / 12.0) * (0.32 * w + 2.5 * std::sin(24 * p + 1.7 * i)));
            }
            canvas.polyline(pts, c.lightened(0.28).alpha(0.82 * fade), 2.2);
        }
    }
    if (p >= BEAM_IMPACT_PROGRESS) {
        // The burst runs from p = 0.44 to 0.74: the ring grows from radius 7 to 38 and is fully
        // faded when it gets there.
        const double ia = clamp01((p - 0.44) / 0.3);
        canvas.arc(f, 7 + 31 * ia, 0, 2 * PI, 32, c.alpha(fade * (1 - ia)), 2.4);
        for (int k = 0; k < 8; ++k) {
            const double ang = k * PI / 4 + 0.2;
            const Vec2 d{std::cos(ang), std::sin(ang)};
            canvas.line(f + d * 5, f + d * (13 + 19 * ia), {0.88, 0.97, 1.0, fade * (1 - ia)}, 1.8);
        }
    }
}

// An empty result is cached too, so an id without frames, or one asked for before the frame_path
// hook is set, stays empty.
const std::vector<Texture>& PowerPainter::spell_textures(const std::string& id) {
    if (auto it = spell_frames_.find(id); it != spell_frames_.end()) return it->second;
    std::vector<Texture> frames;
    std::vector<std::string> paths;
    if (hooks.frame_path) {
        for (int i = 0; i < SPELL_FRAME_COUNT; ++i) {
            const std::string path = hooks.frame_path(id, i);
            // Frames that are missing or do not load are left out and the list closes up; the path
            // is added together with its texture so that one index fits both lists.
            if (path.empty() || !Assets::exists(path)) continue;
            if (Texture t = Assets::load(path)) {
                frames.push_back(std::move(t));
                paths.push_back(path);
            }
        }
    }
    spell_frame_paths_[id] = std::move(paths);
    return spell_frames_.emplace(id, std::move(frames)).first->second;
}

// Moves the rectangle down so that the lowest opaque row, not the picture's edge, stands on its
// bottom. If that row is 47 of 64, f is 48 / 64 = 0.75 and a rectangle 92 high moves down by 23. A
// picture that is absent or has no opaque pixel keeps f = 1 and does not move. The scan runs once
// per path.
Rect PowerPainter::ground_texture_rect(const Texture& picture, const std::string& path, const Rect& r) {
    double f = 1.0;
    if (auto it = spell_bottoms_.find(path); it != spell_bottoms_.end()) {
        f = it->second;
    } else {
        if (picture && picture->height() > 0) {
            if (auto box = ImageOps::opaque_bounds(*picture)) f = double(box->bottom() + 1) / picture->height();
        }
        spell_bottoms_.emplace(path, f);
    }
    return {r.x, r.y + r.h * (1 - f), r.w, r.h};
}

bool PowerPainter::draw_spell_frame(Canvas& canvas, const std::string& id, double p, Vec2 o, Vec2 x, double foot) {
    // True tells the caller to draw nothing more, here because the effect has a usable pixel
    // sheet; this function itself draws nothing in that case.
    if (hooks.pixel_sheet_loads && hooks.pixel_sheet_loads(id)) return true;
    const std::vector<Texture>& frames = spell_textures(id);
    if (frames.empty()) return false;
    const int n = int(frames.size());
    // The clamp to 0.999 keeps p = 1 on the last frame: with 8 frames, 0.5 gives frame 4 and 1
    // gives 7.
    const int index = std::min(n - 1, int(std::floor(std::clamp(p, 0.0, 0.999) * n)));
    const std::string family = hooks.family ? hooks.family(id) : std::string();
    Rect r;
    if (family == "shoot") {
        // The minimum and the absolute distance let the target lie on either side. From 100 to 220
        // the picture starts at 92 and is 136 wide; short distances still get 48.
        r = {std::min(o.x, x.x) - 8, o.y - 25, std::max(48.0, std::fabs(x.x - o.x) + 16), 50};
    } else if (family == "comet") {
        r = {x.x - 46, foot - 92, 92, 92};
    } else if (family == "ground") {
        r = {x.x - 52, foot - 78, 104, 78};
    } else {
        // An unknown family returns false, so the power falls back to the procedural art.
        return false;
    }
    const Texture& tex = frames[index];
    // A shot flies at the caster's height and needs no ground. The path list was filled by
    // spell_textures above, so that call must come first.
    if (family != "shoot") r = ground_texture_rect(tex, spell_frame_paths_[id][index], r);
    canvas.texture_rect(tex, r, {0, 0, double(tex->width()), double(tex->height())}, Color::white());
    return true;
}

}  // namespace qv::view
