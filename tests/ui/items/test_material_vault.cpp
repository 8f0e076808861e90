// The inventory's material vault over a scripted game: the material records
// and their entries, the categories, search and sorts, the harmony texts,
// the hero section with its formation slots and gear buttons, the two
// arrangements by width, and the way to the workshop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/items/inventory_window.h"
#include "ui/items/vault_rules.h"

using namespace qv;
using namespace qv::ui;

namespace {

// The position in this list is the band number: Oak is band 0, Gilded band 4.
const std::vector<std::string> MATERIALS = {"Oak", "Iron", "Steel", "Silver", "Gilded"};

// Three levels make one material and the remainder picks the step: level 5 gives 5 / 3 = 1 and 5 %
// 3 = 2, so "Iron III". Levels past the list stay at the last material, while the step keeps
// turning. The level must not be negative, as it indexes both arrays.
sim::MaterialVaultSlot slot(std::string id, int64_t level) {
    sim::MaterialVaultSlot s;
    s.id = std::move(id);
    s.level = level;
    s.material_index = std::min<int64_t>(level / 3, int64_t(MATERIALS.size()) - 1);
    static const char* steps[] = {"I", "II", "III"};
    s.label = MATERIALS[size_t(s.material_index)] + " " + steps[level % 3];
    return s;
}

// Slots at the given tiers; the band is the lowest material.
sim::MaterialVaultView vault_of(const std::vector<std::pair<std::string, int64_t>>& tiers, double per_band = 0.08) {
    sim::MaterialVaultView v;
    v.materials = MATERIALS;
    v.per_band = per_band;
    // The large start value lets the first slot set the band. Without slots nothing would lower
    // it, so an empty list starts at 0 instead.
    v.harmony_band = tiers.empty() ? 0 : INT64_MAX;
    for (const auto& [id, level] : tiers) {
        v.slots.push_back(slot(id, level));
        // Levels 5, 2 and 9 give the bands 1, 0 and 3, so the harmony band becomes 0.
        v.harmony_band = std::min(v.harmony_band, v.slots.back().material_index);
    }
    return v;
}

// Finds the current widget of a name. A rebuild can leave the replaced one in the tree, marked
// "gone", and it must not be taken for its successor. Null means that no current widget has the
// name.
template <class W>
W* live(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

// Each test first shapes sim, then calls open(), which builds the window from it. Changes made
// later need a refresh to show up.
class MaterialVaultTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;
    std::vector<std::string> log;
    // Widgets handed out by the test's workshop opener. They have no parent, so the fixture keeps
    // and deletes them.
    std::vector<QWidget*> recorders;

    void SetUp() override {
        // Two heroes in slots 0 and 1 with room for four leave the slots 2 and 3 empty, which the
        // formation test depends on.
        sim.add_hero(0, "aki", "klinge", 10).name = "Aki";
        sim.add_hero(1, "ben", "bogen", 10).name = "Ben";
        sim.economy_rec.party_max = 4;
        sim.economy_rec.gold = 2500;
        sim.vault_view = vault_of({{"blade", 5}, {"guard", 2}, {"talisman", 9}});
    }
    void TearDown() override {
        // The opener is held outside the fixture and its lambda captures this, so it must be
        // removed before the fixture goes away.
        WindowOpeners::set_opener("workshop", nullptr);
        for (QWidget* r : recorders) delete r;
        // Tests that never opened a window, or set w to null, are covered: deleting a null pointer
        // does nothing.
        delete w;
        QApplication::processEvents();
    }
    // The default width of 1200 gives the arrangement with two columns. A second call overwrites
    // w, so the previous window has to be deleted first. The waits let the event loop run after
    // showing and after the change of tab.
    void open(QSize size = {1200, 780}) {
        w = new InventoryWindow(sim);
        w->resize(size);
        w->show();
        QTest::qWait(1);
        w->_filter_setzen("materials");
        QTest::qWait(1);
    }
    QPushButton* button(const QString& name) const { return live<QPushButton>(w, name); }
    // A missing label turns into a readable text, so the comparison fails with the name instead of
    // crashing on null.
    QString text(const QString& name) const {
        QLabel* l = live<QLabel>(w, name);
        return l ? l->text() : QString("<missing %1>").arg(name);
    }
    // The names come in the order of the grid's children, which is how the tests check the
    // sorting. The grid itself must exist, so this is for the materials tab only.
    QStringList entries() const {
        QStringList out;
        for (QPushButton* b : live<QWidget>(w, "MaterialGrid")->findChildren<QPushButton*>())
            if (!b->property("gone").toBool()) out << b->objectName();
        return out;
    }
};

TEST_F(MaterialVaultTest, TiersFiveTwoNineReachAndRaise) {
    open();
    EXPECT_EQ(entries(), QStringList({"MaterialEntry_Oak", "MaterialEntry_Iron", "MaterialEntry_Steel",
                                      "MaterialEntry_Silver", "MaterialEntry_Gilded"}));
    // A slot counts for its own band and all bands below it. The bands 1, 0 and 3 give Oak 3, Iron
    // 2, Steel 1, Silver 1 and Gilded 0.
    EXPECT_EQ(button("MaterialEntry_Oak")->text(), "Oak\nReached by 3/3 slots\nHARMONY BAND");
    EXPECT_EQ(button("MaterialEntry_Iron")->text(), "Iron\nReached by 2/3 slots");
    EXPECT_EQ(button("MaterialEntry_Steel")->text(), "Steel\nReached by 1/3 slots");
    EXPECT_EQ(button("MaterialEntry_Silver")->text(), "Silver\nReached by 1/3 slots");
    EXPECT_EQ(button("MaterialEntry_Gilded")->text(), "Gilded\nNot reached");
    EXPECT_TRUE(button("MaterialEntry_Oak")->property("harmony").toBool());
    EXPECT_EQ(button("MaterialEntry_Silver")->property("material_index").toLongLong(), 3);
    // Nothing chosen: the harmony band is selected.
    EXPECT_TRUE(button("MaterialEntry_Oak")->isChecked());
    // The best slot stands in band 3, so the bands 0 to 3 are reached, four of five.
    EXPECT_EQ(text("MaterialBandCapacity"), "Bands reached: 4/5");
    EXPECT_EQ(text("InventoryCount"), "5 of 5 materials shown");
    EXPECT_EQ(text("MaterialCatalogState"), "Equipment materials · Harmony band: Oak");
    // "Your slots at" lists only slots standing exactly in the selected band, unlike the reached
    // count: Blade and Talisman have passed Oak and are left out.
    EXPECT_EQ(text("MaterialDetails"), "MATERIAL DETAILS · Oak\n"
                                       "Your slots at Oak: Guard (Oak III)\n"
                                       "Your weakest slot sets Harmony: +8% damage and health per band.\n"
                                       "Current band: Oak (band 0) · +0% damage and health\n"
                                       "Raise it: upgrade Guard to Iron.\n"
                                       "Selling materials is not available.");
    // Whatever is selected, the way up names the weakest slot; the entry keeps the focus.
    button("MaterialEntry_Silver")->click();
    // The focus is checked after a turn of the event loop, because choosing an entry rebuilds the
    // grid and the new button has to receive the focus.
    QTest::qWait(1);
    EXPECT_EQ(w->material_selected(), "Silver");
    EXPECT_TRUE(button("MaterialEntry_Silver")->isChecked());
    EXPECT_FALSE(button("MaterialEntry_Oak")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), button("MaterialEntry_Silver"));
    EXPECT_TRUE(text("MaterialDetails").contains("Your slots at Silver: Talisman (Silver I)"));
    EXPECT_TRUE(text("MaterialDetails").contains("Raise it: upgrade Guard to Iron."));
    button("MaterialEntry_Gilded")->click();
    QTest::qWait(1);
    EXPECT_TRUE(text("MaterialDetails").contains("Your slots at Gilded: none"));
    // The choice lasts while another tab is shown.
    w->_filter_setzen("all");
    w->_filter_setzen("materials");
    EXPECT_EQ(w->material_selected(), "Gilded");
}

