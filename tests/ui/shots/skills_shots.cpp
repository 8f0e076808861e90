// Pictures of the skills and training window (1100 x 760 and the reference
// size 1500 x 700), the mastery view and the defeat notice with the early
// upgrade offer above it, over the real game loaded from the mid-game save,
// written to the build folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <optional>

#include "../heroes/progression_probe.h"
#include "../heroes/skills_probe.h"
#include "../heroes/skills_support.h"
#include "sim/sim_api.h"
#include "ui/hud/defeat_notice.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/hero_windows.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/skills_window.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "german_catalogue.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;
using ui::ProgressionWindowProbe;

struct Game : fixtures::MidgameGame {
    std::optional<ui::WindowContextScope> context;

    Game() {
        ui::WindowContext c;
        c.sim = port.get();
        context.emplace(std::move(c));
        ui::HeroWindows::register_openers();
    }
};

QImage settled(QWidget* w) {
    // Let the scroll wrapper's passes (every 0.1 s) and the layouts settle, as on screen.
    QTest::qWait(350);
    return w->grab().toImage();
}

bool save(const QImage& image, const char* name) { return image.save(QString(QV_SHOT_DIR) + "/" + name); }

TEST(SkillsShots, WritesTheSkillsPictures) {
    Game g;
    for (const QSize size : {QSize(1100, 760), QSize(1500, 700)}) {
        auto* w = new ui::SkillsWindow(*g.port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        ui::W2WindowScroll::install(w);
        w->show();
        w->refresh();
        ASSERT_FALSE(qv::ui::SkillsWindowProbe::rows(w).empty());
        const std::string name = "skills_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_EQ(qv::ui::SkillsWindowProbe::rows(w).begin()->second.layout, size.width() == 1500 ? "reference" : "wide");
        EXPECT_TRUE(save(settled(w), name.c_str())) << name;
        delete w;
    }
}

// The skills window in German at its opening size.
TEST(SkillsShots, WritesTheGermanPicture) {
    fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    Game g;
    auto* w = new ui::SkillsWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 760);
    ui::W2WindowScroll::install(w);
    w->show();
    w->refresh();
    EXPECT_TRUE(save(settled(w), "skills_1100x760_de.png"));
    delete w;
}

TEST(SkillsShots, WritesTheMasteryPicture) {
    Game g;
    auto* w = new ui::ProgressionWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 740);
    w->show();
    w->_select("Mastery");
    ASSERT_TRUE(ProgressionWindowProbe::mastery(w));
    EXPECT_TRUE(ProgressionWindowProbe::mastery(w)->isVisible());
    EXPECT_TRUE(save(settled(w), "mastery.png"));
    delete w;
}

// The notice after a wipe with the offer above it, 8 px apart, as they
// stand at the bottom right of the screen.
TEST(SkillsShots, WritesTheDefeatOfferPicture) {
    // The scripted game on wave 3 of the first league with 500 gold: the
    // mid-game save stands in a later league, where no offer opens.
    skills_test::Skills s;
    s.port.world_rec.league_index = 0;
    s.port.world_rec.wave = 3;
    ui::DefeatNotice node(s.port);
    sim::WipeReport r;
    r.from_wave = 5;
    r.wave = 3;
    r.deaths = 2;
    r.wave_deaths = 1;
    r.lost_gold = 120;
    r.lost_loot = 1;
    node._show_defeat(r);
    ASSERT_TRUE(node._notice);
    node._offer_upgrades();
    ASSERT_TRUE(node._offer);
    const QImage lower = settled(node._notice);
    const QImage upper = settled(node._offer);
    QImage picture(std::max(upper.width(), lower.width()), upper.height() + 8 + lower.height(),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor("#202020"));
    QPainter p(&picture);
    p.drawImage(picture.width() - upper.width(), 0, upper);
    p.drawImage(picture.width() - lower.width(), upper.height() + 8, lower);
    p.end();
    EXPECT_TRUE(save(picture, "defeat_offer.png"));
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
