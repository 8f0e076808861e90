// Fighter: draws one fighter, hero or foe, standing on a foot point with a
// figure height, from its sprite strips when they exist and as a procedural
// figure with a class weapon otherwise, plus the short attack trail of its
// class. Stateless apart from process-wide picture caches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/canvas.h"

namespace qv::view {

// The optional arguments of a fighter drawing, with their defaults.
struct FighterOptions {
    std::string hero_id;              // hero id or foe sprite id; empty: procedural
    bool moving = false;
    int blade_tier = 0;
    double death_progress = 1.0;
    double motion_time = -1.0;        // negative: seconds since program start
    bool projectile_in_arena = false; // the caller draws ranged shots itself
    double hit_progress = -1.0;       // negative: not flinching
    double weiss = 0.0;               // white hit flash
    double gang_phase = -1.0;         // walk phase; 0 or more replaces the clock
    std::string attack_clip;          // strip state while attacking; empty: attack
};

struct WalkBounds {
    double reference_height;
    std::array<std::array<int, 2>, 6> rows;  // top and bottom row per frame
};

class Fighter {
public:
    static constexpr const char* SPRITE_DIR = "assets/fighters/";
    static constexpr const char* FX_DIR = "assets/vfx/";
    static constexpr double SPRITE_FILL = 0.8;
    static constexpr double SPRITE_FEET = 240.0 / 256.0;
    static constexpr double KONTUR_BREITE = 0.012;
    static constexpr double KONTUR_DECKUNG = 0.8;
    static constexpr double SCHATTEN_DECKUNG = 0.22;
    static constexpr double SCHRITT_FALLBACK = 0.4;
    // Entries each copy cache (rim, white, halo) holds at most, drawn or not:
    // above what a stage draws within a few seconds (the frames of a hero's
    // strips, the foes'), so that the byte budgets decide.
    static constexpr int COPY_CACHE_MAX = 512;
    // Bytes each kind of kept picture holds at most, besides what the current
    // pass draws. A standing figure is drawn from the canvas's composed
    // picture of its halo and frame, so its strip and halo are needed only
    // to compose a new one (a new frame, size or tint): strips about the
    // last 13 strips of 96-px frames asked for, halos and white flashes per
    // drawn frame (a 96-px halo frame is 36 KB). A strip decoded again is
    // mostly a small file baked at its drawn size, and it keeps the copies
    // and composed pictures of its earlier decode (lasting keys).
    static constexpr std::size_t STRIP_BUDGET = 3u << 20;
    static constexpr std::size_t HALO_BUDGET = 1u << 20;
    static constexpr std::size_t WHITE_BUDGET = 1u << 20;
    static constexpr std::size_t RIM_BUDGET = 2u << 20;
    static const std::array<std::string_view, 5> FX_CLASSES;
    static const std::array<const char*, 5> WAFFEN_FARBEN;
    static const std::map<std::string, double, std::less<>> FILL_JE;
    static const std::map<std::string, double, std::less<>> RECHTS_JE;
    static const std::map<std::string, double, std::less<>> OBEN_JE;
    static const std::map<std::string, WalkBounds, std::less<>> ORIGINAL_WALK_BOUNDS;
    static const std::array<int, 10> ORIGINAL_WALK_SEQUENCE;

    static void draw(Canvas& canvas, Vec2 feet, double height, const Color& col,
                     const std::string& class_id, double facing, double attack, bool down,
                     const FighterOptions& opt = {});

    // The tint and the sprite set of the hero's chosen skin (Cosmetics): white
    // and the hero's own sprite for the standard look.
    static Color skin_tint(const std::string& hero_id);
    static std::string skin_sprite(const std::string& hero_id);
    static double schritt_px(const std::string& hero_id, double height);
    static Color waffen_farbe(int tier);
    // The fill of a figure: share of the frame side its visible figure takes.
    static double fill_for(const std::string& hero_id, int frame_side);

    // Strip lookup with its fallbacks; mirrored strips face right.
    // `side` > 0 asks for frames of at most that many pixels (the strip is
    // scaled down once, frame by frame, and kept at that size); 0 keeps the
    // baked size. `original_side` receives the baked frame side.
    static Texture _sheet(const std::string& hero_id, const std::string& state, bool mirror = true, int side = 0,
                          int* original_side = nullptr);
    // What is known of a strip once it was made, kept or not: its lasting
    // key (Assets), its size and the baked frame side.
    struct StripShape {
        qint64 lasting_key = 0;
        int width = 0, height = 0, original_side = 0;
    };
    // The shape of the strip _sheet() makes for these arguments when it was
    // made before (the fallbacks of a kept strip aside); none otherwise.
    static std::optional<StripShape> _strip_shape(const std::string& hero_id, const std::string& state, bool mirror,
                                                  int side);
    // The frame side a strip is kept at for a figure drawn `device_px` wide on
    // the screen: the next multiple of 32 at or above it (at least 32), 0
    // for no size.
    static int strip_side_for(double device_px);
    // The frame sides the baker also writes each strip at (those below its
    // baked side): the sizes strip_side_for gives for the figures at the
    // window's presets, so a strip decoded for the screen is a small file
    // and needs no scaling.
    static constexpr std::array<int, 6> BAKED_SIDES = {64, 96, 128, 160, 192, 224};
    // Where the baker puts a strip file's frames at `side` px.
    static std::string sized_strip_path(const std::string& file, int side);
    // The strip with each square frame scaled smoothly to `side` px: the
    // program's scaling of a decoded strip and the baker's of its sized files.
    static QImage scaled_strip(const QImage& strip, int side);
    // The soft shadow under a standing figure, for a figure square of side s
    // drawn 0.60 s wide and 0.18 s high centred on the feet.
    static const Texture& shadow_picture();
    static std::string _sprite_state(const std::string& hero_id, bool down, double attack,
                                     const std::string& attack_clip, double hit_progress,
                                     bool moving);
    static int _sprite_frame(const std::string& hero_id, const std::string& state, int frames,
                             double attack, double hit_progress, double death_progress, double t,
                             double rate);
    static Texture _mask(const std::string& name, int frame = -1);
    static void _blit(Canvas& canvas, const Texture& texture, Vec2 centre, double angle,
                      double length, double thickness, const Color& c);

