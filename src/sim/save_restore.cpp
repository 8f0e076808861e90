// Loading a save image: the entry with its refusals, the exact restore of the
// replay checkpoint, and the transaction around both. The full path (every
// test and repair of a plain image) is in save_refuse.cpp and save_repair.cpp.
#include <array>
#include <string_view>

#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {
namespace {

// Checkpoint keys that the comparison with the image's state ignores.
constexpr std::array<std::string_view, 16> CP_EXTRA = {
    "sim_version", "sim_tick",    "rng_state",    "attempt_stage", "attempt_seconds", "focus_slot",
    "gold_rest",   "xp_rest",     "paused",       "in_danger",     "danger_timer",    "wave_gold",
    "last_band",   "achievement_countdown", "catching_up", "saved_at"};

StateJson without(const StateJson& record, std::initializer_list<std::string_view> keys) {
    StateJson copy = record;
    for (std::string_view k : keys) copy.erase(std::string(k));
    return copy;
}

bool same_state(const StateJson& checkpoint, const StateJson& image) {
    StateJson cp = checkpoint;
    for (std::string_view k : CP_EXTRA) cp.erase(std::string(k));
    return cp == without(image, {"replay_checkpoint", "rng_state", "saved_at"});
}

}  // namespace

bool SimCore::_zahl_ok(const StateJson& value, double lower) { return jr::within_safe(value, lower); }

// ---- The transaction ------------------------------------------------------------------------

bool SimCore::from_save(const StateJson& image) { return _load_transaction(image, &SimCore::_from_save_entry); }

bool SimCore::restore_checkpoint(const StateJson& checkpoint) {
    return _load_transaction(checkpoint, &SimCore::_restore_checkpoint_entry);
}

bool SimCore::_load_transaction(const StateJson& record, bool (SimCore::*step)(const StateJson&)) {
    const StatEvent stat_event(_memo.serial);  // loaded or put back: stat memos end
    const SimState before = *this;  // put back on a refusal
    const bool replay_before = offline_from_replay_;
    const int64_t unseen_before = unseen_loot();
    LoadNotes notes;
    LoadNotes* const outer_notes = load_notes_;
    const bool was_muted = muted_;
    load_notes_ = &notes;
    muted_ = true;  // the load's signals wait until it has succeeded
    const bool ok = (this->*step)(record);
    muted_ = was_muted;
    load_notes_ = outer_notes;
    if (!ok) {
        static_cast<SimState&>(*this) = before;
        offline_from_replay_ = replay_before;
        return false;
    }
    for (const std::string& line : notes.warnings) env_.log.error(line);
    _emit_loot_seen_changed(unseen_before);
    if (notes.backpay_gold > 0) sig().gold_changed.emit(gold, notes.backpay_gold);
    if (host_ != nullptr) host_->game_loaded(*this);
    return true;
}

bool SimCore::_restore_checkpoint_scratch(const StateJson& checkpoint) {
    const SimState before = *this;
    LoadNotes* const outer = load_notes_;
    LoadNotes notes;
    load_notes_ = &notes;
    const bool ok = _restore_checkpoint_entry(checkpoint);
    load_notes_ = outer;
    if (!ok) {
        static_cast<SimState&>(*this) = before;
        return false;
    }
    if (outer != nullptr) *outer = std::move(notes);
    return true;
}

// ---- The entry ------------------------------------------------------------------------------------

