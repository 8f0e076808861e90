/*
 * Paints the battle backdrop by laying copies of one picture side by side along the stage and
 * shifting them with the scroll distance. load() must run first, or no world picture and no prop
 * can show; other pictures are read at their first use and kept. On each pass draw() picks the
 * source and hands it to draw_bg_layer(), which takes ready-sized, ready-coloured copies from
 * SceneryLayer::at() and places decor on map scenes. The two shares moved by step(), halle and
 * map_blend, are turned into opacities here. Drawing fills the caches, so most of the drawing
 * methods are not const.
 */
#include "view/scenery.h"

#include <algorithm>
#include <cmath>

#include "platform/durable_file.h"
#include "services/cosmetics.h"
#include "view/assets.h"
#include "view/image_ops.h"
#include "sim/bounded_json.h"

namespace qv::view {

namespace {

using nlohmann::json;

// Pictures without an offset end at GROUND_Y. The painted sky begins at STAGE_TOP, and the ground
// band ends at STAGE_H, which is a y position here and not a height.
constexpr double GROUND_Y = 136.0;
constexpr double STAGE_TOP = -34.0;
constexpr double STAGE_H = 146.0;

// Colours of one world variant as hex text, parsed by world_colours() on each call.
struct VariantHex {
    const char *top, *bottom, *horizon, *grass;
};
// Row v belongs to the picture BG_LAYERS[v + 1], so the two tables must keep the same order.
constexpr std::array<VariantHex, 8> VARIANTS = {{
    {"17252d", "496b6a", "314840", "66804a"},
    {"2b242d", "6f4c42", "4d3932", "667746"},
    {"182b2d", "506f63", "304b3d", "5f8448"},
    {"26364d", "70869c", "4d6170", "668b78"},
    {"101a2f", "253d59", "182a41", "4f7b67"},
    {"19332b", "537157", "31513d", "5d8a48"},
    {"2b1718", "75433a", "4b2b27", "647548"},
    {"243042", "6b778a", "465366", "6f824d"},
}};

// f is the share taken away: 0.22 leaves 78 % of each channel. Alpha stays.
Color darkened(const Color& c, double f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a}; }
// Alpha comes from a alone; t = 0 gives a, t = 1 the colour of b.
Color mixed(const Color& a, const Color& b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), a.a};
}

// The % of C++ keeps the sign of the dividend, so -1 % 8 is -1; adding n and reducing again gives
// 7. n must be above zero.
int64_t positive_mod(int64_t v, int64_t n) { return ((v % n) + n) % n; }

std::string map_path(std::string_view league, const std::string& name) {
    return "assets/maps/" + std::string(league) + "/" + name + ".png";
}

// A league index outside 0..4 uses the nearest end of the list instead of reading past it.
std::string_view league_folder(int league_index) {
    return Scenery::MAP_LIGEN[std::clamp(league_index, 0, 4)];
}

}  // namespace

