// The application icon: a vermilion sun behind a drawn blade on a lacquer
// tile, painted at the desktop's icon sizes and written once more as SVG from
// the same shapes (the scalable icon).
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

// The sizes of app/icon_<N>.png; app/icon.svg is the scalable one.
inline constexpr int APP_ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

std::vector<std::string> bake_app_icon(Output& out);

}  // namespace qv::bake
