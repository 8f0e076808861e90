// The click-through band handed to the window system: the region follows the
// group members, windowed mode and the switch, and is handed over only when
// it changed or the native window is new.
#include <QPushButton>

#include "desktop_support.h"

using namespace desktop_test;

namespace {

TEST(ClickBandService, TheBandGoesOverOnceAndFollowsItsMembers) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    rig.wm->refresh_passthrough();
    ASSERT_EQ(rig.sink.calls.size(), 1u);
    EXPECT_EQ(rig.sink.calls[0].window, rig.main->internalWinId());
    EXPECT_EQ(rig.sink.calls[0].rects, (std::vector<QRect>{QRect(0, 88, 480, 132)}));
    EXPECT_EQ(rig.wm->klick_polygon(),
              (std::vector<QPoint>{QPoint(0, 88), QPoint(480, 88), QPoint(480, 220), QPoint(0, 220)}));

    // A visible member at y = 70 opens the band down to 64.
    auto* button = new QPushButton("x", rig.main.get());
    button->setGeometry(10, 70, 40, 20);
    rig.wm->join_click_group(button);
    button->show();
    EXPECT_EQ(rig.wm->klickbare_oberkante(), 64);
    rig.wm->refresh_passthrough();
    ASSERT_EQ(rig.sink.calls.size(), 2u);
    EXPECT_EQ(rig.sink.calls[1].rects, (std::vector<QRect>{QRect(0, 64, 480, 156)}));

    // Hidden, or inside a hidden parent, it counts no more.
    button->hide();
    EXPECT_EQ(rig.wm->klickbare_oberkante(), 88);
    auto* holder = new QWidget(rig.main.get());
    holder->setGeometry(0, 0, 480, 220);
    auto* inner = new QPushButton("y", holder);
    inner->setGeometry(0, 4, 20, 20);
    rig.wm->join_click_group(inner);
    holder->show();
    EXPECT_EQ(rig.wm->klickbare_oberkante(), 0);
    holder->hide();
    EXPECT_EQ(rig.wm->klickbare_oberkante(), 88);

    // A member in another window does not open the main window's band.
    QWidget other;
    auto* far = new QPushButton("z", &other);
    far->setGeometry(0, 0, 10, 10);
    rig.wm->join_click_group(far);
    other.show();
    EXPECT_EQ(rig.wm->klickbare_oberkante(), 88);
}

TEST(ClickBandService, AMemberThatShowsOrHidesMovesTheBandAtOnce) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    auto* grip = new QPushButton("grip", rig.main.get());
    grip->setGeometry(440, 30, 30, 30);
    grip->hide();
    rig.wm->join_click_group(grip);
    const size_t before = rig.sink.calls.size();
    grip->show();
    ASSERT_EQ(rig.sink.calls.size(), before + 1);
    EXPECT_EQ(rig.sink.calls.back().rects, (std::vector<QRect>{QRect(0, 24, 480, 196)}));
    grip->hide();
    ASSERT_EQ(rig.sink.calls.size(), before + 2);
    EXPECT_EQ(rig.sink.calls.back().rects, (std::vector<QRect>{QRect(0, 88, 480, 132)}));
}

TEST(ClickBandService, WindowedModeAndTheSwitchHandOverTheWholeWindow) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    ASSERT_EQ(rig.sink.calls.size(), 1u);

    rig.wm->set_mode(WindowManager::Mode::WINDOWED);
    EXPECT_TRUE(rig.wm->klick_polygon().empty());
    ASSERT_EQ(rig.sink.calls.size(), 2u);
    EXPECT_TRUE(rig.sink.calls[1].rects.empty());  // empty: the whole window takes clicks

    rig.wm->set_mode(WindowManager::Mode::COMPANION);
    ASSERT_EQ(rig.sink.calls.size(), 3u);
    rig.wm->toggle_click_through();
    EXPECT_FALSE(rig.settings->get_bool(K::WINDOW_CLICK_THROUGH));
    ASSERT_EQ(rig.sink.calls.size(), 4u);
    EXPECT_TRUE(rig.sink.calls[3].rects.empty());
}

TEST(ClickBandService, ANewNativeWindowGetsTheRegionAgain) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    ASSERT_EQ(rig.sink.calls.size(), 1u);
    const WId first = rig.sink.calls[0].window;

    rig.main->recreate_native_window();
    rig.main->show();
    QApplication::processEvents();
    rig.wm->refresh_passthrough();
    ASSERT_EQ(rig.sink.calls.size(), 2u);
    EXPECT_NE(rig.sink.calls[1].window, first);
    EXPECT_EQ(rig.sink.calls[1].rects, rig.sink.calls[0].rects);
    rig.wm->refresh_passthrough();
    EXPECT_EQ(rig.sink.calls.size(), 2u);
}

// Mode and always-on-top change the flags through the native handle: the
// shown window keeps its native window (and the band handed to it).
TEST(ClickBandService, FlagChangesKeepTheNativeWindow) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    const WId before = rig.main->internalWinId();
    rig.wm->set_always_on_top(false);
    EXPECT_FALSE(rig.main->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    rig.wm->set_mode(WindowManager::Mode::WINDOWED);
    rig.wm->set_mode(WindowManager::Mode::COMPANION);
    EXPECT_TRUE(rig.main->windowHandle()->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(rig.main->isVisible());
    EXPECT_EQ(rig.main->internalWinId(), before);
    for (const auto& call : rig.sink.calls) EXPECT_EQ(call.window, before);
    EXPECT_FALSE(rig.settings->get_bool(K::WINDOW_ALWAYS_ON_TOP));
}

TEST(ClickBandService, ResizeRefreshesTheBand) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->refresh_passthrough();
    rig.wm->set_size_preset(SizePreset::MEDIUM);
    QApplication::processEvents();
    ASSERT_GE(rig.sink.calls.size(), 2u);
    // 380 × 0.42 = 159.6 → 152.
    EXPECT_EQ(rig.sink.calls.back().rects, (std::vector<QRect>{QRect(0, 152, 820, 228)}));
}

}  // namespace
