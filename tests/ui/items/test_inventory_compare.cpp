// The equip comparison of the inventory's detail card over a scripted game:
// the hero picker and its fallbacks, the preview's table, the refusals, the
// alternatives, the Equip button and its tooltip, the number texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

// The name goes into both held and traeger, so an empty one makes a free piece and "aki" one that
// Aki wears. Grade and bonus are fixed, which is why any two pieces share the text "Rare · +12%".
sim::LootView piece(int64_t index, std::string art, std::string held = "") {
    sim::LootView l;
    l.index = index;
    l.uid = "u" + std::to_string(index);
    l.art = std::move(art);
    l.bonus = 0.12;
    l.name = "Rare";
    l.grad = 1;
    l.wert = 40;
    l.held = held;
    l.traeger = held;
    return l;
}

template <class W>
W* live(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

// The value table's rows as text, cells joined by "|"; each cell's colour name after "@".
std::vector<std::string> table(QWidget* w) {
    std::vector<std::string> out;
    QWidget* values = live<QWidget>(w, "CompareValues");
    auto* grid = values ? qobject_cast<QGridLayout*>(values->layout()) : nullptr;
    if (!grid) return out;
    // A QGridLayout keeps counting rows and columns that have lost their widgets, so empty or gone
    // cells are skipped and a row without any text is dropped. A full row comes out as "Max
    // HP|100|107|+7". With no table on the panel the result is empty, not a failure.
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem* item = grid->itemAtPosition(r, c);
            auto* l = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            if (!l || l->property("gone").toBool()) continue;
            if (c > 0) line += '|';
            line += l->text().toStdString();
        }
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

QString colour_of(QLabel* l) { return l->palette().color(QPalette::WindowText).name(); }

class InventoryCompareTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10).name = "Aki";
        sim.add_hero(1, "ben", "bogen", 10).name = "Ben";
        sim.economy_rec.party_max = 4;
    }
    void TearDown() override {
        delete w;
        QApplication::processEvents();
    }
    // The window is built on the first call and reused later, so a test can change sim or the hero
    // and call again to redraw. Leaving hero out clears the earlier choice. Hero and selection
    // have to be set before the refresh that draws them.
    void open(int64_t selected, const std::string& hero = "") {
        if (!w) {
            w = new InventoryWindow(sim);
            w->resize(1200, 780);
            w->show();
            QTest::qWait(1);
        }
        w->_vergleich_held = hero;
        w->set_auswahl(selected);
        w->_auffrischen();
        QTest::qWait(1);
    }
    QString text(const char* name) const {
        QLabel* l = live<QLabel>(w, name);
        return l ? l->text() : QString("<none>");
    }
    QPushButton* button(const char* name) const { return live<QPushButton>(w, name); }
};

// A value close to a whole one is shown whole: 7.02 and 6.96 both give "7", while 7.5 keeps two
// decimals. ki_rate is a share, so 0.01 becomes 1.00%, or 1.00 pp when the third argument marks it
// as a change; a damage change has no unit.
TEST(InventoryCompareNumbers, WholeNumbersTwoDecimalsAndKiPercent) {
    EXPECT_EQ(InventoryWindow::_zahl(7.02), "7");
    EXPECT_EQ(InventoryWindow::_zahl(7.5), "7.50");
    EXPECT_EQ(InventoryWindow::_zahl(-5), "-5");
    EXPECT_EQ(InventoryWindow::_zahl(6.96), "7");
    EXPECT_EQ(InventoryWindow::_vergleich_wert("ki_rate", 0.01, false), "1.00%");
    EXPECT_EQ(InventoryWindow::_vergleich_wert("ki_rate", 0.01, true), "1.00 pp");
    EXPECT_EQ(InventoryWindow::_vergleich_wert("damage", 12.25, true), "12.25");
    // Grouped by the language, with its decimal mark.
    EXPECT_EQ(InventoryWindow::_zahl(12345), "12,345");
    EXPECT_EQ(InventoryWindow::_zahl(-1234.5), "-1,234.50");
    // From here to the end of the test the catalogue is German, so the English expectations must
    // stand above it. It is given no entries: the number marks do not depend on translated texts.
    ui_test::GermanCatalogue de({});
    EXPECT_EQ(InventoryWindow::_zahl(12345), "12.345");
    EXPECT_EQ(InventoryWindow::_zahl(1234.25), "1.234,25");
}

