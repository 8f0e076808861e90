// The whole state of one game and its rules. One live core belongs to the Sim
// facade; tools and the replay verifier make private ones. Every change from
// outside arrives through apply_input, which checks, applies and logs it.
//
// The rules live in several files, one per concern:
//   sim_core.cpp       construction, new game, starter choice, reset, lives,
//                      revive ladder, loot uids
//   commands.cpp       INPUT_SIGNATURES, argument normaliser, apply_input
//   sim_tick.cpp       the order of one tick, fast forward
//   sim_state_json.cpp _stand, checkpoint, to_save, the save stamp
//   the fight, economy, item, achievement, save and offline rules live in
//                      the files that each block below names
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/command_signature.h"
#include "sim/data_tables.h"
#include "sim/det_math.h"
#include "sim/loot_records.h"
#include "sim/records.h"
#include "sim/rng.h"
#include "sim/sim_host.h"
#include "sim/sim_signals.h"
#include "sim/snapshot_records.h"
#include "sim/stat_memo.h"

namespace qv::sim {

// Every state field of a game with its start value. A fresh core holds these;
// a real new game returns to them before it sets a game up, so nothing of an
// earlier game or a refused save image survives. A new field added here is
// reset with the rest; list it in sim_state_json.cpp to carry it in the save
// image and the checkpoint.
struct SimState {
    // ---- Tick and commands
    int64_t sim_tick = 0;
    std::deque<InputLogEntry> input_log;
    int64_t seed_value = 0;
    Rng rng;

    // ---- Progress and flow
    int64_t league = 0;
    int64_t wave = 1;
    int64_t encounter_in_wave = 1;
    int64_t honor = 0;
    int64_t best_league = 0;
    int64_t best_stage = 0;
    std::map<std::string, double> best_times;  // time-stage key -> seconds
    std::string _attempt_stage;
    double _attempt_seconds = -1.0;  // -1 = not timed
    double playtime = 0.0;
    bool _paused = false;
    bool starter_selection_pending = false;
    bool boss_halten = false;
    int64_t focus_slot = -1;
    bool _in_danger = false;
    double _danger_timer = 0.0;
    bool _holt_nach = false;  // an offline catch-up is running

    // ---- Foes and the running wave
    std::vector<FoeRecord> foes;
    int64_t _wave_initial_foes = 0;
    bool _reinforcements_done = true;
    bool _reinforcements_planned = false;
    int64_t _wave_gold = 0;
    int64_t deaths = 0;
    std::map<std::string, int64_t> deaths_by_stage;
    std::string _boss_pity_stage;
    int64_t _boss_pity_failures = 0;
    double _boss_pity_last_drop_playtime = -1.0;
    std::string _wipe_streak_stage;
    int64_t _wipe_streak = 0;

    // ---- The current attempt (what a defeat takes back)
    int64_t attempt_gold = 0;
    std::vector<std::string> attempt_loot;  // uids
    std::map<std::string, int64_t> attempt_gems;
    int64_t attempt_tamahagane = 0;

    // ---- Economy and counters
    int64_t gold = 0;
    int64_t tamahagane = 0;
    std::map<std::string, int64_t> gems;
    double _gold_rest = 0.0;
    std::map<std::string, double> _xp_rest;  // hero id -> fraction
    int64_t kills = 0;
    int64_t waves = 0;
    int64_t gold_earned = 0;
    int64_t power_attacks = 0;
    int64_t power_released = 0;
    int64_t equipment_bought = 0;
    int64_t cards_taken = 0;
    int64_t loot_found = 0;
    int64_t loot_worn = 0;
    int64_t heal_uses = 0;
    int64_t auto_revives = 0;
    int64_t revive_uses = 0;

    // ---- Heroes and upgrades
    std::vector<std::string> unlocked;
    std::vector<HeroRecord> party;
    std::map<std::string, HeroRecord> bench;
    std::map<std::string, UnavailableHero> unavailable_heroes;
    std::map<std::string, std::vector<std::string>> formation_presets;  // "0".."2"
    std::map<std::string, int64_t> equipment;    // slot id -> tier index
    std::map<std::string, int64_t> dojo_levels;  // building id -> level
    std::map<std::string, int64_t> mastery_ranks;
    int64_t mastery_level_ups = 0;
    int64_t _last_band = -1;

    // ---- Items
    std::vector<LootItem> loot;
    std::vector<LootItem> stash;
    std::vector<SoldEntry> sold_loot;
    EquipmentSets equipment_sets;
    int64_t next_loot_uid = 1;
    std::vector<std::string> bound_server_ids;

    // ---- Achievements and journal
    std::vector<std::string> earned;
    std::vector<std::string> rewards_claimed;
    std::vector<std::string> chapter_rewards_claimed;
    std::set<std::string> _earned_set;
    int64_t _ach_countdown = 0;
    // Per entry of achievement_defs(): its stat's index in STAT_NAMES (-1 when
    // none) and whether its id is in _earned_set; _ach_slots_for is the size
    // of _earned_set they were taken at. Rebuilt by the check when either size
    // differs; cleared wherever _earned_set is. Not saved: derived.
    static constexpr std::size_t STAT_COUNT = 20;  // STAT_NAMES' length
    struct AchievementSlot {
        int8_t stat = -1;
        bool earned = false;
    };
    std::vector<AchievementSlot> _ach_slots;
    std::size_t _ach_slots_for = 0;
    // Per stat (index + 1; 0 for entries without one) the smallest target
    // among the open entries of _ach_slots, -inf where a target is NaN:
    // while every stat is below its floor the check earns nothing and skips
    // the walk. Taken from _ach_slots after each walk (valid while the slots
    // are: a clearing of the slots is seen by their size).
    std::array<double, STAT_COUNT + 1> _ach_floor{};
    bool _ach_floor_taken = false;
    std::vector<ChronicleEntry> chronicle;

