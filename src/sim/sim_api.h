// Sim, the simulation service: owns the live core, turns frame time into
// fixed steps, notices standby, carries every signal, and offers the
// commands and read views through which the rest of the program reaches the
// game. Every change goes through a command method.
//
// Re-entrance: a command issued while another command is being applied (from
// a handler of a signal that command emits) or while a tick runs is held back
// and applied right after the outer command or tick returns, so the input
// log's order is the order of application. Such a held-back call returns at
// once with false, 0, -1 (set_focus) or an empty record; its change signal
// fires when it is applied. post() runs UI work after the frame's steps.
//
// Kept views: party(), world() and economy() are built once per change of
// the game and answered from the kept copy until the next one. Every way the
// state changes runs inside a change (Busy or Changing below: a command being
// applied, a frame's steps or catch-up slice, a load, a reset, the door's
// writes), which moves changes() on entry and exit; during a change, inside
// a tick, and for good once the door has handed out a writable core, every
// read builds anew. A rebuild of the party or the economy writes only the
// fields a step can move while the stat serial (stat_memo.h) and the data
// stand (the party: and the hero, its class and level); the party list is
// written over in place while no reader holds it. Builds without NDEBUG
// compare each answer with a fresh one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/records.h"
#include "sim/sim_core.h"
#include "sim/sim_host.h"
#include "sim/sim_signals.h"

namespace qv::sim {

struct SimOptions {
    SaveLoader* save_loader = nullptr;  // none: every start is a new game
    bool tool_run = false;              // the save is read-only; standby is never simulated
};

// One entry of the hero title list: the title (a translation key) from a level on.
struct HeroTitle {
    int64_t min_level = 0;
    std::string title;
};

class CoreDoor;

class SimAPI : public SimSignals, private CoreHost {
public:
    // Creates the live core (which loads its data tables) and reads the step
    // rate. Connect to the signals, then call start().
    explicit SimAPI(const SimEnv& env, SimOptions options = {});
    ~SimAPI() override;
    SimAPI(const SimAPI&) = delete;
    SimAPI& operator=(const SimAPI&) = delete;

    // Loads the save or starts a new game, then sets the segment length. Once.
    void start();
    bool started() const { return started_; }

    // The live core, for read-only lookups. Writing it from outside the
    // simulation goes through CoreDoor (tools and tests only).
    const SimCore& core() const { return *core_; }
    const SimEnv& env() const { return env_; }

    // ---- Fixed-step driver
    static constexpr int64_t STANDBY_SCHWELLE = 60;
    // Steps per second, the step length and the most real seconds one frame adds.
    double tick_hz() const { return tick_hz_; }
    double tick_dt() const { return tick_dt_; }
    double max_catchup() const { return max_catchup_; }
    // Real seconds not yet stepped (below tick_dt() after a frame).
    double accumulator() const { return _accumulator; }
    // The wall clock of the last frame (0 before the first, and in a tool run).
    int64_t wall_clock_last() const { return _wand_letzte; }
    // Seconds of standby noticed and not yet caught up.
    int64_t standby_rest() const { return _standby_rest; }
    bool read_only() const { return _read_only; }

    // Once per rendered frame with the real seconds since the previous one
    // (negative or non-finite counts as 0).
    void frame_step(double delta);
    // While off, frames run no step and emit no `simulated`.
    void set_processing(bool on) { processing_ = on; }
    bool processing() const { return processing_; }
    // Runs fn after the steps of the next frame (outside every tick).
    void post(std::function<void()> fn);

    // ---- Replay segments (replay_segments.cpp)
    static constexpr double EARLY_REPLAY_PLAYTIME_SECONDS = 7200.0;
    static constexpr int64_t EARLY_REPLAY_SEGMENT_TICKS = 6000;
    static constexpr int64_t REPLAY_SEGMENT_TICKS = 36000;
    static int64_t replay_segment_length(double playtime);
    // The running segment: its length in steps, its checkpoint (none: no
    // segment runs) and the live steps it holds so far.
    int64_t replay_segment_ticks() const { return replay_segment_ticks_; }
    const std::optional<StateJson>& segment_checkpoint() const { return _seg_cp; }
    int64_t segment_ticks() const { return _seg_ticks; }
    StateJson take_replay_segment();
    void flush_replay_segment();