// Hero names are shown through the catalogue: the picker, the party slots
// and the summary never mix English names into a German window.
TEST_F(InventoryCompareTest, HeroNamesAreTranslated) {
    sim.party_list[0].name = "Crimson Ronin";
    sim.loot_list = {piece(0, "blade")};
    // Made before open(), so that the window is built in German. Pattern and name are translated
    // one by one: "Equip: %s" and "Crimson Ronin" join to "Anlegen: Karmesin-Ronin".
    ui_test::GermanCatalogue de({{"Crimson Ronin", "Karmesin-Ronin"}, {"Equip: %s", "Anlegen: %s"}});
    open(0, "aki");
    auto* picker = live<QComboBox>(w, "CompareHero");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->itemText(0), "Karmesin-Ronin");
    EXPECT_EQ(button("ComparePartySlot_0")->text(), "1\nKarmesin-Ronin");
    EXPECT_EQ(button("CompareEquip")->text(), "Anlegen: Karmesin-Ronin");
}

TEST_F(InventoryCompareTest, NoFighterLeavesOnlyTheTitleAndALine) {
    sim.party_list.clear();
    sim.loot_list = {piece(0, "blade")};
    open(0);
    EXPECT_EQ(text("CompareTitle"), "Compare equipment");
    EXPECT_EQ(text("CompareNoFighter"), "No fighter in your party.");
    EXPECT_EQ(button("CompareEquip"), nullptr);
    EXPECT_EQ(live<QComboBox>(w, "CompareHero"), nullptr);
}

TEST_F(InventoryCompareTest, WornByThePickedHeroOrByAnother) {
    sim.loot_list = {piece(0, "blade", "aki")};
    open(0, "aki");
    EXPECT_EQ(button("CompareEquip")->text(), "Equipped on Aki");
    EXPECT_FALSE(button("CompareEquip")->isEnabled());
    EXPECT_EQ(text("CompareReplacement"), "This piece already occupies the Blade slot.");
    EXPECT_TRUE(table(w).empty());
    // The other hero picked: his name on a disabled button and the refusal.
    auto* picker = live<QComboBox>(w, "CompareHero");
    // setCurrentIndex is a change by code, for which QComboBox sends no activated signal; the key
    // presses after it act as a user would. With two heroes, two steps to the right end on Ben
    // again. Both go to the same pointer, so the picker must survive the change of hero.
    picker->setCurrentIndex(1);
    QTest::keyClick(picker, Qt::Key_Right);  // wraps round to Aki ...
    QTest::keyClick(picker, Qt::Key_Right);  // ... and on to Ben
    EXPECT_EQ(w->_vergleich_held, "ben");
    EXPECT_EQ(button("CompareEquip")->text(), "Equip: Ben");
    EXPECT_FALSE(button("CompareEquip")->isEnabled());
    EXPECT_EQ(text("CompareReplacement"), "Cannot equip: worn by another hero");
    EXPECT_EQ(button("CompareEquip")->toolTip(), "Ben: worn by another hero");
}

TEST_F(InventoryCompareTest, ATableRowPerStatAndTheEquipPress) {
    sim.loot_list = {piece(0, "guard"), piece(1, "guard", "aki")};
    sim::EquipPreview p;
    p.ok = true;
    // The change column follows from these pairs: 7.5 - 10 = -2.50, 107.02 - 100 = 7.02 shown as
    // +7, 0.02 - 0.01 shown as +1.00 pp. Piece 1, which Aki wears, fills the current card.
    p.vorher = {{"damage", 10.0}, {"hp_max", 100.0}, {"ki_rate", 0.01}};
    p.nachher = {{"damage", 7.5}, {"hp_max", 107.02}, {"ki_rate", 0.02}};
    p.verliert = "Rare Guard";
    sim.equip_previews[{0, "aki"}] = p;
    open(0, "aki");
    EXPECT_EQ(table(w), (std::vector<std::string>{"Stat|Current|After|Change", "Damage|10|7.50|-2.50",
                                                  "Max HP|100|107|+7", "Ki / hit|1.00%|2.00%|+1.00 pp"}));
    EXPECT_EQ(text("CompareReplacement"), "Replaces Rare Guard");
    EXPECT_EQ(text("CompareCardCurrentName"), "Rare · +12%");
    EXPECT_EQ(text("CompareCardNextName"), "Rare · +12%");
    const QString tip = button("CompareEquip")->toolTip();
    // The tooltip has its own wording: hp_max is "Hp Max" here and "Max HP" in the table, and the
    // lines give before and after without the change.
    EXPECT_TRUE(tip.startsWith("Aki\nDamage: 10 → 7.50\nHp Max: 100 → 107\nKi / hit: 1.00% → 2.00%\n")) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith("Replaces Rare Guard"));
    // A loss is red, a gain green.
    QGridLayout* grid = qobject_cast<QGridLayout*>(live<QWidget>(w, "CompareValues")->layout());
    // Row 0 holds the headings and column 3 the change, so these two cells are Damage (-2.50) and
    // Max HP (+7).
    EXPECT_EQ(colour_of(qobject_cast<QLabel*>(grid->itemAtPosition(1, 3)->widget())), "#ef8b80");
    EXPECT_EQ(colour_of(qobject_cast<QLabel*>(grid->itemAtPosition(2, 3)->widget())), "#7fc47a");
    // Equip: the guard re-checked, then sent.
    ASSERT_TRUE(button("CompareEquip")->isEnabled());
    button("CompareEquip")->click();
    EXPECT_EQ(sim.commands.back(), "equip_loot 0 aki");
    EXPECT_EQ(w->findChild<QLabel*>("InventoryFeedback")->text(), "Equipped on Aki.");
}

