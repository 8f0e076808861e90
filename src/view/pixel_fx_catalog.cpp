/*
 * Chooses the sprite sheet for a spell, shot or blow, loads it and finds the frame for a given
 * progress. Fixed tables map game names to sheet ids, and an id is also the file path below the
 * root. Parsing checks the JSON description against the picture and returns a default sheet when
 * they do not fit, so callers handle one kind of failure. The cache sits on top: it loads an id at
 * first use, applies the brightness to the pixels and keeps the result.
 */
#include "view/pixel_fx_catalog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/assets.h"
#include "view/image_ops.h"

namespace qv::view {

namespace {

struct SheetRow {
    std::string_view id;
    double scale;
    double brightness;
    int ground;  // fallback bottom offset; -1: not grounded
};

// The array size must match the number of rows. With too few rows the rest would be filled with
// empty ids, scale 0 and ground 0, and a lookup of "" would then find a grounded sheet.
constexpr std::array<SheetRow, 34> SHEETS = {{
    {"impacts/hit-spark", 1.36, 1.18, -1},
    {"impacts/crit-hit", 1.88, 1.28, -1},
    {"impacts/blunt-hit", 1.24, 1.08, -1},
    {"impacts/ground-slam", 1.24, 1.08, 43},
    {"melee/sword-slash", 1.1, 1.0, -1},
    {"melee/double-slash", 1.1, 1.0, -1},
    {"melee/spin-slash", 1.1, 1.0, -1},
    {"melee/thrust", 1.1, 1.0, -1},
    {"melee/heavy-cleave", 1.1, 1.0, -1},
    {"melee/spear-sweep", 1.1, 1.0, -1},
    {"melee/dagger-flurry", 1.1, 1.0, -1},
    {"fire/flamethrower", 1.0, 1.0, -1},
    {"fire/fireball", 0.96, 1.0, -1},
    {"fire/meteor", 1.1, 1.0, 24},
    {"ice/frost-breath", 1.0, 1.0, -1},
    {"ice/icicle-fall", 1.1, 1.0, 19},
    {"ice/ice-lance", 1.0, 1.0, -1},
    {"ice/ice-spikes", 1.4, 1.05, 15},
    {"lightning/chain-lightning", 1.0, 1.05, -1},
    {"lightning/ball-lightning", 1.0, 1.05, -1},
    {"arcane/arcane-beam", 1.0, 1.0, -1},
    {"arcane/star-fall", 1.1, 1.0, 21},
    {"holy/holy-pillar", 1.1, 1.04, 26},
    {"shadow/dark-explosion", 1.1, 1.0, 41},
    {"nature/poison-cloud", 1.5, 1.45, 13},
    {"nature/acid-splash", 1.1, 1.05, -1},
    {"nature/tornado", 1.4, 1.45, 14},
    {"nature/earth-spike", 1.44, 1.08, 17},
    {"nature/quake", 1.56, 1.1, 16},
    {"nature/boulder", 1.44, 1.08, 16},
    {"projectiles/arrow", 0.84, 1.0, -1},
    {"spawn/poof", 0.84, 1.0, 11},
    {"spawn/coin-drop", 0.76, 1.05, -1},
    {"pickups/coin-spin", 0.68, 1.05, -1},
}};

// Several spells may share a sheet, as the earthquake and the lava rift do. A sheet id missing
// from SHEETS would still load, but with scale and brightness 1.0 and no ground offsets.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> SPELLS = {{
    {"beam_fire", "fire/flamethrower"},
    {"beam_ice", "ice/frost-breath"},
    {"beam_lightning", "lightning/chain-lightning"},
    {"beam_arcane", "arcane/arcane-beam"},
    {"beam_holy", "holy/holy-pillar"},
    {"comet_fire", "fire/meteor"},
    {"comet_ice", "ice/icicle-fall"},
    {"comet_star", "arcane/star-fall"},
    {"comet_shadow", "shadow/dark-explosion"},
    {"comet_poison", "nature/poison-cloud"},
    {"shoot_fireball", "fire/fireball"},
    {"shoot_ice_shard", "ice/ice-lance"},
    {"shoot_lightning_orb", "lightning/ball-lightning"},
    {"shoot_poison_bubble", "nature/acid-splash"},
    {"shoot_wind_blade", "nature/tornado"},
    {"ground_stone_spikes", "nature/earth-spike"},
    {"ground_earthquake", "nature/quake"},
    {"ground_crystal_spines", "nature/boulder"},
    {"ground_lava_rift", "nature/quake"},
    {"ground_ice_spikes", "ice/ice-spikes"},
}};

