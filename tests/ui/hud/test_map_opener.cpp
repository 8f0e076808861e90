// The map's opener as the HUD and the header reach it: the hub's
// "open:world" opens one map window and a second pick raises the same; the
// header's "Map" entry replaces the clan window with the map in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "hud_support.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/world/map_window.h"
#include "ui/world/world_windows.h"

using namespace qv;

namespace {

struct MapRig {
    hud_test::HudRig r;
    std::optional<ui::WindowContextScope> context;
    MapRig() {
        r.port.world_rec.league_count = 2;
        r.port.world_rec.waves_per_league = 8;
        r.port.world_rec.best_stage = 3;
        r.start();
        ui::WindowContext c = ui::WindowContext::get();
        c.sim = &r.port;
        context.emplace(std::move(c));
        ui::HeroWindows::register_openers();
        ui::WorldWindows::register_openers();
    }
    ~MapRig() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().endsWith("_window")) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Other cases of this binary see the placeholders again.
        for (const char* d : {"map", "roster", "dojo", "progression", "skills", "inventory"})
            ui::WindowOpeners::set_opener(d, {});
        context.reset();
    }
    static int maps() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<ui::MapWindow*>(w); m && m->isVisible()) ++n;
        return n;
    }
};

}  // namespace

TEST(MapOpener, WorldMenuPickOpensOneMapAndRaisesIt) {
    MapRig m;
    m.r.hud->_on_menu_pick("open:world");
    ASSERT_EQ(MapRig::maps(), 1);
    auto* map = dynamic_cast<ui::MapWindow*>(ui::WindowOpeners::find_open("map_window"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->windowTitle(), "Quorvanth — Map");
    EXPECT_EQ(map->_karten.size(), 18u);
    map->showMinimized();
    m.r.hud->_on_menu_pick("open:world");
    EXPECT_EQ(MapRig::maps(), 1);
    EXPECT_EQ(ui::WindowOpeners::find_open("map_window"), map);
    EXPECT_FALSE(map->isMinimized());
}

TEST(MapOpener, HeaderMapReplacesTheClanWindowInPlace) {
    MapRig m;
    QPointer<QWidget> roster = ui::WindowOpeners::oeffnen("roster", m.r.rig.main.get());
    ASSERT_TRUE(roster);
    roster->move(200, 100);
    roster->resize(1000, 700);
    QPushButton* nav = roster->findChild<QPushButton*>("ReferenceNavMap");
    ASSERT_NE(nav, nullptr);
    QTest::mousePress(nav, Qt::LeftButton);
    auto* map = dynamic_cast<ui::MapWindow*>(ui::WindowOpeners::find_open("map_window"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), QSize(1000, 700));
    EXPECT_EQ(map->pos(), QPoint(200, 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(roster.isNull());
    // The map took the new size: its narrow destination row at 1000 px.
    EXPECT_FALSE(map->findChild<QWidget*>("DestinationRow")->isHidden());
}