TEST_F(InventoryCompareTest, AChangedPieceIsNotEquipped) {
    sim.loot_list = {piece(0, "blade")};
    sim::EquipPreview p;
    p.ok = true;
    p.vorher = {{"damage", 10.0}};
    p.nachher = {{"damage", 12.0}};
    sim.equip_previews[{0, "aki"}] = p;
    open(0, "aki");
    EXPECT_EQ(table(w), (std::vector<std::string>{"Stat|Current|After|Change", "Damage|10|12|+2"}));
    EXPECT_EQ(text("CompareCardCurrentName"), "No equipment");
    EXPECT_EQ(text("CompareReplacement"), "No equipment replaced.");
    // No refresh follows, so the button still stands enabled from the earlier drawing and the
    // press itself has to look at the piece again. commands is emptied so that anything in it
    // afterwards came from the press.
    sim.loot_list[0].locked = true;  // changed since the panel was drawn
    sim.commands.clear();
    button("CompareEquip")->click();
    EXPECT_TRUE(sim.commands.empty());
}

TEST_F(InventoryCompareTest, BenchHeroPartySlotsLoadoutAndAlternatives) {
    // Cho is a copy of Ben's record with slot -1, put on the bench list; the picker marks such a
    // hero "Reserve".
    sim::PartySnapshot cho = sim.party_list[1];
    cho.slot = -1;
    cho.hero_id = "cho";
    cho.name = "Cho";
    sim.bench_list = {cho};
    // Blades 1, 2 and 3 are the alternatives to the selected blade 0; the ki piece fills one
    // loadout slot of Aki.
    sim.loot_list = {piece(0, "blade"), piece(1, "blade"), piece(2, "blade"), piece(3, "blade"), piece(4, "ki", "aki")};
    sim::EquipPreview p;
    p.ok = true;
    p.vorher = {{"damage", 10.0}};
    p.nachher = {{"damage", 12.0}};
    sim.equip_previews[{0, "cho"}] = p;
    open(0, "cho");
    auto* picker = live<QComboBox>(w, "CompareHero");
    EXPECT_EQ(picker->currentText(), "Cho · Reserve");
    button("CompareEquip")->click();
    EXPECT_EQ(sim.commands.back(), "equip_loot 0 cho");
    open(0, "aki");
    // Party slots: two filled, two empty and disabled; a press switches the hero.
    EXPECT_EQ(button("ComparePartySlot_2")->text(), "3\nEmpty");
    EXPECT_FALSE(button("ComparePartySlot_2")->isEnabled());
    button("ComparePartySlot_1")->click();
    EXPECT_EQ(w->_vergleich_held, "ben");
    button("ComparePartySlot_0")->click();
    // Loadout of Aki: a charm, no blade.
    EXPECT_EQ(button("CompareLoadoutBlade")->text(), "Blade ○");
    EXPECT_EQ(button("CompareLoadoutKi")->text(), "Ki ●");
    EXPECT_EQ(button("CompareLoadoutBlade")->toolTip(), "Blade · Empty. Choose available equipment for Aki.");
    // Three other free blades: the count goes round.
    QPushButton* next = button("CompareAlternativeNext");
    EXPECT_EQ(next->text(), "Next alternative · 1/3");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        next->click();
        seen << next->text();
    }
    EXPECT_EQ(seen, (QStringList{"Next alternative · 2/3", "Next alternative · 3/3", "Next alternative · 1/3"}));
    // The round has come back to 1/3, which is blade 1, the first after the selected one; that is
    // why auswahl() becomes 1 below.
    EXPECT_EQ(button("CompareAlternativeSelect")->text(), "Compare Rare · +12%");
    button("CompareAlternativeSelect")->click();
    EXPECT_EQ(w->auswahl(), 1);
    // One alternative: the picker and the next button are disabled.
    sim.loot_list.resize(2);
    open(0, "aki");
    EXPECT_FALSE(button("CompareAlternativeNext")->isEnabled());
    EXPECT_FALSE(live<QComboBox>(w, "CompareAlternativePicker")->isEnabled());
    EXPECT_FALSE(button("CompareAlternativeNext")->isVisibleTo(w));
}

}  // namespace