    // ---- Offline
    // The report of the live core's last catch-up (empty before one).
    const StateJson& last_offline_report() const { return last_offline_report_; }
    // Puts a report in its place (a self-check's prepared catch-up, and back).
    void set_last_offline_report(StateJson report) { last_offline_report_ = std::move(report); }

    // ---- Commands (each logged; see the header comment on re-entrance)
    bool buy_fighter_upgrade(const std::string& hero_id, const std::string& path);
    bool buy_equipment(const std::string& slot_id);
    bool upgrade_dojo(const std::string& building_id);
    bool raise_mastery(const std::string& node_id);
    bool raise_element(const std::string& hero_id, const std::string& branch);
    bool reset_elements(const std::string& hero_id);
    bool unlock_hero(const std::string& hero_id);
    bool recruit_next_hero();
    StateJson set_skill_slot(const std::string& hero_id, int64_t slot, const std::string& kind);
    bool choose_starter(const std::string& hero_id);
    bool swap_party_member(int64_t party_slot, const std::string& hero_id);
    bool save_equipment_set(const std::string& hero_id, int64_t set_slot);
    bool clear_equipment_set(const std::string& hero_id, int64_t set_slot);
    bool apply_equipment_set(const std::string& hero_id, int64_t set_slot);
    bool save_formation(int64_t preset);
    bool clear_formation(int64_t preset);
    bool apply_formation(int64_t preset);
    bool travel_to(int64_t league_index, int64_t wave_number);
    int64_t claim_chapter_reward(int64_t league_index);
    void set_boss_hold(bool on);
    bool challenge_boss();
    bool use_heal_wave();
    bool use_heal_focus();
    bool revive_hero(int64_t party_slot);
    bool buy_auto_revives(int64_t amount);
    bool release_power(int64_t party_slot);
    int64_t release_all_power();
    bool take_card(int64_t party_slot, const std::string& kind);
    bool train_hero(const std::string& hero_id, const std::string& kind);
    void mark_loot_seen();
    bool forge_loot(int64_t index, int64_t expected_grade);
    // The item commands below that take `reason` fill it, when given, with
    // why a refused command was refused (the same text as its query gives
    // for that state); it is left empty when the command applied or was
    // held back.
    bool reforge_loot(int64_t index, const std::string& expected_uid, std::string* reason = nullptr);
    bool buy_gem(const std::string& gem_id);
    bool insert_gem(int64_t index, const std::string& expected_uid, int64_t socket, const std::string& gem_id,
                    std::string* reason = nullptr);
    bool salvage_loot(int64_t index, const std::string& expected_uid);
    bool bind_market_item(const std::string& server_item_id, const StateJson& payload);
    bool store_loot(int64_t index, const std::string& expected_uid, std::string* reason = nullptr);
    // Why store_loot would refuse that piece now ("assigned", "protected",
    // "stash full", ...); empty when it would store it.
    std::string store_refusal(int64_t index, const std::string& expected_uid) const;
    int64_t store_all_loot();
    bool take_from_stash(int64_t stash_index, const std::string& expected_uid);
    int64_t take_all_from_stash();
    bool sell_from_stash(int64_t stash_index, const std::string& expected_uid);
    bool salvage_from_stash(int64_t stash_index, const std::string& expected_uid);
    bool convert_loot(int64_t index, const std::string& expected_uid, const std::string& target_kind,
                      std::string* reason = nullptr);
    bool engrave_loot(int64_t index, const std::string& expected_uid, const std::string& engraving_id,
                      std::string* reason = nullptr);
    bool inscribe_loot(int64_t index, const std::string& expected_uid, const std::string& inscription_id,
                       std::string* reason = nullptr);
    bool synthesize_loot(const std::vector<int64_t>& indices, const std::string& expected_kind,
                         int64_t expected_grade);
    int64_t synthesize_all_loot(const std::string& kind, int64_t grade, bool include_stash = false);
    bool equip_loot(int64_t index, const std::string& hero_id);
    bool unequip_loot(int64_t index);
    bool set_loot_locked(int64_t index, bool locked);
    bool sell_loot(int64_t index);
    int64_t sell_loot_many(const std::vector<int64_t>& indices);
    bool buy_back_loot(int64_t index);
    int64_t set_focus(int64_t foe_slot);
    void set_paused(bool paused);

