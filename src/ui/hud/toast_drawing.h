// Drawing of the shown toast: as a band at the lower left of the arena, or
// inside the arena's status strip while the arena drew it within the last
// 250 ms, it is at least 120 px wide and the toast's texts fit it. The band tells the arena where it
// lies through the shared strip values, so that damage numbers move out of
// its way and the strip's own texts step aside.
#pragma once

#include <cstdint>
#include <string>

#include "ui/hud/toast_queue.h"
#include "view/drawn_text.h"

namespace qv::ui {

// The values the arena and the toast share (main-window pixels, times in
// milliseconds since program start).
struct StripShare {
    view::Rect leiste_px;            // read: the arena's status strip
    int64_t leiste_zeit = 0;         // read: when the arena last drew it
    view::Rect meldeband_px;         // written: the toast's rectangle (empty: none)
    int64_t meldeband_zeit = 0;      // written
    int64_t band_im_streifen_zeit = 0;  // written: when a toast was last drawn in the strip
    view::Rect health_line_px;          // written: the party health readout (empty: none)
    int64_t health_line_ms = 0;         // written
    view::Rect heal_row_px;             // written: the heal buttons while they show (empty: none)

    static bool band_aktuell(int64_t set_ms, int64_t now_ms) { return set_ms > 0 && now_ms - set_ms <= 250; }
};

struct ToastDrawing {
    static constexpr double TOAST_W_MIN = 210.0;
    static constexpr double TOAST_NAME_X = 19.0;
    static constexpr int TOAST_NAME_SIZE = 14;
    static constexpr int TOAST_HINT_SIZE = 14;
    static constexpr double TOAST_H = 22.0;
    static constexpr double TOAST_BASELINE = 17.0;
    static constexpr double TOAST_GAP = 6.0;
    static constexpr double TOAST_PAD_R = 8.0;
    static constexpr double STRIP_MIN_W = 120.0;
    static constexpr double TOAST_LINE = 17.0;     // the hint's own line, when it takes one
    static constexpr int STRIP_NAME_MIN = 10;      // least text sizes inside the strip
    static constexpr int STRIP_HINT_MIN = 9;
    static constexpr const char* DANGER_NAME = "PARTY IN DANGER";

    // Width of name and hint on one line; width when the hint may take a
    // line of its own (measured on the canvas at 14 px).
    static double toast_einzeilig(view::Canvas& canvas, const std::string& name, const std::string& hint);
    static double toast_breite(view::Canvas& canvas, const std::string& name, const std::string& hint);

    // True when name and hint fit a strip that wide at their least sizes;
    // a toast that does not is drawn in the band, whole, not cut in the strip.
    static bool fits_strip(view::Canvas& canvas, const std::string& name, const std::string& hint, double strip_w);

    // The shown text of a toast field ("name" or "hint"): translated, text
    // arguments translated, then filled.
    static std::string _toast_text(const HudToast& toast, bool hint);

    // Draws the shown toast (if any) of a HUD of that size at `hud_origin`
    // in the main window; writes the shared values. `now_ms` is the clock.
    static void _draw_toasts(view::Canvas& canvas, view::TextRecorder& text, const HudToast* toast,
                             double hud_w, double hud_h, view::Vec2 hud_origin, StripShare& share,
                             int64_t now_ms);
    static void _draw_toast_im_streifen(view::Canvas& canvas, view::TextRecorder& text, const std::string& name,
                                        const std::string& raw_name, const std::string& hint,
                                        const view::Rect& strip, double alpha, double shrink);
    // The band of the strip's boss-path bar with its marks, as shares of the
    // strip's height from its top: the name stands above it, the hint below.
    static double bar_top_share();
    static double bar_bottom_share();
};

}  // namespace qv::ui