struct MeleeRow {
    std::string_view class_id;
    std::array<std::string_view, 3> sheets;
};
constexpr std::array<MeleeRow, 3> MELEE = {{
    {"klinge", {"melee/sword-slash", "melee/double-slash", "melee/dagger-flurry"}},
    {"speer", {"melee/thrust", "melee/spear-sweep", "melee/spin-slash"}},
    {"waechter", {"melee/heavy-cleave", "impacts/ground-slam", "impacts/blunt-hit"}},
}};

// Returns a pointer into the constant table, so it stays valid for the whole run; null means the
// id has no row, and callers then use their defaults.
const SheetRow* row(std::string_view id) {
    for (const auto& r : SHEETS) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

// Frame of a progress among n frames: min(n - 1, floor(clamp(p, 0, 0.9999) * n)).
int frame_of(double progress, int n) {
    if (n <= 0) return 0;
    // NaN and infinity are turned into 0 first, because clamp lets NaN through and casting it to
    // int is undefined. With 8 frames, progress 0.5 gives frame 4, and 1.0 gives 7 instead of
    // running past the end.
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 0.9999) : 0.0;
    return std::min(n - 1, int(std::floor(p * n)));
}

// A JSON number as a real; `fallback` when absent or not a number.
double num(const nlohmann::json& obj, const char* key, double fallback) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}

// A whole count kept in a sane range (a sheet has at most a few hundred frames).
int count(const nlohmann::json& obj, const char* key, int fallback) {
    const double v = num(obj, key, fallback);
    // Clamps before the cast, since a double outside the int range has no defined conversion. 3.9
    // becomes 3, and -5 becomes -1, which the later check in parse_sheet still rejects.
    return int(std::clamp(std::trunc(v), -1.0, 1e6));
}

bool pair_of_numbers(const nlohmann::json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

}  // namespace

std::string PixelFxCatalog::json_path(std::string_view id) {
    return std::string(ROOT) + std::string(id) + ".json";
}
std::string PixelFxCatalog::texture_path(std::string_view id) {
    return std::string(ROOT) + std::string(id) + ".png";
}
std::vector<std::string> PixelFxCatalog::ids() {
    std::vector<std::string> out;
    for (const auto& r : SHEETS) out.emplace_back(r.id);
    return out;
}

double PixelFxCatalog::scale(std::string_view id) {
    const auto* r = row(id);
    return r ? r->scale : 1.0;
}
Color PixelFxCatalog::modulate(std::string_view id) {
    const auto* r = row(id);
    // Brightness may exceed 1, as 1.18 for the hit spark, so the result is a multiplier and not a
    // displayable colour.
    const double b = r ? r->brightness : 1.0;
    return {b, b, b, 1.0};
}
bool PixelFxCatalog::is_grounded(std::string_view id) {
    const auto* r = row(id);
    return r && r->ground >= 0;
}

double PixelFxCatalog::ground_bottom_offset(std::string_view id, const PixelFxSheet& sheet,
                                            double progress) {
    const int n = int(sheet.ground_bottom_offsets.size());
    // Offsets measured from the picture win over the table, as they follow the effect frame by
    // frame. The table's single value serves only a sheet without measurements.
    if (n > 0) return sheet.ground_bottom_offsets[std::size_t(frame_of(progress, n))];
    const auto* r = row(id);
    return r && r->ground >= 0 ? r->ground : 0.0;
}

