// Live play that records replay segments: a facade over the packaged data
// with a clock whose monotonic milliseconds advance on every read (so the
// catch-up runs in many small slices), a save loader that hands over an image
// and starts its catch-up, and the scenarios the golden segment files hold.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "save_support.h"
#include "sim/sim_api.h"

namespace segment_test {

using qv::sim::SimAPI;
using qv::sim::SimCore;
using qv::sim::StateJson;

// Each monotonic read advances one millisecond: a 60 ms slice runs 60 steps.
class TickingClock final : public qv::sim::Clock {
public:
    int64_t unix_seconds() const override { return unix_ms_ / 1000; }
    int64_t unix_ms() const override { return unix_ms_; }
    int64_t monotonic_ms() const override { return ++mono_ms_; }
    void advance_seconds(int64_t s) { unix_ms_ += s * 1000; }

private:
    int64_t unix_ms_ = 1'767'225'600'000;
    mutable int64_t mono_ms_ = 0;
};

// Loads one image and starts its catch-up, as the save service does.
class ImageLoader final : public qv::sim::SaveLoader {
public:
    explicit ImageLoader(StateJson image) : image_(std::move(image)) {}
    bool load_into(SimCore& core) override {
        if (!core.from_save(image_)) return false;
        core.apply_offline_progress(30);
        return true;
    }

private:
    StateJson image_;
};

struct Live {
    explicit Live(qv::sim::SaveLoader* loader = nullptr)
        : source(spine_test::packaged_data()), env{source, log, clock} {
        qv::sim::SimOptions options;
        options.save_loader = loader;
        sim = std::make_unique<SimAPI>(env, options);
        sim->replay_segment_ready.connect([this](const StateJson& s) { segments.push_back(s); });
    }
    // Whole frames of 0.25 s (five steps each) until `steps` live steps ran.
    void frames(int64_t count) {
        for (int64_t i = 0; i < count; ++i) sim->frame_step(0.25);
    }

    spine_test::OverlaySource source;
    qv::sim::MemoryLogSink log;
    TickingClock clock;
    qv::sim::SimEnv env;
    std::unique_ptr<SimAPI> sim;
    std::vector<StateJson> segments;
};

// A new game from its first checkpoint: the starter choice and commands
// between frames, the first full segment, then a few commands and a flush.
inline std::vector<StateJson> record_new_game() {
    Live live;
    live.sim->start();
    live.frames(3);
    live.sim->choose_starter("blossom_ghost");
    live.frames(200);
    live.sim->buy_equipment("blade");
    live.sim->set_focus(0);
    live.frames(400);
    live.sim->upgrade_dojo("schmiede");
    live.sim->set_paused(true);
    live.frames(50);
    live.sim->set_paused(false);
    live.frames(600);  // the first segment (6000 steps) closes in here
    live.sim->buy_equipment("armor");
    live.frames(20);
    live.sim->set_boss_hold(true);
    live.sim->flush_replay_segment();
    return live.segments;
}

// A game loaded with 40 minutes away: the catch-up runs in many slices over
// the first frames, then live steps fill the segment.
inline std::vector<StateJson> record_catch_up() {
    save_test::Game src;
    save_test::play(*src.core, 2024, 900.0);
    StateJson image = src.core->to_save();
    const int64_t stamp = image["saved_at"].get<int64_t>();
    image["saved_at"] = stamp - 2400;
    image["replay_checkpoint"]["saved_at"] = stamp - 2400;
    ImageLoader loader(image);
    Live live(&loader);
    live.clock.advance_seconds(0);
    live.sim->start();
    while (live.sim->core().offline_rest() > 0.0) {
        live.sim->frame_step(0.25);
        live.sim->release_all_power();  // a command between two slices
    }
    live.frames(1200);  // 6000 live steps close the segment
    return live.segments;
}

}  // namespace segment_test