    // ---- Read views (copies)
    std::vector<FoeRecord> foes() const;
    std::map<std::string, std::vector<std::string>> formation_presets() const;
    std::vector<ChronicleEntry> chronicle() const;
    std::map<std::string, int64_t> gem_stock() const;
    int64_t unseen_loot() const;
    int64_t focus_slot() const;
    bool is_paused() const;
    bool boss_hold() const;
    bool in_danger() const;
    StateJson heartbeat_progress() const;  // {"waves", "kills"}
    int64_t clan_seed() const;
    double offline_anteil() const;
    StateJson to_save();
    // The achievement entry with that id (a copy), or an empty record.
    Json achievement(const std::string& id) const;
    // Entries of the earned achievements, newest first.
    std::vector<Json> completed_goals() const;
    std::vector<std::string> loot_grade_names() const;
    int64_t inventory_capacity() const;
    double sprint_multiplier() const;
    double card_bonus(const std::string& kind) const;
    std::string skill_kind_name(const std::string& kind) const;
    // What a stage can drop: {"kinds", "grades", "chance"}, or {} out of range.
    StateJson destination_loot(int64_t league_index, int64_t wave_number) const;
    // The new game waits for the player's choice of a starter hero.
    bool starter_selection_pending() const;
    // Distinct classes in the party, the damage multiplier they give, and the
    // bonus list it is read from (indexed by the number of classes).
    int64_t synergy_classes() const;
    double synergy_mult() const;
    std::vector<double> synergy_damage() const;
    // A party or bench hero's crit chance (the party-wide part for an unknown id).
    double hero_crit_chance(const std::string& hero_id) const;
    // The hero title list in ascending level (entries that are no
    // [level, title] pair are skipped), and the honour titles by honour.
    std::vector<HeroTitle> hero_titles() const;
    std::vector<std::string> honor_titles() const;
    // The chapter reward of a league (all zero and false outside the leagues).
    ChapterRewardState chapter_reward(int64_t league_index) const;
    // The share of a stage's gold paid on its first clear (economy section; 0 when absent).
    double first_clear_gold_rate() const;

    // ---- fight forwards: the facade's views and offers of the fight rules (mastery,
    //      elements, synergies, best times, skills, power info, heal price, marching);
    //      declared here and defined in sim_views_fight.cpp by the fight rules ----
    StateJson mastery() const;
    StateJson elements(const std::string& hero_id) const;
    int64_t element_reset_cost(const std::string& hero_id) const;
    StateJson element_synergies() const;
    StateJson skill_tiers() const;
    StateJson skill_tier_for_level(int64_t level) const;  // empty record for none
    StateJson skill_slots_info(const std::string& hero_id) const;
    int64_t heal_focus_cost() const;
    bool marching() const;
    // Seconds, 0.0 when none.
    double best_time(int64_t league_index, int64_t wave_number) const;
    // The power kind of a hero with that id and class and its attack entry:
    // "id", "name", "hint", "damage_mult", "targets", "hits".
    StateJson power_attack_info(const std::string& hero_id, const std::string& class_id) const;
    // ---- end fight forwards ----