    // Rim and white copies, bounded; see the eviction rule in fighter.cpp.
    static Texture rim_copy(const Texture& strip);
    static Texture white_copy(const Texture& strip);
    // The white copy of one square frame of a strip (frame clamped to the
    // strip): the same pixels as that frame of white_copy(strip).
    static Texture white_frame(const Texture& strip, int frame);
    // The rim light (mid-grey copy made pale blue-white, four copies shifted
    // by rim_px at 0.32) under the outline (near-black, four copies shifted by
    // outline_px at the outline opacity), composed per frame; shifts in
    // source pixels, rounded to half pixels (at least one half). Bounded like
    // the rim copies.
    static Texture halo_copy(const Texture& strip, double rim_px, double outline_px);
    // The halo of one square frame of a strip (frame clamped to the strip):
    // the same pixels as that frame of halo_copy(strip, ...).
    static Texture halo_frame(const Texture& strip, int frame, double rim_px, double outline_px);
    // The lasting key halo_frame() gives that halo, once it has been made
    // (its scaled copies are found by it while the halo itself is let go).
    static std::optional<qint64> halo_frame_lasting_key(const Texture& strip, int frame, double rim_px,
                                                        double outline_px);
    // The view calls this once per drawing pass.
    static void begin_frame();
    static int64_t frame_number();
    // Textures evicted from the copy caches and not yet released.
    static std::size_t retired_count();
    // Lets go of every kept strip and copy not drawn in the last `frames`
    // passes (0: all but those of the current pass); the view calls it when
    // the league changes and the old league's foes are gone.
    static void drop_unused(int64_t frames);

    // What the kept pictures hold (bytes) and how many were made so far:
    // strips decoded or flipped, copies composed.
    struct PictureStats {
        std::size_t strip_bytes = 0, halo_bytes = 0, white_bytes = 0, rim_bytes = 0;
        std::size_t strips_made = 0, copies_made = 0;
    };
    static PictureStats picture_stats();

    // The simulation's sprint multiplier; the view sets it from the game.
    static void set_sprint_multiplier(double m);
    static double sprint_multiplier();
    // Per-id clock offset in seconds.
    static double clock_offset(const std::string& hero_id);

    // Decoded bytes the strip cache holds (mirrored copies included).
    static std::size_t cached_bytes();
    // Drops every cache (tests that swap the package root).
    static void forget_caches();

private:
    static bool draw_sprite(Canvas& canvas, Vec2 feet, double height, const Color& tint,
                            const std::string& hero_id, double facing, double attack, bool down,
                            const FighterOptions& opt, double t, double rate);
    // Where a sprite frame lands: the frame, the drawn square and side, the
    // outline (d) and rim (e) shifts, and source pixels per drawn unit.
    struct Geometry {
        int frame = 0;
        Rect target;
        double s = 0, d = 0, e = 0, px = 0;
    };
    static Geometry _geometry(const std::string& hero_id, const std::string& state, const StripShape& shape,
                              Vec2 feet, double height, double attack, const FighterOptions& opt, double t,
                              double rate);
    static void draw_shadow(Canvas& canvas, Vec2 feet, double s);
    // A hit's white flash over the drawn frame: from the canvas's scaled copy
    // of that frame's white copy (known by its lasting key) when it holds
    // one, which needs no strip (false: it holds none); or from the strip.
    static bool draw_kept_flash(Canvas& canvas, const StripShape& shape, const Geometry& g, double weiss);
    static void draw_flash(Canvas& canvas, const Texture& strip, const Geometry& g, double weiss);
    // The lasting key of the composed halo and frame of a strip (its lasting
    // key), frame, shifts and tint; a new one when `give` and none was given.
    static std::optional<qint64> stack_lasting_key(qint64 strip_key, int frame, double rim_px, double outline_px,
                                                   const Color& tint, bool give);
    static void draw_procedural(Canvas& canvas, Vec2 feet, double h, const Color& col,
                                const Color& tint, const std::string& class_id, double f,
                                double attack, bool down, int blade_tier, bool trail);
    static void draw_weapon(Canvas& canvas, Vec2 feet, double h, const Color& dark, double f,
                            double attack, double lean, double shoulder,
                            const std::string& class_id, int blade_tier);
    static void draw_fx(Canvas& canvas, Vec2 feet, double h, const Color& col, double f,
                        double attack, const std::string& class_id, int blade_tier);
};

}  // namespace qv::view