    // ---- Save stamps and catch-up
    int64_t _last_saved_unix = 0;
    int64_t _saved_at_boden = 0;
    int64_t standby_schuld = 0;
    double _offline_rest = 0.0;
    double _offline_gesamt = 0.0;
    double _offline_dt = 0.05;
    StateJson _offline_before = StateJson::object();
    double _offline_away = 0.0;
    double _offline_capped = 0.0;
    int64_t _offline_gold_delta = 0;
    int64_t _offline_kills_delta = 0;
    int64_t _offline_honor_delta = 0;
    std::vector<LootItem> _offline_loot;
    int64_t _offline_lager = 0;
    int64_t _offline_gems = 0;
};

class CoreDoor;

class SimCore : public SimState {
    // The tools' door reaches the league step past the boss (a test runs
    // the Master league's end without playing it).
    friend class CoreDoor;

public:
    // ---- Constants
    static constexpr int64_t SAVE_VERSION = 2;
    static constexpr std::string_view SIM_VERSION = "595adafa72795d78";
    static constexpr std::size_t INPUT_LOG_MAX = 5000;
    static constexpr std::size_t SOLD_LOOT_MAX = 20;
    static constexpr int64_t TAMAHAGANE_MAX = 1'000'000'000;
    static constexpr int64_t GEM_MAX = 999;
    static constexpr std::size_t CHRONICLE_MAX = 40;
    static constexpr std::array<std::string_view, 3> ARTEN = {"blade", "guard", "ki"};
    static constexpr int64_t SAFE_MAX = ::qv::sim::SAFE_MAX;
    static constexpr int64_t ACH_CHECK_TICKS = 10;
    // Every command, in table order (the table is in command_table.h).
    static const std::span<const CommandSignature> INPUT_SIGNATURES;

    // A core that emits nowhere and tells nobody (replay verifier, background
    // reload).
    explicit SimCore(const SimEnv& env);
    // A core that emits on `signals` and, with a host, tells it what happens
    // (a facade's own core).
    SimCore(const SimEnv& env, SimSignals& signals, CoreHost* host = nullptr);
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    // ---- Links
    DataTables d;
    const SimEnv& env() const { return env_; }
    // Where this core's signals go: the set it was given, or a private set
    // when it has none or is muted.
    SimSignals& sig() { return signals_ != nullptr && !muted_ ? *signals_ : muted_signals_; }
    bool muted() const { return signals_ == nullptr || muted_; }

    // ---- Driver fields (not part of a game: survive a new game)
    bool _im_takt = false;          // a tick is running
    int64_t eingaben_im_takt = 0;   // commands that arrived during a tick

    // ---- Command layer (commands.cpp)
    // The command's result, or nullopt when it is rejected (unknown name,
    // wrong count or kind of arguments): a rejected command is neither
    // applied nor logged.
    std::optional<StateJson> apply_input(std::string_view name, const StateJson& args);
    static const CommandSignature* find_command(std::string_view name);
    // The arguments normalised to their codes, or nullopt on a mismatch.
    static std::optional<StateJson> normalize_args(const CommandSignature& sig, const StateJson& args);

    // ---- Start of a game (sim_core.cpp)
    // Loads the save through `loader` or starts a new game, spawns the first
    // encounter and pauses a game that waits for its starter.
    void load_or_start_new(SaveLoader* loader = nullptr);
    bool choose_starter(const std::string& hero_id);
    void debug_reset(int64_t seed);
    // Takes the party hero at the slot out of the fight as if its last life
    // were lost (no auto-revive); false for a slot that holds no hero.
    bool debug_mark_out(int64_t slot);
    HeroRecord _make_hero(const Json& definition);
    // True once load_or_start_new has started a new game (not loaded a save).
    bool started_new_game() const { return started_new_; }

    // ---- Lives, revives, loot uids (sim_core.cpp)
    int64_t hero_lives() const;
    double hero_life_loss_cooldown() const;
    int64_t auto_revive_cap() const;
    int64_t revive_hero_cost() const;
    int64_t revive_hero_cost_for(int64_t uses) const;
    std::string _allocate_loot_uid();
    static bool _valid_loot_uid(const StateJson& value);
    static bool _valid_loot_uid(const std::string& value);
    static bool _valid_loot_uid(const char* value) { return _valid_loot_uid(std::string(value)); }

    // ---- Stages (sim_core.cpp)
    int64_t waves_per_league() const { return d.waves_per_league(); }
    // league × (W + 1) + wave.
    int64_t stage_now() const;

    // ---- Ticks (sim_tick.cpp)
    // Steps per second and the step length: max(1, "tick/hz") and its inverse.
    // The facade, the fast forward and the catch-up all step by this.
    double tick_hz() const;
    double tick_dt() const;
    void tick(double dt);
    void _tick_body(double dt);
    // Ends the fight's stat memos (stat_memo.h): for code that wrote state
    // fields directly rather than through apply_input or a load.
    void stat_inputs_changed() { _stat_event(); }
    // The stat memos' serial: while it and the data generation stay, no stat
    // input has changed (stat_memo.h).
    uint64_t stat_serial() const { return _memo.serial; }
    // Runs the whole part of seconds ÷ step ticks back to back (step <= 0:
    // tick_dt()); no command, not logged. Returns the number of ticks run.
    int64_t fast_forward(double seconds, double step = 0.0);
    // The same run as an offline catch-up runs its ticks: pause ignored, no
    // danger, downs cost no lives, view signals held back (a tool's estimate).
    int64_t fast_forward_as_catch_up(double seconds);
    // The number of ticks fast_forward(seconds, step) runs (0 for NaN, a
    // negative or a too large count), and running exactly `count` of them.
    int64_t fast_forward_count(double seconds, double step = 0.0) const;
    void run_ticks(int64_t count, double step = 0.0);