    // ---- economy views: snapshots, goals, gates, training and upgrade offers;
    //      defined in sim_api_economy.cpp ----
    // Kept between changes (see the header comment). The shared form hands
    // out the kept list itself: the same object until the next change, and
    // never changed while a reader holds it (a change then makes a new one;
    // a list nobody holds is written over).
    std::vector<PartySnapshot> party() const;
    std::shared_ptr<const std::vector<PartySnapshot>> party_shared() const;
    // Party in slot order, then the bench heroes (slot -1).
    std::vector<PartySnapshot> equipment_recipients() const;
    std::vector<PartySnapshot> training_fighters() const;
    // nullopt (the empty record) when the hero is not recruited.
    std::optional<PartySnapshot> hero_details(const std::string& hero_id) const;
    // Kept between changes.
    EconomySnapshot economy() const;
    // Kept between changes; the fields that only the stage decides (league,
    // wave, encounter, honour, seed and data) are kept until one of those moves.
    WorldSnapshot world() const;
    EquipmentSnapshot equipment() const;
    // The equipment materials, every slot's current tier and the harmony band.
    MaterialVaultView material_vault() const;
    DojoSnapshot dojo() const;
    std::vector<RosterEntry> roster() const;
    // The hero recruit_next_hero would take (its id), "" when none may be recruited.
    std::string next_recruit() const;
    int64_t dojo_visual_tier() const;
    std::vector<GoalEntry> next_goals(int64_t count = 5) const;
    RewardRecord reward_of(const Json& achievement_entry) const;
    std::optional<FighterUpgradeOffer> fighter_upgrade_offer(const std::string& hero_id, const std::string& path) const;
    HeroGate hero_gate(const std::string& hero_id) const;
    TrainingGate training_gate(const std::string& hero_id, const std::string& kind) const;
    std::optional<TrainingPreview> hero_training_preview(const std::string& hero_id, const std::string& kind) const;
    std::optional<TrainingPreview> training_preview(int64_t party_index, const std::string& kind) const;
    bool can_apply_formation(int64_t preset) const;
    // ---- end economy views ----

    // ---- item views: inventory, stash and buy-back views, catalogues, every
    //      item offer, price and reason; defined in sim_api_items.cpp ----
    std::vector<LootView> loot() const;
    std::vector<StashView> stash() const;
    std::vector<BuyBackView> sold_loot() const;  // newest first
    // {gem id: {"stat", "value", "cost" (price at the current league)}}.
    StateJson gem_catalog() const;
    // {engraving id: {"stat", "value", "shards"}}.
    StateJson engraving_catalog() const;
    // {inscription id: {"stat", "value", "cap", "shards"}}.
    StateJson inscription_catalog() const;
    std::optional<SynthesisOffer> synthesis_offer(int64_t index) const;  // with "gems_full"
    int64_t synthesis_ready_count(const std::string& kind, int64_t grade, bool include_stash) const;
    std::optional<ForgeOffer> forge_offer(int64_t index) const;
    std::optional<ForgeEffectPreview> forge_effect_preview(int64_t index) const;
    EquipPreview equip_preview(int64_t index, const std::string& hero_id) const;
    EquipmentSetOffer equipment_set_offer(const std::string& hero_id, int64_t set_slot) const;
    int64_t reforge_cost(int64_t index) const;
    std::string reforge_block_reason(int64_t index) const;
    std::string insert_gem_reason(int64_t index, const std::string& expected_uid, int64_t socket,
                                  const std::string& gem_id) const;
    std::optional<SalvagePreview> salvage_preview(int64_t index) const;
    // Entries that are no whole number or lie outside the inventory are skipped.
    bool salvage_selection_full(const StateJson& indices) const;
    bool salvage_selection_full(const std::vector<int64_t>& indices) const;
    bool can_bind_market_item() const;
    int64_t stash_capacity() const;
    std::string store_block_reason(int64_t index) const;
    int64_t stash_salvage_shards(int64_t stash_index) const;
    bool stash_salvage_full(int64_t stash_index) const;
    // Tamahagane a salvaged piece gives by grade before bonuses (the balance
    // list); empty when the data has none.
    std::vector<int64_t> salvage_shards_per_grade() const;
    int64_t convert_cost(int64_t index) const;
    std::string convert_block_reason(int64_t index, const std::string& target_kind) const;
    int64_t engraving_cost(int64_t index, const std::string& engraving_id) const;
    std::string engraving_block_reason(int64_t index, const std::string& engraving_id) const;
    int64_t inscription_cost(int64_t index, const std::string& inscription_id) const;
    std::string inscription_block_reason(int64_t index, const std::string& inscription_id) const;
    EngravingBonuses hero_engraving_bonuses(const std::string& hero_id) const;
    // ---- end item views ----

