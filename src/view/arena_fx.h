// ArenaFx: the battle view's reactions to the game's combat signals and the
// short-lived marks they leave (flights, impacts, power drawings, effect
// records, floating texts, particles, loot boxes, the chest and its bubble,
// comets), without any widget. It reads the game through the ArenaState's
// SimPort, changes only cosmetic state, and reaches the parts of the view it
// does not own (camera shake, hit-stop, slashes, stars, rings, kicks, sound)
// through its hooks, which default to doing nothing (sound goes to a
// recorder until an audio output is wired in).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/rng.h"
#include "view/arena_state.h"
#include "view/fx_records.h"
#include "view/pixel_fx_catalog.h"

namespace qv::view {

// Combat cues as they were asked for (key, gain), at least the latest KEPT
// of them: a view without a sound service (captures, benchmarks) asks for
// cues all day, and an unbounded list grew by about 1 MB a game hour.
struct CueRecorder {
    static constexpr std::size_t KEPT = 4096;
    std::vector<std::pair<std::string, double>> cues;
    void play_combat_cue(std::string_view key, double gain) {
        if (cues.size() >= 2 * KEPT) cues.erase(cues.begin(), cues.begin() + std::ptrdiff_t(KEPT));
        cues.emplace_back(key, gain);
    }
};

// The lists and the few values the reactions share with the view's step
// and drawing pass.
struct FxLists {
    std::vector<VfxRecord> vfx;
    std::vector<ParticleRecord> teilchen;
    std::vector<PopRecord> pops;
    std::vector<SparkRecord> sparks;
    std::vector<FlightRecord> flug;
    std::optional<PowerRecord> power;
    std::vector<PowerRecord> powers;
    std::vector<PowerRecord> enemy_powers;
    std::vector<FallenFoeRecord> fallen;
    std::vector<KiriRecord> kiri;
    std::optional<LootBubble> blase;
    double truhe_zeit = 0.0;
    std::vector<CometRecord> kometen;
    double flash = 0.0;
    double wipe = 0.0;
    std::map<std::string, int64_t> ability_uses;
    int64_t boss_schlaege = 0;
    std::string last_wave_key;
    std::string last_event_key;
    bool boss_wave = false;
};

// Where the lists live: each reference names the member that holds it.
struct FxListRefs {
    std::vector<VfxRecord>& vfx;
    std::vector<ParticleRecord>& teilchen;
    std::vector<PopRecord>& pops;
    std::vector<SparkRecord>& sparks;
    std::vector<FlightRecord>& flug;
    std::optional<PowerRecord>& power;
    std::vector<PowerRecord>& powers;
    std::vector<PowerRecord>& enemy_powers;
    std::vector<FallenFoeRecord>& fallen;
    std::vector<KiriRecord>& kiri;
    std::optional<LootBubble>& blase;
    double& truhe_zeit;
    std::vector<CometRecord>& kometen;
    double& flash;
    double& wipe;
    std::map<std::string, int64_t>& ability_uses;
    int64_t& boss_schlaege;
    std::string& last_wave_key;
    std::string& last_event_key;
    bool& boss_wave;

    static FxListRefs of(FxLists& l) {
        return {l.vfx,    l.teilchen, l.pops,  l.sparks,  l.flug,       l.power,         l.powers,
                l.enemy_powers, l.fallen, l.kiri, l.blase, l.truhe_zeit, l.kometen,  l.flash,
                l.wipe,   l.ability_uses, l.boss_schlaege, l.last_wave_key, l.last_event_key, l.boss_wave};
    }
};

class ArenaFx {
    std::unique_ptr<FxLists> own_;  // the lists of an instance without a view; first, so the references below can bind to it

public:
    // Over lists of its own (tests, tools).
    explicit ArenaFx(ArenaState& state, uint64_t seed = 0x5EEDF00Dull);
    // Over the lists of a view.
    ArenaFx(ArenaState& state, FxListRefs lists, uint64_t seed = 0x5EEDF00Dull);
    ArenaFx(const ArenaFx&) = delete;
    ArenaFx& operator=(const ArenaFx&) = delete;

    struct Hooks {
        std::function<void(std::string_view key, double gain)> cue;
        std::function<std::string(std::string_view)> tr;                  // translation
        std::function<double(std::string_view, double size)> measure;       // text width
        std::function<std::pair<double, double>(double size)> extent;     // ascent, descent
        std::function<void(Vec2 pos, double radius, Color c, double life)> ring;
        std::function<void(Vec2 pos, int direction, bool crit, bool foe)> slash;
        std::function<void(Vec2 pos, bool crit, int direction)> star;
        std::function<void(double amount, bool hitstop)> shake;
        std::function<void(double seconds)> hit_stop;
        std::function<void(int key, double amount, int direction)> kick;
        std::function<void()> redraw;
    };
    Hooks hooks;
    CueRecorder recorder;  // where cues go while no `cue` hook is set
    sim::Rng rng;          // the view's own cosmetic randomness

