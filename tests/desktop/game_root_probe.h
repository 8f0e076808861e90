// The start-up's first-run state, its capture steps and the staged video
// game, as the desktop tests read and drive them.
#pragma once

#include <QWidget>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/game_root.h"

namespace qv::app {
struct GameRootProbe {
    using W = GameRoot;
    static auto& first_run_preset(W& w) { return w._first_run_preset; }
    static auto& first_run_hud(W& w) { return w._first_run_hud; }
    static void capture_after(W& w, double seconds, const std::string& path) { w._capture_after(seconds, path); }
    static QWidget* capture_extras(W& w, const W::CaptureOptions& o) { return w._capture_extras(o); }
    static void stage_video(W& w, int64_t seed, std::span<const std::string_view> party, double x, std::ostream& err) {
        w._stage_video(seed, party, x, err);
    }
};
}  // namespace qv::app
