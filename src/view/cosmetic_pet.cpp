#include "view/cosmetic_pet.h"

#include <algorithm>

#include "services/cosmetics.h"

namespace qv::view {

std::optional<PetChoice> cosmetic_pet() {
    const services::CosmeticsEntry e = services::Cosmetics::active_pet();
    if (e.empty() || e.sprite.empty() || !services::Cosmetics::packaged_exists(e.sprite)) return std::nullopt;
    PetChoice p;
    p.id = e.id;
    p.sprite = e.sprite;
    // A walk strip that is not packaged falls back to the resting one.
    if (!e.walk_sprite.empty() && services::Cosmetics::packaged_exists(e.walk_sprite)) {
        p.walk_sprite = e.walk_sprite;
        p.walk_frames = int(std::clamp<int64_t>(e.walk_frames, 0, 64));
    }
    p.frames = int(std::clamp<int64_t>(e.frames, 1, 64));
    p.fps = e.fps > 0 ? e.fps : 8.0;
    return p;
}

}  // namespace qv::view