bool SimCore::_from_save_entry(const StateJson& image) {
    if (!image.is_object()) return false;
    const int64_t version = jr::whole_or_clamped(image, "version", 0);
    if (version < 1 || version > SAVE_VERSION) return false;
    if (!image.contains("gold") || !image.contains("party")) return false;

    // No catch-up survives a load.
    _offline_rest = 0.0;
    _offline_gesamt = 0.0;
    _offline_before = StateJson::object();
    _offline_loot.clear();
    _offline_lager = 0;
    _offline_gems = 0;
    _offline_gold_delta = _offline_kills_delta = _offline_honor_delta = 0;
    _saved_at_boden = 0;
    _holt_nach = false;
    offline_from_replay_ = false;

    auto cp = image.find("replay_checkpoint");
    if (cp != image.end()) {
        if (!cp->is_object()) return false;
        const StateJson& stamp = jr::at(image, "saved_at");
        if (same_state(*cp, image) && jr::finite_real(stamp)) {
            StateJson exact = *cp;
            exact["saved_at"] = stamp;
            if (_restore_checkpoint_scratch(exact)) return true;
        }
    }
    return _load_full_path(image);
}

bool SimCore::_restore_checkpoint_entry(const StateJson& c) {
    if (!c.is_object()) return false;
    const StateJson& version = jr::at(c, "sim_version");
    if (!version.is_string() || version.get_ref<const std::string&>() != SIM_VERSION) return false;
    const StateJson& rng_text = jr::at(c, "rng_state");
    if (!rng_text.is_string() || !Rng::parse_state_text(rng_text.get_ref<const std::string&>())) return false;

    const auto attempt_seconds = jr::finite_real(jr::at(c, "attempt_seconds"));
    const auto gold_rest = jr::finite_real(jr::at(c, "gold_rest"));
    const auto danger_timer = jr::finite_real(jr::at(c, "danger_timer"));
    if (!attempt_seconds || !gold_rest || !danger_timer || *gold_rest < 0.0 || *gold_rest >= 1.0) return false;

    const auto focus = jr::whole_9e15(jr::at(c, "focus_slot"));
    const auto wave_gold = jr::whole_9e15(jr::at(c, "wave_gold"));
    const auto last_band = jr::whole_9e15(jr::at(c, "last_band"));
    const auto countdown = jr::whole_9e15(jr::at(c, "achievement_countdown"));
    if (!focus || !wave_gold || !last_band || !countdown) return false;
    const auto tick = jr::whole_9e15(jr::at(c, "sim_tick"));
    if (!tick || *tick < 0) return false;
    if (!jr::has_flag(c, "paused") || !jr::has_flag(c, "in_danger") || !jr::has_flag(c, "catching_up")) return false;

    if (!_zahl_ok(jr::at(c, "attempt_seconds"), -1.0) || !_zahl_ok(jr::at(c, "focus_slot"), -1.0) ||
        !_zahl_ok(jr::at(c, "danger_timer"), 0.0) || !_zahl_ok(jr::at(c, "wave_gold"), 0.0) ||
        !_zahl_ok(jr::at(c, "last_band"), -1.0) || !_zahl_ok(jr::at(c, "achievement_countdown"), 0.0) ||
        *countdown > ACH_CHECK_TICKS) {
        return false;
    }
    const StateJson& stage = jr::at(c, "attempt_stage");
    const StateJson& xp_rest = jr::at(c, "xp_rest");
    if (!stage.is_string() || !xp_rest.is_object()) return false;
    std::map<std::string, double> rests;
    for (auto it = xp_rest.begin(); it != xp_rest.end(); ++it) {
        const auto v = jr::finite_real(it.value());
        if (!v || *v < 0.0 || *v >= 1.0) return false;
        rests[it.key()] = *v;
    }

    // The checkpoint read as an image: it holds no checkpoint of its own.
    if (!_from_save_entry(c)) return false;

    sim_tick = *tick;
    input_log.clear();
    _attempt_stage = stage.get<std::string>();
    _attempt_seconds = *attempt_seconds;
    focus_slot = *focus;
    _gold_rest = *gold_rest;
    _xp_rest = std::move(rests);
    _paused = c["paused"].get<bool>();
    _in_danger = c["in_danger"].get<bool>();
    _danger_timer = *danger_timer;
    _wave_gold = *wave_gold;
    _last_band = *last_band;
    _ach_countdown = *countdown;
    _holt_nach = c["catching_up"].get<bool>();
    return true;
}

}  // namespace qv::sim
