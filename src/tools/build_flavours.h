// The build flavours this build carries: compile-time options, all off in
// the desktop build (a store build defines them on the compiler line).
#pragma once

#ifndef QV_FLAVOUR_STEAM
#define QV_FLAVOUR_STEAM 0
#endif
#ifndef QV_FLAVOUR_WEB3
#define QV_FLAVOUR_WEB3 0
#endif
#ifndef QV_FLAVOUR_MOBILE
#define QV_FLAVOUR_MOBILE 0
#endif

namespace qv::tools {

inline constexpr bool FLAVOUR_STEAM = QV_FLAVOUR_STEAM != 0;
inline constexpr bool FLAVOUR_WEB3 = QV_FLAVOUR_WEB3 != 0;
inline constexpr bool FLAVOUR_MOBILE = QV_FLAVOUR_MOBILE != 0;

}  // namespace qv::tools