    // ---- save image, repair, offline (save_*.cpp, offline.cpp) ----
    // The image and the checkpoint (sim_state_json.cpp, save_image.cpp).
    // Reals that are not finite never leave in an image or a checkpoint: they
    // are logged and replaced (save_image.cpp), so the file stays loadable.
    StateJson _stand();
    StateJson checkpoint();
    // The checkpoint without "saved_at" and without touching the stamp floor:
    // what the state hash reads.
    StateJson checkpoint_without_stamp() const;
    StateJson to_save();
    int64_t saved_at_fuer_stand();
    // Replaces every non-finite real in value by 0.0 (a best time by dropping
    // it) and logs each one with its path; returns how many were replaced.
    int64_t _finite_image(StateJson& value) const;

    // Loading (save_restore.cpp). Both are transactional: the load runs over
    // this core's state and data tables with its signals held back and a
    // copy of the state kept aside; a refusal at any step puts that copy
    // back (the same state hash) and emits nothing, a success emits the
    // load's signals (loot_seen_changed, the back-pay gold_changed) on this
    // core's facade afterwards and tells the facade that another game is
    // loaded (its running segment is forgotten).
    bool from_save(const StateJson& image);
    bool restore_checkpoint(const StateJson& checkpoint);
    // The full path (save_refuse.cpp, save_repair.cpp).
    void _frische_heldendaten();
    void _saeubere_traeger();

    // Offline catch-up (offline.cpp).
    StateJson apply_offline_progress(int64_t budget_ms = 0, double replay_span = -1.0, int64_t step_cap = -1);
    bool offline_weiter(int64_t budget_ms = 0, int64_t step_cap = -1);
    double offline_rest() const;
    double offline_anteil() const;
    // The report of the last catch-up this core finished (empty before one).
    const StateJson& offline_report() const { return last_report_; }

private:
    struct LoadNotes {
        int64_t backpay_gold = 0;            // gold the back-pay added
        std::vector<std::string> warnings;  // logged only when the load succeeds
    };
    bool _load_transaction(const StateJson& record, bool (SimCore::*step)(const StateJson&));
    bool _from_save_entry(const StateJson& image);
    bool _restore_checkpoint_entry(const StateJson& checkpoint);
    // The restore on a scratch copy inside a load: rolled back on refusal so
    // the image can still take the full path.
    bool _restore_checkpoint_scratch(const StateJson& checkpoint);
    // The stored image brought to SAVE_VERSION (save_migrate.cpp): the image
    // itself when it is current, else a migrated copy held in `storage`.
    const StateJson& _migrated_image(const StateJson& image, StateJson& storage) const;
    bool _load_full_path(const StateJson& image);
    bool _full_path_refused(const StateJson& image) const;
    bool _hero_refused(const StateJson& hero) const;
    bool _loot_refused(const StateJson& image) const;
    bool _attempt_refused(const StateJson& image) const;
    // Uid counter derived from every uid of the image (repair 26); nullopt
    // when it would pass the uid ceiling.
    std::optional<int64_t> _derived_uid_counter(const StateJson& image) const;
    void _take_progress(const StateJson& image);
    bool _take_best_stage(const StateJson& image);
    void _take_counters(const StateJson& image);
    void _take_upgrades(const StateJson& image);
    void _take_heroes(const StateJson& image);
    std::vector<HeroRecord> _take_party_limits();
    void _take_unavailable(const StateJson& image);
    void _set_aside_missing();
    void _fill_empty_party();
    void _restore_all_out_party(const StateJson& image);
    bool _take_items(const StateJson& image, int64_t uid_counter);
    void _take_stamps(const StateJson& image);
    HeroRecord _read_hero(const StateJson& stored) const;
    void _offline_abschluss();
    LoadNotes* load_notes_ = nullptr;
    bool offline_from_replay_ = false;  // the running catch-up came with a given span
    StateJson last_report_ = StateJson::object();  // the last report of a core without facade

public:
    // ---- end save ----

    // ---- Commands handled by the command layer itself (commands.cpp)
    bool set_loot_locked(int64_t index, bool locked);
    bool set_boss_hold(bool on);
    bool set_paused(bool paused);

    // ---- fight rules: hero stats (stats.cpp), mastery and elements (mastery.cpp), journal
    //      (journal.cpp), waves (waves.cpp), combat (combat.cpp), powers (powers.cpp), the
    //      attempt helpers (attempt.cpp); the item, training and engraving effects they read
    //      are defined by the item rules (see the items block) and training.cpp ----
    using ItemList = std::vector<LootItem>;

    // Stats (items: a substitute inventory for previews; nullptr = the live one).
    double hero_hp_max(const HeroRecord& hero, const ItemList* items = nullptr) const;
    double hero_damage(const HeroRecord& hero, const ItemList* items = nullptr) const;
    double hero_ki_rate(const HeroRecord& hero, const ItemList* items = nullptr) const;
    double hero_cooldown(const HeroRecord& hero) const;
    // nullptr: only the party-wide parts count.
    double crit_chance(const HeroRecord* hero) const;
    double hero_crit_chance(const std::string& hero_id) const;
    int64_t xp_needed(const HeroRecord& hero) const;
    std::string honor_title() const;
    double honor_mult() const;
    int64_t harmony_band() const;
    double harmony_mult() const;
    int64_t synergy_classes() const;
    double synergy_mult() const;
    int64_t equipment_cap(const std::string& slot_id) const;
    int64_t dojo_cap(const std::string& building_id) const;
    int64_t heal_wave_cost() const;
    int64_t heal_focus_cost() const;
    bool marching() const;
    double foe_cooldown(bool is_boss) const;
    StateJson element_synergies() const;
    double _dojo_flat(std::string_view building) const;
    double _dojo_bonus(std::string_view building) const;
    double _dojo_bonus_for(const HeroRecord& hero, std::string_view building) const;
    bool _favours(const HeroRecord& hero, std::string_view building) const;
    double _mastery_bonus(std::string_view effect) const;
    double _element_bonus(const HeroRecord* hero, std::string_view effect) const;
    double _element_synergy_bonus(std::string_view effect) const;
    double _scaled_honor() const;
    // Foes' honour scale: "honor/foe_scale_per_honor" ^ scaled honour.
    double _foe_scale() const;
    double _tier_value(std::string_view slot, double fallback) const;
    bool _is_ranged_class(const HeroRecord& hero) const;
    double _anchor_x(int64_t party_slot, const HeroRecord& hero) const;
    double _anchor_x(int64_t party_slot, bool ranged) const;
    struct BossFloors {
        double hp = 0.0;
        double damage = 0.0;
    };
    BossFloors _boss_threat(double boss_cooldown) const;
    double _wave_hp_floor(int64_t foe_count) const;
    void _refresh_hp();
    // A party hero by id, else a bench hero whose id is unlocked; nullptr for none.
    const HeroRecord* _find_hero(std::string_view hero_id) const;
    HeroRecord* _find_hero_mut(std::string_view hero_id);