// The sizes are set only after a successful decode, so a new layer whose file fails stays empty()
// and draw_bg_layer() skips it.
bool SceneryLayer::read(const std::string& file, bool adjusted) {
    path = file;
    adjust = adjusted;
    Texture t = Assets::load(file);
    if (!t) return false;
    picture = adjusted ? std::make_shared<const QImage>(Scenery::adjusted_world(*t)) : std::move(t);
    pic_w = picture->width();
    pic_h = picture->height();
    opaque = true;
    // One pixel below full alpha settles the question and ends both loops. Reading rows as QRgb
    // relies on 32 bits per pixel.
    for (int y = 0; y < pic_h && opaque; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture->constScanLine(y));
        for (int x = 0; x < pic_w; ++x) {
            if (qAlpha(row[x]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    return true;
}

// Works as a chain: picture, scaled, coloured, mirrored. A new size remakes everything after the
// picture, a new colour only the last two, and an unchanged request returns the kept copy.
Texture SceneryLayer::at(int w, int h, bool mirror, const Color& c) {
    w = std::clamp(w, 1, 8192);
    h = std::clamp(h, 1, 4096);
    if (w != scaled_w || h != scaled_h || !scaled) {
        Texture source = picture;
        if (!source) {
            // Drawn at a new size: the original is read again.
            Texture t = Assets::load(path);
            // Nothing has been changed yet at this point, so the older copies stay and the next
            // call tries the file again.
            if (!t) return nullptr;
            source = adjust ? std::make_shared<const QImage>(Scenery::adjusted_world(*t)) : std::move(t);
        }
        QImage s = source->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage::Format f = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        if (s.format() != f) s = s.convertToFormat(f);
        scaled = std::make_shared<const QImage>(std::move(s));
        scaled_w = w;
        scaled_h = h;
        // The original can go because path and adjust are enough to rebuild it. The coloured and
        // mirrored copies still have the old size and must go too.
        picture.reset();
        coloured.reset();
        mirrored.reset();
    }
    // Alpha is left out of the comparison, so a fade that changes the opacity in every frame does
    // not remake the copies.
    const Color opaque_colour{c.r, c.g, c.b, 1.0};
    if (!coloured || !(colour == opaque_colour)) {
        colour = opaque_colour;
        if (opaque_colour == Color::white()) {
            // White changes nothing, so both names share one image; bytes() allows for that.
            coloured = scaled;
        } else {
            QImage m = ImageOps::multiplied(*scaled, c.r, c.g, c.b);
            if (opaque) m = m.convertToFormat(QImage::Format_RGB32);

            coloured = std::make_shared<const QImage>(std::move(m));
        }
        mirrored.reset();
    }
    if (!mirror) return coloured;
    // Flipped left to right only when an odd tile first asks for it.
    if (!mirrored) mirrored = std::make_shared<const QImage>(coloured->mirrored(true, false));
    return mirrored;
}

// Compares image pointers so that an image held under two names, as scaled and coloured are for
// white, counts once.
std::size_t SceneryLayer::bytes() const {
    std::vector<const QImage*> seen;
    std::size_t n = 0;
    for (const Texture* t : {&picture, &scaled, &coloured, &mirrored}) {
        if (!*t || std::find(seen.begin(), seen.end(), t->get()) != seen.end()) continue;
        seen.push_back(t->get());
        n += std::size_t((*t)->sizeInBytes());
    }
    return n;
}

Scenery::WorldColours Scenery::world_colours(int v) {
    const VariantHex& h = VARIANTS[std::clamp(v, 0, 7)];
    return {Color::hex(h.top), Color::hex(h.bottom), Color::hex(h.horizon), Color::hex(h.grass)};
}

// Each honour moves the choice on by five of the eight variants: league 4 at honour 1 gives 9, so
// variant 1. As 5 and 8 share no factor, a league meets all eight before one repeats. The sum is
// made in 64 bits so that large values cannot overflow.
int Scenery::world_variant(int league_index, int honour) {
    const int64_t v = int64_t(league_index) + 5 * int64_t(honour);
    return int(positive_mod(v, 8));
}

QImage Scenery::adjusted_world(const QImage& picture) {
    // Brightness and contrast per channel through a table; saturation towards
    // the mean of the three; alpha unchanged; clamped at the end.
    std::array<double, 256> step{};
    // The table may leave 0..1: input 0 gives -0.02 and 255 about 1.25. Clamping waits until after
    // the saturation step. A grey of 128 gives about 0.617, which is stored as 157.
    for (int i = 0; i < 256; ++i) step[i] = 0.5 + (i / 255.0 * 1.22 - 0.5) * 1.04;
    // Straight alpha is needed here: premultiplied channels are already scaled by alpha, and the
    // contrast curve would treat half-transparent pixels as dark ones.
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = row[x];
            const double r = step[qRed(p)], g = step[qGreen(p)], b = step[qBlue(p)];
            const double m = (r + g + b) / 3;
            row[x] = qRgba(byte(m + (r - m) * 0.95), byte(m + (g - m) * 0.95), byte(m + (b - m) * 0.95), qAlpha(p));
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void Scenery::load(double stage_scale) {
    load_scale_ = stage_scale;
    // Position 0 takes no part in the drawing: its place stays empty, so the
    // positions of the others stay fixed.
    for (std::size_t i = 0; i < BG_LAYERS.size(); ++i) {
        world_[i] = {};
        // Position 1 is read right below, and position 0 is never marked, so world(0) stays empty.
        world_pending_[i] = i > 1;
    }
    read_world(1);
    props_.clear();
    for (std::string_view name : PROP_NAMES) {
        SceneryLayer l;
        // Only props that were read get an entry, so each entry has a picture that
        // draw_feste_requisiten() can use unchecked.
        if (l.read("assets/props/" + std::string(name) + ".png", false)) props_.emplace_back(std::string(name), std::move(l));
    }
}

void Scenery::read_world(std::size_t i) {
    // Cleared before the attempt, so a missing file is tried once per load() and not in every
    // frame.
    world_pending_[i] = false;
    SceneryLayer& l = world_[i];
    if (!l.read("assets/bg/" + std::string(BG_LAYERS[i]) + ".png", true)) return;
    const double k = PAINTED_H / l.pic_h;
    // Making the white copy now lets at() drop the large original. An 820-pixel-high picture has k
    // = 0.25; at 2000 pixels wide and scale 2 the copy is 1000 x 410. Drawing at the same scale
    // finds this size again and needs no second read.
    l.at(int(std::lround(l.pic_w * k * load_scale_)), int(std::lround(PAINTED_H * load_scale_)), false,
         Color::white());
}

SceneryLayer& Scenery::world(int position) {
    const std::size_t i = std::size_t(std::clamp(position, 0, int(world_.size()) - 1));
    if (world_pending_[i]) read_world(i);
    return world_[i];
}

void Scenery::step(double dt, bool boss_wave) {
    // A full change takes HALLE_BLENDE in units of dt: a dt of 0.1 moves the share by 0.125, so
    // eight steps.
    const double d = dt / HALLE_BLENDE;
    halle = boss_wave ? std::min(1.0, halle + d) : std::max(0.0, halle - d);
    map_blend = std::min(1.0, map_blend + dt / MAP_BLEND_TIME);
    // The outgoing scene no longer shows once the blend is complete, so its images are released
    // here.
    if (map_blend >= 1.0) map_from.reset();
}

// ---- layers

void Scenery::draw_bg_layer(Canvas& canvas, const SceneryFrame& f, SceneryLayer& layer, double speed,
                            double height, double opacity, double colour_factor, double y_offset,
                            const Color& tint, const json* layouts, std::string_view league) {
    if (layer.empty()) return;
    const double k = height / std::max(1, layer.pic_h);
    const double w = layer.pic_w * k;
    // The loop below advances by w; a width near zero would make it run almost without end.
    if (w < 1) return;
    // How far the strip has moved to the left, with a starting shift given as a share of one
    // picture width.
    const double distance = f.scroll * speed + w * f.region_fraction;
    double offset = std::fmod(distance, w);
    // fmod keeps the sign of the distance; without this a negative scroll would leave a gap at the
    // left edge.
    if (offset < 0) offset += w;
    // n numbers the copy that starts at x and stays with it while scrolling. With w = 100 and a
    // distance of 250, copy 2 starts at x = -50 and copy 3 at 50.
    double n = std::floor(distance / w);
    double x = -offset;
    // Counts the copies still needed on the left. In the same example, a left edge at -120 gives s
    // = 1, so drawing starts with copy 1 at x = -150.
    const double s = std::max(0.0, std::ceil((x - (f.left - f.reach)) / w));
    x -= s * w;
    n -= s;
    const double top = GROUND_Y - height + y_offset;
    const Color lt = f.league_tint;
    // The league tint counts for only 6 %: a channel of 0.5 gives a factor of 0.97.
    const Color colour{colour_factor * lerp(1.0, lt.r, 0.06) * tint.r, colour_factor * lerp(1.0, lt.g, 0.06) * tint.g,
                       colour_factor * lerp(1.0, lt.b, 0.06) * tint.b, opacity * tint.a};
    // The copies carry the colour; the draw only its opacity.
    const double scale = std::fabs(canvas.transform().scale.y);
    // Both sizes use the vertical scale, taken without its sign, so the copy keeps the picture's
    // proportions.
    const int device_w = int(std::lround(w * scale)), device_h = int(std::lround(height * scale));
    const std::size_t layout_count = layouts && layouts->is_array() ? layouts->size() : 0;
    // The copies meet on whole device pixels: edges at a fractional pixel
    // were each drawn part-covered, and the window showed through the seam
    // as a thin dark line that moved with the scroll.
    const Transform t = canvas.transform();
    const auto snapped = [&t](double cx) {
        if (t.scale.x == 0) return cx;
        return (std::round(t.offset.x + cx * t.scale.x) - t.offset.x) / t.scale.x;
    };
    while (x < f.right + f.reach) {
        // Every second copy is mirrored, so neighbours meet with the same picture edge. fabs is
        // needed because fmod(-3, 2) is -1.
        const bool odd = std::fmod(std::fabs(n), 2.0) == 1.0;
        const Texture tex = layer.at(device_w, device_h, odd, colour);
        if (!tex) return;
        // The right edge is snapped from x + w, exactly the value the next pass snaps as its left
        // edge, so the two share one pixel boundary.
        const double left = snapped(x), width = snapped(x + w) - left;
        canvas.texture_rect(tex, {left, top, width, height}, {0, 0, double(tex->width()), double(tex->height())},
                            Color::white(colour.a));
        // Above the picture, up to the window's top: its top row drawn
        // taller, so the sky goes on without a seam.
        if (f.sky_to < top)
            canvas.texture_rect(tex, {left, f.sky_to, width, top - f.sky_to + 0.5}, {0, 0, double(tex->width()), 1.0},
                                Color::white(colour.a));
        if (layout_count > 0) {
            // The layouts repeat by copy number, and numbers below zero wrap: -1 with three
            // layouts gives 2. fmod runs first so that the cast gets a small value.
            const auto idx = std::size_t(positive_mod(int64_t(std::fmod(n, double(layout_count))), int64_t(layout_count)));
            draw_kulisse(canvas, league, (*layouts)[idx], x, top, k, colour);
        }
        x += w;
        n += 1;
    }
}

// ---- layout file and decor

const json& Scenery::kulisse_daten() {
    // Static because callers receive a reference that must outlive this call.
    static const json none = json::object();
    if (layout_file_) return *layout_file_;
    const platform::ReadResult r = platform::read_whole_file(Assets::root() / KULISSE_JSON);
    if (!r) return none;  // looked for again next time
    json doc = sim::parse_bounded_or_discarded<json>(r.text);
    // A file that was read but holds no object becomes an empty document, so it is not parsed
    // again and lookups simply find nothing.
    if (!doc.is_object()) doc = json{{"leagues", json::object()}};
    layout_file_ = std::move(doc);
    return *layout_file_;
}

// Follows leagues, league, waves, wave, layouts. A missing key or a wrong type at any level gives
// an empty array, which means no decor. The result is a copy that the scene keeps for itself.
json Scenery::kulisse_layouts(std::string_view league, int wave) {
    const json& d = kulisse_daten();
    const auto lg = d.find("leagues");
    if (lg == d.end() || !lg->is_object()) return json::array();
    const auto l = lg->find(std::string(league));
    if (l == lg->end() || !l->is_object()) return json::array();
    const auto waves = l->find("waves");
    if (waves == l->end() || !waves->is_object()) return json::array();
    const auto w = waves->find(std::to_string(wave));
    if (w == waves->end() || !w->is_object()) return json::array();
    const auto layouts = w->find("layouts");
    return layouts != w->end() && layouts->is_array() ? *layouts : json::array();
}

Texture Scenery::kulisse_textur(std::string_view league, int number) {
    const auto key = std::make_pair(std::string(league), number);
    // A kept null counts as an answer too, so a sprite known to be missing is not searched for
    // again.
    if (auto it = decor_.find(key); it != decor_.end()) return it->second;
    const json& d = kulisse_daten();
    Texture t;
    const json* path = nullptr;
    if (auto lg = d.find("leagues"); lg != d.end() && lg->is_object()) {
        if (auto l = lg->find(key.first); l != lg->end() && l->is_object()) {
            if (auto sp = l->find("sprites"); sp != l->end() && sp->is_object()) {
                if (auto p = sp->find(std::to_string(number)); p != sp->end() && p->is_string()) path = &*p;
            }
        }
    }
    if (path) t = Assets::load(path->get<std::string>());
    // A missing path or picture is remembered only once the file was read.
    if (layout_file_) decor_.emplace(key, t);
    return t;
}

void Scenery::draw_kulisse(Canvas& canvas, std::string_view league, const json& layout, double left, double top,
                           double k, const Color& colour) {
    if (!layout.is_array()) return;
    const json& d = kulisse_daten();
    const auto foot_it = d.find("foot");
    // Picture row on which the decor stands, in pixels of the layer picture.
    const double foot_row = foot_it != d.end() && foot_it->is_number() ? foot_it->get<double>() : 584.0;
    for (const json& e : layout) {
        // An entry is [sprite number, x, height] in picture pixels; a malformed one is skipped and
        // the rest still drawn.
        if (!e.is_array() || e.size() != 3 || !e[0].is_number() || !e[1].is_number() || !e[2].is_number()) continue;
        const double num = e[0].get<double>();
        // The range check comes before the cast because converting a double that does not fit into
        // int is undefined. Fractions are cut off.
        if (!(num >= 0 && num < 1e6)) continue;
        const Texture t = kulisse_textur(league, int(num));
        if (!t) continue;
        const double x = e[1].get<double>(), h = e[2].get<double>();
        // The width follows from the sprite's proportions: 200 x 400 pixels at height 100 gives
        // 50. With foot row 584 and k = 0.25 it is drawn from top + 121 to top + 146.
        const double wm = h * t->width() / std::max(1, t->height());
        canvas.texture_rect(t, {left + x * k, top + (foot_row - h) * k, wm * k, h * k},
                            {0, 0, double(t->width()), double(t->height())}, colour);
    }
}

// ---- map scenes

void Scenery::sync_wave_scene(const SceneryFrame& f) {
    const std::string_view folder = league_folder(f.league_index);
    const int w = std::clamp(f.wave, 1, 8);
    const std::string key = std::string(folder) + "/" + std::to_string(w) + (f.boss_wave ? "/boss" : "");
    // The file checks below run only when league, wave or boss state changes, not in every frame.
    if (key == scene_key) return;
    // Stored before loading, so a scene that cannot be read is not tried again until the key
    // changes; the former scene stays up.
    scene_key = key;
    const std::string boss = map_path(folder, "boss");
    const std::string boden = map_path(folder, "boden_" + std::to_string(w));
    // Only the second choice carries decor layouts; the boss and wave pictures get an empty list.
    if (f.boss_wave && Assets::exists(boss)) set_scene_path(boss, json::array());
    else if (Assets::exists(boden)) set_scene_path(boden, kulisse_layouts(folder, w));
    else set_scene_path(map_path(folder, "wave_" + std::to_string(w)), json::array());
}

void Scenery::set_scene_path(const std::string& path, json layouts) {
    // Two keys can lead to one file, for example a boss wave without a boss picture. The scene
    // then stays as it is, without a fade.
    if (map_to && map_to->path == path) return;
    // Loaded afresh: an outgoing scene is released once its fade ends.
    MapScene scene;
    // Read into a local scene first, so a failure leaves the shown scene and the blend untouched.
    if (!scene.layer.read(path, false)) return;
    scene.path = path;
    scene.layouts = std::move(layouts);
    if (map_to) {
        // A change during a running fade drops the older outgoing scene and starts again from the
        // one that was coming in.
        map_from = std::move(map_to);
        map_blend = 0.0;
    } else {
        // The first scene has nothing to fade from and shows fully at once.
        map_blend = 1.0;
    }
    map_to = std::move(scene);
}

// ---- the backdrop

void Scenery::draw(Canvas& canvas, const SceneryFrame& f) {
    const int v = world_variant(f.league_index, f.honour);
    if (f.mobile) draw_world_backdrop(canvas, f, v);
    draw_ground(canvas, f, v);
    // Stops the scrolling of chosen and world pictures in performance mode; the shift by
    // region_fraction remains.
    const double speed = f.performance ? 0.0 : 0.75;
    const services::CosmeticsEntry chosen = services::Cosmetics::active_kulisse();
    if (!chosen.bild.empty() && Assets::exists(chosen.bild)) {
        auto it = kulissen_.find(chosen.bild);
        if (it == kulissen_.end()) {
            SceneryLayer l;
            // The layer is kept even when the read fails. It is then empty, draws nothing and is
            // not read again.
            l.read(chosen.bild, false);
            it = kulissen_.emplace(chosen.bild, std::move(l)).first;
        }
        const services::CosmeticsColor t = services::Cosmetics::color(chosen.modulate);
        const bool temple = chosen.bild.ends_with("bg_japan_temple.png");
        // This picture fades out by the same share with which draw_halle() fades the hall in.
        draw_bg_layer(canvas, f, it->second, speed, PAINTED_H, 0.8 * (1 - halle), DAEMPFUNG_NAH,
                      temple ? 20 * PAINTED_H / 724 : 0.0, {t.r, t.g, t.b, t.a});
        draw_halle(canvas, f, PAINTED_H);
        if (!f.performance) {
            draw_grass_strip(canvas, f, v);
            draw_feste_requisiten(canvas, f);
        }
        return;
    }
    // Reached only without a chosen picture, so while one is shown the map scene and its key stay
    // as they were.
    sync_wave_scene(f);
    if (map_to && !map_to->layer.empty()) {
        const double m = PAINTED_H / 724;
        // Cancels the placing in draw_bg_layer(), so that the top becomes foot - 596 * m: row 596
        // of a 724-row picture falls on the foot line. With foot = 136 the top is at about -32.8.
        const double y_off = f.foot - (MAP_LAUFKANTE + MAP_FUSS_TIEFE) * m - GROUND_Y + PAINTED_H;
        const std::string_view league = league_folder(f.league_index);
        // Both scenes are drawn during a fade, the outgoing one below: at a blend of 0.25 they
        // have opacities 0.75 and 0.25.
        if (map_blend < 1 && map_from && !map_from->layer.empty()) {
            draw_bg_layer(canvas, f, map_from->layer, 0.75, PAINTED_H, 1 - map_blend, KARTE_HELL, y_off,
                          Color::white(), &map_from->layouts, league);
        }
        draw_bg_layer(canvas, f, map_to->layer, 0.75, PAINTED_H, map_blend, KARTE_HELL, y_off, Color::white(),
                      &map_to->layouts, league);
        // Map scenes end the pass here, without the hall, the grass strip or the props.
        return;
    }
    // Variants 0..7 use positions 1..8. Asking for a position reads it if it is still pending, and
    // position 1 stands in for a picture that is missing.
    SceneryLayer* pic = !world(1 + v).empty() ? &world(1 + v) : &world(1);
    if (!pic->empty()) {
        const bool temple = v == 2 && !world(3).empty();
        draw_bg_layer(canvas, f, *pic, speed, PAINTED_H, 0.8 * (1 - halle), DAEMPFUNG_NAH,
                      temple ? 20 * PAINTED_H / 724 : 0.0);
        draw_halle(canvas, f, PAINTED_H);
    }
    if (!f.performance) {
        draw_grass_strip(canvas, f, v);
        draw_feste_requisiten(canvas, f);
    }
}

// Counts the kept layers, chosen pictures and hall included; props and decor sprites are left out.
std::size_t Scenery::layer_bytes() const {
    std::size_t n = 0;
    for (const SceneryLayer& l : world_) n += l.bytes();
    if (map_from) n += map_from->layer.bytes();
    if (map_to) n += map_to->layer.bytes();
    if (hall_) n += hall_->bytes();
    for (const auto& [path, l] : kulissen_) n += l.bytes();
    return n;
}

void Scenery::draw_ground(Canvas& canvas, const SceneryFrame& f, int v) const {
    const WorldColours c = world_colours(v);
    // The band runs from 135 to 146, one unit above GROUND_Y to the stage's lower edge. draw()
    // paints it before the pictures, which cover it where they overlap.
    canvas.rect({f.left, GROUND_Y - 1, f.right - f.left, STAGE_H - (GROUND_Y - 1)}, darkened(c.horizon, 0.22));
    canvas.line({f.left, GROUND_Y - 1}, {f.right, GROUND_Y - 1}, c.grass.lightened(0.12), 1, true);
}

void Scenery::draw_halle(Canvas& canvas, const SceneryFrame& f, double height) {
    if (halle <= 0) return;
    // Read when the hall first shows. The layer stays even after a failed read, so there is one
    // attempt.
    if (!hall_) {
        hall_.emplace();
        hall_->read(BOSS_HALLE, false);
    }
    draw_bg_layer(canvas, f, *hall_, 0.0, height, 0.8 * halle, DAEMPFUNG_NAH, 20 * height / 724);
}

void Scenery::draw_grass_strip(Canvas& canvas, const SceneryFrame& f, int v) const {
    const double g = 1 - halle;
    if (v == WORLD_OHNE_GRAS || g <= 0) return;
    const double left = f.left, width = f.right - f.left;
    const Color grass = world_colours(v).grass;
    canvas.rect({left, f.foot - 1.2, width, 3.2}, grass.alpha(0.82 * g));
    const Color blade = grass.lightened(0.12).alpha(0.68 * g);
    for (int i = 0; i < 72; ++i) {
        // Scatters the blades by remainder: at width 480 and v = 0, blade 13 lands at 481 - 480 =
        // 1. No time or scroll enters, so they stand still. The lower bound of 1 keeps fmod from
        // dividing by zero.
        const double x = left + std::fmod(double(37 * i + 19 * v), std::max(1.0, width));
        // Blade heights run from 1 to 4 units.
        const double b = 1 + ((11 * i + 7 * v) % 4);
        canvas.line({x, f.foot}, {x + (i % 2 == 0 ? 1 : -1), f.foot - b}, blade, 0.65, true);
    }
}

void Scenery::draw_feste_requisiten(Canvas& canvas, const SceneryFrame& f) {
    // Just the first two entries are drawn, matching the two places in REQUISIT_X and REQUISIT_H.
    if (props_.size() < 2) return;
    for (std::size_t j = 0; j < 2; ++j) {
        const auto& [name, layer] = props_[j];
        const Texture& t = layer.picture;  // props stay whole: they are small
        const double h = REQUISIT_H[j];
        const double w = h * t->width() / std::max(1, t->height());
        const Rect r{REQUISIT_X[j], GROUND_Y - h, w, h};
        Color c = name == "laterne" ? Color{1.0, 0.79, 0.55, 1.0}
                  : name == "fels"  ? Color{0.88, 0.91, 0.95, 1.0}
                                    : f.league_tint;
        // Applied last, so each choice above ends up 5 % darker and at a quarter opacity.
        c = Color{c.r * 0.95, c.g * 0.95, c.b * 0.95, 0.25};
        canvas.texture_rect(t, r, {0, 0, double(t->width()), double(t->height())}, c);
        if (name == "laterne") {
            // The lamp's point as fractions of the picture, so it follows the prop's size: at
            // height 60 the top is 76 and the glow sits at y = 99.2.
            const Vec2 glow{r.x + r.w * 124 / 256, r.y + r.h * 99 / 256};
            const Color warm{1.0, 0.64, 0.22, 1.0};
            // Largest disc first, so the small bright core ends up on top of the two faint rings.
            canvas.disc(glow, 0.065 * h, warm.alpha(0.25 * 0.09));
            canvas.disc(glow, 0.042 * h, warm.alpha(0.25 * 0.09));
            canvas.disc(glow, 0.019 * h, warm.alpha(0.25 * 0.9));
        }
    }
}

void Scenery::draw_world_backdrop(Canvas& canvas, const SceneryFrame& f, int v) const {
    const WorldColours c = world_colours(v);
    const double top = STAGE_TOP, span = f.foot - top, width = f.right - f.left;
    for (int b = 0; b < 12; ++b) {
        // Twelve flat bands form the gradient, each coloured for its middle: the first mixes in
        // about 4 % of the lower colour, the last about 96 %. The extra 0.2 of height lets bands
        // overlap and hides the joints.
        const double y0 = top + span * b / 12, y1 = top + span * (b + 1) / 12;
        canvas.rect({f.left, y0, width, y1 - y0 + 0.2}, mixed(c.sky_top, c.sky_bottom, (b + 0.5) / 12));
    }
    // The farther ridge is painted first; the nearer one sits lower, swings more and is 12 %
    // darker.
    for (int r = 0; r < 2; ++r) {
        const double base = f.foot - (r == 0 ? 34 : 24), amp = r == 0 ? 5 : 8;
        std::vector<Vec2> pts;
        for (int i = 0; i <= 40; ++i) {
            const double x = f.left + width * i / 40;
            // The weights 0.68 and 0.32 add up to 1, so the ridge stays within amp of its base.
            // Only x and v shape it, so it does not move with the scroll.
            pts.push_back({x, base - amp * (0.68 * std::sin(0.021 * x + 0.73 * v + r) + 0.32 * std::sin(0.057 * x + 1.31 * v))});
        }
        // Two corners on the foot line close the outline, so the ridge is filled down to the
        // ground.
        pts.push_back({f.right, f.foot});
        pts.push_back({f.left, f.foot});
        canvas.polygon(pts, darkened(c.horizon, 0.12 * r));
    }
    canvas.line({f.left, f.foot - 33}, {f.right, f.foot - 33}, c.sky_bottom.lightened(0.18), 1, true);
}

}  // namespace qv::view