    // ---- Data lookups: the stored records, read only
    const Json& league_at(int64_t index) const;
    const Json& hero_class(const std::string& class_id) const;
    std::vector<const Json*> starter_heroes() const;

    // Moves on entry and exit of every change of the game (see the header comment).
    uint64_t changes() const { return _changes; }

    // ---- Loading and tools
    // Hands the image to the live core; no command, no signal of its own.
    bool from_save(const StateJson& image);
    // Whole steps of fast forward on the live core: domain signals but no
    // `simulated`, not counted in the replay segment. Returns the steps run.
    int64_t debug_fast_forward(double seconds);
    // A new game with a fixed seed in the live core; the replay segment
    // restarts from the reset state.
    void debug_reset(int64_t seed);
    // The party hero at the slot is out (lives 0, waiting for a revive), as
    // the capture's "--ausfall" shows it; false for a slot without a hero.
    bool debug_mark_out(int64_t slot);

private:
    friend class CoreDoor;

    // ---- What the live core tells its facade (CoreHost); each does nothing
    //      for a core other than the one the facade points at.
    void new_game_started(SimCore& core) override;
    // Another game was loaded into the core: the running segment's checkpoint
    // belongs to the game before, so the segment is forgotten unsent.
    void game_loaded(SimCore& core) override;
    void catch_up_begins(SimCore& core, const StateJson& checkpoint, double seconds_away) override;
    void catch_up_steps(SimCore& core, int64_t steps) override;
    void tick_ended(SimCore& core) override;
    void offline_report(SimCore& core, const StateJson& report) override;

    // Applies (or holds back) a command; `refused` runs right after a refusal,
    // before any held-back command can change the state.
    std::optional<StateJson> _command(std::string_view name, StateJson args, Signal<>* changed,
                                      const std::function<void()>& refused = {});
    // A bool command whose refusal reason `why` gives (see reforge_loot).
    bool _cmd_reason(std::string_view name, StateJson args, std::string* reason,
                     const std::function<std::string()>& why);
    bool _cmd_bool(std::string_view name, StateJson args, Signal<>* changed = nullptr);
    int64_t _cmd_count(std::string_view name, StateJson args, Signal<>* changed = nullptr);
    void _run_deferred();
    bool _may_apply_now() const;
    void _standby_pruefen();

    // Segment bookkeeping.
    void _segment_step();
    void _seg_restart_after_reset();
    void _seg_forget_if_no_offline();
    // Begins a segment with checkpoint c (length, log trim, pending count).
    void _seg_begin(StateJson c);
    // No segment runs afterwards; nothing is emitted.
    void _seg_forget();

    // Marks the facade busy for the length of an operation that may emit;
    // commands wait until it ends. A change of the game.
    struct Busy {
        explicit Busy(SimAPI& s) : sim(s) {
            ++sim.busy_;
            ++sim._changes;
        }
        ~Busy() {
            ++sim._changes;
            --sim.busy_;
        }
        SimAPI& sim;
    };
    // A change of the game that lets commands through (they are changes of
    // their own): the frame's steps, a catch-up slice, the door's writes.
    struct Changing {
        explicit Changing(SimAPI& s) : sim(s) {
            ++sim._changing;
            ++sim._changes;
        }
        ~Changing() {
            ++sim._changes;
            --sim._changing;
        }
        Changing(const Changing&) = delete;
        Changing& operator=(const Changing&) = delete;
        SimAPI& sim;
    };