    // Mastery and element runes.
    StateJson mastery() const;
    bool raise_mastery(const std::string& node_id);
    StateJson elements(const std::string& hero_id) const;
    bool raise_element(const std::string& hero_id, const std::string& branch);
    int64_t element_reset_cost(const std::string& hero_id) const;
    bool reset_elements(const std::string& hero_id);
    void _sanitize_elements(HeroRecord& hero) const;
    int64_t _mastery_points_free() const;
    int64_t _element_points(const HeroRecord& hero) const;

    // Journal.
    void note(const std::string& text, const StateJson& args = StateJson::array());

    // Waves and league progress.
    void _spawn_wave(bool preserve_attempt = false);
    void _next_wave();
    bool _maybe_reinforce();
    std::string encounter_event() const;
    std::string encounter_event(int64_t encounter) const;
    int64_t pacing_variant_index() const;
    int64_t pacing_variant_index(int64_t wave_number) const;
    int64_t encounters_for(int64_t league_index, int64_t wave_number) const;
    bool _is_midboss_wave() const;
    std::string _time_stage(int64_t league_index, int64_t wave_number) const;
    double best_time(int64_t league_index, int64_t wave_number) const;
    struct Beat {
        int64_t count = 0;
        double pause = 0.0;
    };
    Beat _pacing_beat() const;
    const Json* _pacing_liga() const;
    const Json& _pacing_muster(const Json& league_entry) const;
    double _ereignis_wert(std::string_view type, std::string_view key, double fallback) const;
    void _ereignis_anwenden(const std::string& event);
    std::string _bild_fuer(const Json& archetype);

    // Combat.
    void _tick_heroes(double dt);
    void _tick_foes(double dt);
    void _tick_danger(double dt);
    void _hero_strike(int64_t party_slot);
    std::vector<int64_t> _alive_indices() const;
    void _down_hero(int64_t party_slot);
    void _restore_hero(int64_t party_slot, bool prepaid = false);
    double _hero_revive_seconds() const;
    void _wipe();
    void _boss_pity_failure();
    // Kills the foe at this index of `foes`; true when that cleared the encounter
    // (the next one has spawned).
    bool _kill_foe(int64_t foe_index);
    // Index in `foes` of the focus target or the first foe, -1 when none stands;
    // clears a focus whose foe is gone.
    int64_t _focus_or_first();
    int64_t _foe_index_of_slot(int64_t foe_slot) const;
    int64_t set_focus(int64_t foe_slot);

    // Power attacks and skills.
    std::string power_kind_of(const HeroRecord& hero) const;
    std::vector<std::string> skill_pool(const HeroRecord& hero) const;
    int64_t skill_slot_count(const HeroRecord& hero) const;
    // Tier records: id, name, from_rank, min_level, last_level.
    StateJson skill_tiers() const;
    StateJson skill_tier_for_rank(int64_t rank) const;    // empty record for none
    StateJson skill_tier_for_level(int64_t level) const;  // empty record for none
    StateJson skill_slots_info(const std::string& hero_id) const;
    StateJson set_skill_slot(const std::string& hero_id, int64_t slot, const std::string& kind);
    bool release_power(int64_t party_slot);
    int64_t release_all_power();
    std::string _next_power_kind(const HeroRecord& hero, double strength) const;
    void _release_power(int64_t party_slot, double strength);
    void _power_strike(int64_t party_slot, double strength);
    void _sanitize_skill_slots(HeroRecord& hero) const;

    // The attempt: spending lowers its figures (never below 0); working on a
    // piece secures it; selling a listed piece moves its proceeds into it.
    bool _spend_gold(int64_t amount);
    bool _spend_tamahagane(int64_t amount);
    void _secure_loot(const std::string& uid);
    void _sold_attempt(const std::string& uid, int64_t gold_gain, int64_t tamahagane_gain);

