// The trailer's film format, without the toolkit: the headless self-check
// holds it to the game's strip.
#pragma once

namespace qv::view::trailer_format {

inline constexpr int FPS = 30;
inline constexpr int W = 1920;
inline constexpr int H = 600;

}  // namespace qv::view::trailer_format
