// Replay segment bookkeeping of the facade: the live game is cut into
// segments, each a checkpoint, the commands applied after it, the live steps
// run and the state hash at its end (plus the offline part of a catch-up
// that began with it). Closed segments leave through replay_segment_ready.
#include <algorithm>

#include "sim/json_read.h"
#include "sim/sim_api.h"
#include "sim/sim_hash.h"

namespace qv::sim {
namespace {

int64_t checkpoint_tick(const StateJson& cp) { return jr::whole_or_9e15(cp, "sim_tick", 0); }

}  // namespace

int64_t SimAPI::replay_segment_length(double playtime) {
    // A playtime exactly at the limit already gets the regular length.
    return playtime < EARLY_REPLAY_PLAYTIME_SECONDS ? EARLY_REPLAY_SEGMENT_TICKS : REPLAY_SEGMENT_TICKS;
}

// Opens a segment at c and replaces an open one without handing it over. Commands stamped before
// the checkpoint's tick leave the log; _seg_pre counts those that remain, so that they are not
// handed out as inputs of this segment. At tick 100, a log stamped 98, 100, 100 loses its first
// entry and _seg_pre becomes 2.
void SimAPI::_seg_begin(StateJson c) {
    const int64_t tick = checkpoint_tick(c);
    replay_segment_ticks_ = replay_segment_length(jr::num_or(c, "playtime", 0.0));
    _seg_cp = std::move(c);
    _seg_ticks = 0;
    _seg_offline.reset();
    auto& log = core_->input_log;
    while (!log.empty() && log.front().t < tick) log.pop_front();
    _seg_pre = static_cast<int64_t>(log.size());
}

void SimAPI::_seg_forget() {
    _seg_cp.reset();
    _seg_ticks = 0;
    _seg_pre = 0;
    _seg_offline.reset();
}

void SimAPI::_segment_step() {
    if (!_seg_cp) _seg_begin(core_->checkpoint());
    core_->tick(tick_dt_);
    _seg_ticks += 1;
    // While offline time is still to be worked off, the segment stays open and runs past its
    // planned length.
    if (_seg_ticks >= replay_segment_ticks_ && !(core_->offline_rest() > 0.0)) {
        // The payload is taken first because _seg_begin overwrites the checkpoint and trims the
        // log. The signal goes out last, when the next segment is already open.
        StateJson payload = take_replay_segment();
        _seg_begin(core_->checkpoint());
        if (!payload.empty()) replay_segment_ready.emit(payload);
    }
}

StateJson SimAPI::take_replay_segment() {
    const auto& log = core_->input_log;
    // Without a checkpoint, without a step or with the log at its limit, the segment is dropped
    // and the result is an empty object, which the callers test before they emit.
    if (!_seg_cp || _seg_ticks <= 0 || log.size() >= SimCore::INPUT_LOG_MAX) {
        _seg_forget();
        return StateJson::object();
    }
    // Has to be read before the checkpoint is moved into the payload.
    const int64_t tick = checkpoint_tick(*_seg_cp);
    StateJson inputs = StateJson::array();
    int64_t skip = _seg_pre;
    for (const InputLogEntry& e : log) {
        if (e.t < tick) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        inputs.push_back(e);
    }
    StateJson payload = StateJson::object();
    payload["checkpoint"] = std::move(*_seg_cp);
    payload["inputs"] = std::move(inputs);
    payload["ticks"] = _seg_ticks;
    payload["dt"] = tick_dt_;
    payload["hash"] = state_hash(*core_);
    payload["sim_version"] = std::string(SimCore::SIM_VERSION);
    if (_seg_offline) payload["offline"] = *_seg_offline;
    _seg_forget();
    return payload;
}

void SimAPI::flush_replay_segment() {
    if (_seg_cp && _seg_ticks == 0) {
        const int64_t tick = checkpoint_tick(*_seg_cp);
        const auto& log = core_->input_log;
        // Commands logged since the segment began: three stamped at or after the tick, with
        // _seg_pre at 2, leave one. It would be lost without a step, since take_replay_segment
        // drops a segment of zero ticks.
        const auto pending = std::count_if(log.begin(), log.end(), [tick](const InputLogEntry& e) { return e.t >= tick; }) - _seg_pre;
        if (pending > 0 || _seg_offline) {
            // One step so the segment holds one; no `simulated` for it.
            core_->tick(tick_dt_);
            _seg_ticks += 1;
        }
    }
    StateJson payload = take_replay_segment();
    if (!payload.empty()) replay_segment_ready.emit(payload);
}

void SimAPI::_seg_restart_after_reset() { _seg_begin(core_->checkpoint()); }

void SimAPI::_seg_forget_if_no_offline() {
    if (!_seg_offline) _seg_forget();
}

void SimAPI::new_game_started(SimCore& core) {
    if (&core != core_) return;
    _seg_begin(core.checkpoint());
}

void SimAPI::game_loaded(SimCore& core) {
    if (&core != core_) return;
    // No checkpoint is taken here; the next _segment_step opens the new segment.
    _seg_forget();
}

void SimAPI::catch_up_begins(SimCore& core, const StateJson& checkpoint, double seconds_away) {
    if (&core != core_) return;
    _seg_begin(checkpoint);
    StateJson part = StateJson::object();
    part["away"] = seconds_away;
    part["chunks"] = StateJson::array();
    // Set after _seg_begin, which clears the offline part.
    _seg_offline = std::move(part);
}

void SimAPI::catch_up_steps(SimCore& core, int64_t steps) {
    // Each chunk is stored with the live steps run before it: [30, 500] means 500 offline steps
    // after live step 30.
    if (&core != core_ || !_seg_offline) return;
    (*_seg_offline)["chunks"].push_back(StateJson::array({_seg_ticks, steps}));
}

}  // namespace qv::sim
