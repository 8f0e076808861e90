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
    // A picture's size read from its header without decoding it; empty when
    // it is missing or unreadable.
    static QSize picture_size(const std::string& path);
    // A picture decoded again after it was let go is a new image with a new
    // cache key. One given a lasting key is known by that key to the caches
    // that copy and scale pictures (tints, frames at their drawn size), so
    // what they made from an earlier decode of the same pixels still serves.
    // Lasting keys are negative and never handed out twice.
    static qint64 new_lasting_key();
    static void set_lasting_key(const QImage& image, qint64 key);
    static void drop_lasting_key(const QImage& image);
    // The image's lasting key, or its cache key when it has none.
    static qint64 lasting_key(const QImage& image);
    // A packaged text file (at most 4 MB), or none when it is missing or unreadable.
    static std::optional<std::string> read_text(const std::string& path);
    // Packaged files looked up so far (the memory report).
    static std::size_t known_count();
    // Forget what exists (the root changed).
    static void forget();
};

}  // namespace qv::view
