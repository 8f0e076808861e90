// Pictures of the inventory window (1200 x 780, 1500 x 850, 560 x 360, the
// stash and the sold tab) and of one item tooltip over the real game loaded
// from the mid-game save, the inspection overlay and the equipment sets
// window, written to the build folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "midgame_game.h"
#include "services/translations.h"
#include "ui/frame/catalogue_translator.h"
#include "ui/frame/texts.h"
#include "sim/sim_api.h"
#include "ui/frame/window_scroll.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_tip.h"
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

ui::InventoryWindow* window(fixtures::MidgameGame& g, QSize size) {
    auto* w = new ui::InventoryWindow(*g.port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    ui::W2WindowScroll::install(w);
    w->show();
    QTest::qWait(1);
    return w;
}

}  // namespace

TEST(ItemsShots, WritesThePictures) {
    fixtures::MidgameGame g;
    ASSERT_FALSE(g.sim->loot().empty());
    for (const QSize size : {QSize(1200, 780), QSize(1500, 850), QSize(560, 360)}) {
        ui::InventoryWindow* w = window(g, size);
        const std::string name = "inventory_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_TRUE(save(w, name.c_str())) << name;
        delete w;
    }
    // Two pieces into the stash, one sold, so both tabs hold something.
    for (int n = 0; n < 2; ++n)
        for (const sim::LootView& l : g.sim->loot())
            if (l.held.empty() && !l.locked && g.sim->store_loot(l.index, l.uid)) break;
    for (const sim::LootView& l : g.sim->loot())
        if (l.held.empty() && !l.locked && g.sim->sell_loot(l.index)) break;
    ui::InventoryWindow* w = window(g, {1200, 780});
    w->_filter_setzen("stash");
    EXPECT_TRUE(save(w, "inventory_stash.png"));
    w->_filter_setzen("sold");
    EXPECT_TRUE(save(w, "inventory_sold.png"));
    w->_filter_setzen("all");
    QTest::qWait(1);
    // The tooltip of the first unworn card, compared with the first party hero.
    QPushButton* card = nullptr;
    for (QPushButton* b : w->grid_widget()->findChildren<QPushButton*>())
        if (b->property("loot_index").isValid() && !b->property("gone").toBool() && b->isVisible()) {
            card = b;
            if (b->property("tip_key").toString() != "" &&
                ui::ItemTip::find(*g.port, b->property("tip_key").toString().toStdString()).loot->held.empty())
                break;
        }
    ASSERT_NE(card, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(card, &help);
    ASSERT_NE(ui::ItemTip::popup(), nullptr);
    EXPECT_TRUE(save(ui::ItemTip::popup(), "item_tooltip.png"));
    ui::ItemTip::hide_popup();

    // The comparison of the first free piece with the first party hero (the
    // window scrolls as one, so the picture is the card that holds it).
    for (const sim::LootView& l : g.sim->loot())
        if (l.held.empty()) {
            w->_vergleich_held = g.sim->party().front().hero_id;
            w->set_auswahl(l.index);
            break;
        }
    w->_auffrischen();
    QTest::qWait(1);
    // Docked beside the grid the panel is its own picture; in the card, the card.
    if (QWidget* panel = w->findChild<QWidget*>("ComparePanel"))
        EXPECT_TRUE(save(panel->parentWidget()->objectName() == "ComparisonDock" ? panel : panel->parentWidget(),
                         "compare_1200x780.png"));
    else ADD_FAILURE() << "no comparison panel";

    // The detail card of a piece that can be combined, with its synthesis block.
    for (const sim::LootView& l : g.sim->loot())
        if (const auto offer = g.sim->synthesis_offer(l.index); offer && offer->count >= 2) {
            w->set_auswahl(l.index);
            break;
        }
    w->_auffrischen();
    QTest::qWait(1);
    // The window scrolls as one, so the picture is the card itself.
    if (QWidget* block = w->findChild<QWidget*>("InventorySynthesisBlock")) {
        EXPECT_TRUE(save(block->parentWidget(), "synthesis.png"));
    } else {
        ADD_FAILURE() << "no piece of the save offers a synthesis";
    }

    // The inspection overlay on the first free piece.
    for (const sim::LootView& l : g.sim->loot())
        if (l.held.empty()) {
            w->set_auswahl(l.index);
            break;
        }
    w->_auffrischen();
    QTest::qWait(1);
    for (QPushButton* b : w->findChildren<QPushButton*>("InventoryInspectItem"))
        if (!b->property("gone").toBool()) b->click();
    ASSERT_TRUE(w->inspecting());
    EXPECT_TRUE(save(w, "overlay.png"));
    delete w;

    // The equipment sets window with the first hero's gear saved in set 1.
    const std::string hero = g.sim->party().front().hero_id;
    ASSERT_TRUE(g.sim->save_equipment_set(hero, 0));
    auto* sets = new ui::EquipmentSetsWindow(*g.port, hero);
    sets->setAttribute(Qt::WA_DeleteOnClose, false);
    sets->resize(520, 480);
    sets->show();
    EXPECT_TRUE(save(sets, "gear_sets.png"));
    delete sets;
}

// The packaged German catalogue as the toolkit's translator, for the life of the object.
struct German {
    services::Translations catalogue;
    ui::CatalogueTranslator translator{catalogue};
    German() {
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/i18n.csv");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (auto parsed = services::Translations::parse(text.str(), &error)) catalogue.set_rows(std::move(parsed->german));
        else ADD_FAILURE() << error;
        catalogue.set_language("de");
        QApplication::installTranslator(&translator);
        ui::Texts::switch_language("de");
    }
    ~German() {
        QApplication::removeTranslator(&translator);
        ui::Texts::switch_language("en");
    }
};

// The material vault at the opening size and at 799 px (the hero section
// under the catalogue), in English and in German.
TEST(ItemsShots, WritesTheVault) {
    fixtures::MidgameGame g;
    for (const bool german : {false, true}) {
        std::optional<German> de;
        if (german) de.emplace();
        for (const QSize size : {QSize(1200, 780), QSize(799, 780)}) {
            ui::InventoryWindow* w = window(g, size);
            w->_filter_setzen("materials");
            const std::string name = std::string("vault") + (size.width() == 799 ? "_799" : "") + (german ? "_de" : "") + ".png";
            // The narrow window scrolls as one: its picture is the whole column.
            QWidget* shot = w;
            if (auto* outer = w->findChild<QScrollArea*>("W2WindowScroll"); outer && size.width() == 799) {
                QTest::qWait(350);
                if (outer->widget()) shot = outer->widget();
            }
            EXPECT_TRUE(save(shot, name.c_str())) << name;
            delete w;
        }
    }
}

// The comparison at 1500 x 850: the big view with its identity column, and
// the focus columns after "Compare view", in English and in German. The
// piece shown is one that can be combined, so the view switch shows.
TEST(ItemsShots, WritesTheComparisonViews) {
    fixtures::MidgameGame g;
    int64_t chosen = -1;
    for (const sim::LootView& l : g.sim->loot())
        if (const auto offer = g.sim->synthesis_offer(l.index); offer && offer->count >= 2 && l.held.empty()) {
            chosen = l.index;
            break;
        }
    ASSERT_GE(chosen, 0) << "no free piece of the save offers a synthesis";
    for (const bool german : {false, true}) {
        std::optional<German> de;
        if (german) de.emplace();
        ui::InventoryWindow* w = window(g, {1500, 850});
        w->_vergleich_held = g.sim->party().front().hero_id;
        w->set_auswahl(chosen);
        w->_auffrischen();
        QTest::qWait(1);
        EXPECT_TRUE(save(w, german ? "compare_big_1500x850_de.png" : "compare_big_1500x850.png"));
        QPushButton* view = w->findChild<QPushButton*>("InventoryDetailsView");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        view->click();
        QTest::qWait(1);
        EXPECT_TRUE(w->findChild<QWidget*>("CompareFocusColumns") != nullptr);
        EXPECT_TRUE(save(w, german ? "compare_focus_1500x850_de.png" : "compare_focus_1500x850.png"));
        delete w;
    }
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