TEST_F(MaterialVaultTest, CategoriesOtherThanForgedHoldNothing) {
    open();
    button("MaterialCategoryRelics")->click();
    QTest::qWait(1);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(text("MaterialCatalogState"), "No Relics materials in this version.");
    EXPECT_EQ(text("InventoryCount"), "0 of 5 materials shown");
    // With no entry left the selection is empty too, so the details don't go on describing a
    // material that is out of sight.
    EXPECT_EQ(text("MaterialDetails"), "MATERIAL DETAILS\nNo material selected.");
    EXPECT_TRUE(button("MaterialCategoryRelics")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), button("MaterialCategoryRelics"));
    button("MaterialCategoryForged")->click();
    QTest::qWait(1);
    EXPECT_EQ(entries().size(), 5);
    // Off the tab the choices do nothing.
    w->_filter_setzen("all");
    // Called directly, as the category buttons belong to the materials tab. If it took effect
    // here, Gems and not Forged would be checked on the return.
    w->_material_category_select("Gems");
    w->_filter_setzen("materials");
    EXPECT_TRUE(button("MaterialCategoryForged")->isChecked());
}

TEST_F(MaterialVaultTest, SearchAndSorts) {
    sim.vault_view.materials = {"Band 10", "band 2", "Iron", "Band 1"};
    sim.vault_view.slots = {slot("blade", 0), slot("guard", 3)};
    // Level 3 alone would give index 1. Raised to 2, the guard reaches Band 10, band 2 and Iron,
    // while the blade reaches just Band 10; Band 1 at index 3 is reached by none.
    sim.vault_view.slots[1].material_index = 2;
    sim.vault_view.harmony_band = 0;
    open();
    // Band order.
    EXPECT_EQ(entries(), QStringList({"MaterialEntry_Band 10", "MaterialEntry_band 2", "MaterialEntry_Iron",
                                      "MaterialEntry_Band 1"}));
    // By name: numbers by value, capitals ignored.
    w->_material_sort_select(2);
    QTest::qWait(1);
    // Comparing character by character would put "Band 10" before "band 2"; here 1, 2 and 10 are
    // compared as numbers.
    EXPECT_EQ(entries(), QStringList({"MaterialEntry_Band 1", "MaterialEntry_band 2", "MaterialEntry_Band 10",
                                      "MaterialEntry_Iron"}));
    EXPECT_EQ(live<QComboBox>(w, "MaterialSort")->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), live<QComboBox>(w, "MaterialSort"));
    // By reached, then by name: Band 10 2, band 2 and Iron 1, Band 1 0.
    w->_material_sort_select(1);
    QTest::qWait(1);
    // The tie between band 2 and Iron, both at 1, is settled by name. The result happens to equal
    // the band order, so the combo's earlier name order is what shows that the sort changed.
    EXPECT_EQ(entries(), QStringList({"MaterialEntry_Band 10", "MaterialEntry_band 2", "MaterialEntry_Iron",
                                      "MaterialEntry_Band 1"}));
    // The search is trimmed and blind to capitals.
    QLineEdit* search = live<QLineEdit>(w, "MaterialSearch");
    ASSERT_TRUE(search->isVisible());
    search->setText("  BAND 1 ");
    // The text is set from code, so the refresh is called directly to have the filter applied
    // before the next check.
    w->_auffrischen();
    // The search matches part of a name: "band 1" is also found in "Band 10". The sort by reached
    // still holds, 2 before 0.
    EXPECT_EQ(entries(), QStringList({"MaterialEntry_Band 10", "MaterialEntry_Band 1"}));
    search->setText(" zzz ");
    w->_auffrischen();
    EXPECT_TRUE(entries().isEmpty());
    // The message quotes the trimmed search text, without the blanks typed around it.
    EXPECT_EQ(text("MaterialCatalogState"), "No materials match \"zzz\".");
    EXPECT_EQ(text("MaterialDetails"), "MATERIAL DETAILS\nNo material selected.");
}

