#include "view/icon_atlas.h"

#include "view/assets.h"
#include "view/image_ops.h"

namespace qv::view {

namespace {
struct Cut {
    // Set once the sheet was cut; a failed load (no asset folder yet) is
    // tried again at the next call.
    bool loaded = false;
    std::array<Texture, 16> icons{};
};
Cut& cut() {
    static Cut c;
    return c;
}
}  // namespace

int IconAtlas::cell(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == name) return int(i);
    }
    return -1;
}

Texture IconAtlas::icon(std::string_view name) {
    const int i = cell(name);
    if (i < 0) return nullptr;
    Cut& c = cut();
    if (!c.loaded) {
        const Texture atlas = Assets::load(std::string(PATH));
        if (atlas && atlas->width() >= 4 && atlas->height() >= 4) {
            c.loaded = true;
            const int w = atlas->width() / 4, h = atlas->height() / 4;
            for (int k = 0; k < 16; ++k) {
                c.icons[std::size_t(k)] = std::make_shared<const QImage>(
                    ImageOps::copy_region(*atlas, QRect((k % 4) * w, (k / 4) * h, w, h)));
            }
        }
    }
    return c.icons[std::size_t(i)];
}

void IconAtlas::forget() { cut() = Cut{}; }

}  // namespace qv::view
