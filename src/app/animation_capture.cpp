/*
 * Stages a fixed fight of two heroes and one foe, then plays scripted strikes into the arena view
 * frame by frame. The simulation is paused, so the coroutine drives the view itself: it sends the
 * strikes due in a frame, advances the view by one constant step and waits for the next frame. A
 * line on the output stream marks the start, and another at the end names the attack clips used.
 */
#include "app/animation_capture.h"

#include <string>

#include "sim/core_door.h"
#include "sim/sim_core.h"
#include "view/arena_view.h"

namespace qv::app {

AnimcapBeat animcap_beat(int frame) {
    AnimcapBeat b;
    // Heroes take turns: frame 2 gives 0, frame 32 gives 1, frame 62 gives 0 again. Foe strikes
    // start at frame 12 and never share a frame with a hero's.
    if (frame % 30 == 2) b.hero_strikes = (frame / 30) % 2;
    if (frame % 45 == 12) b.foe_strikes = (frame / 45) % 2;
    return b;
}

void stage_animation_capture(sim::SimAPI& sim) {
    sim.debug_reset(ANIMCAP_SEED);
    sim.set_paused(true);
    sim::SimCore& core = sim::CoreDoor::live(sim);
    core.party.clear();
    const char* heroes[] = {"yorra_quor", "tessul"};
    for (int i = 0; i < 2; ++i) {
        sim::HeroRecord hero = core._make_hero(core.d.hero_by_id(heroes[i]));
        hero.x = 44.0 - 10.0 * i;
        hero.hp = 1000000.0;
        core.party.push_back(std::move(hero));
    }
    // Ensures that front() below has a foe to return.
    if (core.foes.empty()) core.foes.emplace_back();
    core.foes.resize(1);
    sim::FoeRecord& foe = core.foes.front();
    foe.slot = 0;
    foe.sprite = "foe_ki_quor_test";
    foe.x = 58.0;
    foe.kampfart = "klinge";
    foe.height = 44;
    foe.hp = 1000000.0;
    foe.hp_max = 1000000.0;
    foe.cooldown = 999.0;
    foe.is_boss = false;
    // Comes after the party has been replaced directly in the core.
    core.stat_inputs_changed();
}

tools::WaitingCheck animation_capture_run(tools::FrameSource& frames, std::ostream& out, std::ostream& err,
                                          AnimcapHooks hooks) {
    // The first frame of the window first: nothing runs before it.
    co_await tools::wait_for(frames, 0.0);
    view::ArenaView* arena = hooks.find_arena ? hooks.find_arena() : nullptr;
    if (arena == nullptr) {
        err << "Animation capture could not find ArenaView\n";
        if (hooks.quit) hooks.quit(3);
        co_return;
    }
    // From here only the loop's own steps move the view.
    arena->stop_following_steps();
    out << "ANIMATION_ROUND2_CAPTURE build=release viewport=" << ANIMCAP_W << "x" << ANIMCAP_H << " fighters=3\n";
    out.flush();
    for (int n = 0; n < ANIMCAP_FRAMES; ++n) {
        const AnimcapBeat beat = animcap_beat(n);
        // Tests whether a strike is due, not its value; index 0 is a valid strike.
        if (beat.hero_strikes) arena->_on_hero_attacked(*beat.hero_strikes, 0, 7, false);
        if (beat.foe_strikes) arena->_on_foe_attacked(0, *beat.foe_strikes, 9);
        arena->_on_sim(ANIMCAP_STEP);
        co_await tools::wait_for(frames, 0.0);
    }
    const auto clip = [arena](int key) {
        const auto& clips = arena->state().attack_clips;
        // A lookup with find adds no entry; a missing key prints as empty.
        const auto it = clips.find(key);
        return it == clips.end() ? std::string() : it->second;
    };
    out << "ANIMATION_ROUND2_DONE yorra=" << clip(0) << " tessul=" << clip(1) << " foe=" << clip(1000) << "\n";
    out.flush();
    if (hooks.quit_when_done && hooks.quit) hooks.quit(0);
}

}  // namespace qv::app