std::string PixelFxCatalog::for_spell(std::string_view spell_effect) {
    for (const auto& [fx, sheet] : SPELLS) {
        if (fx == spell_effect) return std::string(sheet);
    }
    return {};
}
std::string PixelFxCatalog::for_projectile(std::string_view shot_kind) {
    return shot_kind == "pfeil" || shot_kind == "bogen" ? "projectiles/arrow" : "";
}
std::string PixelFxCatalog::melee_for_class(std::string_view class_id, long long sequence) {
    for (const auto& m : MELEE) {
        if (m.class_id == class_id) {
            // The remainder of a negative number is negative in C++, so 3 is added and the
            // remainder taken again. Sequence 4 gives 1 and -1 gives 2, always a valid index.
            const long long i = ((sequence % 3) + 3) % 3;
            return std::string(m.sheets[std::size_t(i)]);
        }
    }
    return {};
}
std::string PixelFxCatalog::hit(bool critical) {
    return critical ? "impacts/crit-hit" : "impacts/hit-spark";
}

PixelFxSheet PixelFxCatalog::load_sheet(std::string_view id) {
    const auto text = Assets::read_text(json_path(id));
    // Without a description the picture is not even loaded.
    if (!text) return {};
    return parse_sheet(id, *text, Assets::load(texture_path(id)));
}

PixelFxSheet PixelFxCatalog::parse_sheet(std::string_view id, std::string_view json_text,
                                         const Texture& picture) {
    // Exceptions are switched off, so broken JSON yields a discarded value, which fails the object
    // test below like any other wrong document.
    const auto doc = nlohmann::json::parse(json_text, nullptr, false);
    if (!doc.is_object()) return {};
    const auto meta = doc.find("meta");
    if (meta == doc.end() || !meta->is_object()) return {};
    const auto px_it = meta->find("pixelfx");
    if (px_it == meta->end() || !px_it->is_object()) return {};
    const auto& px = *px_it;
    const auto size_it = px.find("frameSize");
    const auto pivot_it = px.find("pivot");
    // Covers both a missing texture and one holding a null image, before its width and height are
    // read.
    if (!picture || picture->isNull()) return {};
    if (size_it == px.end() || pivot_it == px.end() || !pair_of_numbers(*size_it) ||
        !pair_of_numbers(*pivot_it))
        return {};

    PixelFxSheet s;
    s.frames = count(px, "frames", 0);
    const auto fps_it = px.find("fps");
    // The floor of 1 keeps the duration's division away from zero and negative rates.
    s.fps = fps_it != px.end() && fps_it->is_number() ? std::max(1.0, num(px, "fps", 30.0)) : 30.0;
    s.columns = count(px, "columns", 1);
    const double fw = (*size_it)[0].get<double>(), fh = (*size_it)[1].get<double>();
    s.frame_w = std::isfinite(fw) ? int(std::clamp(std::trunc(fw), -1.0, 1e5)) : 0;
    s.frame_h = std::isfinite(fh) ? int(std::clamp(std::trunc(fh), -1.0, 1e5)) : 0;
    s.pivot = {(*pivot_it)[0].get<double>(), (*pivot_it)[1].get<double>()};
    // Copied as raw JSON and optional: a sheet without it is still usable, and hit_freeze then
    // answers 0.
    if (const auto act = px.find("act"); act != px.end()) s.act = *act;

    // The usable-sheet rule: without it frame 0 of 0 frames would pick the
    // cell at -1, and a short picture would be read outside its rows.
    if (s.frames < 2 || s.columns < 1 || s.frame_w <= 0 || s.frame_h <= 0 || !s.pivot.finite())
        return {};
    // Rounds up, so a part-filled last row counts: 10 frames in 4 columns need (10 + 3) / 4 = 3
    // rows. The picture must then match the grid exactly.
    const int rows = (s.frames + s.columns - 1) / s.columns;
    if (picture->width() != s.columns * s.frame_w || picture->height() != rows * s.frame_h)
        return {};
    s.texture = picture;
    // Seconds for one run: 12 frames at 24 fps last 0.5.
    s.duration = s.frames / s.fps;

    if (is_grounded(id)) {
        const int pivot_y = int(std::lround(s.pivot.y));
        s.ground_bottom_offsets.reserve(std::size_t(s.frames));
        for (int f = 0; f < s.frames; ++f) {
            const QRect cell((f % s.columns) * s.frame_w, (f / s.columns) * s.frame_h, s.frame_w,
                             s.frame_h);
            // With a cell top of 64, a pivot y of 32 and the last opaque row at 120, the offset is
            // 120 + 1 - 64 - 32 = 25. A fully transparent frame gets 0, not the table's fallback.
            const auto box = ImageOps::opaque_bounds(*picture, cell);
            // Lower edge (exclusive) in cell pixels minus the pivot's y.
            s.ground_bottom_offsets.push_back(box ? box->bottom() + 1 - cell.top() - pivot_y : 0);
        }
    }
    return s;
}

