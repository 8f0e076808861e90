// Bringing a stored image of an older version up to SAVE_VERSION before the
// full load path reads it: one named step per version, run in order, each
// ending at the next version. A new version adds its step here; the loader
// only ever reads the current form.
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {
namespace {

// Version 1 numbered the stages league × W + wave; version 2 gives the boss
// wave of each league a stage of its own: league × (W + 1) + wave.
void stages_with_boss_wave(StateJson& image, int64_t waves_per_league) {
    const int64_t value = jr::whole_or_clamped(image, "best_stage", 0);
    const int64_t w = waves_per_league;
    if (value > 0 && w > 0) {
        const int64_t old_league = (value - 1) / w;
        const int64_t old_wave = (value - 1) % w + 1;
        image["best_stage"] = sat_add(sat_mul(old_league, w + 1), old_wave);
    }
}

}  // namespace

const StateJson& SimCore::_migrated_image(const StateJson& image, StateJson& storage) const {
    int64_t version = jr::whole_or_clamped(image, "version", 0);
    if (version >= SAVE_VERSION) return image;
    storage = image;
    if (version == 1) {
        stages_with_boss_wave(storage, waves_per_league());
        version = 2;
    }
    storage["version"] = version;
    return storage;
}

}  // namespace qv::sim
