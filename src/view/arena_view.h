// ArenaView: the widget that shows the fight. It draws the whole picture in
// one immediate-mode pass over ArenaState (geometry, motion, unit drawing)
// whenever a redraw was requested, advances its cosmetic timers only on the
// simulation's `simulated` step, and asks the game for three changes only:
// focus a foe, release a power (both from input, in ArenaState) and revive a
// hero (its revive controls).
//
// The class spreads over one file per concern:
//   arena_view.cpp       start-up, signal wiring, revive controls, shared members
//   arena_pass.cpp       the drawing pass, status strip, counters, text routine
//   arena_step.cpp       the per-tick step, camera feedback, HP ghosts, formation sync
//   arena_reactions.cpp  reactions to the simulation's domain signals
//   arena_fx_draw.cpp    drawing of effects, floating texts' companions, loot markers
//   arena_scenery.cpp    backdrop and scenery
//   arena_powers.cpp     power attack drawings
//   fx_layer.cpp         the effect layer over the view
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/records.h"
#include "sim/signal.h"
#include "view/arena_fx.h"
#include "view/arena_state.h"
#include "view/drawn_text.h"
#include "view/fx_records.h"
#include "view/kept_layer.h"
#include "view/revive_layer.h"

class QPushButton;

namespace qv::view {

class FxLayer;
class CombatStatsTooltip;
class Scenery;
class PowerPainter;

// The combat counters of the status strip.
struct CombatCounters {
    int64_t deaths_total = 0;
    int64_t deaths_wave = 0;
    int64_t kills = 0;
    std::string death_text;
    std::string kill_text;
    std::string tooltip;
};

// Effect-layer marks.
struct SlashRecord {
    Vec2 pos;
    double dir = 1.0;  // +1 strikes to the right (own hit), -1 to the left
    double t = 0.2;
    bool crit = false;
    bool enemy = false;
};
struct StarRecord {
    Vec2 pos;
    double t = 0.1;
    bool crit = false;
    double dir = 1.0;
};
struct RingRecord {
    Vec2 pos;
    double t = 0.26;
    double dauer = 0.26;
    double r = 20.0;
    Color farbe;
};

// The chosen companion pet.
struct PetChoice {
    std::string id;
    std::string sprite;
    std::string walk_sprite;
    int frames = 1;
    int walk_frames = 0;
    double fps = 8.0;
};

// What the view needs of the program around it. Every member has a default
// that works without it (tests, private instances of the tools).
struct ArenaHooks {
    // A boolean setting, read on every use so a change acts at once.
    std::function<bool(std::string_view key, bool fallback)> setting;
    // Puts a control into the click group of the companion window.
    std::function<void(QWidget*)> join_click_group;
    // Asks the window service to refresh the click-through region.
    std::function<void()> refresh_passthrough;
    // Whether the frame rate stands at the background rate.
    std::function<bool()> background_rate;
    // A mouse event on the stage that the view did not consume (the window drag).
    std::function<void(QMouseEvent*)> unhandled_mouse;
    // The companion pet (id, picture, frames); empty while none is chosen.
    std::function<std::optional<PetChoice>()> active_pet;
    // Combat cues of impacts, deaths and downs (key, gain); recorded by the
    // reactions while none is given.
    std::function<void(std::string_view key, double gain)> combat_cue;
    // Whether the window is framed (not the companion): a framed window
    // shows no desktop, so its sky reaches up to the window's top edge.
    std::function<bool()> framed;
    bool mobile = false;
};

// The overlay fields of the view, as (name, member): the passing effects
// that clear_overlays empties. OVERLAY_FELDER, clear_overlays and the
// self-check's overlay check all expand this one list, so a field cannot be
// named without being cleared, or cleared without being named.
#define QV_ARENA_OVERLAY_FIELDS(X) \
    X(_flash, _flash)              \
    X(_wipe, _wipe)                \
    X(_power, _power)              \
    X(_powers, _powers)            \
    X(_enemy_powers, _enemy_powers) \
    X(_slashes, _slashes)          \
    X(_rings, _rings)              \
    X(_stars, _stars)              \
    X(_recoil, st_.recoil)         \
    X(_kick_t, _kick_t)

class ArenaView : public QWidget {
    Q_OBJECT

public:
    explicit ArenaView(SimPort& port, ArenaHooks hooks = {}, QWidget* parent = nullptr);
    ~ArenaView() override;

