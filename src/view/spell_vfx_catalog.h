// The 20 spell effects: 24-frame flipbooks with one sound each, grouped in
// four families, and the lookups from power kinds and shot kinds to them.
// Constant tables only; paths are relative to the packaged data folder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::view {

class SpellVfxCatalog {
public:
    static constexpr std::string_view ROOT = "assets/vfx/g498/";
    static constexpr std::string_view AUDIO_ROOT = "assets/audio/g498/";
    static constexpr int FRAME_COUNT = 24;

    // "beam", "comet", "shoot", "ground" in this order.
    static const std::vector<std::string>& FAMILIES();
    // All 20 effect ids, family by family.
    static std::vector<std::string> ids();
    // The text before the first "_" ("" for an id without one).
    static std::string family(std::string_view id);
    // `beam` and `ameya` cycle through their family by sequence mod 5; other
    // kinds have a fixed effect or none ("").
    static std::string effect_for_power(std::string_view power_kind, long long sequence);
    // "feuer", "frost" and "beam" shots; "" for every other kind.
    static std::string effect_for_projectile(std::string_view shot_kind);
    // ROOT + family + "/" + id + "/frame_NN.png".
    static std::string frame_path(std::string_view id, int frame);
    // AUDIO_ROOT + id + ".wav".
    static std::string sfx_path(std::string_view id);
    // Every effect id with its sound file (the sound service's bank).
    static std::vector<std::pair<std::string, std::string>> sounds();
};

}  // namespace qv::view