    // ---- effect lists (the view's own, or those of the store below)
    std::vector<VfxRecord>& vfx;
    std::vector<ParticleRecord>& teilchen;
    std::vector<PopRecord>& pops;
    std::vector<SparkRecord>& sparks;
    std::vector<FlightRecord>& flug;
    std::optional<PowerRecord>& power;
    std::vector<PowerRecord>& powers;
    std::vector<PowerRecord>& enemy_powers;
    std::vector<FallenFoeRecord>& fallen;
    std::vector<KiriRecord>& kiri;
    std::optional<LootBubble>& blase;
    double& truhe_zeit;
    std::vector<CometRecord>& kometen;
    double& flash;
    double& wipe;
    std::map<std::string, int64_t>& ability_uses;  // survives clear_overlays
    int64_t& boss_schlaege;
    std::string& last_wave_key;
    std::string& last_event_key;
    bool& boss_wave;

    // ---- reaction state
    std::map<int, double> power_aura_until;    // view time the aura ends
    Color bg = Color::hex("161a16");
    int64_t league_index = 0;
    int64_t ehre = 0;
    double region_fraction = 0.0;
    std::vector<std::string> grade_names;      // read from the game when empty
    std::map<std::string, std::vector<double>> bow_sockets;

    // ---- inputs of the text placement
    Rect meldeband_px;          // HUD toast band, screen px
    int64_t meldeband_zeit = 0; // ms
    Rect health_line_px;        // HUD party health readout, screen px
    int64_t health_line_ms = 0; // ms
    Rect heal_row_px;           // HUD heal buttons, screen px; fresh with the readout
    int64_t now_ms = 0;
    Vec2 view_pos;              // the view's position in the window, px
    bool background_fps = false;  // the frame-rate cap stands at the background rate

    // Reads the wave key, boss flag and league state from the world view.
    void sync_from_world();

    // ---- signal handlers
    void on_hero_attacked(int64_t hero_slot, int64_t foe_slot, int64_t dmg, bool crit);
    void on_foe_attacked(int64_t foe_slot, int64_t hero_slot, int64_t dmg);
    void on_foe_killed(int64_t foe_slot, int64_t gold, int64_t xp);
    void on_power_attack(int64_t hero_slot, const std::string& kind, int64_t total,
                         int64_t targets, int64_t hits);
    void on_hero_leveled(int64_t slot, int64_t level);
    void on_hero_downed(int64_t slot, double revive_seconds);
    void on_hero_revived(int64_t slot);
    void on_party_wiped();
    void on_loot_kept(int64_t grade, int64_t foe_slot);
    void on_loot_found(int64_t grade, const std::string& kind);
    void on_offline_loot(int64_t loot_kept, int64_t loot_grade, int64_t unseen_loot);
    // The same from an offline report (its "loot_kept" and "loot_grade").
    void on_offline_loot(const nlohmann::json& report);
    void on_wave_started(const std::string& league_id, int64_t wave, bool boss, int64_t foe_count);
    void on_wave_cleared(const std::string& league_id, int64_t wave, double seconds, bool record);
    void on_league_changed(const std::string& league_id, int64_t index);

    // ---- reaction helpers
    void impact(const HitRecord& hit);
    void death_fx(Vec2 foot, int64_t gold, bool boss);
    void down_fx(int64_t slot);
    Vec2 bow_origin(int64_t slot, bool foe);
    std::string fernwaffe(int64_t hero_slot) const;
    static Color fern_farbe(std::string_view kind, bool foe);
    static bool is_beam_power(std::string_view kind);
    static Color beam_color(std::string_view kind, bool enemy);
    void beam_impact(PowerRecord& p);
    void fx_einschlag(Vec2 p, const std::string& kind, bool foe, bool crit);
    Color liga_farbe() const;
    static std::string power_label(std::string_view kind);
    std::string foe_name(const std::string& name) const;
    // Adds a flight; beyond the cap the oldest goes without its impact.
    void add_flight(FlightRecord f);
    bool load_bow_sockets(const std::string& json_text);

    // ---- floating texts, particles, loot markers, comets
    void pop(Vec2 p, const std::string& text, Color c, int ziel = -1, int64_t dmg = 0,
             bool wichtig = false, int size = 0, PopLane lane = PopLane::Unit);
    void pops_schritt(double dt);
    double pop_ceiling() const;
    static double pop_anker_x(double x, double w);
    static double popup_x(double middle, double w);
    // `above`/`below`: the text's extent over and under its baseline.
    static double pop_unter_band(double left, double w, double y, const Rect& band, double above = 11,
                                 double below = 0);
    static bool band_aktuell(int64_t stamp_ms, int64_t now_ms);

