/*
 * Finds the source tree for a run: a non-empty override decides alone, otherwise the first line of
 * the marker file in the program's folder does. Either way the folder must hold a src directory.
 */
#include "platform/source_tree.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace qv::platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> tree_at(const fs::path& p) {
    std::error_code ec;
    // Without the empty check, a blank marker line would look for src in the working directory.
    if (p.empty() || !fs::is_directory(p / "src", ec)) return std::nullopt;
    return p;
}

}  // namespace

std::optional<fs::path> source_tree_from(const fs::path& program_dir, const char* override_text) {
    if (override_text != nullptr && *override_text != '\0') {
        const std::string_view v(override_text);
        if (v == "none") return std::nullopt;
        // No fall back to the marker, even when this folder does not qualify.
        return tree_at(fs::path(v));
    }
    std::ifstream in(program_dir / SOURCE_MARKER_NAME, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return tree_at(fs::path(line));
}

std::optional<fs::path> source_tree_root(const char* argv0) {
    std::error_code ec;
    fs::path dir;
    if (argv0 != nullptr && *argv0 != '\0') {
        // Resolves symlinks, so a linked program finds the marker beside the real binary.
        const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
        dir = ec ? fs::path(argv0).parent_path() : exe.parent_path();
    }
    return source_tree_from(dir, std::getenv(SOURCE_TREE_ENV));
}

}  // namespace qv::platform