    // What the stats and the fight read of items (loot.cpp, drops.cpp,
    // convert.cpp) and of training (training.cpp).
    double _loot_mult(const HeroRecord& hero, std::string_view kind, const ItemList* items = nullptr) const;
    double _affix_bonus(const HeroRecord& hero, std::string_view stat, const ItemList* items = nullptr) const;
    // _loot_mult(hero, kind, items) and _affix_bonus(hero, stat, items) from
    // one walk over the pieces (hero_hp_max needs both).
    struct WornParts {
        double mult = 1.0;
        double bonus = 0.0;
    };
    WornParts _worn_parts(const HeroRecord& hero, std::string_view kind, std::string_view stat,
                          const ItemList* items) const;
    void _add_piece_bonus(const LootItem& piece, std::string_view stat, double grades, double& sum) const;
    double _card_mult(const HeroRecord& hero, std::string_view kind) const;
    double _fighter_upgrade_mult(const HeroRecord& hero, std::string_view path) const;
    double _gravur_bonus(std::string_view stat, std::string_view hero_id = {}) const;
    double _inschrift_bonus(std::string_view stat, std::string_view hero_id = {}) const;
    void _beute(bool is_boss, int64_t foe_slot = -1, int64_t forced_grade = -1);
    int64_t _wuerfle_grad();

private:
    // Balance sections the stats read on every computation, parsed once per
    // balance generation (the data never change otherwise), and the honour
    // factors for the current honour. Pure memos: results are bit-identical
    // to reading the records each time.
    struct FightData;
    // The stats ask dozens of times a tick: the check is inline, the
    // rebuild (new generation) is not.
    const FightData& _fd() const {
        if (fd_ != nullptr && fd_generation_ == d.balance_generation()) return *fd_;
        return _fd_rebuild();
    }
    const FightData& _fd_rebuild() const;
    mutable std::shared_ptr<FightData> fd_;
    mutable uint64_t fd_generation_ = 0;  // fd_->generation, readable here

    // The stat memos (their types and validity: stat_memo.h).
    StatMemos _memo;
    void _stat_event() { ++_memo.serial; }
    double _party_hp_max(std::size_t slot);
    double _party_hp_total();
    HpShared _hp_shared() const;
    double _hero_hp_max_from(const HeroRecord& hero, const ItemList* items, const HpShared& shared) const;
    double _element_branch_sum(const HeroRecord& hero, std::string_view effect) const;
    // The facts for the current serial, or nullptr outside a tick.
    TickFacts* _facts() const;
    // The facts of a party hero, or nullptr outside a tick or for a hero not
    // in the party.
    SlotFacts* _slot_facts(const HeroRecord& hero) const;
    // The live inventory's pieces the party hero holds (SlotFacts::worn);
    // nullptr outside a tick or for a hero outside the party.
    const std::vector<uint32_t>* _worn_indices(const HeroRecord& hero) const;
    // Calls fn(piece) for each piece of `items` (the live inventory when
    // nullptr) the hero holds, in list order, until fn returns false.
    template <class Fn>
    void _each_worn(const HeroRecord& hero, const ItemList* items, Fn&& fn) const;
    // The facts of party[slot] as a value (read anew outside a tick); the
    // check is inline, the reading is not.
    SlotFacts _slot_facts_at(std::size_t slot) const {
        const TickFacts& t = _memo.tick;
        if (_im_takt && t.serial == _memo.serial && t.generation == d.balance_generation() && slot < t.slots.size() &&
            t.slots[slot].hero == &party[slot]) {
#ifndef NDEBUG
            _check_slot_facts(t.slots[slot]);
#endif
            return t.slots[slot];
        }
        return _slot_facts_of(party[slot]);
    }
    SlotFacts _slot_facts_of(const HeroRecord& hero) const;
    void _read_slot_facts(const HeroRecord& hero, SlotFacts& facts) const;
    void _check_slot_facts(const SlotFacts& facts) const;
    // One strike stat through the facts: `read` when not known yet or
    // outside a tick.
    template <class Read>
    double _strike_stat(const HeroRecord& hero, double SlotFacts::*field, uint8_t bit, Read read) const;
    double _hero_damage_read(const HeroRecord& hero, const ItemList* items) const;
    double _hero_cooldown_read(const HeroRecord& hero) const;
    double _crit_chance_read(const HeroRecord* hero) const;
    double _hero_ki_rate_read(const HeroRecord& hero, const ItemList* items) const;
    double _dojo_flat(Dojo building) const;
    bool _favours(const HeroRecord& hero, Dojo building) const;
    double _dojo_bonus_for(const HeroRecord& hero, Dojo building) const;

    struct SpawnPlan;
    struct FoeLine;
    struct SkillTier;
    FoeRecord _make_foe(const SpawnPlan& plan, int64_t index);
    std::pair<int64_t, int64_t> _foe_count_range(const Json& league_record) const;
    void _begin_attempt();
    void _record_best_time();
    void _first_clear();
    void _past_boss();
    bool _walks_like_mage(const HeroRecord& hero) const;
    bool _stands(int64_t party_slot) const;
    void _flee_treasure(double dt);
    bool _foe_move(FoeRecord& foe, const FoeLine& line, double dt);
    int64_t _foe_target(const FoeRecord& foe, const FoeLine& line);
    void _foe_attack(FoeRecord& foe, int64_t target);
    int64_t _take_back_attempt_loot();
    int64_t _pay_kill_gold(const FoeRecord& foe);
    void _gain_xp(int64_t party_slot, int64_t foe_xp);
    std::vector<SkillTier> _skill_tier_list() const;
    const Json& _attack_spec(std::string_view kind) const;
    bool _power_kind_exists(std::string_view kind) const;
    std::string _slot_kind(const HeroRecord& hero, int64_t slot) const;
    std::vector<std::string> _active_skills(const HeroRecord& hero) const;
    std::vector<int64_t> _power_targets(int64_t focus_index, int64_t count) const;
    const Json& _mastery_nodes() const;
    const Json& _element_branches() const;

public:
    // ---- end fight rules ----

