// The window service's geometry as pure functions of screen and work-area
// rectangles (a work area leaves out task bars), so every placement rule is
// tested without a window system.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace qv::services {

enum class SizePreset { SMALL = 0, MEDIUM = 1, LARGE = 2, FILL = 3 };

struct ScreenArea {
    QRect rect;  // the whole screen on the desktop
    QRect work;  // its usable rectangle
};

namespace window_geometry {

inline constexpr QSize PRESET_SIZES[3] = {QSize(480, 220), QSize(820, 380), QSize(1200, 700)};
inline constexpr QSize MIN_SIZE = QSize(420, 130);
inline constexpr int EDGE_MARGIN = 12;

// The first rectangle holding the point (left and top edges in, right and
// bottom out), else -1.
int screen_index_at(QPoint point, const std::vector<QRect>& rects);
int screen_index_at(QPoint point, const std::vector<ScreenArea>& screens);

// A stored preset number as a preset; SMALL for anything outside 0..3.
SizePreset preset_from_number(int64_t number);

// Where a preset puts the window on a work area, before the cut and the clamp:
// FILL the work area; SMALL in the bottom-right corner EDGE_MARGIN inside;
// MEDIUM and LARGE centred.
QRect preset_rect(SizePreset preset, const QRect& work);

// The preset's size cut to a work area of positive size (left uncut when the
// work area is empty: no screen information).
QSize cut_to_work(QSize size, const QRect& work);

// The position moved into the work area of the screen that holds the
// window's centre at that position (the screen `current` when none does):
// each coordinate between the area's near edge and its far edge minus the
// size, never before the near edge.
QPoint clamp_to_screen(QSize size, QPoint position, const std::vector<ScreenArea>& screens, int current);

// The free resize from the grip: position and size inside `work`, the size
// at least MIN_SIZE and cut to the room from the position to the far edges.
QRect resize_within(QSize target, QPoint position, const QRect& work);

// The preset applied on the screen `current`: the size cut to its work area,
// the position clamped.
QRect place_preset(SizePreset preset, const std::vector<ScreenArea>& screens, int current);

}  // namespace window_geometry

namespace click_band {

inline constexpr double CLICKABLE_FROM = 0.42;
inline constexpr double KLICK_RAND = 6.0;

// The y from which the window takes clicks: height × CLICKABLE_FROM, lifted
// to KLICK_RAND above the highest top edge of a visible group member, cut down
// to a multiple of 8 and never below 0.
int klickbare_oberkante(int window_height, const std::vector<double>& member_tops);

// The clickable region (0, y), (w, y), (w, h), (0, h); empty when click-through
// is off or the window is not in companion mode.
std::vector<QPoint> klick_polygon(bool click_through, bool companion, QSize size, int edge);

}  // namespace click_band

}  // namespace qv::services
