// Whether the program runs from its source tree: the build writes a marker
// file beside the binary naming the tree it was built from; an installed
// program has none. Checks that read the program's own sources run only then.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv::platform {

inline constexpr std::string_view SOURCE_MARKER_NAME = "quorvanth.source";
// Overrides the marker: a folder, or "none" for a packaged run.
inline constexpr const char* SOURCE_TREE_ENV = "QUORVANTH_SOURCE_TREE";

// The source tree: the override when set, else the folder named by the
// marker beside the program; none when neither names a folder holding src/.
std::optional<std::filesystem::path> source_tree_root(const char* argv0);

// The same from a marker folder and an override text (null: not set).
std::optional<std::filesystem::path> source_tree_from(const std::filesystem::path& program_dir, const char* override_text);

}  // namespace qv::platform
