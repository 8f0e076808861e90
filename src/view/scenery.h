// The backdrop behind the fighters: a chosen cosmetic picture, else a league
// map scene (cross-faded on every change of scene and dressed with decor
// sprites from data/kulisse_layouts.json), else one of eight painted world
// pictures by league and honour with the boss hall faded over it; then the
// ground band, a grass strip and two faint props, and on the mobile build a
// painted sky behind everything. Stage units (y down); the caller sets the
// stage transform on the canvas.
//
// Every layer is kept pre-scaled to its painted height in device pixels (and
// mirrored for the odd tiles), made again only when the scale changes.
#pragma once

#include <limits>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "view/canvas.h"

namespace qv::view {

// What a frame of the backdrop depends on; the view fills it in every pass.
struct SceneryFrame {
    double left = 0.0, right = 480.0;  // shown range of stage x
    double foot = 136.0;               // foot line
    bool mobile = false;
    bool performance = false;          // SettingsKeys::UI_PERFORMANCE_MODE
    int league_index = 0;
    int honour = 0;
    double region_fraction = 0.0;
    bool boss_wave = false;
    int wave = 1;                      // the world view's wave
    double scroll = 0.0;
    Color league_tint = Color::white();
    // Stage y of the window's top edge when the sky is to reach it (a framed
    // window); +inf leaves the space above the pictures unpainted.
    double sky_to = std::numeric_limits<double>::infinity();
    // Stage units the tiled pictures reach beyond left and right: the kept
    // backdrop is drawn with a margin that a shake moves into the window.
    double reach = 0.0;
};

// One picture kept as copies at its drawn size in device pixels with its
// colour multiplied in: the plain copy and, for the odd tiles, its mirror
// image. The decoded original is dropped once the first copy exists and read
// again from its file only when the drawn size changes.
struct SceneryLayer {
    std::string path;      // where to read it again
    bool adjust = false;   // world pictures: colour-adjusted after decoding
    Texture picture;       // the original, until the first copy is made
    int pic_w = 0, pic_h = 0;
    bool opaque = false;   // no transparent pixel: copies without alpha draw faster
    int scaled_w = 0, scaled_h = 0;
    Texture scaled;        // at the drawn size, uncoloured
    Color colour;
    Texture coloured, mirrored;

    bool empty() const { return pic_w <= 0 || pic_h <= 0; }
    // Decodes the file (null when it is missing or does not decode).
    bool read(const std::string& file, bool adjusted);
    // The copy for a tile of w x h device pixels in the colour (alpha ignored).
    Texture at(int w, int h, bool mirror, const Color& colour);
    // Decoded bytes the layer holds.
    std::size_t bytes() const;
};

struct MapScene {
    SceneryLayer layer;
    std::string path;
    nlohmann::json layouts = nlohmann::json::array();
};

class Scenery {
public:
    static constexpr std::array<std::string_view, 9> BG_LAYERS = {
        "bg_fern", "bg_japan_2d", "bg_japan_autumn", "bg_japan_temple", "bg_winter_pass",
        "bg_hafen_nacht", "bg_bambuswald", "bg_vulkanfestung", "bg_kirschburg"};
    static constexpr std::array<std::string_view, 9> PROP_NAMES = {
        "laterne", "fels", "kiefer", "bambus", "zaun", "waffenstaender", "strohpuppe", "banner", "hoehle"};
    static constexpr std::array<std::string_view, 5> MAP_LIGEN = {"holz", "eisen", "silber", "gold", "meister"};
    static constexpr const char* BOSS_HALLE = "assets/bg/bg_boss_halle.png";
    static constexpr const char* KULISSE_JSON = "data/kulisse_layouts.json";
    static constexpr double PAINTED_H = (136.0 + 34.0 - 6.0) * 1.25;  // 205 u
    static constexpr double DAEMPFUNG_NAH = 0.92;
    static constexpr double KARTE_HELL = 1.22;
    static constexpr double HALLE_BLENDE = 0.8;
    static constexpr double MAP_BLEND_TIME = 1.0;
    static constexpr int MAP_LAUFKANTE = 578;
    static constexpr int MAP_FUSS_TIEFE = 18;
    static constexpr int WORLD_OHNE_GRAS = 4;
    static constexpr std::array<double, 2> REQUISIT_X = {66, 94};
    static constexpr std::array<double, 2> REQUISIT_H = {60, 33};

    struct WorldColours {
        Color sky_top, sky_bottom, horizon, grass;
    };
    static WorldColours world_colours(int variant);
    static int world_variant(int league_index, int honour);
    // The colour adjustment of the world pictures, done once at load.
    static QImage adjusted_world(const QImage& picture);

    // The world pictures (adjusted, kept at the painted height for a stage
    // scale, so the originals need not stay) and the props, once at start.
    // Only the first world picture is read then (its presence sets the foot
    // line); the others are read when first drawn, as most games show the
    // league maps instead.
    void load(double stage_scale = 1.0);
    // Decoded bytes held by the world pictures and the map scenes.
    std::size_t layer_bytes() const;
    bool painted_backdrop_loaded() const { return !world_[1].empty(); }

    // The view's per-tick step: the hall share and the scene blend.
    void step(double dt, bool boss_wave);
    // Hall share at start: 1 in a boss wave, else 0.
    void start(bool boss_wave) { halle = boss_wave ? 1.0 : 0.0; }

    void draw(Canvas& canvas, const SceneryFrame& f);

    // ---- parts, public for the view's tests and checks
    void draw_bg_layer(Canvas& canvas, const SceneryFrame& f, SceneryLayer& layer, double speed,
                       double height, double opacity, double colour_factor = 1.0, double y_offset = 0.0,
                       const Color& tint = Color::white(), const nlohmann::json* layouts = nullptr,
                       std::string_view league = {});
    void sync_wave_scene(const SceneryFrame& f);
    const nlohmann::json& kulisse_daten();
    nlohmann::json kulisse_layouts(std::string_view league, int wave);
    Texture kulisse_textur(std::string_view league, int number);
    void draw_kulisse(Canvas& canvas, std::string_view league, const nlohmann::json& layout, double left,
                      double top, double k, const Color& colour);
    void draw_ground(Canvas& canvas, const SceneryFrame& f, int v) const;
    void draw_halle(Canvas& canvas, const SceneryFrame& f, double height);
    void draw_grass_strip(Canvas& canvas, const SceneryFrame& f, int v) const;
    void draw_feste_requisiten(Canvas& canvas, const SceneryFrame& f);
    void draw_world_backdrop(Canvas& canvas, const SceneryFrame& f, int v) const;

    // State the view's step and tests read.
    double halle = 0.0;
    double map_blend = 1.0;
    std::optional<MapScene> map_from, map_to;
    std::string scene_key;
    const SceneryLayer& world(int position) const { return world_[position]; }
    // Reads a picture not read yet.
    SceneryLayer& world(int position);
    const std::vector<std::pair<std::string, SceneryLayer>>& props() const { return props_; }

private:
    void set_scene_path(const std::string& path, nlohmann::json layouts);
    std::array<SceneryLayer, 9> world_;
    std::array<bool, 9> world_pending_{};  // to be read at its first use
    double load_scale_ = 1.0;
    void read_world(std::size_t position);
    std::vector<std::pair<std::string, SceneryLayer>> props_;
    std::optional<SceneryLayer> hall_;
    std::map<std::string, SceneryLayer> kulissen_;  // chosen backdrops by path
    std::optional<nlohmann::json> layout_file_;
    std::map<std::pair<std::string, int>, Texture> decor_;
};

}  // namespace qv::view
