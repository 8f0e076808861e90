// The one door from outside the simulation to the facade's writable side.
// Windows read `Sim::core()` and change the game only through commands; the
// tools and self-check runners (and tests setting up a state by hand) that
// must write the live core, or point the facade at a private core for one
// check, come through here, so every such place is named and can be found.
#pragma once

#include <utility>

#include "sim/sim_api.h"
#include "sim/sim_core.h"

namespace qv::sim {

class CoreDoor {
public:
    // The core the facade points at, writable. Code that writes state fields
    // directly calls its stat_inputs_changed() afterwards. The facade cannot
    // see such writes, so from then on it keeps no views (sim_api.h).
    static SimCore& live(SimAPI& sim) {
        sim._core_handed_out = true;
        return *sim.core_;
    }

    // Begins a replay segment at checkpoint c, as a load or reset would.
    static void begin_segment(SimAPI& sim, StateJson c) { sim._seg_begin(std::move(c)); }

    // Puts the live core back to a checkpoint (a resumed balance run). The
    // running replay segment belonged to the state before and is forgotten.
    static bool restore_checkpoint(SimAPI& sim, const StateJson& checkpoint) {
        const bool ok = [&] {
            const SimAPI::Changing change(sim);
            return sim.core_->restore_checkpoint(checkpoint);
        }();
        sim._run_deferred();
        return ok;
    }

    // Whole ticks of `step` seconds on the live core (a balance run's own
    // step length). A replay segment re-runs ticks of the simulation's step
    // only, so these belong to none: a running segment that holds steps is
    // sent first, one holding only commands is dropped (their effect is in the
    // state), and a fresh segment begins from the state after.
    static int64_t fast_forward(SimAPI& sim, double seconds, double step) {
        const int64_t steps = sim.core_->fast_forward_count(seconds, step);
        if (steps > 0) {
            const SimAPI::Changing change(sim);
            if (sim._seg_ticks > 0) {
                StateJson payload = sim.take_replay_segment();
                if (!payload.empty()) sim.replay_segment_ready.emit(payload);
            }
            sim._seg_forget();
            sim.core_->run_ticks(steps, step);
            sim._seg_begin(sim.core_->checkpoint());
        }
        sim._run_deferred();
        return steps;
    }

    // The step past the league's boss on the live core, as the wave after the
    // boss takes it: the next league, or from the Master league a point of
    // honour and back to the first. Its signals go out before it returns.
    static void past_boss(SimAPI& sim) {
        {
            const SimAPI::Changing change(sim);
            sim.core_->_past_boss();
        }
        sim._run_deferred();
    }

    // Points the facade at `core` for the guard's lifetime, then back at the
    // core it had. The facade's running segment is set aside with it, so the
    // private core's steps never end up in a segment of the live game. The
    // private core is written by its owner, so the facade keeps no views
    // from then on.
    class Swap {
    public:
        Swap(SimAPI& sim, SimCore& core)
            : sim_(sim), before_(sim.core_), seg_cp_(std::move(sim._seg_cp)), seg_ticks_(sim._seg_ticks),
              seg_pre_(sim._seg_pre), seg_offline_(std::move(sim._seg_offline)) {
            sim._core_handed_out = true;
            sim.core_ = &core;
            sim._seg_forget();
        }
        ~Swap() {
            sim_.core_ = before_;
            sim_._seg_cp = std::move(seg_cp_);
            sim_._seg_ticks = seg_ticks_;
            sim_._seg_pre = seg_pre_;
            sim_._seg_offline = std::move(seg_offline_);
        }
        Swap(const Swap&) = delete;
        Swap& operator=(const Swap&) = delete;

    private:
        SimAPI& sim_;
        SimCore* before_;
        std::optional<StateJson> seg_cp_;
        int64_t seg_ticks_;
        int64_t seg_pre_;
        std::optional<StateJson> seg_offline_;
    };
};

}  // namespace qv::sim