TEST_F(MaterialVaultTest, HarmonyPercentAndTopBand) {
    // Levels 6 and 8 both fall into band 2, Steel, so the bonus is 2 * 0.08 = 16%. Both slots are
    // the weakest, and the advice has to name both.
    sim.vault_view = vault_of({{"blade", 6}, {"guard", 8}}, 0.08);
    open();
    EXPECT_EQ(text("InventoryStatus"), "2.5k gold · Harmony: Steel · +16%");
    EXPECT_TRUE(text("MaterialDetails").contains("Current band: Steel (band 2) · +16% damage and health"));
    EXPECT_TRUE(text("MaterialDetails").contains("Raise it: upgrade Blade, Guard to Silver."));
    // open() puts a new window into w without deleting the old one. Setting null in between keeps
    // TearDown from deleting twice should open() fail early.
    delete w;
    w = nullptr;
    // Levels 12 and 14 both give band 4, the last material. There is no next one to name, so the
    // advice is replaced by a closing line.
    sim.vault_view = vault_of({{"blade", 12}, {"guard", 14}});
    open();
    EXPECT_TRUE(text("MaterialDetails").contains("Harmony is at its highest band."));
    EXPECT_FALSE(text("MaterialDetails").contains("Raise it"));
}

TEST_F(MaterialVaultTest, NoMaterialsInTheData) {
    sim.vault_view = sim::MaterialVaultView{};
    // A slot without any material: its index 0 points at nothing in the empty list, so the harmony
    // name falls back to "?" instead of reading past the end.
    sim.vault_view.slots = {slot("blade", 0)};
    open();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(text("MaterialCatalogState"), "No materials match \"\".");
    EXPECT_EQ(text("MaterialDetails"), "MATERIAL DETAILS\nNo material selected.");
    EXPECT_EQ(text("InventoryStatus"), "2.5k gold · Harmony: ? · +0%");
    EXPECT_EQ(text("InventoryCount"), "0 of 0 materials shown");
}

