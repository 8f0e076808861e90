/*
 * Computes window placements and the clickable band from plain numbers, keeping no state between
 * calls. A preset passes through preset_rect, cut_to_work and clamp_to_screen in that order,
 * joined by place_preset; free resizing goes through resize_within instead. Both rely on
 * clamp_axis for the edges.
 */
#include "services/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace qv::services {

namespace window_geometry {

namespace {

// QRect::right() is x + width - 1, so the far edges are computed here. With screens at 0 and 1920,
// each 1920 wide, x = 1920 belongs to the second alone.
bool holds(const QRect& r, QPoint p) {
    return p.x() >= r.x() && p.y() >= r.y() && p.x() < r.x() + r.width() && p.y() < r.y() + r.height();
}

// The inner max keeps the upper bound from falling below the lower, which std::clamp requires. An
// extent of 1200 between 0 and 1000 gives 0.
int clamp_axis(int v, int near, int far_edge, int extent) { return std::clamp(v, near, std::max(near, far_edge - extent)); }

// An index out of range yields a null rectangle; it is static so that the returned reference stays
// valid.
const QRect& work_of(const std::vector<ScreenArea>& screens, int index) {
    static const QRect none;
    if (index < 0 || index >= static_cast<int>(screens.size())) return none;
    return screens[static_cast<size_t>(index)].work;
}

}  // namespace

int screen_index_at(QPoint point, const std::vector<QRect>& rects) {
    for (size_t i = 0; i < rects.size(); ++i)
        if (holds(rects[i], point)) return static_cast<int>(i);
    return -1;
}

int screen_index_at(QPoint point, const std::vector<ScreenArea>& screens) {
    for (size_t i = 0; i < screens.size(); ++i)
        if (holds(screens[i].rect, point)) return static_cast<int>(i);
    return -1;
}

SizePreset preset_from_number(int64_t number) {
    if (number < 0 || number > 3) return SizePreset::SMALL;
    return static_cast<SizePreset>(number);
}

QRect preset_rect(SizePreset preset, const QRect& work) {
    // FILL must leave first, as PRESET_SIZES has three entries. SMALL on a 1920×1040 area at the
    // origin lands at (1428, 808).
    if (preset == SizePreset::FILL) return work;
    const QSize size = PRESET_SIZES[static_cast<int>(preset)];
    if (preset == SizePreset::SMALL) {
        return QRect(work.x() + work.width() - size.width() - EDGE_MARGIN,
                     work.y() + work.height() - size.height() - EDGE_MARGIN, size.width(), size.height());
    }
    return QRect(work.x() + (work.width() - size.width()) / 2, work.y() + (work.height() - size.height()) / 2,
                 size.width(), size.height());
}

QSize cut_to_work(QSize size, const QRect& work) {
    if (work.width() <= 0 || work.height() <= 0) return size;
    return QSize(std::min(size.width(), work.width()), std::min(size.height(), work.height()));
}

QPoint clamp_to_screen(QSize size, QPoint position, const std::vector<ScreenArea>& screens, int current) {
    const QPoint centre = position + QPoint(size.width() / 2, size.height() / 2);
    int index = screen_index_at(centre, screens);
    if (index < 0) index = current;
    const QRect& r = work_of(screens, index);
    if (r.isNull()) return position;
    return QPoint(clamp_axis(position.x(), r.x(), r.x() + r.width(), size.width()),
                  clamp_axis(position.y(), r.y(), r.y() + r.height(), size.height()));
}

// The position gives way before the size: 600 wide at x = 800 in a 1000 wide area moves to 400
// uncut. In an area narrower than MIN_SIZE the minimum wins and the window sticks out.
QRect resize_within(QSize target, QPoint position, const QRect& r) {
    const QSize wanted = target.expandedTo(MIN_SIZE);
    if (r.width() <= 0 || r.height() <= 0) return QRect(position, wanted);
    const int x = clamp_axis(position.x(), r.x(), r.x() + r.width(), wanted.width());
    const int y = clamp_axis(position.y(), r.y(), r.y() + r.height(), wanted.height());
    const int w = std::max(MIN_SIZE.width(), std::min(wanted.width(), r.x() + r.width() - x));
    const int h = std::max(MIN_SIZE.height(), std::min(wanted.height(), r.y() + r.height() - y));
    return QRect(x, y, w, h);
}

QRect place_preset(SizePreset preset, const std::vector<ScreenArea>& screens, int current) {
    const QRect& work = work_of(screens, current);
    const QRect wanted = preset_rect(preset, work);
    // The cut precedes the clamp, which needs the final size. LARGE on a 1024×600 area starts at
    // (-88, -50), is cut to 1024×600 and ends at (0, 0).
    const QSize size = cut_to_work(wanted.size(), work);
    return QRect(clamp_to_screen(size, wanted.topLeft(), screens, current), size);
}

}  // namespace window_geometry

namespace click_band {

// Height 380 gives 159.6, rounded down to 152; a member top at 100 lowers that to 94 and then 88.
int klickbare_oberkante(int window_height, const std::vector<double>& member_tops) {
    double y = window_height * CLICKABLE_FROM;
    for (double top : member_tops) y = std::min(y, top - KLICK_RAND);
    const double cut = std::floor(y / 8.0) * 8.0;
    if (!(cut > 0.0)) return 0;
    return static_cast<int>(std::min(cut, static_cast<double>(window_height)));
}

// WindowManager::refresh_passthrough reads corners 0 and 2 as top-left and bottom-right, so the
// order matters.
std::vector<QPoint> klick_polygon(bool click_through, bool companion, QSize size, int edge) {
    if (!click_through || !companion) return {};
    return {QPoint(0, edge), QPoint(size.width(), edge), QPoint(size.width(), size.height()),
            QPoint(0, size.height())};
}

}  // namespace click_band

}  // namespace qv::services