    // ---- achievements (achievements.cpp) ----
    // The counters achievements compare with their targets.
    static constexpr std::array<std::string_view, STAT_COUNT> STAT_NAMES = {
        "kills",          "waves",       "honor",      "gold_earned",      "power_attacks",
        "power_released", "cards_taken", "loot_found", "loot_worn",        "equipment_total",
        "heroes",         "party_size",  "level_max",  "playtime_minutes", "dojo_total",
        "heal_uses",      "revive_uses", "auto_revives", "best_league",    "best_stage"};
    // Counts down each fighting tick; every ACH_CHECK_TICKS-th tick compares
    // every open achievement with its stat, earns and pays what is reached.
    void _check_achievements();
    bool _ach_floors_hold(const std::vector<AchievementDef>& defs) const;
    void _take_ach_floors(const std::vector<AchievementDef>& defs);
    // The stat's value; 0 for a name outside STAT_NAMES.
    int64_t _stat(std::string_view name) const;
    // The same by index in STAT_NAMES; 0 outside it.
    int64_t _stat_at(int index) const;
    static RewardRecord reward_of(const Json& definition);
    // Pays the reward once per id (a zero reward when the id is empty or was
    // paid); the gold and tamahagane added count as the attempt's gains.
    RewardRecord _pay_reward(const Json& definition, bool with_journal);
    // Back-pay for earned ids whose reward was never paid, within the caps;
    // the save loader calls it after rebuilding the state from an image.
    void _pay_pending_rewards();
    // The open achievements, highest progress first, at most count of them.
    std::vector<GoalEntry> next_goals(int64_t count = 5) const;
    // A copy of the achievement entry with that id, an empty record for none.
    Json achievement(const std::string& id) const;
    // ---- end achievements ----

    // ---- economy and roster, training, snapshots, loadout ----
    //   economy.cpp    equipment tiers, dojo levels, heals, revives, travel,
    //                  boss challenge, chapter rewards
    //   roster.cpp     recruiting, party swaps, formation presets, hero gates
    //   training.cpp   training cards, fighter upgrades, their multipliers
    //   sim_snapshots.cpp the read views of party, foes, economy, world,
    //                  equipment, dojo and roster
    //   loadout.cpp    the loadout export, its code and its strength
    // Every command returns false (or 0) and changes nothing when refused.
    bool buy_equipment(const std::string& slot_id);
    bool upgrade_dojo(const std::string& building_id);
    // Price of the building's next level; -1 for a building missing from the data.
    int64_t dojo_level_cost(const std::string& building_id) const;
    bool use_heal_wave();
    bool use_heal_focus();
    bool revive_hero(int64_t party_slot);
    bool buy_auto_revives(int64_t amount);
    // Sum of the revive ladder prices of the next `amount` revives.
    int64_t auto_revives_cost(int64_t amount) const;
    bool challenge_boss();
    bool travel_to(int64_t league_index, int64_t wave_number);
    int64_t claim_chapter_reward(int64_t league_index);
    int64_t chapter_reward_value(int64_t league_index) const;
    bool chapter_reward_claimed(int64_t league_index) const;
    bool chapter_reward_claimable(int64_t league_index) const;
    // The material of the harmony band; "?" without a material list.
    std::string harmony_material() const;

    bool unlock_hero(const std::string& hero_id);
    // The hero recruit_next_hero takes: the first locked hero of the hero
    // list whose gate is open; "" when there is none.
    std::string next_recruit() const;
    bool recruit_next_hero();
    bool swap_party_member(int64_t party_slot, const std::string& hero_id);
    bool save_formation(int64_t preset);
    bool clear_formation(int64_t preset);
    bool can_apply_formation(int64_t preset) const;
    bool apply_formation(int64_t preset);
    HeroGate hero_gate(const std::string& hero_id) const;
    HeroGate hero_gate_of(const Json& definition) const;
    bool _hero_gate_ok(const Json& definition) const { return hero_gate_of(definition).ok; }
    // Highest level among party and bench heroes, 0 with none.
    int64_t highest_hero_level() const;

    TrainingGate training_gate(const std::string& hero_id, const std::string& kind) const;
    std::optional<TrainingPreview> hero_training_preview(const std::string& hero_id, const std::string& kind) const;
    std::optional<TrainingPreview> training_preview(int64_t party_slot, const std::string& kind) const;
    bool train_hero(const std::string& hero_id, const std::string& kind);
    bool take_card(int64_t party_slot, const std::string& kind);
    std::optional<FighterUpgradeOffer> fighter_upgrade_offer(const std::string& hero_id, const std::string& path) const;
    bool buy_fighter_upgrade(const std::string& hero_id, const std::string& path);
    // A hero's rank in a card kind or on an upgrade path (0 when unset).
    static int64_t _card_rank(const HeroRecord& hero, std::string_view kind);
    static int64_t _upgrade_rank(const HeroRecord& hero, std::string_view path);

    // Party in slot order, then (with_bench) the bench heroes with slot -1.
    std::vector<PartySnapshot> party_snapshot(bool with_bench = false) const;
    PartySnapshot hero_snapshot(const HeroRecord& hero, int64_t slot) const;
    // Makes `list` equal to party_snapshot(false), writing over its entries.
    // With `derived_kept` (the list was made by this core at the current stat
    // serial and data generation) an entry of the same hero, class and level
    // keeps its derived fields (hero_snapshot_derived) and only the fields
    // read straight from the record are written.
    void refresh_party_snapshot(std::vector<PartySnapshot>& list, bool derived_kept) const;
    // The fields of a hero's view read straight from its record: they change
    // from step to step.
    void hero_snapshot_live(const HeroRecord& hero, int64_t slot, PartySnapshot& out) const;
    // The fields worked out from stat inputs (xp needed, worn kinds, power,
    // favoured building, the stats, the lives): they hold while the stat
    // serial, the data and the hero's class and level stay.
    void hero_snapshot_derived(const HeroRecord& hero, PartySnapshot& out) const;
    // The party or bench hero with that id; nullopt when not recruited.
    std::optional<PartySnapshot> hero_details(const std::string& hero_id) const;
    std::vector<FoeRecord> foes_snapshot() const;
    EconomySnapshot economy_snapshot() const;
    // Writes the economy fields that change from step to step (the purse,
    // the counts, the play time); the others hold while the stat serial, the
    // data, the honour, the league, the best stage and the revives used stay.
    void economy_snapshot_live(EconomySnapshot& out) const;
    // `same_stage`, a view of this core at the same league, wave, encounter,
    // honour, seed and data, gives the fields only those decide (the league's
    // names and tint, the wave's kind, event and pacing) without reading the
    // records again.
    WorldSnapshot world_snapshot(const WorldSnapshot* same_stage = nullptr) const;
    EquipmentSnapshot equipment_snapshot() const;
    MaterialVaultView material_vault() const;
    DojoSnapshot dojo_snapshot() const;
    std::vector<RosterEntry> roster_snapshot() const;
    int64_t dojo_visual_tier() const;
    // The translated effect line of a dojo building with its value filled in.
    std::string _dojo_effect_text(const std::string& effect, double per_level, int64_t level) const;

