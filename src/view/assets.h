// Packaged pictures: where the package lives, whether a packaged file exists
// (remembered, since packaged files do not change) and loading a picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "view/canvas.h"

namespace qv::view {

class Assets {
public:
    // The folder that holds assets/; set once at start (and by tests).
    static void set_root(const std::filesystem::path& root);
    static const std::filesystem::path& root();
    // path relative to the root, e.g. "assets/fighters/foe_idle.png".
    static bool exists(const std::string& path);
    // The picture as premultiplied ARGB32, or none when it is missing or does not decode.
    static Texture load(const std::string& path);
    // A packaged text file (at most 4 MB), or none when it is missing or unreadable.
    static std::optional<std::string> read_text(const std::string& path);
    // Packaged files looked up so far (the memory report).
    static std::size_t known_count();
    // Forget what exists (the root changed).
    static void forget();
};

}  // namespace qv::view