int PixelFxCatalog::frame_index(const PixelFxSheet& sheet, double progress) {
    return frame_of(progress, sheet.frames);
}

Rect PixelFxCatalog::frame_region(const PixelFxSheet& sheet, double progress) {
    if (sheet.empty()) return {};
    const int f = frame_index(sheet, progress);
    const int c = std::max(1, sheet.columns);
    // Frames run left to right, then down. Frame 5 of a 4-column sheet with 64 x 48 cells starts
    // at (64, 48).
    return {double((f % c) * sheet.frame_w), double((f / c) * sheet.frame_h), double(sheet.frame_w),
            double(sheet.frame_h)};
}

double PixelFxCatalog::hit_freeze(const PixelFxSheet& sheet) {
    if (!sheet.act.is_object()) return 0.0;
    const auto hits = sheet.act.find("hits");
    if (hits == sheet.act.end() || !hits->is_array() || hits->empty() || !(*hits)[0].is_object())
        return 0.0;
    // Only the first hit counts, and a negative or non-numeric value gives no freeze.
    return std::max(0.0, num((*hits)[0], "freeze", 0.0));
}

const PixelFxSheet& PixelFxCache::get(const std::string& id) {
    static const PixelFxSheet none;
    if (id.empty()) return none;
    auto it = sheets_.find(id);
    if (it == sheets_.end()) {
        // The brightness is worked into the stored texture, so drawing must not multiply by
        // modulate() again. Testing the red factor is enough because modulate() gives three equal
        // ones, and a factor of 1.0 keeps the loaded picture without a copy.
        PixelFxSheet sheet = PixelFxCatalog::load_sheet(id);
        // The frames' ground offsets were read from the decoded picture; the
        // multiplied copy has the same alpha.
        if (const Color m = PixelFxCatalog::modulate(id); !sheet.empty() && m.r != 1.0)
            sheet.texture = std::make_shared<const QImage>(ImageOps::multiplied(*sheet.texture, m.r, m.g, m.b));
        // A failed load is stored too, so a missing or unusable sheet is not read from disk again
        // on each request.
        it = sheets_.emplace(id, std::move(sheet)).first;
    }
    return it->second;
}

// May load the sheet as a side effect of get(), and returns null for an unusable one.
Texture PixelFxCache::atlas(const std::string& id) {
    const auto& sheet = get(id);
    return sheet.empty() ? nullptr : sheet.texture;
}

std::size_t PixelFxCache::bytes() const {
    std::size_t n = 0;
    // Counts decoded pixel data per stored sheet, not file sizes; entries of failed loads have no
    // texture and add nothing.
    for (const auto& [id, sheet] : sheets_)
        if (sheet.texture) n += std::size_t(sheet.texture->sizeInBytes());
    return n;
}

}  // namespace qv::view