    // Start-up: tooltip and effect layer, pictures, the world read, the
    // signal wiring, revive controls and blade tier. Runs once, on the first
    // show or when the start-up calls it; an instance never placed runs none.
    void enter_scene();
    bool entered() const { return entered_; }
    // Lets go of the simulation's step signal: from here on only direct
    // calls of _on_sim advance the view (the animation capture's own clock).
    void stop_following_steps() { step_connection_.disconnect(); }

    ArenaState& state() { return st_; }
    const ArenaState& state() const { return st_; }
    SimPort& port() { return port_; }

    // ---- constants (with ArenaState's arena_constants.h)
    static constexpr int REVIVE_LAYER = 60;
    static constexpr double GOLD_DELTA_TIME = 0.6;
    static constexpr double HALLE_BLENDE = 0.8;
    static constexpr double MAP_BLEND_TIME = 1.0;
    static constexpr double HITSTOP_TIME = 0.05;
    static constexpr double HITSTOP_MAX = 0.08;
    static constexpr double HITSTOP_COOLDOWN = 0.6;
    static constexpr double SHAKE_MAX = 5.5;
    static constexpr double SHAKE_NORMAL = 1.5;
    static constexpr double SHAKE_ABKLINGEN = 22.0;
    static constexpr double KICK_TIME = 0.2;
    static constexpr double SLASH_TIME = 0.2;
    static constexpr double STAR_TIME = 0.1;
    static constexpr double RING_TIME = 0.26;
    static constexpr int SLASH_SEG = 9;
    static constexpr double SCROLL_SPEED = 7.0;
    static constexpr double MARCH_SCROLL = 9.0;
    // Units a second below which a march's scroll that slows to a stop stops.
    static constexpr double SCROLL_SETTLED = 1e-3;
    static constexpr double TEILCHEN_SCHWERKRAFT = 320.0;
    static constexpr double BEAM_IMPACT_PROGRESS = 0.44;
    static constexpr double HEIL_SPRUNG = 0.2;
    static constexpr double WALK_SAMPLE_MS = 80.0;
#define QV_ARENA_OVERLAY_NAME(name, member) #name,
    static constexpr const char* OVERLAY_FELDER[] = {QV_ARENA_OVERLAY_FIELDS(QV_ARENA_OVERLAY_NAME)};
#undef QV_ARENA_OVERLAY_NAME
    static const std::vector<std::string_view> ATTACK_KINDS;
    static const std::vector<std::string_view> GROUND_VFX_ARTS;

    // ---- members shared with the HUD (class level, main thread only)
    static inline Rect leiste_px{};
    static inline int64_t leiste_zeit = 0;
    static inline Rect meldeband_px{};
    static inline int64_t meldeband_zeit = 0;
    static inline int64_t band_im_streifen_zeit = 0;
    // The HUD's party health readout (main-window pixels) and when it was drawn.
    static inline Rect health_line_px{};
    static inline int64_t health_line_ms = 0;
    static inline Rect heal_row_px{};  // the HUD's heal buttons while they show, window px
    // Milliseconds since program start on a monotonic clock (never 0).
    static int64_t now_ms();
    static bool band_aktuell(int64_t set_ms, int64_t now);
    static double popup_x(double centre, double width);
    static double pop_anker_x(double x, double width);
    static double pop_unter_band(double left, double width, double baseline, const Rect& band);

