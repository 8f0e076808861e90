// The animation capture: a tool of its own (the quorvanth-animcap program)
// that stages two heroes and one test foe in a small window, plays twelve
// seconds of scripted attacks through the battle view, paced by the frame
// loop, and prints which attack clips the view chose. The game is changed in
// memory only and stays paused; the window stays open afterwards.
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "sim/sim_api.h"
#include "tools/frame_wait.h"

namespace qv::view {
class ArenaView;
}

namespace qv::app {

inline constexpr int ANIMCAP_FRAMES = 360;
inline constexpr double ANIMCAP_STEP = 1.0 / 30.0;
inline constexpr int64_t ANIMCAP_SEED = 20261028;
inline constexpr int ANIMCAP_W = 480;
inline constexpr int ANIMCAP_H = 140;

// What the view is told in frame n (from 0): a hero's strike on foe 0 and a
// strike of foe 0 on a hero, each by the hero slot, or none.
struct AnimcapBeat {
    std::optional<int> hero_strikes;
    std::optional<int> foe_strikes;
};
AnimcapBeat animcap_beat(int frame);

// The stage on the live core: reset with the capture's seed, paused, two
// heroes ("yorra_quor", "tessul") of 1,000,000 hp and one test foe.
void stage_animation_capture(sim::SimAPI& sim);

// What the run needs of the program around it.
struct AnimcapHooks {
    // The battle view under the capture's root object; none: status 3.
    std::function<view::ArenaView*()> find_arena;
    // Ends the program with the status (only on a failure, or with
    // QV_ANIMCAP_QUIT=1 after the done line).
    std::function<void(int status)> quit;
    bool quit_when_done = false;
};

// The run, from its first frame: the view found and cut off the game's
// steps, the start line, 360 frames of the script, the done line.
tools::WaitingCheck animation_capture_run(tools::FrameSource& frames, std::ostream& out, std::ostream& err,
                                          AnimcapHooks hooks);

}  // namespace qv::app
