// ArenaState: the battle view's cosmetic state and the rules that place,
// move and draw its units, without any widget. It reads the game through a
// SimPort and asks for changes only through its three commands. The widget
// that shows it sets the window size, forwards input events and calls the
// drawing operations from its paint pass.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "view/animator.h"
#include "view/canvas.h"
#include "view/ease.h"
#include "view/sim_port.h"

namespace qv::view {

struct ViewSettings {
    bool fx = true;              // SettingsKeys::UI_FX
    bool performance = false;    // SettingsKeys::UI_PERFORMANCE_MODE
    bool berserker_aura = true;  // SettingsKeys::UI_BERSERKER_AURA
};

// A plain input event in window pixels.
struct InputEvent {
    enum class Type { KeyPress, KeyRelease, MouseMove, ButtonPress, ButtonRelease, Other };
    Type type = Type::Other;
    int key = 0;             // toolkit key code; KEY_T steps the focus
    bool shift = false;
    bool auto_repeat = false;
    int button = 0;          // BUTTON_LEFT for the left button
    Vec2 pos;
    static constexpr int KEY_T = 0x54;
    static constexpr int BUTTON_LEFT = 1;
};

// The stage transform of the last pass: origin in px and scale in px per u.
struct StageTransform {
    double ox = 0.0;
    double oy = 74.0;
    double s = 1.0;
    Transform as_transform() const { return {{ox, oy}, {s, s}}; }
};

// One stand-in for the units an ordering routine places: slot, field x,
// back rank.
struct RankedUnit {
    int64_t slot = 0;
    double x = 0.0;
    bool back = false;
};

// What one unit drawing needs (the arguments of the unit drawing, with
// their defaults).
struct UnitDraw {
    Vec2 pos;
    double height = 60.0;
    Color body;
    double hp_frac = 1.0;
    double hp_ghost = 1.0;
    Color hp_col;
    bool down = false;
    std::string class_id = "klinge";
    double facing = 1.0;
    double attack = 0.0;
    std::string hero_id;
    bool moving = false;
    double death_progress = 1.0;
    double hit_progress = -1.0;
    double weiss = 0.0;
    double gang = -1.0;
    std::string attack_clip;
};

// Measured frame: cell size in px and the box of its visible pixels
// (left, top, right and bottom edges, right and bottom exclusive).
struct AlphaBox {
    int cell = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The boxes of every frame of one picture strip, measured at one load (none
// for a frame without visible pixels); no frames when it did not load.
struct AlphaStrip {
    int frames = 0;
    std::vector<std::optional<AlphaBox>> boxes;
};

struct GangState {
    double last_x = 0.0;
    double time = 0.0;
    double phase = 0.0;
    double speed = 0.0;
};

struct FoeSample {
    double x = 0.0;
    double time = -1.0;
    bool walking = false;
};

class ArenaState {
public:
    explicit ArenaState(SimPort& port);

    SimPort& port() { return port_; }
    ViewSettings settings;

    // ---- window and scene inputs
    double window_w = 480.0;
    double window_h = 220.0;
    bool mobile = false;
    // Whether the painted backdrop "bg_japan_2d" is loaded (the scenery sets it).
    bool painted_backdrop = false;

    // ---- state (unit keys: hero slot, or 1000 + foe slot)
    StageTransform buehne;
    // The revive marks placed in this pass (stage units), so that the marks of
    // two downed neighbours stack instead of overlapping; emptied before the
    // heroes are drawn.
    mutable std::vector<Rect> down_marks;
    double motion_time = 0.0;
    double scroll_v = 0.0;
    Ease::Timers shakes, lunge, ruecklauf, recoil, hit_time;
    std::map<int, double> lunge_len, melee_lunge, melee_lunge_y, hp_ghost, down_age, out_age,
        berserker_until, weiss, incoming;
    std::map<int, std::string> attack_clips;
    std::map<int, int> attack_counts;
    std::map<int, GangState> gang;
    std::map<int, bool> moving;  // heroes walking
    std::map<int, FoeSample> foe_last_x;
    std::map<int, int> foe_facing;
    int hover = -1;
    struct { int key = -1; double f = 1.0; } klick_pop;
    struct { Vec2 foot; double half_width = 9.0; double progress = 1.0; Color color; } klick_ring;
    std::vector<TweenHandle> klick_tweens;
    Animator animator;
    int klingenstufe = 0;
    int redraws = 0;      // requested redraws of the view
    int fx_redraws = 0;   // requested redraws of the effect layer

    // ---- stage geometry
    double stage_scale() const;
    static double stage_scale_for(double window_w, double window_h, bool mobile);
    // Top of the status strip's text (its line of size 10 at baseline 125),
    // in window pixels, for a view of that size: what the HUD's bottom-left
    // controls keep clear of.
    static double status_text_top(double window_w, double window_h, bool mobile);
    double stage_ox(double width, double s) const;
    double stage_oy(double s) const;
    // The transform of a pass without camera shake; stored in buehne.
    StageTransform compute_stage(Vec2 shake = {}) ;
    double foot_y() const;
    static double to_px(double field_x);
    std::pair<double, double> sicht_x() const;
    Vec2 dock_kante() const;
    Vec2 bildschirm_zu_buehne(Vec2 screen) const;
    bool hinten_foe(const sim::FoeRecord& foe) const { return foe.ranged; }
    bool hinten_hero(const sim::PartySnapshot& hero) const;
    static std::string kampfart(const sim::FoeRecord& foe);
    double gegner_hoehe(const sim::FoeRecord& foe) const;
    double klick_breite(const sim::FoeRecord& foe) const;
    double treffer_hoehe(int64_t foe_slot, double normal) const;
    static double slot_x(int64_t slot, const std::vector<RankedUnit>& units, int direction,
                         double fallback);
    Vec2 hero_pos(int64_t slot) const;
    Vec2 foe_pos(int64_t slot) const;
    int held_unter(Vec2 p) const;
    int feind_unter(Vec2 p) const;
    int ziel_unter(Vec2 p) const;
    // Keys and clicks that no control took; true when consumed.
    bool handle_input(const InputEvent& ev);
    void klick_gefuehl(int key, Vec2 foot, double height);
    bool klick_pop_an(Canvas& canvas, int key, Vec2 foot) const;
    void klick_pop_aus(Canvas& canvas) const;
    void draw_hover(Canvas& canvas, int key, Vec2 foot, double height) const;
    // Advances the click animations by the frame time.
    void advance_animations(double dt) { animator.advance(dt); }

    // ---- unit motion
    double shake(int key) const;
    double recoil_offset(int key) const;
    double lunge_offset(int key) const;
    double lunge_y_offset(int key) const;
    double ruecklauf_anteil(int key) const;
    static double movement_facing(double previous, double current, double fallback = -1.0);
    bool foe_moving(int64_t slot, double field_x);
    int foe_direction(int64_t slot) const;
    std::pair<double, double> alpha_x_bounds(const std::string& sprite, const std::string& state,
                                             int frame, bool mirrored, double feet_x, double height,
                                             double fallback_half_width);
    static AlphaStrip alpha_messen(const std::string& path);
    // The picture's boxes, measured on its first use and kept (packaged
    // pictures do not change).
    const AlphaStrip& alpha_strip(const std::string& path);
    double melee_contact_offset(int attacker, int target);

    // ---- unit drawing
    void draw_unit(Canvas& canvas, const UnitDraw& u) const;
    // Opacity of a unit standing at stage x: 1 on the stage, fading to 0 over
    // 36 u beyond either edge.
    static double stage_edge_fade(double x);
    bool berserker_active(const sim::PartySnapshot& hero) const;
    void draw_berserker_aura(Canvas& canvas, Vec2 foot, double height, int slot) const;
    void draw_down_state(Canvas& canvas, const sim::PartySnapshot& hero, Vec2 foot,
                         double height) const;
    void draw_grave_ghost(Canvas& canvas, Vec2 foot, double height, double out_age) const;
    double attack_phase(int key) const;
    double gang_phase(int key, double x, double height, const std::string& sprite);
    static double schritt(const std::string& sprite, double height);
    bool gang_laeuft(int key) const;
    // One hero as the pass draws it: hover ring, swollen figure, health bar,
    // hourglass while down; the gravestone once it has been out 2 s.
    void draw_hero(Canvas& canvas, int64_t slot);
    void draw_foe(Canvas& canvas, int64_t slot);
    // Every unit in the stage transform: berserker auras under at most the
    // first two heroes that have one, then the heroes, then the foes.
    void draw_units(Canvas& canvas);
    // The unit drawing's arguments for a hero and a foe of the current views.
    std::optional<UnitDraw> hero_unit(int64_t slot);
    std::optional<UnitDraw> foe_unit(int64_t slot);
    // Visible health share of a hero: HP plus the hits still flying at it.
    double hero_hp_ratio(const sim::PartySnapshot& hero) const;
    bool hero_visually_down(const sim::PartySnapshot& hero) const;
    // The projectile kind a hero shoots, else its class.
    std::string fernwaffe(const sim::PartySnapshot& hero) const;
    // Text with the view's outline.
    void _txt(Canvas& canvas, Vec2 baseline, const std::string& text, double width, double size,
             const Color& color, double outline = 3.0) const;

    static constexpr double INF = std::numeric_limits<double>::infinity();

private:
    std::vector<RankedUnit> party_units(const std::vector<sim::PartySnapshot>& party) const;
    std::vector<RankedUnit> foe_units(const std::vector<sim::FoeRecord>& foes) const;
    SimPort& port_;
    std::map<std::string, AlphaStrip> alpha_bounds_;  // by picture path
};

}  // namespace qv::view
