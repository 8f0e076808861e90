// The window frame's side of the window service: the mobile canvas of the
// main window, the scroll wrapper of auxiliary windows and the speaker menu,
// handed to services::WindowManager at start-up so that the service needs no
// interface header.
#pragma once

#include "services/window_manager.h"

namespace qv::ui {

services::WindowManager::FrameHooks window_frame_hooks();

}  // namespace qv::ui
