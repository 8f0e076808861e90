// Replay segment bookkeeping of the facade, in neutral form until the replay
// rules replace this file: live steps run their tick, nothing is taken or
// emitted. Complete already: the segment length rule (the standby check reads
// it) and the two segment starts of the spine, a new game (its checkpoint is
// taken at the end of load_or_start_new, after the first spawn and the
// first-run pause) and debug_reset.
#include "sim/sim_api.h"

namespace qv::sim {

int64_t SimAPI::replay_segment_length(double playtime) {
    return playtime < EARLY_REPLAY_PLAYTIME_SECONDS ? EARLY_REPLAY_SEGMENT_TICKS : REPLAY_SEGMENT_TICKS;
}

void SimAPI::_segment_step() { _impl->tick(TICK_DT); }

StateJson SimAPI::take_replay_segment() { return StateJson::object(); }

void SimAPI::flush_replay_segment() {}

void SimAPI::_seg_restart_after_reset() {
    _seg_cp = _impl->checkpoint();
    _seg_ticks = 0;
    _seg_pre = 0;
    _seg_offline.reset();
}

void SimAPI::_seg_forget_if_no_offline() {}

void SimAPI::_on_sim_start_new(SimCore& core) {
    if (&core != _impl) return;
    _seg_cp = core.checkpoint();
    _seg_ticks = 0;
    _seg_pre = 0;
    _seg_offline.reset();
}

void SimAPI::_begin_replay_offline(SimCore& /*core*/, const StateJson& /*checkpoint*/, double /*seconds_away*/) {}

void SimAPI::_note_offline_steps(SimCore& /*core*/, int64_t /*steps*/) {}

}  // namespace qv::sim
