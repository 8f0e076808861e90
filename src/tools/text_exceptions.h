// The source files that may draw texts directly, without the measuring and
// recording routine the text-fit checks read, with the number of direct
// draw-text calls each may hold. Keyed by the file's bare name; the reason is
// for the reader of the table and is never printed.
#pragma once

#include <array>
#include <string_view>

namespace qv::tools {

struct TextAusnahme {
    std::string_view file;
    int calls;
    std::string_view reason;
};

inline constexpr std::array<TextAusnahme, 5> TEXT_AUSNAHMEN = {{
    {"capsule.cpp", 2, "the store image's two title lines: a fixed format looked at by hand"},
    {"trailer.cpp", 1, "the trailer's captions: English film texts drawn as they stand"},
    {"mon.cpp", 1, "the crest contact sheet's labels: an authoring tool"},
    {"vfx_sheet.cpp", 2, "the attack-effect contact sheet's heading and labels: an authoring tool"},
    {"hitbox_overlay.cpp", 2, "the hitbox overlay's control names: debug labels, like the contact sheets"},
}};

}  // namespace qv::tools
