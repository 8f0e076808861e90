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

inline constexpr std::array<TextAusnahme, 2> TEXT_AUSNAHMEN = {{
    {"capsule.cpp", 2, "the store image's two title lines: a fixed format looked at by hand"},
    {"trailer.cpp", 1, "the trailer's captions: English film texts drawn as they stand"},
}};

}  // namespace qv::tools