    // Where the floating texts may stand, in stage units: the highest top of
    // a box, the ceiling of a size-12 text, the foot-line limit, and boxes
    // no text may cross (the HUD's health readout and toast band).
    struct PopSpace {
        double top = 2.0;
        double ceiling = 56.0;
        double floor = 128.0;
        std::vector<Rect> obstacles;
    };
    using PopExtent = std::function<std::pair<double, double>(double size)>;
    // The lowest and highest baseline of a text of that size in its band.
    static std::pair<double, double> pop_lane(PopLane lane, int size, const PopSpace& space, const PopExtent& extent);
    static double pop_drawn_size(const PopRecord& p, bool pop_in);
    // The largest size a text reaches during the rest of its pop-in (its
    // own size once the pop-in is over or drawn without it).
    static double pop_largest_size(const PopRecord& p, bool pop_in);
    // The box a text takes (its pop-in growth at the largest included),
    // without the free room around it.
    static Rect pop_box(const PopRecord& p, const PopExtent& extent, bool pop_in);
    // The same box in two parts: its size, which does not depend on the
    // place, and the box of that size at a place.
    struct PopShape {
        double w = 0, a = 0, bob = 0, h = 0;
    };
    static PopShape pop_shape(const PopRecord& p, const PopExtent& extent, bool pop_in);
    static Rect pop_box_at(const PopShape& shape, Vec2 pos);
    // Places every text in its band so that no two boxes and no box and
    // obstacle meet: banners first (newest first), then callouts, loot
    // finds and unit texts (oldest first, so a placed text keeps its
    // place). A text with no free place is kept but marked `verdeckt`.
    static void lay_out_pops(std::vector<PopRecord>& pops, const PopSpace& space, const PopExtent& extent,
                             bool pop_in);
    PopSpace pop_space() const;
    std::pair<double, double> extent(double size) const;

    void teilchen_spawn(Vec2 p, int count, Color c, double force, int direction = 0);
    Vec2 blasen_anker() const;
    double weg_zum_boss() const;
    void komet_start(const std::string& art, Vec2 ziel, double age, double gross, bool foe);
    static std::pair<double, double> beute_lage(double age, double length = fx::BLASE_ZEIT);

    // ---- effect records and pixel sheets
    void vfx_spawn(Vec2 p, const std::string& art, double life, std::optional<Color> farbe = {},
                   std::optional<double> gross = {});
    bool vfx_spawn_pixel(Vec2 p, const std::string& sheet);
    const PixelFxSheet& pixelfx(const std::string& id) { return sheets_.get(id); }
    PixelFxCache& sheet_cache() { return sheets_; }
    bool pixelfx_active() const;
    static bool is_ground_kind(std::string_view art);

    // Ages every list by the view step, lands flights and retires what ran out.
    void step(double dt);
    // Empties the overlay fields (the power drawings, flash, wipe); keeps
    // the use counts.
    void clear_overlays();

    // ---- drawing (stage units)
    void draw_vfx(Canvas& c, const Texture& flare) const;
    static void ground_ring(Canvas& c, Vec2 p, double r, Color col, double width);
    bool draw_pixelfx_frame(Canvas& c, const std::string& id, double progress, Vec2 anchor,
                            double scale);
    void draw_pixelfx_active(Canvas& c);
    void draw_flights(Canvas& c) const;
    void draw_sparks(Canvas& c, const Texture& flare) const;
    void draw_kiri(Canvas& c) const;
    void draw_kometen(Canvas& c, double top_y);
    void draw_blasen(Canvas& c) const;
    void draw_pops(Canvas& c) const;

    std::string tr(std::string_view text) const;
    double measure(std::string_view text, double size) const;

private:
    void cue(std::string_view key, double gain);
    void shake(double amount, bool hitstop);
    void ring(Vec2 p, double r, Color c, double life);
    std::optional<sim::FoeRecord> foe(int64_t slot) const;
    std::optional<sim::PartySnapshot> hero(int64_t slot) const;
    void draw_procedural(Canvas& c, const VfxRecord& r, const Texture& flare) const;

    ArenaFx(ArenaState& state, FxListRefs lists, std::unique_ptr<FxLists>&& own, uint64_t seed);
    ArenaFx(ArenaState& state, std::unique_ptr<FxLists>&& own, uint64_t seed);
    ArenaState& st_;
    PixelFxCache sheets_;
    std::map<std::string, Texture> comet_pics_;
    std::map<std::string, bool> cast_sheets_;
};

}  // namespace qv::view
