// The art and effect-catalogue checks of the self-check modes, over the
// packaged pictures the battle view draws: fighter sheets on the common foot
// line, walk strips that move, cut-out props, every figure with walk and
// attack strips, every hero and foe with its own sheets, the guard set as the
// only fallback, no orphaned import description, outline, shadow and back
// banner within their limits, every foe fighting style drawable, and the two
// effect catalogues complete. Each prints its lines through the check
// harness; none changes live state or writes a file.
#pragma once

#include <filesystem>

#include "sim/json_types.h"
#include "tools/tool_dispatch.h"

namespace qv::sim {
class SimCore;
}

namespace qv::app {

// Where the checks look and what they compare with.
struct ArtSetup {
    // The folder that holds assets/ and data/ (the view's package root).
    std::filesystem::path root;
    // A run from the source tree (the source-only checks run, the orphan line prints).
    bool from_source = false;
    // The live data tables' hero list, foe archetypes and league list.
    sim::Json heroes = sim::Json::array();
    sim::Json foe_archetypes = sim::Json::array();
    sim::Json leagues = sim::Json::array();
};
// The setup over the live core's tables.
ArtSetup art_setup(const std::filesystem::path& root, bool from_source, const sim::SimCore& live);

// The foot line's constants: the foot row of a 256-pixel frame and its tolerance.
inline constexpr double BILD_FUSS = 240.0;
inline constexpr double BILD_TOLERANZ = 8.0;
inline constexpr int STARRE_LAUFBILDER_MAX = 4;

void _check_bilder_normiert(tools::ToolContext& c, const ArtSetup& s);
void _check_laufbilder_bewegen_sich(tools::ToolContext& c, const std::filesystem::path& folder);
void _check_kulissenbilder(tools::ToolContext& c, const ArtSetup& s);
void _check_jede_figur_laeuft_seitlich(tools::ToolContext& c, const ArtSetup& s);
void _check_kontur(tools::ToolContext& c);
void _check_sashimono(tools::ToolContext& c);
void _check_sprite_fallback(tools::ToolContext& c, const ArtSetup& s);
void _check_keine_verwaisten_importe(tools::ToolContext& c, const ArtSetup& s);
void _check_foe_sprites(tools::ToolContext& c, const ArtSetup& s);
void _check_gegner_kampfarten(tools::ToolContext& c, const ArtSetup& s);

// The spell flipbooks and the pixel effect sheets; `sabotage` plants the
// missing file of "--sabotage-assets".
void _check_g498_spell_vfx(tools::ToolContext& c, bool sabotage);
void _check_g500_pixelfx(tools::ToolContext& c, bool sabotage);

}  // namespace qv::app
