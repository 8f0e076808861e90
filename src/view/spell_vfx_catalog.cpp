/*
 * Maps power kinds, shot kinds and effect ids to effect names and asset paths. The order of IDS is
 * shared state in effect: ids() and sounds() return it, and the cycling powers index into it by
 * position. A caller typically takes an id from one of the effect lookups and hands it to
 * frame_path() or sfx_path(), which only join text and check neither the id nor the file. An empty
 * string from a lookup means no effect, so test for it before building a path.
 */
#include "view/spell_vfx_catalog.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qv::view {

namespace {

// Family by family, five each; the beam and comet rows are the cycles of
// `beam` and `ameya`.
constexpr std::array<std::string_view, 20> IDS = {
    "beam_fire",           "beam_ice",           "beam_lightning",       "beam_arcane",
    "beam_holy",           "comet_fire",         "comet_ice",            "comet_star",
    "comet_shadow",        "comet_poison",       "shoot_fireball",       "shoot_ice_shard",
    "shoot_lightning_orb", "shoot_poison_bubble", "shoot_wind_blade",    "ground_stone_spikes",
    "ground_earthquake",   "ground_crystal_spines", "ground_lava_rift",  "ground_ice_spikes",
};

// Searched from the top, so a kind listed twice would only ever yield its first row. `beam` and
// `ameya` are answered before this table is read.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> POWER_FIXED = {{
    {"void_beam", "beam_arcane"},
    {"moon_beam", "beam_holy"},
    {"ember_comet", "comet_fire"},
    {"blizzard_ring", "comet_ice"},
    {"starfall", "comet_star"},
    {"lotus_burst", "comet_shadow"},
    {"jade_comet", "comet_poison"},
    {"feuer", "shoot_fireball"},
    {"frost", "shoot_ice_shard"},
    {"thunder_lance", "shoot_lightning_orb"},
    {"spirit_orbs", "shoot_poison_bubble"},
    {"shadow_blades", "shoot_wind_blade"},
    {"earth_breaker", "ground_stone_spikes"},
    {"tidal_breaker", "ground_earthquake"},
    {"crystal_prison", "ground_crystal_spines"},
    {"magma_breaker", "ground_lava_rift"},
    {"ice_spears", "ground_ice_spikes"},
}};

// Sequence mod 5, never negative.
int cycle_index(long long sequence) {
    // The remainder takes the sign of the dividend: -7 % 5 is -2, which becomes 3. Without the
    // correction the cast to size_t would index far outside IDS.
    long long m = sequence % 5;
    return static_cast<int>(m < 0 ? m + 5 : m);
}

}  // namespace

const std::vector<std::string>& SpellVfxCatalog::FAMILIES() {
    static const std::vector<std::string> families = {"beam", "comet", "shoot", "ground"};
    return families;
}

std::vector<std::string> SpellVfxCatalog::ids() {
    return {IDS.begin(), IDS.end()};
}

std::string SpellVfxCatalog::family(std::string_view id) {
    auto cut = id.find('_');
    if (cut == std::string_view::npos) return {};
    return std::string(id.substr(0, cut));
}

std::string SpellVfxCatalog::effect_for_power(std::string_view power_kind, long long sequence) {
    // Relies on the beam rows being 0 to 4 of IDS: sequence 7 gives row 2, beam_lightning.
    if (power_kind == "beam") return std::string(IDS[static_cast<size_t>(cycle_index(sequence))]);
    // The 5 skips the beam rows: sequence 7 gives row 7, comet_star.
    if (power_kind == "ameya") return std::string(IDS[static_cast<size_t>(5 + cycle_index(sequence))]);
    for (const auto& [kind, effect] : POWER_FIXED)
        if (kind == power_kind) return std::string(effect);
    return {};
}

std::string SpellVfxCatalog::effect_for_projectile(std::string_view shot_kind) {
    if (shot_kind == "feuer") return "shoot_fireball";
    if (shot_kind == "frost") return "shoot_ice_shard";
    // A beam shot has one fixed effect, whereas the beam power cycles through five.
    if (shot_kind == "beam") return "beam_arcane";
    return {};
}

std::string SpellVfxCatalog::frame_path(std::string_view id, int frame) {
    char number[16];
    // Pads to at least two digits, so 7 becomes "07" and 123 stays "123". The frame is not checked
    // against FRAME_COUNT.
    std::snprintf(number, sizeof number, "%02d", frame);
    std::string path(ROOT);
    path += family(id);
    path += '/';
    path += id;
    path += "/frame_";
    path += number;
    path += ".png";
    return path;
}

std::string SpellVfxCatalog::sfx_path(std::string_view id) {
    std::string path(AUDIO_ROOT);
    path += id;
    path += ".wav";
    return path;
}

std::vector<std::pair<std::string, std::string>> SpellVfxCatalog::sounds() {
    std::vector<std::pair<std::string, std::string>> list;
    for (std::string_view id : IDS) list.emplace_back(std::string(id), sfx_path(id));
    return list;
}

}  // namespace qv::view