    // ---- the drawing pass (arena_pass.cpp)
    void paint_pass(Canvas& canvas);
    // The window's own paints show the backdrop from a kept picture while
    // its inputs stay the same (see KeptLayer); off, it is drawn every frame
    // (the same pixels: for comparisons and measurements).
    static inline bool keep_backdrop = true;
    const KeptLayer& backdrop_layer() const { return backdrop_layer_; }
    std::vector<DrawnTextLine> letzte_zeilen;
    // `measured`: the text's width at its size, when the caller kept it (a
    // text with room is recorded with its width).
    void _txt(Canvas& canvas, Vec2 baseline, const std::string& text, TextAlign align = TextAlign::Left,
              double width = -1, double size = 16, const Color& color = Color::white(), bool may_cut = false,
              double outline = 3.0, double measured = -1);
    // The same in a look of the caller's own (a rim under a text): the
    // style's width is the room; a text with room is recorded.
    void _txt(Canvas& canvas, Vec2 baseline, const std::string& text, const TextStyle& look, bool may_cut = false,
              double measured = -1);
    void _draw_bottom_fade(Canvas& canvas, double strength = 0.45);
    static std::string _format_playtime(double seconds);
    static std::string format_combat_counter(int64_t value);
    static CombatCounters combat_counters(const sim::WorldSnapshot& w, const sim::EconomySnapshot& e);
    // The counters with their texts' widths at the strip's size.
    struct MeasuredCounters {
        CombatCounters c;
        double death_w = 0, kill_w = 0;
        double width() const { return 8 + death_w + 9 + kill_w; }
    };
    void _draw_combat_counters(Canvas& canvas, Vec2 origin, double s, double x, double baseline,
                               const MeasuredCounters& m);
    double _weissblitz(int key) const;
    void _draw_pet(Canvas& canvas, const std::vector<sim::PartySnapshot>& party);
    // The status-line choice: which of full, short, minimal or no line shows,
    // and whether the play time does. Pure, for the tests.
    struct StatusChoice {
        int line = 0;  // 0 full, 1 short, 2 minimal, 3 none
        bool playtime = true;
    };
    static StatusChoice choose_status_line(double room, double full_w, double short_w, double minimal_w,
                                           double least_playtime_w, double counters_w);
    // Counter tooltip rectangle wanted by the last pass (applied after it).
    Rect tooltip_rect_px() const { return tooltip_rect_; }
    const std::string& tooltip_text() const { return tooltip_text_; }

    // ---- the per-tick step (arena_step.cpp)
    void _on_sim(double step);
    bool fx_ok() const;
    bool _performance_mode() const;
    Vec2 fx_shake_offset() const;
    Vec2 fx_kick() const;
    void _fx_shake(double amplitude);
    void _fx_kick(double direction, double amplitude);
    void _fx_hitstop(double length = HITSTOP_TIME);
    void _fx_heavy(double amplitude, bool stop);
    void _fx_slash(Vec2 pos, double dir, bool crit, bool enemy);
    void _fx_star(Vec2 pos, bool crit, double dir);
    void _fx_ring(Vec2 pos, double radius, const Color& colour, double seconds = RING_TIME);
    void _vfx_spawn(Vec2 pos, const std::string& kind, double seconds);
    void _vfx_spawn_pixel(Vec2 pos, const std::string& sheet_id);
    void _sync_formation_effects();
    void _tick_hp_ghosts(double step);
    void _fx_step(double step);
    void clear_overlays();
    // Calls f(name, member) for every overlay field, in the list's order.
    template <class F>
    void for_each_overlay(F&& f) {
#define QV_ARENA_OVERLAY_VISIT(name, member) f(std::string_view(#name), member);
        QV_ARENA_OVERLAY_FIELDS(QV_ARENA_OVERLAY_VISIT)
#undef QV_ARENA_OVERLAY_VISIT
    }
    // Whether the effect layer has something to show.
    bool fx_alive() const;

