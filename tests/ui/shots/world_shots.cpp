// Pictures of the journal and the clan crest view (plain and the ceremony at
// the ring's middle) over the real game loaded from the mid-game save,
// written to the build folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/world/clan_view.h"
#include "ui/world/journal_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

bool save(QWidget* w, const char* name) {
    QTest::qWait(350);
    return w->grab().save(QString(QV_SHOT_DIR) + "/" + name);
}

}  // namespace

TEST(WorldShots, Journal) {
    fixtures::MidgameGame g;
    auto* w = new ui::JournalWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(920, 700);
    w->show();
    EXPECT_TRUE(save(w, "journal.png"));
    delete w;
}

TEST(WorldShots, ClanCrest) {
    fixtures::MidgameGame g;
    QWidget hud;
    hud.resize(1200, 700);
    hud.show();
    ui::ClanView* plain = ui::ClanView::show_over(&hud, *g.port);
    plain->_frame_timer->stop();
    EXPECT_TRUE(save(&hud, "clan_crest.png"));
    for (const auto& r : plain->letzte_zeilen) EXPECT_LE(r.gemessen, r.breite) << r.text;
    delete plain;
    ui::ClanView* ceremony = ui::ClanView::show_over(&hud, *g.port, true);
    ceremony->_frame_timer->stop();
    ceremony->step(0.5);
    EXPECT_TRUE(save(&hud, "clan_ceremony.png"));
    delete ceremony;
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
