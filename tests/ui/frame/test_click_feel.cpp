// The control feel on real widgets, on the feel's own frame clock.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "ui/frame/click_feel.h"

using qv::ui::ClickFeel;

namespace {
// The click handler captures this, so it must not outlive the object: the destructor puts an empty
// handler in its place.
struct ClickCount {
    int clicks = 0;
    ClickCount() { ClickFeel::set_click_sound([this] { ++clicks; }); }
    ~ClickCount() { ClickFeel::set_click_sound({}); }
};
}  // namespace

TEST(ClickFeelControls, SecondPressRestartsAtPressScaleWithTwoRings) {
    ClickCount sound;
    QWidget top;
    top.resize(200, 100);
    auto* b = new QPushButton("Go", &top);
    b->setGeometry(20, 20, 60, 30);
    top.show();
    ClickFeel::knopf(b);
    EXPECT_TRUE(b->property(ClickFeel::TAG_ON_PRESSED).toBool());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ClickFeel::scale_of(b), ClickFeel::PRESS);
    ClickFeel::advance(0.05);
    EXPECT_GT(ClickFeel::scale_of(b), 1.0);
    ClickFeel::advance(0.05);
    EXPECT_EQ(ClickFeel::rings_of(b).size(), 1u);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ClickFeel::scale_of(b), ClickFeel::PRESS);
    const auto rings = ClickFeel::rings_of(b);
    ASSERT_EQ(rings.size(), 2u);
    // Rings come oldest first, as progress from 0 to 1. The first has run 0.05 + 0.05 s of its
    // 0.25 s, so 0.4; the second has not been advanced yet and is exactly 0.
    EXPECT_NEAR(rings[0], 0.4, 1e-9);
    EXPECT_EQ(rings[1], 0.0);
    EXPECT_EQ(b->findChildren<QObject*>(ClickFeel::RING_NAME).size(), 2);
    EXPECT_EQ(sound.clicks, 2);
    ClickFeel::advance(0.16);  // the first ring ends at 0.25 s
    // The first ring would be at 0.26 s and is gone; the second is at 0.16 s, or 0.64 of its run.
    EXPECT_EQ(ClickFeel::rings_of(b).size(), 1u);
    ClickFeel::advance(0.2);
    EXPECT_TRUE(ClickFeel::rings_of(b).empty());
    EXPECT_DOUBLE_EQ(ClickFeel::scale_of(b), 1.0);
    // Once settled, the control paints plainly again.
    QCoreApplication::processEvents();
    EXPECT_EQ(b->graphicsEffect(), nullptr);
}

TEST(ClickFeelControls, ARemovedControlTakesItsRingsAlong) {
    QWidget top;
    auto* b = new QPushButton("x", &top);
    ClickFeel::klick_knopf(b);
    ClickFeel::advance(0.1);
    // The ring is still running, 0.1 s into its 0.25 s, so the next advance would reach the
    // deleted button if the animation still held it.
    delete b;
    ClickFeel::advance(0.3);  // nothing left to drive, nothing touched
    EXPECT_FALSE(ClickFeel::animator().busy());
}

TEST(ClickFeelControls, AusLeavesTheControlAlone) {
    ClickCount sound;
    QWidget top;
    auto* b = new QPushButton("x", &top);
    ClickFeel::aus = true;
    ClickFeel::klick_knopf(b);
    // The switch is static and outlives the test, so it goes back before the checks.
    ClickFeel::aus = false;
    EXPECT_EQ(b->graphicsEffect(), nullptr);
    EXPECT_TRUE(ClickFeel::rings_of(b).empty());
    EXPECT_EQ(sound.clicks, 0);
}

TEST(ClickFeelControls, RingIsDrawnBeyondTheControl) {
    QWidget top;
    top.resize(120, 120);
    top.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::black);
    top.setPalette(pal);
    auto* b = new QWidget(&top);
    b->setGeometry(40, 40, 40, 40);
    top.show();
    ClickFeel::klick_knopf(b);
    ClickFeel::advance(0.125);  // ring at 1.06 r .. 1.30 r, past the control's edge
    QImage img(top.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    top.render(&img);
    int bright = 0;
    for (int x = 0; x < 120; ++x) {
        // Rows 33 to 39 lie just above the control's top edge at 40. The background is black, so
        // red above 20 comes from the ring; each such pixel adds 1.
        for (int y = 33; y < 40; ++y) bright += qRed(img.pixel(x, y)) > 20;
    }
    // The top corner of the ring (radius about 24 around y = 60) lies above the control.
    EXPECT_GT(bright, 0);
    // Runs the ring out while its widget still exists, so the shared animator takes nothing into
    // the next test.
    ClickFeel::advance(1.0);
}
