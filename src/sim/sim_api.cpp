/*
 * Fronts the simulation core: turns method calls into named commands with JSON arguments, advances
 * the core from frame times and closes and opens replay segments around jumps in time. Command
 * methods end in _command, which applies a command at once or queues it while a tick or a Busy
 * scope is active; _run_deferred later empties that queue in order. Each processed frame either
 * works on offline catch-up or runs fixed ticks, and functions handed to post run at the frame's
 * end. Compile-time checks at the bottom compare the command methods with the command table.
 */
#include "sim/sim_api.h"

#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/command_table.h"

namespace qv::sim {

SimAPI::SimAPI(const SimEnv& env, SimOptions options)
    : env_(env), options_(options), _read_only(options.tool_run) {
    // This object is passed as both the signal set and the host, so the core's signals leave
    // through the facade's own members and its host calls arrive in methods such as tick_ended and
    // offline_report.
    owned_ = std::make_unique<SimCore>(env_, static_cast<SimSignals&>(*this), static_cast<CoreHost*>(this));
    core_ = owned_.get();
    if (options_.save_loader != nullptr) {
        if (Signal<>* written = options_.save_loader->save_written_signal()) {
            // The handler captures this, so the link is scoped: it ends with this object, and it
            // does no harm if the loader's signal goes first.
            save_written_link_ = written->connect_scoped([this] { save_written.emit(); });
        }
    }
    tick_hz_ = core_->tick_hz();
    tick_dt_ = core_->tick_dt();
    // Never less than one tick. With a smaller cap, a long frame could not fill even a single
    // step.
    max_catchup_ = std::max(tick_dt_, core_->d.b(bal::TICK_MAX_CATCHUP_SECONDS));
}

SimAPI::~SimAPI() = default;

// Works once; a second call returns before it could load over the running game.
void SimAPI::start() {
    if (started_ || core_ == nullptr) return;
    started_ = true;
    {
        Busy busy(*this);
        core_->load_or_start_new(options_.save_loader);
        // The segment length depends on the playtime, so it is read after the load.
        replay_segment_ticks_ = replay_segment_length(core_->playtime);
        _seg_ticks = 0;
    }
    // Outside the Busy scope on purpose: the queue does not move while busy_ is above zero.
    _run_deferred();
}

// ---- Frame step ----------------------------------------------------------------------

void SimAPI::frame_step(double delta) {
    if (processing_ && core_ != nullptr) {
        // Checked first, because it can start a catch-up that the branch below then works on in
        // this same frame.
        _standby_pruefen();
        if (core_->offline_rest() > 0.0) {
            // Catching up: slices bounded by wall-clock time, no live steps.
            const Changing change(*this);
            _seg_forget_if_no_offline();
            core_->offline_weiter(60);
            // Drops the part of a tick left from before, so live steps start from zero after the
            // catch-up.
            _accumulator = 0.0;
        } else {
            if (!(delta > 0.0)) delta = 0.0;  // negative or NaN frame times add nothing
            // Time beyond the cap is dropped here, so one slow frame cannot demand an endless run
            // of steps. With a tick of 0.1 s, an empty accumulator and a 0.25 s frame below the
            // cap, two steps run and about 0.05 s waits for the next frame.
            _accumulator += std::min(delta, max_catchup_);
            while (_accumulator >= tick_dt_) {
                _accumulator -= tick_dt_;
                {
                    const Changing change(*this);
                    _segment_step();
                }
                // The step has ended: its handlers read the views kept after it.
                simulated.emit(tick_dt_);
            }
        }
        _run_deferred();
    }
    std::vector<std::function<void()>> posted;
    // Swapped out before running: a function that posts another one fills the fresh list, which
    // runs next frame, and the loop's own list does not change under it. This part also runs while
    // processing is off.
    posted.swap(posted_);
    for (auto& fn : posted) fn();
}

// Finds time in which no frames ran, by the wall clock, and books it as a debt. The debt is paid
// as offline progress when the core is ready for it.
void SimAPI::_standby_pruefen() {
    if (_read_only) {
        // A read-only run keeps no reading and no debt, so it never starts a catch-up from here.
        _wand_letzte = 0;
        _standby_rest = 0;
        return;
    }
    const int64_t now = env_.clock.unix_seconds();
    // A last reading of 0 means there is none yet. A gap that reaches the threshold counts in
    // full, while a shorter one adds nothing, however many follow each other.
    if (_wand_letzte > 0 && now - _wand_letzte >= STANDBY_SCHWELLE) _standby_rest += now - _wand_letzte;
    // A clock set back does not lower the reading, so no time counts twice: after 1000, 900 and
    // 1010 the last gap is 10, not 110.
    _wand_letzte = std::max(_wand_letzte, now);
    // The debt waits while a catch-up is still running or the core has not reached one segment's
    // length of ticks. Until then it stays booked, and later gaps add to it.
    if (_standby_rest >= STANDBY_SCHWELLE && !(core_->offline_rest() > 0.0) &&
        core_->sim_tick >= replay_segment_ticks_) {
        const Changing change(*this);
        // The running segment is closed before time jumps, so the offline progress does not fall
        // inside it.
        flush_replay_segment();
        // Sets the last save back by the debt, so that it stands for the absence: at 10000 with a
        // debt of 600 it becomes 9400. The debt is then cleared before the progress starts, so it
        // is not booked again.
        core_->_last_saved_unix = now - _standby_rest;
        _standby_rest = 0;
        core_->apply_offline_progress(60);
    }
    // The core carries a copy of the unpaid debt, refreshed at each check; it is 0 once the debt
    // is settled.
    core_->standby_schuld = _standby_rest;
}

// An empty function is dropped here, since calling it in frame_step would throw.
void SimAPI::post(std::function<void()> fn) {
    if (fn) posted_.push_back(std::move(fn));
}

// ---- Commands and their deferral ----------------------------------------------------------

bool SimAPI::_may_apply_now() const { return busy_ == 0 && !core_->_im_takt; }

// Returns the core's result, or nothing when the command was queued or apply_input gave no result.
// The caller cannot tell these two apart from the return value. Neither callback runs when there
// is no result.
std::optional<StateJson> SimAPI::_command(std::string_view name, StateJson args, Signal<>* changed,
                                          const std::function<void()>& refused) {
    if (core_ == nullptr) return std::nullopt;
    if (!_may_apply_now()) {
        // Still counted: a replay has no place between two ticks for it.
        if (core_->_im_takt) core_->eingaben_im_takt += 1;
        // The name is copied because the view may not outlive this call. The refused callback is
        // left behind, as it can refer to the caller's local variables; a queued command therefore
        // reports only through its changed signal.
        deferred_.push_back([this, n = std::string(name), a = std::move(args), changed]() mutable {
            _command(n, std::move(a), changed);
        });
        return std::nullopt;
    }
    std::optional<StateJson> result;
    {
        Busy busy(*this);
        result = core_->apply_input(name, args);
        if (result) {
            // Success is true, an integer above 0, or an object whose ok is true. So a count
            // command that returns 0 is a refusal and sends no signal.
            const bool success = (result->is_boolean() && result->get<bool>()) ||
                                 (result->is_number_integer() && result->get<int64_t>() > 0) ||
                                 (result->is_object() && result->value("ok", false) == true);
            // Sent inside the Busy scope: a command issued by a handler joins the queue and does
            // not run in the middle of this one.
            if (success && changed != nullptr) changed->emit();
            // Also inside the scope, so the callback asks for its reason before any queued command
            // can change the state.
            if (!success && refused) refused();
        }
    }
    // Applies what the handlers above have queued, now that this call's Busy scope has ended.
    _run_deferred();
    return result;
}

void SimAPI::_run_deferred() {
    // Each queued command goes through _command, which calls this method again. The flag turns
    // that inner call away, so the outer loop alone keeps the order and the stack does not grow.
    if (draining_) return;
    draining_ = true;
    // Tested before each command, since the one before may have changed whether the core is free.
    while (!deferred_.empty() && core_ != nullptr && _may_apply_now()) {
        // Taken off the queue before it runs, so whatever it queues lines up behind the commands
        // already waiting.
        auto fn = std::move(deferred_.front());
        deferred_.pop_front();
        fn();
    }
    draining_ = false;
}

void SimAPI::tick_ended(SimCore& core) {
    // Another core may report to the same host; its ticks must not move this facade's counter or
    // queue.
    if (&core != core_) return;
    ++_changes;  // also a tick outside the change scopes: a flushed segment's own step
    _run_deferred();
}

// Keeps just the latest report of the facade's own core; a new one replaces it.
void SimAPI::offline_report(SimCore& core, const StateJson& report) {
    if (&core == core_) last_offline_report_ = report;
}

// False covers a refusal, a queued command and a result of another type. A queued command can
// still succeed later, and then the changed signal is what tells of it.
bool SimAPI::_cmd_bool(std::string_view name, StateJson args, Signal<>* changed) {
    auto r = _command(name, std::move(args), changed);
    return r && r->is_boolean() && r->get<bool>();
}

// For commands that can explain a refusal. The text is cleared first and filled only when the core
// ran the command and refused it, so false with an empty reason can mean that the command is still
// queued. Success emits loot_changed; reason may be null.
bool SimAPI::_cmd_reason(std::string_view name, StateJson args, std::string* reason,
                         const std::function<std::string()>& why) {
    if (reason != nullptr) reason->clear();
    auto r = _command(name, std::move(args), &loot_changed, [&] {
        if (reason != nullptr) *reason = why();
    });
    return r && r->is_boolean() && r->get<bool>();
}

// Gives 0 for a queued command as well as for one that did nothing.
int64_t SimAPI::_cmd_count(std::string_view name, StateJson args, Signal<>* changed) {
    auto r = _command(name, std::move(args), changed);
    return r && r->is_number_integer() ? r->get<int64_t>() : 0;
}

using SJ = StateJson;

// The array must list the arguments in the order of the command's parameters. The check at the end
// sees only the method's type, not the array built in its body, so this order has to be kept by
// hand.
bool SimAPI::buy_fighter_upgrade(const std::string& h, const std::string& p) { return _cmd_bool("buy_fighter_upgrade", SJ::array({h, p})); }
bool SimAPI::buy_equipment(const std::string& s) { return _cmd_bool("buy_equipment", SJ::array({s})); }
bool SimAPI::upgrade_dojo(const std::string& b) { return _cmd_bool("upgrade_dojo", SJ::array({b})); }
bool SimAPI::raise_mastery(const std::string& n) { return _cmd_bool("raise_mastery", SJ::array({n})); }
bool SimAPI::raise_element(const std::string& h, const std::string& b) { return _cmd_bool("raise_element", SJ::array({h, b})); }
bool SimAPI::reset_elements(const std::string& h) { return _cmd_bool("reset_elements", SJ::array({h})); }
bool SimAPI::unlock_hero(const std::string& h) { return _cmd_bool("unlock_hero", SJ::array({h})); }
bool SimAPI::recruit_next_hero() { return _cmd_bool("recruit_next_hero", SJ::array()); }

StateJson SimAPI::set_skill_slot(const std::string& h, int64_t slot, const std::string& kind) {
    auto r = _command("set_skill_slot", SJ::array({h, slot, kind}), &training_changed);
    // An empty object when the command was queued or gave no object, so callers can look up keys
    // without testing for null first.
    return r && r->is_object() ? *r : SJ::object();
}

bool SimAPI::choose_starter(const std::string& h) { return _cmd_bool("choose_starter", SJ::array({h})); }
bool SimAPI::swap_party_member(int64_t s, const std::string& h) { return _cmd_bool("swap_party_member", SJ::array({s, h}), &formation_changed); }
bool SimAPI::save_equipment_set(const std::string& h, int64_t s) { return _cmd_bool("save_equipment_set", SJ::array({h, s}), &equipment_sets_changed); }
bool SimAPI::clear_equipment_set(const std::string& h, int64_t s) { return _cmd_bool("clear_equipment_set", SJ::array({h, s}), &equipment_sets_changed); }
bool SimAPI::apply_equipment_set(const std::string& h, int64_t s) { return _cmd_bool("apply_equipment_set", SJ::array({h, s}), &loot_changed); }
bool SimAPI::save_formation(int64_t p) { return _cmd_bool("save_formation", SJ::array({p}), &formation_presets_changed); }
bool SimAPI::clear_formation(int64_t p) { return _cmd_bool("clear_formation", SJ::array({p}), &formation_presets_changed); }
bool SimAPI::apply_formation(int64_t p) { return _cmd_bool("apply_formation", SJ::array({p}), &formation_changed); }
bool SimAPI::travel_to(int64_t l, int64_t w) { return _cmd_bool("travel_to", SJ::array({l, w})); }
int64_t SimAPI::claim_chapter_reward(int64_t l) { return _cmd_count("claim_chapter_reward", SJ::array({l})); }
void SimAPI::set_boss_hold(bool on) { _command("set_boss_hold", SJ::array({on}), nullptr); }
bool SimAPI::challenge_boss() { return _cmd_bool("challenge_boss", SJ::array()); }
bool SimAPI::use_heal_wave() { return _cmd_bool("use_heal_wave", SJ::array()); }
bool SimAPI::use_heal_focus() { return _cmd_bool("use_heal_focus", SJ::array()); }
bool SimAPI::revive_hero(int64_t s) { return _cmd_bool("revive_hero", SJ::array({s})); }
bool SimAPI::buy_auto_revives(int64_t n) { return _cmd_bool("buy_auto_revives", SJ::array({n})); }
bool SimAPI::release_power(int64_t s) { return _cmd_bool("release_power", SJ::array({s})); }
int64_t SimAPI::release_all_power() { return _cmd_count("release_all_power", SJ::array()); }
bool SimAPI::take_card(int64_t s, const std::string& k) { return _cmd_bool("take_card", SJ::array({s, k}), &training_changed); }
bool SimAPI::train_hero(const std::string& h, const std::string& k) { return _cmd_bool("train_hero", SJ::array({h, k}), &training_changed); }
void SimAPI::mark_loot_seen() { _command("mark_loot_seen", SJ::array(), nullptr); }
bool SimAPI::forge_loot(int64_t i, int64_t g) { return _cmd_bool("forge_loot", SJ::array({i, g})); }
bool SimAPI::reforge_loot(int64_t i, const std::string& u, std::string* reason) {
    // The core is asked with the same arguments as the command, so the text belongs to the very
    // request that was refused.
    return _cmd_reason("reforge_loot", SJ::array({i, u}), reason, [&] { return core_->reforge_refusal(i, u); });
}
bool SimAPI::buy_gem(const std::string& g) { return _cmd_bool("buy_gem", SJ::array({g})); }

bool SimAPI::insert_gem(int64_t i, const std::string& u, int64_t socket, const std::string& g, std::string* reason) {
    return _cmd_reason("insert_gem", SJ::array({i, u, socket, g}), reason,
                       [&] { return core_->stein_grund(i, u, socket, g); });
}

bool SimAPI::salvage_loot(int64_t i, const std::string& u) { return _cmd_bool("salvage_loot", SJ::array({i, u}), &loot_changed); }

bool SimAPI::bind_market_item(const std::string& id, const StateJson& payload) {
    // The payload comes from a server: only a bounded record with the three
    // fields the binding reads is issued (and so logged), reduced to them.
    const std::optional<MarketItemPayload> item = read_market_payload(payload);
    // Rejected before _command, so a bad payload or id is neither queued nor applied and sends no
    // signal.
    if (!item || !valid_server_item_id(id)) return false;
    return _cmd_bool("bind_market_item", SJ::array({id, StateJson(*item)}), &loot_changed);
}

bool SimAPI::store_loot(int64_t i, const std::string& u, std::string* reason) {
    return _cmd_reason("store_loot", SJ::array({i, u}), reason, [&] { return core_->store_refusal(i, u); });
}
int64_t SimAPI::store_all_loot() { return _cmd_count("store_all_loot", SJ::array(), &loot_changed); }
// A plain read of the core: it is not queued, so it answers at once even while commands wait.
std::string SimAPI::store_refusal(int64_t i, const std::string& u) const { return core_->store_refusal(i, u); }
bool SimAPI::take_from_stash(int64_t i, const std::string& u) { return _cmd_bool("take_from_stash", SJ::array({i, u}), &loot_changed); }
int64_t SimAPI::take_all_from_stash() { return _cmd_count("take_all_from_stash", SJ::array(), &loot_changed); }
bool SimAPI::sell_from_stash(int64_t i, const std::string& u) { return _cmd_bool("sell_from_stash", SJ::array({i, u}), &loot_changed); }
bool SimAPI::salvage_from_stash(int64_t i, const std::string& u) { return _cmd_bool("salvage_from_stash", SJ::array({i, u}), &loot_changed); }

bool SimAPI::convert_loot(int64_t i, const std::string& u, const std::string& k, std::string* reason) {
    return _cmd_reason("convert_loot", SJ::array({i, u, k}), reason, [&] { return core_->convert_refusal(i, u, k); });
}

bool SimAPI::engrave_loot(int64_t i, const std::string& u, const std::string& e, std::string* reason) {
    return _cmd_reason("engrave_loot", SJ::array({i, u, e}), reason, [&] { return core_->engrave_refusal(i, u, e); });
}

bool SimAPI::inscribe_loot(int64_t i, const std::string& u, const std::string& s, std::string* reason) {
    return _cmd_reason("inscribe_loot", SJ::array({i, u, s}), reason, [&] { return core_->inscribe_refusal(i, u, s); });
}

bool SimAPI::synthesize_loot(const std::vector<int64_t>& indices, const std::string& kind, int64_t grade) {
    // The list travels as one nested argument: indices 2 and 5 with grade 1 become [[2, 5], kind,
    // 1].
    return _cmd_bool("synthesize_loot", SJ::array({indices, kind, grade}), &loot_changed);
}

int64_t SimAPI::synthesize_all_loot(const std::string& kind, int64_t grade, bool include_stash) {
    return _cmd_count("synthesize_all_loot", SJ::array({kind, grade, include_stash}), &loot_changed);
}

bool SimAPI::equip_loot(int64_t i, const std::string& h) { return _cmd_bool("equip_loot", SJ::array({i, h}), &loot_changed); }
bool SimAPI::unequip_loot(int64_t i) { return _cmd_bool("unequip_loot", SJ::array({i}), &loot_changed); }
bool SimAPI::set_loot_locked(int64_t i, bool l) { return _cmd_bool("set_loot_locked", SJ::array({i, l}), &loot_changed); }
bool SimAPI::sell_loot(int64_t i) { return _cmd_bool("sell_loot", SJ::array({i})); }
int64_t SimAPI::sell_loot_many(const std::vector<int64_t>& indices) { return _cmd_count("sell_loot_many", SJ::array({indices})); }
bool SimAPI::buy_back_loot(int64_t i) { return _cmd_bool("buy_back_loot", SJ::array({i}), &loot_changed); }

int64_t SimAPI::set_focus(int64_t slot) {
    // A held-back or refused focus reads as "none"; focus_changed follows
    // when it is applied.
    auto r = _command("set_focus", SJ::array({slot}), nullptr);
    return r && r->is_number_integer() ? r->get<int64_t>() : -1;
}

void SimAPI::set_paused(bool paused) { _command("set_paused", SJ::array({paused}), nullptr); }

// ---- Loading and tools ----------------------------------------------------------------------

bool SimAPI::from_save(const StateJson& image) {
    bool ok = false;
    {
        // Signals sent during the load reach handlers while commands are held back; what those
        // handlers issue runs below, on the state the load left, also after a refusal.
        Busy busy(*this);
        ok = core_->from_save(image);
    }
    _run_deferred();
    return ok;
}

int64_t SimAPI::debug_fast_forward(double seconds) {
    // The fast-forward ticks belong to no segment: the running one is closed
    // before them (sent when it holds a step) and a fresh one begins after,
    // so every segment that leaves re-runs from its checkpoint. The step a
    // closing segment takes for its pending commands is the first of the
    // fast forward's own, so N seconds are always N / step ticks: a run
    // resumed from a checkpoint (no pending commands) stays in step with a
    // continuous one.
    const int64_t steps = core_->fast_forward_count(seconds, tick_dt_);
    if (steps > 0) {
        const Changing change(*this);
        const int64_t before = core_->sim_tick;
        flush_replay_segment();
        // The ticks the flush took count towards the request: if 300 are asked for and the flush
        // ran 1, then 299 follow. The upper bound keeps the rest from going negative.
        const int64_t flushed = std::clamp<int64_t>(core_->sim_tick - before, 0, steps);
        core_->run_ticks(steps - flushed, tick_dt_);
        // Begun from a checkpoint taken after the jump, so the new segment holds none of the
        // fast-forwarded ticks.
        _seg_begin(core_->checkpoint());
    }
    _run_deferred();
    return steps;
}

void SimAPI::debug_reset(int64_t seed) {
    {
        Busy busy(*this);
        core_->debug_reset(seed);
        // Within the same scope as the reset, so no queued command can run between the new game
        // and its new segment.
        _seg_restart_after_reset();
    }
    _run_deferred();
}

bool SimAPI::debug_mark_out(int64_t slot) {
    bool ok = false;
    {
        Busy busy(*this);
        ok = core_->debug_mark_out(slot);
    }
    _run_deferred();
    return ok;
}

// ---- The facade against the command table ---------------------------------------------------
// Each command method must send the kinds its table row (and so the core's
// member) takes, and every row must have its method of the same name.
namespace {

// One command method by name, with the compile-time answer whether its parameter kinds fit the
// table row.
struct FacadeRow {
    std::string_view name;
    bool matches;
};

// Builds the text and the method pointer from one token, so the name looked up and the method
// tested cannot drift apart.
#define QV_FACADE_ROW(name) FacadeRow{#name, caller_matches_row<&SimAPI::name>(#name)}
// A new command needs an entry here besides its method and its table row. The order is free, as
// rows are found by name.
constexpr FacadeRow FACADE_ROWS[] = {
    QV_FACADE_ROW(buy_fighter_upgrade),
    QV_FACADE_ROW(buy_equipment),
    QV_FACADE_ROW(upgrade_dojo),
    QV_FACADE_ROW(raise_mastery),
    QV_FACADE_ROW(raise_element),
    QV_FACADE_ROW(reset_elements),
    QV_FACADE_ROW(unlock_hero),
    QV_FACADE_ROW(recruit_next_hero),
    QV_FACADE_ROW(set_skill_slot),
    QV_FACADE_ROW(choose_starter),
    QV_FACADE_ROW(swap_party_member),
    QV_FACADE_ROW(save_equipment_set),
    QV_FACADE_ROW(clear_equipment_set),
    QV_FACADE_ROW(apply_equipment_set),
    QV_FACADE_ROW(save_formation),
    QV_FACADE_ROW(clear_formation),
    QV_FACADE_ROW(apply_formation),
    QV_FACADE_ROW(travel_to),
    QV_FACADE_ROW(claim_chapter_reward),
    QV_FACADE_ROW(set_boss_hold),
    QV_FACADE_ROW(challenge_boss),
    QV_FACADE_ROW(use_heal_wave),
    QV_FACADE_ROW(use_heal_focus),
    QV_FACADE_ROW(revive_hero),
    QV_FACADE_ROW(buy_auto_revives),
    QV_FACADE_ROW(release_power),
    QV_FACADE_ROW(release_all_power),
    QV_FACADE_ROW(take_card),
    QV_FACADE_ROW(train_hero),
    QV_FACADE_ROW(mark_loot_seen),
    QV_FACADE_ROW(forge_loot),
    QV_FACADE_ROW(reforge_loot),
    QV_FACADE_ROW(buy_gem),
    QV_FACADE_ROW(insert_gem),
    QV_FACADE_ROW(salvage_loot),
    QV_FACADE_ROW(bind_market_item),
    QV_FACADE_ROW(store_loot),
    QV_FACADE_ROW(store_all_loot),
    QV_FACADE_ROW(take_from_stash),
    QV_FACADE_ROW(take_all_from_stash),
    QV_FACADE_ROW(sell_from_stash),
    QV_FACADE_ROW(salvage_from_stash),
    QV_FACADE_ROW(convert_loot),
    QV_FACADE_ROW(engrave_loot),
    QV_FACADE_ROW(inscribe_loot),
    QV_FACADE_ROW(synthesize_loot),
    QV_FACADE_ROW(synthesize_all_loot),
    QV_FACADE_ROW(equip_loot),
    QV_FACADE_ROW(unequip_loot),
    QV_FACADE_ROW(set_loot_locked),
    QV_FACADE_ROW(sell_loot),
    QV_FACADE_ROW(sell_loot_many),
    QV_FACADE_ROW(buy_back_loot),
    QV_FACADE_ROW(set_focus),
    QV_FACADE_ROW(set_paused),
};
#undef QV_FACADE_ROW

// The index of the first method whose kinds differ from its row, or of the
// first row without a method; the row count when all agree.
constexpr std::size_t first_facade_mismatch() {
    // Stops at the first entry whose kinds differ, so its position here is the result.
    for (std::size_t i = 0; i < std::size(FACADE_ROWS); ++i) {
        if (!FACADE_ROWS[i].matches) return i;
    }
    for (std::size_t i = 0; i < COMMAND_TABLE.size(); ++i) {
        bool found = false;
        for (const FacadeRow& row : FACADE_ROWS) found = found || row.name == COMMAND_TABLE[i].name;
        if (!found) return std::size(FACADE_ROWS) + i;
    }
    return COMMAND_TABLE.size();
}
// A command added to the table alone, or to this list alone, stops the build here.
static_assert(std::size(FACADE_ROWS) == COMMAND_TABLE.size(), "one facade method per command");
static_assert(first_facade_mismatch() == COMMAND_TABLE.size(), "a facade method disagrees with its table row");

}  // namespace

}  // namespace qv::sim
