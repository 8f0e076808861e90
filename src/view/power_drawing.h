// Power attack drawing: the power records between caster and target, the
// foe specials mirrored after their delay, the choice of art per record
// (procedural beam, spell effect art, high-resolution beam frames, the
// procedural power art), the beam with its colours and fades, and the
// 24-frame spell flipbooks that stand in when a spell's pixel sheet is
// missing. Stage units, y down.
//
// The catalogues and caches of the effect layer come in as hooks, so the
// pass runs against fakes in tests and against the arena's own in the game.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "view/canvas.h"
#include "view/fx_records.h"
#include "view/pixel_fx_catalog.h"

namespace qv::view {

constexpr double BEAM_IMPACT_PROGRESS = 0.44;
constexpr int SPELL_FRAME_COUNT = 24;

// The beam's fade over its progress and its fade along its length (the share
// of the length from the top); process-wide, without state.
double beam_time_alpha(double p);
double beam_spatial_alpha(double d);

class PowerPainter {
public:
    struct Hooks {
        // Whether the spell's pixel sheet loads (the effect layer then draws it).
        std::function<bool(const std::string& spell_fx)> pixel_sheet_loads;
        // High-resolution beam frames: true when they drew.
        std::function<bool(Canvas&, const std::string& kind, int variant, double p, Vec2 o, Vec2 x,
                           double foot)>
            beam_art;
        // Flipbook frame i of a spell effect (a packaged path) and its family
        // ("shoot", "comet", "ground", ...).
        std::function<std::string(const std::string& spell_fx, int frame)> frame_path;
        std::function<std::string(const std::string& spell_fx)> family;
    };
    Hooks hooks;
    bool fx = true;  // SettingsKeys::UI_FX

    // The game's own art: pixel sheets through the effect layer's sheet
    // cache, the beam strips, the spell flipbooks.
    static Hooks effect_art(PixelFxCache& sheets);

    static Color beam_color(std::string_view kind, bool enemy);
    static bool is_beam(std::string_view kind);
    static double progress(const PowerRecord& r);
    static double envelope(double p);

    // The three places of the records: the hero powers (oldest first), the
    // foe specials (x negated) and the newest hero power (none: null).
    struct Records {
        const std::vector<PowerRecord>& powers;
        const std::vector<PowerRecord>& enemy_powers;
        const PowerRecord* power = nullptr;
    };
    // Every record onto the canvas: the stage transform is offset and scale
    // (origin and stage scale on the view, 0 and 1 elsewhere).
    void draw_onto(Canvas& canvas, const Records& records, double foot, Vec2 offset = {0, 0},
                   double scale = 1.0);
    void draw_one(Canvas& canvas, const PowerRecord& r, double foot);
    static void draw_beam(Canvas& canvas, const PowerRecord& r, double p, Vec2 o, Vec2 x, double foot);
    bool draw_spell_frame(Canvas& canvas, const std::string& id, double p, Vec2 o, Vec2 x, double foot);
    // The flipbook frames that exist, loaded and cached on first use per id.
    const std::vector<Texture>& spell_textures(const std::string& id);
    // The rectangle moved down so the lower edge of the picture's opaque
    // area lands on its bottom.
    Rect ground_texture_rect(const Texture& picture, const std::string& path, const Rect& r);

private:
    std::map<std::string, std::vector<Texture>> spell_frames_;
    std::map<std::string, std::vector<std::string>> spell_frame_paths_;
    std::map<std::string, double> spell_bottoms_;
};

}  // namespace qv::view
