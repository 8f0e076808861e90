// Pictures of the clan window (1200 x 780, 1500 x 900 and the add-fighter
// size 760 x 500), the formation presets and the dojo window over the real
// game loaded from the mid-game save, written to the build folder for a
// look: portraits on the cards, the drawn formation stage, the stone path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "sim/sim_api.h"
#include "../heroes/dojo_probe.h"
#include "../heroes/progression_probe.h"
#include "../heroes/roster_probe.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/formation_presets_window.h"
#include "ui/heroes/hero_details.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/heroes/starter_window.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "german_catalogue.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;
using ui::ProgressionWindowProbe;
using ui::RosterWindowProbe;

using Game = fixtures::MidgameGame;

bool save(QWidget* w, const char* name) {
    // Let the scroll wrapper's passes (every 0.1 s) and the layouts settle, as on screen.
    QTest::qWait(350);
    const QString path = QString(QV_SHOT_DIR) + "/" + name;
    return w->grab().save(path);
}

TEST(ClanShots, WritesThePictures) {
    Game g;
    for (const QSize size : {QSize(1200, 780), QSize(1500, 900), QSize(760, 500)}) {
        auto* w = new ui::RosterWindow(*g.port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        // As the window service does for every window of the game.
        ui::W2WindowScroll::install(w);
        w->show();
        if (size.width() == 760) RosterWindowProbe::open_add_fighter(w);
        const std::string name = "clan_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_TRUE(save(w, name.c_str())) << name;
        if (size.width() == 1500) {
            EXPECT_TRUE(RosterWindowProbe::formation(w)->formation_stage_active());
        }
        delete w;
    }
    g.sim->save_formation(0);
    auto* presets = new ui::FormationPresetsWindow(*g.port);
    presets->setAttribute(Qt::WA_DeleteOnClose, false);
    presets->resize(520, 440);
    ui::W2WindowScroll::install(presets);
    presets->show();
    EXPECT_TRUE(save(presets, "presets.png"));
    delete presets;
    auto* dojo = new ui::DojoWindowScript(*g.port);
    dojo->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::W2WindowScroll::install(dojo);
    dojo->show();
    QApplication::processEvents();
    ui::DojoWindowProbe::set_hover(dojo, 1);
    EXPECT_TRUE(save(dojo, "dojo.png"));
    delete dojo;
}

// The hero details overlay over the mid-game save: the full layout in
// Overview and Detailed Stats, and the compact one of the add-fighter size.
TEST(ClanShots, WritesTheDetailsPictures) {
    Game g;
    const std::vector<sim::RosterEntry> roster = g.port->roster();
    ASSERT_FALSE(roster.empty());
    const std::string hero = roster.front().hero_id;
    const auto shot = [&](QSize size, const char* view, const char* name) {
        auto* w = new ui::RosterWindow(*g.port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        ui::W2WindowScroll::install(w);
        w->show();
        w->_details_oeffnen(hero);
        w->_details_view(view);
        EXPECT_TRUE(w->details_overlay()->isVisible());
        EXPECT_TRUE(save(w, name)) << name;
        delete w;
    };
    shot({1200, 780}, "Overview", "details_1200x780.png");
    shot({1200, 780}, "Detailed Stats", "details_stats.png");
    shot({760, 500}, "Overview", "details_760x500.png");
}

// The progression window on the element tree of the first fighter, with one
// rank raised where a point is free.
TEST(ClanShots, WritesTheRunesPicture) {
    Game g;
    auto* w = new ui::ProgressionWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 740);
    w->show();
    w->_select("Runes");
    if (auto* raise = w->findChild<QPushButton*>("ElementRaise_fire"); raise && raise->isEnabled()) raise->click();
    EXPECT_TRUE(ProgressionWindowProbe::tree(w)->isVisible());
    EXPECT_TRUE(save(w, "progression_runes.png"));
    delete w;
}

// The starter window of a new game, waiting for the first fighter, in
// English and German: the cards, their flavour lines and "Deploy".
// The clan window in German at its opening size.
TEST(ClanShots, WritesTheGermanPicture) {
    fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    Game g;
    auto* w = new ui::RosterWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 780);
    ui::W2WindowScroll::install(w);
    w->show();
    EXPECT_TRUE(save(w, "clan_1200x780_de.png"));
    delete w;
}

TEST(ClanShots, WritesTheStarterPictures) {
    for (const bool de : {false, true}) {
        std::optional<fixtures::GermanCatalogue> german;
        if (de) german.emplace();
        Game g(std::nullopt, std::nullopt);
        ASSERT_TRUE(g.sim->starter_selection_pending());
        auto* w = new ui::StarterWindow(*g.port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        EXPECT_TRUE(save(w, de ? "starter_de.png" : "starter_en.png"));
        delete w;
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
