// Window placement: size and cascade rules on rectangles, the mobile
// embedding, the first focus and the keep-in-front rule with an injected
// active window.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame_support.h"

using namespace frame_test;
using qv::ui::AuxWindowLayout;

namespace {

// The tests hold AuxWindowLayout to exact numbers, first for its rectangle rules and then for real
// windows opened through Rig. In these numbers a window is centred, moved 36 right and 28 down per
// slot, and kept inside margins of 12 at the sides, 32 above and 16 below. The focus tests choose
// the active window through ActiveWindow, send the window events by hand and wait out the
// ZU_NACH_MS delay. WORK repeats the work area of the rig's injected screen.
const QRect WORK(0, 0, 1920, 1040);

TEST(AuxWindowLayout, CascadeOnAFullHdWorkArea) {
    struct Case {
        const char* window;
        QSize wanted;
        int slot;
        QPoint at;
    };
    // The journal's centred place is (500, 170), and slot 8 adds (288, 224) to give (788, 394);
    // the bottom margin allows only 1040 - 16 - 700 = 324. The map at slot 1 is (410 + 36, 110 +
    // 28).
    const Case cases[] = {
        {"journal: the bottom margin clamps the cascade", {920, 700}, 8, {788, 324}},
        {"roster: centred", {1200, 780}, 0, {360, 130}},
        {"map", {1100, 820}, 1, {446, 138}},
        {"negative slot counts as 0", {1200, 780}, -3, {360, 130}},
    };
    for (const Case& c : cases) {
        const QSize size = AuxWindowLayout::size_for(c.wanted, QSize(0, 0), WORK);
        EXPECT_EQ(size, c.wanted) << c.window;
        EXPECT_EQ(AuxWindowLayout::position_for(size, c.slot, WORK), c.at) << c.window;
    }
    // A work area that does not start at the origin.
    EXPECT_EQ(AuxWindowLayout::position_for({1200, 780}, 0, WORK.translated(1920, 0)), QPoint(2280, 130));
}

TEST(AuxWindowLayout, SizeKeepsTheMinimumAboveTheRoom) {
    const QRect small(0, 0, 800, 500);
    // Room: 776 x 452.
    EXPECT_EQ(AuxWindowLayout::size_for({1200, 780}, {300, 200}, small), QSize(776, 452));
    const QSize big = AuxWindowLayout::size_for({1200, 780}, {1000, 700}, small);
    EXPECT_EQ(big, QSize(1000, 700));
    // The window is larger than the room, so it overhangs at the right and below while its
    // top-left corner stays at the margins.
    EXPECT_EQ(AuxWindowLayout::position_for(big, 4, small), QPoint(12, 32));
    // Never below the minimum, even when less is wanted.
    EXPECT_EQ(AuxWindowLayout::size_for({100, 100}, {300, 200}, small), QSize(300, 200));
}

// With a window manager's frame (title bar and borders) the whole frame
// stays inside the work area's margins: moved up and left first, shortened
// or narrowed only when the frame is larger than the room.
TEST(AuxWindowLayout, CascadedFramesStayInsideTheWorkArea) {
    const QRect screen(0, 0, 1920, 1080);
    const QMargins frame(1, 22, 1, 5);
    // adjusted() adds to the edges, hence the minus signs. The result starts at (12, 32) and
    // measures 1896 x 1032.
    const QRect inner = screen.adjusted(AuxWindowLayout::RAND_SEITE, AuxWindowLayout::RAND_OBEN,
                                        -AuxWindowLayout::RAND_SEITE, -AuxWindowLayout::RAND_UNTEN);
    struct Case {
        const char* window;
        QSize wanted;
        int slot;
        QRect at;  // the window without its frame
    };
    // The frame adds 2 to the width and 27 to the height; the results are the window inside it.
    // Home's frame of 902 x 747 would start at 166 + 168 = 334, but it must end at 1064, so it
    // starts at 317 and the window 22 lower, at 339. The tall window is cut to 1032 - 27 = 1005,
    // the wide one to 1896 - 2 = 1894.
    const Case cases[] = {
        {"home at a slot near the bottom edge", {900, 720}, 6, {726, 339, 900, 720}},
        {"inventory", {1200, 780}, 2, {432, 214, 1200, 780}},
        {"map", {1100, 820}, 4, {554, 239, 1100, 820}},
        {"taller than the room: shortened", {1000, 1200}, 3, {568, 54, 1000, 1005}},
        {"wider than the room: narrowed", {2400, 600}, 1, {13, 276, 1894, 600}},
    };
    for (const Case& c : cases) {
        const QRect at = AuxWindowLayout::placed(c.wanted, QSize(300, 200), frame, c.slot, screen);
        EXPECT_EQ(at, c.at) << c.window;
        EXPECT_TRUE(inner.contains(at.marginsAdded(frame))) << c.window;
    }
    // No frame known: the plain cascade.
    EXPECT_EQ(AuxWindowLayout::placed({920, 700}, {}, {}, 8, WORK), QRect(QPoint(788, 324), QSize(920, 700)));
    // A minimum larger than the room wins; its frame starts at the top margin.
    EXPECT_EQ(AuxWindowLayout::placed({1000, 1200}, {900, 1100}, frame, 2, screen), QRect(532, 54, 1000, 1100));
}

TEST(AuxWindowLayout, BottomRightAboveTheCompanionStrip) {
    // x is 1920 - 500 - 16 = 1404. The lower edge lies at 812, which is 8 above the 220 kept free
    // at the bottom.
    EXPECT_EQ(AuxWindowLayout::unten_rechts_pos({500, 240}, WORK, 16, 220), QPoint(1404, 572));
    // Never beyond the top-left corner.
    EXPECT_EQ(AuxWindowLayout::unten_rechts_pos({2500, 1200}, WORK, 16, 220), QPoint(0, 0));
}

TEST(AuxWindowLayout, PopupCascadedPlacesOnTheInjectedWorkArea) {
    Rig rig;
    rig.start();
    QWidget* journal = new QWidget;
    AuxWindowLayout::popup_cascaded(journal, {920, 700}, 8);
    EXPECT_TRUE(journal->isVisible());
    EXPECT_EQ(journal->size(), QSize(920, 700));
    // The cascade slot reaches the bottom margin: the frame (the test
    // platform draws one) ends there, not the window inside it.
    const QRect frame = journal->frameGeometry();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added on both sides to compare
    // true edges.
    EXPECT_EQ(frame.bottom() + 1, WORK.bottom() + 1 - AuxWindowLayout::RAND_UNTEN);
    EXPECT_EQ(frame.left(), (WORK.width() - frame.width()) / 2 + 8 * AuxWindowLayout::SCHRITT.x());
    EXPECT_TRUE(journal->property(AuxWindowLayout::VORNE_GEKOPPELT).toBool());
}

TEST(AuxWindowLayout, MobileWindowsFillTheMainWindowBelowTheTitle) {
    Rig rig;
    rig.start(true);
    rig.main->resize(1200, 540);
    rig.main->show();
    // Both slots must give the same place: mobile windows do not cascade, and the wanted size is
    // ignored.
    for (int slot : {0, 5}) {
        auto* window = new QWidget;
        window->setMinimumSize(2000, 300);
        AuxWindowLayout::popup_cascaded(window, {900, 550}, slot);
        EXPECT_EQ(window->parentWidget(), rig.main.get());
        EXPECT_EQ(window->geometry(), QRect(0, qv::ui::MenuStyle::TITLE_H, 1200, 540 - qv::ui::MenuStyle::TITLE_H));
        // Qt would not shrink the window below a minimum width of 2000, so that is lowered to
        // 1200; the height of 300 fits and stays.
        EXPECT_EQ(window->minimumSize(), QSize(1200, 300));
        EXPECT_TRUE(window->isVisible());
    }
}

TEST(AuxWindowLayout, FirstFocusPrefersButtonsThenOtherControlsThenFields) {
    QWidget field_then_button;
    auto* a = new QVBoxLayout(&field_then_button);
    a->addWidget(new QLineEdit);
    // A disabled button cannot take the focus, so the search has to go on to the enabled one.
    auto* disabled = new QPushButton("off");
    disabled->setEnabled(false);
    a->addWidget(disabled);
    auto* button = new QPushButton("on");
    a->addWidget(button);
    EXPECT_EQ(AuxWindowLayout::first_focus_target(&field_then_button), button);

    QWidget list_and_field;
    auto* b = new QVBoxLayout(&list_and_field);
    auto* field = new QLineEdit;
    b->addWidget(field);
    auto* list = new QListWidget;
    b->addWidget(list);
    EXPECT_EQ(AuxWindowLayout::first_focus_target(&list_and_field), list);

    QWidget only_field;
    auto* c = new QVBoxLayout(&only_field);
    auto* lone = new QLineEdit;
    c->addWidget(lone);
    EXPECT_EQ(AuxWindowLayout::first_focus_target(&only_field), lone);

    QWidget check_box_counts;
    auto* d = new QVBoxLayout(&check_box_counts);
    d->addWidget(new QListWidget);
    // A check box ranks with the buttons and wins over the list placed before it.
    auto* check = new QCheckBox("x");
    d->addWidget(check);
    EXPECT_EQ(AuxWindowLayout::first_focus_target(&check_box_counts), check);
}

TEST(AuxWindowLayout, FirstFocusLandsAFrameAfterShowing) {
    Rig rig;
    rig.start();
    auto* window = new QWidget;
    auto* column = new QVBoxLayout(window);
    column->addWidget(new QLineEdit);
    auto* button = new QPushButton("go");
    column->addWidget(button);
    AuxWindowLayout::popup_cascaded(window, {400, 300}, 0);
    window->activateWindow();
    // The focus is set only after showing, so events must run before it can be read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->focusWidget(), button);
}

TEST(AuxWindowLayout, KeepInFrontFollowsTheGamesFocus) {
    Rig rig;
    rig.start();
    rig.main->show();
    // Starts with no active window, which the rule treats as the focus having left the game.
    ActiveWindow active;
    auto* a = new QWidget;
    auto* b = new QWidget;
    AuxWindowLayout::popup_cascaded(a, {400, 300}, 0);
    AuxWindowLayout::popup_cascaded(b, {400, 300}, 1);
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Focus moves to another game window: a stays.
    active.active = b;
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(a, &deactivate);
    // A drop would come only after the delay, so an unchanged window proves nothing until that
    // time has passed.
    QTest::qWait(AuxWindowLayout::ZU_NACH_MS + 80);
    EXPECT_FALSE(a->isMinimized());
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Focus goes to another program: dropped after 0.2 s, not before.
    active.active = nullptr;
    QApplication::sendEvent(a, &deactivate);
    // Half the delay and then a whole one: the first look falls before the drop, the second after
    // it.
    QTest::qWait(AuxWindowLayout::ZU_NACH_MS / 2);
    EXPECT_FALSE(a->property(AuxWindowLayout::FOKUS_MINIMIERT).toBool());
    QTest::qWait(AuxWindowLayout::ZU_NACH_MS);
    EXPECT_TRUE(a->property(AuxWindowLayout::FOKUS_MINIMIERT).toBool());
    EXPECT_TRUE(a->isMinimized());
    EXPECT_FALSE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The main window's activation brings it back.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(rig.main.get(), &activate);
    EXPECT_FALSE(a->isMinimized());
    // The mark must be removed, not just set to false, for isValid() to fail.
    EXPECT_FALSE(a->property(AuxWindowLayout::FOKUS_MINIMIERT).isValid());
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A window closed while the wait runs is skipped.
    QApplication::sendEvent(b, &deactivate);
    delete b;
    // Nothing is compared here; the test passes if the end of the wait does not touch the deleted
    // window.
    QTest::qWait(AuxWindowLayout::ZU_NACH_MS + 50);
}

TEST(AuxWindowLayout, WithAlwaysOnTopOffNothingIsOnTop) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.wm->set_always_on_top(false);
    ActiveWindow active;
    auto* a = new QWidget;
    AuxWindowLayout::popup_cascaded(a, {400, 300}, 0);
    EXPECT_FALSE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    active.active = a;
    QEvent activate(QEvent::WindowActivate);
    // Activation brings the flag back in the test above, so it is the step that could wrongly set
    // it here.
    QApplication::sendEvent(a, &activate);
    EXPECT_FALSE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags change, so this also catches a flag change without a
    // new show().
    EXPECT_TRUE(a->isVisible());
}

TEST(AuxWindowLayout, TheMobileDropRuleNeverMinimises) {
    Rig rig;
    rig.start(true);
    rig.main->show();
    ActiveWindow active;
    auto* a = new QWidget;
    a->setWindowFlag(Qt::WindowStaysOnTopHint);
    AuxWindowLayout::vorne_solange_fokus(a);
    a->show();
    // Called directly, so no wait is needed. With no active window, a desktop window would be
    // minimised.
    AuxWindowLayout::drop_if_game_unfocused(a);
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(a->property(AuxWindowLayout::FOKUS_MINIMIERT).toBool());
}

}  // namespace