    // ---- reactions to the simulation's signals (arena_reactions.cpp)
    void _on_hero_attacked(int64_t hero_slot, int64_t foe_slot, int64_t damage, bool crit);
    void _on_foe_attacked(int64_t foe_slot, int64_t hero_slot, int64_t damage);
    void _on_foe_killed(int64_t foe_slot, int64_t gold, int64_t xp);
    void _on_power_attack(int64_t hero_slot, const std::string& kind, int64_t total, int64_t targets, int64_t hits);
    void _on_hero_leveled(int64_t hero_slot, int64_t level);
    void _on_hero_downed(int64_t hero_slot, double seconds);
    void _on_hero_revived(int64_t hero_slot);
    void _on_party_wiped();
    void _on_loot_kept(int64_t grade, int64_t foe_slot);
    void _on_loot_found(int64_t grade, const std::string& kind);
    void _on_offline_loot(const sim::StateJson& report);
    void _on_wave_started(const std::string& league_id, int64_t wave, bool boss, int64_t foe_count);
    void _on_wave_cleared(const std::string& league_id, int64_t wave, double seconds, bool record);
    void _on_league_changed(const std::string& league_id, int64_t index);
    // A landed hit (from a flight, Algorithms of the step).
    void _impact(const HitRecord& hit);
    // The beam impact of a power record, once, at 44 % of its life.
    void _beam_impact(PowerRecord& power);
    // Floating texts rise and keep apart.
    void _pops_schritt(double step);
    void _pop(Vec2 pos, const std::string& text, const Color& colour, int target = -1, int64_t damage = 0,
              bool important = false, int size = 0);

    // The reactions and effect marks over this view's lists (arena_reactions.cpp).
    ArenaFx& fx();

    // ---- effect drawing (arena_fx_draw.cpp)
    void _draw_kiri(Canvas& canvas);
    void _draw_vfx(Canvas& canvas, const Texture& flare);
    void _draw_kometen(Canvas& canvas);
    void _draw_blasen(Canvas& canvas);
    void _draw_projektil(Canvas& canvas, const FlightRecord& flight, const Color& colour, double progress);
    Color _fern_farbe(const FlightRecord& flight) const;
    void _draw_pixel_fx(Canvas& canvas);
    // The way to the boss, 0 to 1 (the boss-path bar's fill).
    double _weg_zum_boss() const;

    // ---- scenery and powers (arena_scenery.cpp, arena_powers.cpp)
    void _load_scenery();
    void _draw_scenery(Canvas& canvas);
    void _draw_power(Canvas& canvas);
    // The power pass onto any canvas (stage origin and scale on the view, 0
    // and 1 elsewhere).
    void _draw_power_onto(Canvas& canvas, Vec2 offset = {0, 0}, double scale = 1.0);
    // The backdrop with its loaded pictures and scene pair (null before the
    // start-up loaded it) and the power pass with its caches.
    Scenery* scenery() const { return scenery_.get(); }
    PowerPainter& power_painter();

    // ---- effect layer (fx_layer.cpp)
    void draw_fx_layer(Canvas& canvas);
    FxLayer* fx_layer() const { return fx_layer_; }
    CombatStatsTooltip* stats_tooltip() const { return tooltip_; }
    ReviveEbene* revive_layer() const { return revive_; }

    // ---- revive controls, gold delta, blade tier (arena_view.cpp)
    void _build_revive_buttons();
    void _sync_revive_buttons();
    void _revive_slot(int64_t slot);
    void _on_gold_hud(int64_t gold, int64_t delta);
    void _klingenstufe_holen();
    // Frame tick of the main loop: the click animations (wall-clock).
    void frame(double dt);
    // The player's pause: the game paused and "sim/paused" on.
    bool frozen() const;
    // Redraws requested since start (tests).
    int redraw_requests() const { return redraw_requests_; }
    int fx_redraw_requests() const { return fx_redraw_requests_; }
    void request_redraw();
    void request_fx_redraw();
    // The mouse and key events that no control took.
    bool unhandled_input(const InputEvent& ev);

