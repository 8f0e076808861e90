// The starter window over a real game waiting for its first fighter: its
// size and cards, the portrait strips and their crop, class names, the
// three-line flavour, Deploy (one choice, freed only after it) and the
// ignored close request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "desktop_support.h"
#include "ui/heroes/starter_window.h"
#include "view/assets.h"
#include "view/live_sim_port.h"

namespace desktop_test {
namespace {

using qv::ui::ElidedLabel;
using qv::ui::StarterWindow;

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A strip of `count` square frames of `side` px with one opaque pixel per
// frame at the given spots.
void write_strip(const fs::path& root, const std::string& name, int width, int height,
                 const std::vector<QPoint>& pixels) {
    fs::create_directories(root / "assets" / "fighters");
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (const QPoint& p : pixels) img.setPixel(p, qRgba(200, 40, 40, 255));
    ASSERT_TRUE(img.save(QString::fromStdString((root / "assets" / "fighters" / (name + ".png")).string())));
}

}  // namespace

TEST(StarterWindow, SizeCardsAndOneChoiceFromTwoQuickDeploys) {
    Rig r;
    r.start();
    ASSERT_TRUE(r.sim->starter_selection_pending());
    qv::view::LiveSimPort port(*r.sim);
    const auto heroes = port.starter_heroes();
    ASSERT_GE(heroes.size(), 2u);
    auto* w = new StarterWindow(port);
    QPointer<StarterWindow> alive(w);
    w->show();
    EXPECT_EQ(w->size(), QSize(StarterWindow::BREITE, StarterWindow::HOEHE));
    EXPECT_EQ(w->windowTitle(), StarterWindow::TITLE);
    ASSERT_EQ(w->deploy_buttons().size(), heroes.size());
    for (QPushButton* b : w->deploy_buttons()) EXPECT_EQ(b->text(), "Deploy");

    // A close request leaves it open.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // A refused choice keeps it.
    EXPECT_FALSE(w->_deploy("nobody_at_all"));
    settle();
    ASSERT_TRUE(alive);

    const std::string first = heroes[0].id;
    const std::string second = heroes[1].id;
    EXPECT_TRUE(w->_deploy(first));
    EXPECT_FALSE(w->_deploy(second)) << "the second quick press finds the choice made";
    ASSERT_EQ(r.sim->party().size(), 1u);
    EXPECT_EQ(r.sim->party().front().hero_id, first);
    EXPECT_FALSE(r.sim->starter_selection_pending());
    EXPECT_FALSE(r.sim->is_paused());
    settle();
    EXPECT_FALSE(alive) << "freed after the choice";
}

TEST(StarterWindow, PortraitStripsAreCutToTheirUnionAndBadStripsGiveNone) {
    qv::test::TempDir dir;
    // Two 16 px frames, used at (3,4) in the first and (10,12) in the second.
    write_strip(dir.path(), "a_idle", 32, 16, {{3, 4}, {16 + 10, 12}});
    const auto frames = StarterWindow::_portrait_frames(dir.path(), "a");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), QSize(8, 9));  // x 3..10, y 4..12
    EXPECT_EQ(qAlpha(frames[0].pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(frames[1].pixel(7, 8)), 255);
    // The walk strip is its own file.
    write_strip(dir.path(), "a_walk", 16, 16, {{1, 1}});
    EXPECT_EQ(StarterWindow::_portrait_frames(dir.path(), "a", "walk").size(), 1u);
    // A width that is no multiple of the height, an empty strip, no file.
    write_strip(dir.path(), "b_idle", 25, 10, {{1, 1}});
    EXPECT_TRUE(StarterWindow::_portrait_frames(dir.path(), "b").empty());
    write_strip(dir.path(), "c_idle", 20, 10, {});
    EXPECT_TRUE(StarterWindow::_portrait_frames(dir.path(), "c").empty());
    EXPECT_TRUE(StarterWindow::_portrait_frames(dir.path(), "missing").empty());
}

TEST(StarterWindow, ClassNamesAndTheFlavourElidedAfterThreeLines) {
    EXPECT_EQ(StarterWindow::_klassenname("dual_blade", ""), "Dual Blade");
    EXPECT_EQ(StarterWindow::_klassenname("bogen", "Archer"), "Archer");
    EXPECT_NE(StarterWindow::class_colour("klinge"), StarterWindow::class_colour("unknown"));

    QFont f = QApplication::font();
    const QString text = QString("A wandering swordsman who never speaks of the village he left. ").repeated(4);
    const QStringList lines = ElidedLabel::wrap_elided(text, f, 140, 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
    const QFontMetrics fm(f);
    for (const QString& l : lines) EXPECT_LE(fm.horizontalAdvance(l), 140) << l.toStdString();
    // A short text stays whole.
    EXPECT_EQ(ElidedLabel::wrap_elided("Short.", f, 140, 3), QStringList{"Short."});
}

}  // namespace desktop_test

namespace desktop_test {

TEST(StarterWindow, StillIdleFallsBackToWalkAndTheTimerRunsOnlyWhenACardAnimates) {
    Rig r;
    r.start();
    qv::view::LiveSimPort port(*r.sim);
    const auto heroes = port.starter_heroes();
    ASSERT_FALSE(heroes.empty());
    const std::string first = heroes[0].id;
    const fs::path old_root = qv::view::Assets::root();
    qv::test::TempDir assets;
    qv::view::Assets::set_root(assets.path());
    {
        // No strip for any hero: no portrait, no timer.
        StarterWindow still(port);
        EXPECT_TRUE(still.findChildren<QLabel*>("StarterPortrait").empty());
        EXPECT_FALSE(still.animating());
    }
    // One idle frame only, three walk frames: the walk animates.
    write_strip(assets.path(), first + "_idle", 16, 16, {{2, 2}});
    write_strip(assets.path(), first + "_walk", 48, 16, {{2, 2}, {18, 3}, {34, 4}});
    StarterWindow w(port);
    EXPECT_EQ(w.findChildren<QLabel*>("StarterPortrait").size(), 1u);
    EXPECT_TRUE(w.animating());
    const int before = w.frame_index();
    w._advance_portraits();
    EXPECT_EQ(w.frame_index(), before + 1);
    qv::view::Assets::set_root(old_root);
}

}  // namespace desktop_test
