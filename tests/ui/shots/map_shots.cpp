// Pictures of the map window over the real game loaded from the mid-game
// save (1100 x 820, 1500 x 900 with the hero panel, 720 x 420, the chapter
// view, a selected boss stage), written to the build folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "german_catalogue.h"
#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/frame/window_scroll.h"
#include "ui/world/map_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

bool save(QWidget* w, const char* name) {
    // Let the scroll wrapper's passes and the layouts settle, as on screen.
    QTest::qWait(350);
    return w->grab().save(QString(QV_SHOT_DIR) + "/" + name);
}

ui::MapWindow* window(fixtures::MidgameGame& g, QSize size) {
    auto* w = new ui::MapWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    ui::W2WindowScroll::install(w);
    w->show();
    QTest::qWait(1);
    return w;
}

}  // namespace

// The map in German at its opening size.
TEST(MapShots, WritesTheGermanPicture) {
    fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    fixtures::MidgameGame g;
    ui::MapWindow* w = window(g, {1100, 820});
    EXPECT_TRUE(save(w, "map_1100x820_de.png"));
    delete w;
}

TEST(MapShots, WritesThePictures) {
    fixtures::MidgameGame g;
    ASSERT_GT(g.sim->world().best_stage, 1);
    for (const QSize size : {QSize(1100, 820), QSize(1500, 900), QSize(720, 420)}) {
        ui::MapWindow* w = window(g, size);
        const std::string name = "map_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_TRUE(save(w, name.c_str())) << name;
        delete w;
    }
    ui::MapWindow* w = window(g, {1400, 820});
    w->_toggle_chapter();
    EXPECT_TRUE(save(w, "map_chapter.png"));
    w->_toggle_chapter();
    const sim::WorldSnapshot world = g.sim->world();
    w->resize(1100, 820);
    w->_auswaehlen(0, world.waves_per_league + 1);
    EXPECT_TRUE(save(w, "map_boss.png"));
    delete w;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