    // Bounds of a loadout code from outside: the unpacked JSON text, the code
    // itself (gzip never grows 64 KiB by much, and Base64 adds a third, so
    // 128 KiB leaves room for line breaks), and the nesting of the JSON.
    static constexpr std::size_t LOADOUT_MAX_BYTES = 65536;
    static constexpr std::size_t LOADOUT_MAX_CODE = 131072;
    static constexpr int LOADOUT_MAX_DEPTH = 16;
    Loadout export_loadout() const;
    std::string loadout_code() const;
    // The record a code unpacks to; an empty record for anything broken.
    static Json decode_loadout(std::string_view code);
    double loadout_power() const;
    // ---- end economy ----

    // ---- items: drops, forge, equipping, workshop, stash, conversion ----
    //   loot.cpp      pieces, grades, affixes, worn-item multiplier and bonus
    //   drops.cpp     the drop with its overflow, the boss gem drop
    //   market.cpp    binding a piece bought on the player market
    //   equip.cpp     equip, unequip, preview, new-loot count
    //   sets.cpp      equipment sets
    //   sell.cpp      sell values, single and bulk sale, buy-back
    //   stash.cpp     the stash
    //   workshop.cpp  gems, sockets, reforge, salvage
    //   forge.cpp     forge and synthesis
    //   convert.cpp   conversion, engravings, inscriptions
    // Reasons are "" when the operation is allowed; offers are nullopt when
    // there is none. Every command repeats its query's tests.
    using ItemIndices = std::vector<int64_t>;

    // Pieces, grades, affixes (loot.cpp).
    int64_t _grade_count() const { return d.grade_count(); }
    // The grade's "bonus", 0.06 when the entry has none (drops, binding,
    // fusion and loading all agree, so a bonus survives a save and reload).
    double _grade_bonus(int64_t grade) const;
    std::string _grade_name(int64_t grade) const;  // "" outside the table
    static bool _is_kind(std::string_view kind);
    // "Blade", "Guard", "Ki" (journal lines); "" for another kind.
    static std::string _kind_word(std::string_view kind);
    // "Blade", "Guard", "Charm" (the top-grade find, set messages, previews).
    static std::string _kind_charm_word(std::string_view kind);
    // Affix pool entries whose definition is a record, by id.
    const Json& _affix_pool() const;
    std::vector<Affix> _wuerfle_affixe(int64_t grade);
    std::vector<Affix> affixe_von(const LootItem& piece) const;
    // A fresh piece of this kind and grade (uid, bonus, affixes drawn now).
    LootItem _new_piece(const std::string& kind, int64_t grade, double bonus);
    bool _in_range(const ItemList& list, int64_t index) const {
        return index >= 0 && index < static_cast<int64_t>(list.size());
    }
    // The inventory piece at index when the expected uid is well-formed and
    // is the piece's; nullptr otherwise.
    LootItem* _piece_as_expected(int64_t index, const std::string& expected_uid);

    // Drops (drops.cpp).
    void _wuerfle_stein_drop();
    int64_t _weakest_overflow_candidate() const;

    // Market binding (market.cpp).
    bool can_bind_market_item() const;

    // Equipping (equip.cpp).
    std::string _equip_grund(int64_t index, const std::string& hero_id) const;
    EquipPreview equip_preview(int64_t index, const std::string& hero_id) const;
    void _set_loot_owner(ItemList& items, int64_t index, const std::string& hero_id) const;
    void _raise_loot_worn();
    std::vector<std::string> _getragene_arten(const std::string& hero_id) const;

    // Sets (sets.cpp).
    EquipmentSetOffer equipment_set_offer(const std::string& hero_id, int64_t set_slot) const;

    // Selling (sell.cpp).
    int64_t loot_wert(int64_t index) const;
    int64_t _wert_fuer_grad(int64_t grade) const;
    void _push_sold(const LootItem& piece, int64_t price);
    int64_t _pay_for_sold(const LootItem& piece, int64_t value);

    // Stash (stash.cpp).
    int64_t lager_deckel() const;
    bool _inventar_frei() const;
    bool _lager_frei() const;
    bool _lager_ok(int64_t stash_index, const std::string& expected_uid) const;
    void _ins_lager(int64_t index);
    std::string einlager_grund(int64_t index) const;
    int64_t lager_wert(int64_t stash_index) const;
    int64_t lager_shards(int64_t stash_index) const;
    bool lager_zerlegen_voll(int64_t stash_index) const;
    // Rebuilds the stash from a stored list; `used` holds the uids already
    // taken (the inventory's) and gains those of the stash.
    void _lade_lager(const StateJson& stored, std::set<std::string>& used);
    // A stored piece read leniently with its valid affixes, gems, engraving
    // and inscription (loading); nullopt for an entry that is no usable piece.
    std::optional<LootItem> _lade_stueck(const StateJson& entry) const;

