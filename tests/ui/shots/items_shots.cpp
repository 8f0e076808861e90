// Pictures of the inventory window (1200 x 780, 1500 x 850, 560 x 360, the
// stash and the sold tab) and of one item tooltip over the real game loaded
// from the mid-game save, the inspection overlay and the equipment sets
// window, written to the build folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "german_catalogue.h"
#include "midgame_game.h"
#include "services/translations.h"
#include "ui/frame/catalogue_translator.h"
#include "ui/frame/texts.h"
#include "sim/sim_api.h"
#include "ui/frame/window_scroll.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_tip.h"
#include "ui/items/engraving_codex_window.h"
#include "ui/items/salvage_reference_view.h"
#include "ui/items/workshop_window.h"
#include "services/translations.h"
#include "ui/frame/catalogue_translator.h"
#include "ui/frame/texts.h"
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

// The inventory in German at its opening size.
TEST(ItemsShots, WritesTheGermanPicture) {
    fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    fixtures::MidgameGame g;
    ui::InventoryWindow* w = window(g, {1200, 780});
    EXPECT_TRUE(save(w, "inventory_1200x780_de.png"));
    delete w;
}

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

// The workshop in its built modes, in English and in German, at its
// opening size and once narrow (the reference panel stacked in the column).
TEST(ItemsShots, Workshop) {
    fixtures::MidgameGame g(int64_t{250'000});
    services::Translations catalogue;
    ASSERT_TRUE(catalogue.load(g.data, g.log));
    ui::CatalogueTranslator translator(catalogue);
    const auto pick = [&](auto&& good) -> int64_t {
        for (const sim::LootView& l : g.sim->loot())
            if (good(l)) return l.index;
        return g.sim->loot().empty() ? -1 : 0;
    };
    const int64_t forge = pick([&](const sim::LootView& l) { return !l.held.empty() && g.sim->forge_offer(l.index); });
    const int64_t fuse = pick([&](const sim::LootView& l) {
        const auto offer = g.sim->synthesis_offer(l.index);
        return offer && offer->count >= 3;
    });
    const int64_t reforge = pick([&](const sim::LootView& l) { return !l.affixes.empty(); });
    const int64_t deco = pick([&](const sim::LootView& l) { return l.sockets > 0; });
    const int64_t engrave = pick([&](const sim::LootView& l) { return l.art == "blade"; });
    for (const char* language : {"en", "de"}) {
        const bool german = std::string(language) == "de";
        catalogue.set_language(language);
        if (german) QApplication::installTranslator(&translator);
        ui::Texts::switch_language(language);
        const std::string suffix = german ? "_de.png" : ".png";
        // A fresh window per size, as the scroll wrapper keeps what it grew.
        const auto open = [&](QSize size) {
            auto* w = new ui::Workshop(*g.port);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(size);
            ui::W2WindowScroll::install(w);
            w->show();
            QTest::qWait(1);
            return w;
        };
        const struct {
            const char* mode;
            int64_t index;
            const char* name;
        } shots[] = {{"Upgrade", forge, "workshop_upgrade"},
                     {"Synthesis", fuse, "workshop_synthesis"},
                     {"Reforge", reforge, "workshop_reforge"},
                     {"Decoration", deco, "workshop_decoration"},
                     {"Engraving", engrave, "workshop_engraving"},
                     {"Inscription", -1, "workshop_inscription"}};
        for (const auto& shot : shots) {
            ui::Workshop* w = open({1100, 740});
            w->_mode(shot.mode);
            w->preview_equipment(shot.index);
            if (std::string(shot.mode) == "Engraving" && !w->choice_buttons().empty()) w->choice_buttons().front()->click();
            EXPECT_TRUE(save(w, (shot.name + suffix).c_str())) << shot.name;
            delete w;
        }
        // Salvage with three free pieces in the tray at the tile size, then Convert.
        ui::Workshop* w = open({1300, 700});
        w->_mode("Salvage");
        int picked = 0;
        for (int r = 0; r < w->_list->count() && picked < 3; ++r) {
            const int64_t i = w->_list->item(r)->data(Qt::UserRole).toLongLong();
            if (const auto p = g.sim->salvage_preview(i); p && p->reason.empty()) {
                w->_list->item(r)->setSelected(true);
                ++picked;
            }
        }
        EXPECT_TRUE(save(w, ("workshop_salvage_1300x700" + suffix).c_str()));
        delete w;
        w = open({1100, 740});
        w->_mode("Salvage");
        w->salvage_view()->tab("Convert")->click();
        w->preview_equipment(pick([&](const sim::LootView& l) { return l.held.empty() && !l.locked; }));
        if (QPushButton* target = w->salvage_view()->target("guard"); target && target->isEnabled()) target->click();
        else if (QPushButton* other = w->salvage_view()->target("blade")) other->click();
        EXPECT_TRUE(save(w, ("workshop_convert" + suffix).c_str()));
        delete w;
        // The narrow forms: everything stacked in one scrolling column.
        const struct {
            const char* mode;
            int64_t index;
            const char* name;
            QSize size;
        } narrow[] = {{"Engraving", engrave, "workshop_engraving_760x520", {760, 520}},
                      {"Reforge", reforge, "workshop_reforge_760x520", {760, 520}},
                      {"Upgrade", forge, "workshop_upgrade_610x460", {610, 460}}};
        for (const auto& shot : narrow) {
            w = open(shot.size);
            w->_mode(shot.mode);
            w->preview_equipment(shot.index);
            EXPECT_TRUE(save(w, (shot.name + suffix).c_str())) << shot.name;
            delete w;
        }
        // The engraving codex at its opening size.
        auto* codex = new ui::EngravingCodexWindow(*g.port);
        codex->setAttribute(Qt::WA_DeleteOnClose, false);
        codex->resize(1200, 780);
        ui::W2WindowScroll::install(codex);
        codex->show();
        QTest::qWait(1);
        EXPECT_TRUE(save(codex, ("codex" + suffix).c_str()));
        delete codex;
        if (german) QApplication::removeTranslator(&translator);
    }
    ui::Texts::switch_language("en");
}

// The material vault at the opening size and at 799 px (the hero section
// under the catalogue), in English and in German.
TEST(ItemsShots, WritesTheVault) {
    fixtures::MidgameGame g;
    for (const bool german : {false, true}) {
        std::optional<fixtures::GermanCatalogue> de;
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
        std::optional<fixtures::GermanCatalogue> de;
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