    // ---- state (names as the rest of the view and the tools use them)
    std::vector<PopRecord> _pops;
    std::vector<VfxRecord> _vfx;
    std::vector<ParticleRecord> _teilchen;
    std::vector<SparkRecord> _sparks;
    std::vector<FlightRecord> _flug;
    std::optional<PowerRecord> _power;
    std::vector<PowerRecord> _powers;
    std::vector<PowerRecord> _enemy_powers;
    std::vector<KiriRecord> _kiri;
    std::vector<CometRecord> _kometen;
    std::vector<FallenFoeRecord> _fallen;
    std::vector<SlashRecord> _slashes;
    std::vector<StarRecord> _stars;
    std::vector<RingRecord> _rings;
    std::optional<LootBubble> _blase;
    double _truhe_zeit = 0.0;
    double _flash = 0.0;
    double _wipe = 0.0;
    double _cam_shake = 0.0;
    Vec2 _kick;
    double _kick_t = 0.0;
    double _hitstop = 0.0;
    double _hitstop_cd = 0.0;
    std::string _bg = "#161a16";
    int64_t _league_index = 0;
    // Passes between two returns of the heap's free pages (a second at 30 fps).
    static constexpr int64_t RETURN_FREE_EVERY_PASSES = 30;
    double _region_fraction = 0.0;
    int64_t _ehre = 0;
    bool _boss_wave = false;
    double _halle = 0.0;
    double _map_blend = 1.0;
    bool _map_outgoing = false;  // an outgoing map scene is still held
    std::string _last_wave_key;
    std::string _last_event_key;
    std::map<int, std::string> _formation_ids;
    bool _formation_bereit = false;
    std::map<std::string, double> _hp_zuletzt;
    int64_t _gold_delta = 0;
    double _gold_delta_left = 0.0;
    std::map<std::string, int64_t> _ability_uses;
    int64_t _boss_schlaege = 0;
    std::map<int, double> _last_x;  // heroes' field x at the last walk sample
    double _scroll = 0.0;
    int64_t _last_walk_sample_ms = -1;
    int _zeit_rechts = -1;
    static inline std::set<std::string> _gezeichnete_kampfarten;  // for the whole run

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool setting(std::string_view key, bool fallback) const;
    void refresh_settings();
    void sync_window_size();
    void apply_tooltip();
    void after_input();
    void place_revive_layer();
    // `status_line` false: the status line and the play time give way (to
    // the catch-up bar).
    void draw_status_strip(Canvas& canvas, const sim::WorldSnapshot& w, const sim::EconomySnapshot& e,
                           bool status_line = true);
    // `fade` false: the strip below already darkened the bottom.
    void draw_catch_up(Canvas& canvas, double share, bool fade = true);
    void draw_fallen(Canvas& canvas);
    void draw_heroes(Canvas& canvas, const std::vector<sim::PartySnapshot>& party);
    void draw_foes(Canvas& canvas);
    void draw_flights(Canvas& canvas, const Texture& flare);
    void draw_sparks(Canvas& canvas, const Texture& flare);
    void draw_pops(Canvas& canvas);

    SimPort& port_;
    ArenaHooks hooks_;
    ArenaState st_;
    bool entered_ = false;
    std::vector<sim::ScopedConnection> connections_;
    sim::ScopedConnection step_connection_;
    FxLayer* fx_layer_ = nullptr;
    CombatStatsTooltip* tooltip_ = nullptr;
    QPointer<ReviveEbene> revive_;
    bool fx_dirty_ = false;
    int redraw_requests_ = 0;
    int fx_redraw_requests_ = 0;
    int seen_redraws_ = 0;
    int seen_fx_redraws_ = 0;
    Rect tooltip_rect_;
    std::string tooltip_text_;
    bool tooltip_pending_ = false;
    // The status strip's texts and widths, kept while what they show stays
    // (arena_pass.cpp; made there with its deleter on the first strip).
    struct StripTexts;
    std::shared_ptr<StripTexts> strip_texts_;
    // Pet picture cache.
    std::string pet_key_;
    Texture pet_tex_;
    std::unique_ptr<ArenaFx> fx_;
    // Shared pointers: their deleters come with their creation in
    // arena_scenery.cpp and arena_powers.cpp.
    std::shared_ptr<Scenery> scenery_;
    std::shared_ptr<PowerPainter> power_painter_;
    // The backdrop's kept picture, used while a paint of the widget lands
    // on its cleared (transparent) area.
    KeptLayer backdrop_layer_;
    bool backdrop_on_clear_ = false;
    bool paints_on_cleared_area() const;
};

}  // namespace qv::view