    // What a kept view was built from: the change count, the core and its data.
    struct ViewStamp {
        uint64_t changes = 0;
        const SimCore* core = nullptr;
        uint64_t data = 0;
        bool operator==(const ViewStamp&) const = default;
    };
    // What decides the world view's stage fields (SimCore::world_snapshot).
    struct StageKey {
        const SimCore* core = nullptr;
        uint64_t data = 0;
        int64_t league = 0, wave = 0, encounter = 0, honor = 0, seed = 0;
        bool operator==(const StageKey&) const = default;
    };
    // What the party view's derived fields were made from (SimCore::refresh_party_snapshot).
    struct PartyBasis {
        const SimCore* core = nullptr;
        uint64_t data = 0, serial = 0;
        bool operator==(const PartyBasis&) const = default;
    };
    // What decides the economy view's derived fields besides the live ones
    // (SimCore::economy_snapshot_live).
    struct EconomyKey {
        const SimCore* core = nullptr;
        uint64_t data = 0, serial = 0;
        int64_t honor = 0, league = 0, best_stage = 0, revive_uses = 0;
        bool operator==(const EconomyKey&) const = default;
    };
    EconomyKey _economy_key() const;
    // True when a read may be answered from a kept view: no change runs, no
    // tick, and the door never handed out a writable core.
    bool _views_keepable() const;
    ViewStamp _view_stamp() const;
    WorldSnapshot _world_built() const;

    SimEnv env_;
    SimOptions options_;
    std::unique_ptr<SimCore> owned_;
    SimCore* core_ = nullptr;  // the live core: owned_, or a private one behind CoreDoor::Swap

    // Driver state.
    double tick_hz_ = 20.0;
    double tick_dt_ = 0.05;
    double max_catchup_ = 0.25;
    double _accumulator = 0.0;
    int64_t _wand_letzte = 0;
    int64_t _standby_rest = 0;
    const bool _read_only;  // a tool run

    // Segment state.
    int64_t replay_segment_ticks_ = REPLAY_SEGMENT_TICKS;
    std::optional<StateJson> _seg_cp;  // none: no segment runs
    int64_t _seg_ticks = 0;
    int64_t _seg_pre = 0;
    std::optional<StateJson> _seg_offline;  // the segment's offline part

    StateJson last_offline_report_ = StateJson::object();
    ScopedConnection save_written_link_;  // the save loader's own signal, passed on

    bool started_ = false;
    bool processing_ = true;
    int busy_ = 0;
    bool draining_ = false;
    std::deque<std::function<void()>> deferred_;
    std::vector<std::function<void()>> posted_;

    // Kept views.
    uint64_t _changes = 1;
    int _changing = 0;
    bool _core_handed_out = false;  // CoreDoor::live or Swap: nothing is kept from then on
    // Handed out as a const list; written over in place only while no reader
    // holds it.
    mutable std::shared_ptr<std::vector<PartySnapshot>> _kept_party;
    mutable ViewStamp _kept_party_at;
    mutable PartyBasis _kept_party_basis;  // what its derived fields were made from
    mutable std::optional<EconomySnapshot> _kept_economy;
    mutable ViewStamp _kept_economy_at;
    mutable EconomyKey _kept_economy_key;
    mutable std::optional<WorldSnapshot> _kept_world;
    mutable ViewStamp _kept_world_at;
    mutable std::optional<WorldSnapshot> _kept_stage;
    mutable StageKey _kept_stage_at;
};

// Sim is the service's name in the rest of the program.
using Sim = SimAPI;

}  // namespace qv::sim
