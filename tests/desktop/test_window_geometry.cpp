// Placement rules as pure functions of screen and work-area rectangles.
#include <gtest/gtest.h>

#include "services/window_geometry.h"

using namespace qv::services;
using namespace qv::services::window_geometry;

namespace {

TEST(WindowGeometry, PresetsOnTheirWorkArea) {
    struct Case {
        const char* name;
        SizePreset preset;
        QRect work;
        QRect expected;
    };
    // The small preset sits 12 px from the right and bottom edges: 1920 - 480 - 12 = 1428 and 1040
    // - 220 - 12 = 808. Medium and large are centred: (1920 - 820) / 2 = 550. On 800 x 600 the
    // medium width is cut to 800, which leaves x = 0 and y = (600 - 380) / 2 = 110.
    const Case cases[] = {
        {"small in the corner", SizePreset::SMALL, QRect(0, 0, 1920, 1040), QRect(1428, 808, 480, 220)},
        {"small on a work area off the origin", SizePreset::SMALL, QRect(100, 40, 1280, 984),
         QRect(100 + 1280 - 480 - 12, 40 + 984 - 220 - 12, 480, 220)},
        {"medium cut to a small work area sits at its left edge", SizePreset::MEDIUM, QRect(0, 0, 800, 600),
         QRect(0, 110, 800, 380)},
        {"medium centred", SizePreset::MEDIUM, QRect(0, 0, 1920, 1040), QRect(550, 330, 820, 380)},
        {"large centred", SizePreset::LARGE, QRect(0, 0, 1920, 1040), QRect(360, 170, 1200, 700)},
        {"fill takes the work area", SizePreset::FILL, QRect(0, 24, 1920, 1016), QRect(0, 24, 1920, 1016)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_preset(c.preset, {ScreenArea{c.work, c.work}}, 0), c.expected);
    }
}

TEST(WindowGeometry, AnEmptyWorkAreaLeavesThePresetSizeUncut) {
    EXPECT_EQ(cut_to_work(QSize(820, 380), QRect()), QSize(820, 380));
    // Each axis is cut on its own: 820 shrinks to 640, while 380 already fits into 480.
    EXPECT_EQ(cut_to_work(QSize(820, 380), QRect(0, 0, 640, 480)), QSize(640, 380));
}

TEST(WindowGeometry, StoredPresetNumbersOutsideTheRangeAreSmall) {
    EXPECT_EQ(preset_from_number(2), SizePreset::LARGE);
    EXPECT_EQ(preset_from_number(3), SizePreset::FILL);
    // A number past the end is not pulled to the nearest preset: 4 gives SMALL, not FILL.
    for (int64_t n : {int64_t{7}, int64_t{-1}, int64_t{4}, int64_t{1} << 40}) EXPECT_EQ(preset_from_number(n), SizePreset::SMALL) << n;
}

TEST(WindowGeometry, ScreenIndexCountsLeftAndTopEdgesButNotRightAndBottom) {
    // The two screens meet at x = 0. That column belongs to the right one and x = -1 to the left
    // one, so no point on the seam counts twice or is lost. -1 means no screen.
    const std::vector<QRect> rects = {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    EXPECT_EQ(screen_index_at(QPoint(0, 0), rects), 0);
    EXPECT_EQ(screen_index_at(QPoint(1919, 1079), rects), 0);
    EXPECT_EQ(screen_index_at(QPoint(1920, 10), rects), -1);
    EXPECT_EQ(screen_index_at(QPoint(10, 1080), rects), -1);
    EXPECT_EQ(screen_index_at(QPoint(-1, 10), rects), 1);
    EXPECT_EQ(screen_index_at(QPoint(-1280, 0), rects), 1);
    EXPECT_EQ(screen_index_at(QPoint(-1281, 0), rects), -1);
}

TEST(WindowGeometry, ClampUsesTheScreenUnderTheCentreElseTheCurrentOne) {
    const std::vector<ScreenArea> screens = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                             {QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1000)}};
    const QSize small(480, 220);
    // Far outside every screen: back into the current screen's work area.
    EXPECT_EQ(clamp_to_screen(small, QPoint(90000, -5000), screens, 0), QPoint(1440, 0));
    // The current screen is the left one here, so the corner is (-1280 + 1280 - 480, 1000 - 220) =
    // (-480, 780).
    EXPECT_EQ(clamp_to_screen(small, QPoint(90000, 90000), screens, 1), QPoint(-480, 780));
    // On the screen to the left: it stays there.
    EXPECT_EQ(clamp_to_screen(small, QPoint(-1000, 500), screens, 0), QPoint(-1000, 500));
    // Hanging over the bottom of its work area: lifted.
    EXPECT_EQ(clamp_to_screen(small, QPoint(100, 900), screens, 0), QPoint(100, 820));
    // Larger than the work area: at its top-left.
    EXPECT_EQ(clamp_to_screen(QSize(4000, 2000), QPoint(50, 50), screens, 0), QPoint(0, 0));
}

TEST(WindowGeometry, FreeResizeKeepsTheMinimumAndTheRoomToTheEdges) {
    const QRect work(0, 0, 1920, 1040);
    // The size is raised to the 420 x 130 minimum. The position stays, since 1428 + 420 and 808 +
    // 130 are both inside the work area.
    EXPECT_EQ(resize_within(QSize(100, 50), QPoint(1428, 808), work), QRect(1428, 808, 420, 130));
    // Moved in so the wanted size fits.
    EXPECT_EQ(resize_within(QSize(900, 500), QPoint(1428, 808), work), QRect(1020, 540, 900, 500));
    // Wider than the work area: cut to the room.
    EXPECT_EQ(resize_within(QSize(5000, 300), QPoint(10, 10), work), QRect(0, 10, 1920, 300));
}

TEST(ClickBand, EdgeFromTheHeightAndTheHighestMember) {
    struct Case {
        const char* name;
        int height;
        std::vector<double> tops;
        int edge;
    };
    // 42 % of 220 is 92.4, rounded down to a multiple of 8 gives 88. A member's top is rounded the
    // same way, 70 to 64 and 4 to 0, and the smaller edge wins. A negative top ends at 0, so the
    // edge never leaves the window.
    const Case cases[] = {
        {"no member: 42 % cut to 8", 220, {}, 88},
        {"a member at 70 lifts it to 64", 220, {70.0}, 64},
        {"a member at 4 opens the whole window", 220, {4.0}, 0},
        {"the highest member counts", 220, {150.0, 70.0, 120.0}, 64},
        {"a member below the band changes nothing", 220, {200.0}, 88},
        {"a member above the window", 220, {-300.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(click_band::klickbare_oberkante(c.height, c.tops), c.edge);
    }
}

TEST(ClickBand, PolygonIsTheBandBelowTheEdgeOrEmpty) {
    // The comparison includes the order of the corners: clockwise from the top left.
    const std::vector<QPoint> band = {QPoint(0, 88), QPoint(480, 88), QPoint(480, 220), QPoint(0, 220)};
    EXPECT_EQ(click_band::klick_polygon(true, true, QSize(480, 220), 88), band);
    // Either flag being false is enough to give an empty polygon.
    EXPECT_TRUE(click_band::klick_polygon(false, true, QSize(480, 220), 88).empty());
    EXPECT_TRUE(click_band::klick_polygon(true, false, QSize(480, 220), 88).empty());
}

}  // namespace