TEST_F(MaterialVaultTest, FormationSlotsAndReserveHero) {
    sim::PartySnapshot reserve = sim.party_list.front();
    // -1 stands for no place in the party. The copy keeps the other values of the first hero, only
    // id and name are changed.
    reserve.slot = -1;
    reserve.hero_id = "cho";
    reserve.name = "Cho";
    sim.bench_list.push_back(reserve);
    open();
    QComboBox* heroes = live<QComboBox>(w, "MaterialHeroSelection");
    ASSERT_NE(heroes, nullptr);
    // Two party members come first and the reserve hero last, so index 2 is Cho.
    ASSERT_EQ(heroes->count(), 3);
    EXPECT_EQ(heroes->itemText(2), "Cho · Reserve");
    EXPECT_EQ(w->material_hero(), "aki");
    EXPECT_EQ(text("MaterialHeroStatus"), "Level 1 · Health 100 / 100");
    // Looks the button up on each use, because choosing a hero rebuilds the slots and a kept
    // pointer would refer to the old one. n counts from 0, the label from 1.
    const auto slot_button = [&](int n) { return button(QString("MaterialFormationSlot_%1").arg(n)); };
    EXPECT_EQ(slot_button(0)->text(), "1\nAki");
    EXPECT_TRUE(slot_button(0)->isChecked());
    EXPECT_FALSE(slot_button(1)->isChecked());
    for (int n : {2, 3}) {
        EXPECT_EQ(slot_button(n)->text(), QString("%1\nEmpty").arg(n + 1));
        EXPECT_FALSE(slot_button(n)->isEnabled());
        EXPECT_EQ(slot_button(n)->toolTip(), QString("Party slot %1 · Empty").arg(n + 1));
    }
    // The shown hero's slot stays pressed and does nothing.
    slot_button(0)->click();
    EXPECT_TRUE(slot_button(0)->isChecked());
    // Another slot shows that hero; its rebuilt slot takes the focus.
    slot_button(1)->click();
    QTest::qWait(1);
    EXPECT_EQ(w->material_hero(), "ben");
    EXPECT_TRUE(slot_button(1)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), slot_button(1));
    // A reserve hero from the list: no slot is pressed.
    heroes = live<QComboBox>(w, "MaterialHeroSelection");
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    heroes->setCurrentIndex(2);
    Q_EMIT heroes->activated(2);
    QTest::qWait(1);
    EXPECT_EQ(w->material_hero(), "cho");
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(slot_button(n)->isChecked()) << n;
    EXPECT_EQ(QApplication::focusWidget(), live<QComboBox>(w, "MaterialHeroSelection"));
    // A hero who left falls back to the first entry.
    sim.bench_list.clear();
    w->_auffrischen();
    EXPECT_EQ(w->material_hero(), "aki");
}