    // Gems, reforge, salvage (workshop.cpp).
    std::vector<GemDef> gem_catalog() const;
    // The catalogue entry of one gem id; nullptr when the id names none.
    const GemDef* _gem(std::string_view gem_id) const { return d.gem_def(gem_id); }
    int64_t sockel_anzahl(const LootItem& piece) const;
    std::vector<std::string> steine_von(const LootItem& piece) const;
    int64_t gem_cost(const std::string& gem_id) const;
    int64_t reforge_cost(int64_t index) const;
    std::string reforge_grund(int64_t index) const;
    std::string stein_grund(int64_t index, const std::string& expected_uid, int64_t socket,
                            const std::string& gem_id) const;
    int64_t _shards_fuer_grad(int64_t grade) const;
    std::optional<SalvagePreview> zerlege_vorschau(int64_t index) const;
    bool zerlege_auswahl_voll(const StateJson& indices) const;
    bool _materialien_voll(const LootItem& piece, int64_t yield) const;
    bool _steine_ueberlauf(const std::vector<const LootItem*>& pieces) const;
    void _steine_zurueck(const std::vector<const LootItem*>& pieces);

    // Forge and synthesis (forge.cpp).
    std::optional<ForgeOffer> schmiede_angebot(int64_t index) const;
    std::optional<ForgeEffectPreview> forge_effect_preview(int64_t index) const;
    std::optional<SynthesisOffer> synthese_angebot(int64_t index) const;
    ItemIndices _synthese_passend(const ItemList& list, const std::string& kind, int64_t grade) const;
    int64_t synthese_bereit(const std::string& kind, int64_t grade, bool include_stash) const;
    int64_t _synthetisiere_alle_mit_lager(const std::string& kind, int64_t grade);

    // Conversion, engravings, inscriptions (convert.cpp).
    std::vector<EngravingDef> engraving_catalog() const;
    std::vector<InscriptionDef> inscription_catalog() const;
    int64_t wandel_kosten(int64_t index) const;
    std::string wandel_grund(int64_t index, const std::string& target_kind) const;
    std::string gravur_von(const LootItem& piece) const;
    int64_t gravur_kosten(int64_t index, const std::string& engraving_id) const;
    std::string gravur_grund(int64_t index, const std::string& engraving_id) const;
    EngravingBonuses hero_engraving_bonuses(const std::string& hero_id) const;
    bool _ist_uralt(const LootItem& piece) const;
    std::string inschrift_von(const LootItem& piece) const;
    int64_t inschrift_kosten(int64_t index, const std::string& inscription_id) const;
    std::string inschrift_grund(int64_t index, const std::string& inscription_id) const;

    // Commands.
    bool mark_loot_seen();
    bool schmiede_loot(int64_t index, int64_t expected_grade);
    bool reforge_loot(int64_t index, const std::string& expected_uid);
    bool kaufe_stein(const std::string& gem_id);
    bool setze_stein(int64_t index, const std::string& expected_uid, int64_t socket, const std::string& gem_id);
    bool zerlege_loot(int64_t index, const std::string& expected_uid);
    bool bind_market_item(const std::string& server_item_id, const StateJson& payload);
    bool einlagern(int64_t index, const std::string& expected_uid);
    int64_t alle_einlagern();
    bool auslagern(int64_t stash_index, const std::string& expected_uid);
    int64_t alle_auslagern();
    bool verkaufe_lager(int64_t stash_index, const std::string& expected_uid);
    bool zerlege_lager(int64_t stash_index, const std::string& expected_uid);
    bool wandle_loot(int64_t index, const std::string& expected_uid, const std::string& target_kind);
    bool graviere_loot(int64_t index, const std::string& expected_uid, const std::string& engraving_id);
    bool schreibe_inschrift(int64_t index, const std::string& expected_uid, const std::string& inscription_id);
    bool synthetisiere_loot(const std::vector<int64_t>& indices, const std::string& expected_kind,
                            int64_t expected_grade);
    int64_t synthetisiere_alle(const std::string& kind, int64_t grade, bool include_stash);
    bool lege_loot_an(int64_t index, const std::string& hero_id);
    bool lege_loot_ab(int64_t index);
    bool verkaufe_loot(int64_t index) { return _verkaufe_loot(index, true); }
    bool _verkaufe_loot(int64_t index, bool report);
    int64_t verkaufe_viele(const std::vector<int64_t>& indices);
    bool kaufe_zurueck(int64_t index);
    bool save_equipment_set(const std::string& hero_id, int64_t set_slot);
    bool clear_equipment_set(const std::string& hero_id, int64_t set_slot);
    bool apply_equipment_set(const std::string& hero_id, int64_t set_slot);
    // Why the command would be refused with these arguments, "" when it
    // would apply: a piece that is not the expected one is "invalid item",
    // else the query's reason. The commands test exactly this, so a refusal
    // hands back the command's own reason.
    std::string reforge_refusal(int64_t index, const std::string& expected_uid) const;
    std::string store_refusal(int64_t index, const std::string& expected_uid) const;
    std::string convert_refusal(int64_t index, const std::string& expected_uid, const std::string& target_kind) const;
    std::string engrave_refusal(int64_t index, const std::string& expected_uid, const std::string& engraving_id) const;
    std::string inscribe_refusal(int64_t index, const std::string& expected_uid,
                                 const std::string& inscription_id) const;
    bool _is_expected_piece(int64_t index, const std::string& expected_uid) const;
    // Inventory pieces whose "seen" is false.
    int64_t unseen_loot() const;
    // Emits loot_seen_changed when the count differs from `previous` and no
    // catch-up runs.
    void _emit_loot_seen_changed(int64_t previous);
    // ---- end items ----

private:
    void _new_game(int64_t seed);
    void _reset_to_start_values();
    StateJson _state_keys() const;

    SimEnv env_;
    SimSignals* signals_ = nullptr;  // nullptr: only the private set
    CoreHost* host_ = nullptr;       // nullptr: nobody is told
    bool muted_ = false;
    SimSignals muted_signals_;
    bool started_new_ = false;
};

}  // namespace qv::sim