TEST_F(MaterialVaultTest, GearButtonsOpenThePieceOrTheFreeOnes) {
    sim::LootView blade;
    blade.index = 0;
    blade.uid = "7";
    blade.art = "blade";
    blade.name = "Rare";
    blade.bonus = 0.12;
    blade.held = "aki";
    blade.traeger = "Aki";
    // One worn blade and nothing else: the blade button has a piece to open, the guard button has
    // none.
    sim.loot_list = {blade};
    open();
    EXPECT_EQ(button("MaterialGear_blade")->text(), "Blade · Rare · +12%");
    EXPECT_EQ(button("MaterialGear_guard")->text(), "Guard · Empty");
    EXPECT_EQ(button("MaterialGear_ki")->toolTip(), "Inspect equipped item or choose equipment for this fighter");
    // Nothing of that kind worn: the free guards.
    button("MaterialGear_guard")->click();
    QTest::qWait(1);
    // An empty gear slot leads to the unassigned tab with the type filter set to guards and
    // nothing selected. The hero is kept in _vergleich_held, so the free pieces can be compared
    // for aki.
    EXPECT_EQ(w->filter(), "unassigned");
    EXPECT_EQ(w->type_filter()->currentIndex(), 2);
    EXPECT_EQ(w->auswahl(), -1);
    EXPECT_EQ(w->_vergleich_held, "aki");
    // The worn blade: the piece itself on the all tab.
    w->_filter_setzen("materials");
    button("MaterialGear_blade")->click();
    QTest::qWait(1);
    // A worn piece would not appear among the unassigned ones, so the tab switches to all before
    // the piece is selected.
    EXPECT_EQ(w->filter(), "all");
    EXPECT_EQ(w->auswahl(), 0);
}

TEST_F(MaterialVaultTest, ArrangementsByWidth) {
    open({1200, 780});
    QWidget* card = live<QWidget>(w, "MaterialDetailsCard");
    QWidget* panel = live<QWidget>(w, "MaterialVaultPanel");
    // Two columns from 1150 px: the details card stands left of the vault.
    EXPECT_LT(card->mapTo(w, QPoint()).x(), panel->mapTo(w, QPoint()).x());
    w->resize(1100, 780);
    QTest::qWait(1);
    // Between 800 and 1150 px there is one column, with the vault above its details.
    EXPECT_LT(panel->mapTo(w, QPoint()).y(), card->mapTo(w, QPoint()).y());
    // Below 800 px the hero section goes under the grid and the detail column hides.
    QWidget* details = w->findChild<QWidget*>("InventoryDetails");
    EXPECT_TRUE(w->findChild<QWidget*>("InventoryDetailScroll")->isVisible());
    // One pixel under the limit of 800.
    w->resize(799, 700);
    QTest::qWait(1);
    // The same details widget moves into the grid and is not built anew, so the pointer found
    // earlier stays good through all the changes.
    EXPECT_TRUE(w->grid_widget()->isAncestorOf(details));
    EXPECT_FALSE(w->findChild<QWidget*>("InventoryDetailScroll")->isVisible());
    EXPECT_NE(live<QComboBox>(w, "MaterialHeroSelection"), nullptr);
    // Back on another tab at full width the details return to their column.
    w->resize(1200, 780);
    w->_filter_setzen("all");
    QTest::qWait(1);
    // Leaving the tab and widening the window both happen before the check; the details must leave
    // the grid and return to their scroll area.
    EXPECT_FALSE(w->grid_widget()->isAncestorOf(details));
    EXPECT_TRUE(w->findChild<QWidget*>("InventoryDetailScroll")->isVisible());
}

TEST_F(MaterialVaultTest, NoFightersAndTheEngravingWorkshop) {
    // Emptied before open(), so the window is built without a single hero.
    sim.party_list.clear();
    WindowOpeners::set_opener("workshop", [this](QWidget*) -> QWidget* {
        // The opener returns a plain QWidget, but the log shows _select being reached, so the
        // window finds the WindowDestination side from the widget. The recorder therefore has to
        // inherit from both.
        struct Recorder : QWidget, WindowDestination {
            std::vector<std::string>* log;
            void _select(const QString& what) override { log->push_back("_select " + what.toStdString()); }
            bool preview_equipment(qint64 i) override {
                log->push_back("preview_equipment " + std::to_string(i));
                return true;
            }
        };
        auto* r = new Recorder;
        r->log = &log;
        log.push_back("workshop.oeffnen");
        recorders.push_back(r);
        return r;
    });
    open();
    EXPECT_EQ(text("MaterialNoFighters"), "No fighters available.");
    // The selection is not just empty but absent, so code that uses it must allow for null.
    EXPECT_EQ(live<QComboBox>(w, "MaterialHeroSelection"), nullptr);
    button("MaterialViewEngraving")->click();
    // The full log is compared, so the order counts: the workshop is opened first and then told
    // which part to show. No preview_equipment call may appear, since no piece is involved.
    EXPECT_EQ(log, (std::vector<std::string>{"workshop.oeffnen", "_select Engraving"}));
}

}  // namespace
