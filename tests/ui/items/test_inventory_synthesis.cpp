// The synthesis block of the inventory's detail card over a scripted game:
// the ring's slots, the buttons by the number of matching pieces, the stash
// choice, the re-check of every ingredient, the filters after a synthesis.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

sim::LootView piece(int64_t index, std::string art, int64_t grad) {
    sim::LootView l;
    l.index = index;
    l.uid = "u" + std::to_string(index);
    l.art = std::move(art);
    l.grad = grad;
    l.bonus = grad == 0 ? 0.06 : 0.12;
    l.name = grad == 0 ? "Common" : "Rare";
    l.wert = 40;
    return l;
}

template <class W>
W* live(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

class InventorySynthesisTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;
    void SetUp() override { sim.add_hero(0, "aki", "klinge", 10); }
    void TearDown() override {
        delete w;
        QApplication::processEvents();
    }
    // `n` matching common blades (the selected one last) and a guard.
    void matching(int n, int64_t selected_place = -1) {
        sim.loot_list.clear();
        for (int i = 0; i < n; ++i) sim.loot_list.push_back(piece(i, "blade", 0));
        sim.loot_list.push_back(piece(n, "guard", 0));
        sim::SynthesisOffer offer;
        offer.art = "blade";
        offer.grad = 0;
        offer.count = n;
        for (int i = 0; i < std::min(n, 3); ++i) offer.indices.push_back(i);
        offer.ziel_grad = 1;
        offer.name = "Rare";
        offer.bonus = 0.12;
        const int64_t pick = selected_place >= 0 ? selected_place : 0;
        sim.synthesis_offers = {{pick, offer}};
        if (!w) {
            w = new InventoryWindow(sim);
            w->resize(1200, 780);
            w->show();
            QTest::qWait(1);
        }
        w->set_auswahl(pick);
        w->_auffrischen();
        QTest::qWait(1);
    }
    QString text(const char* name) const {
        QLabel* l = live<QLabel>(w, name);
        return l ? l->text() : QString();
    }
};

TEST_F(InventorySynthesisTest, OneMatchingPieceLeavesTwoEmptySlots) {
    matching(1);
    ASSERT_NE(live<QWidget>(w, "InventorySynthesisBlock"), nullptr);
    EXPECT_EQ(live<QWidget>(w, "SynthesisSlot1")->accessibleName(), "Common");
    EXPECT_EQ(live<QWidget>(w, "SynthesisSlot2")->accessibleName(), "Empty");
    EXPECT_EQ(live<QWidget>(w, "SynthesisSlot3")->accessibleName(), "Empty");
    EXPECT_NE(live<QPushButton>(w, "InspectIngredient1"), nullptr);
    EXPECT_EQ(live<QPushButton>(w, "InspectIngredient2"), nullptr);
    QPushButton* action = live<QPushButton>(w, "InventorySynthesisAction");
    EXPECT_EQ(action->text(), "Synthesize 3 × Common Blades (1 ready) → Rare");
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(text("SynthesisNeedMore"), "Need 2 more matching pieces.");
    matching(2);
    EXPECT_EQ(text("SynthesisNeedMore"), "Need 1 more matching piece.");
    matching(1);
    EXPECT_EQ(live<QPushButton>(w, "InventorySynthesisAll"), nullptr);
    EXPECT_EQ(text("SynthesisResult"), "Result: Rare Blade · +12%\nConsumes 3 matching, unequipped pieces.");
    EXPECT_EQ(live<QLabel>(w, "SynthesisResultIcon")->toolTip(), "Preview: Rare Blade · +12%");
    // The ring keeps its aspect and its least height: 190 px in a window of
    // at least 1000 x 760 lower than 900 px, else 240 px.
    QWidget* ring = live<QWidget>(w, "SynthesisRing");
    EXPECT_EQ(ring->heightForWidth(348), 326);
    EXPECT_EQ(ring->heightForWidth(100), 190);
    w->resize(1200, 900);
    QTest::qWait(1);
    EXPECT_EQ(live<QWidget>(w, "SynthesisRing")->heightForWidth(100), 240);
}

// Three pieces are named in the plural: in German the grade agrees with the
// plural noun whatever its gender ("Feine Klingen", "Feine Schutze").
TEST_F(InventorySynthesisTest, TheIngredientsAreNamedInThePlural) {
    ui_test::GermanCatalogue de({{"Synthesize 3 × %s %s (%d ready) → %s", "3 × %s %s verschmelzen (%d bereit) → %s"},
                                 {"Common", "Fein"},
                                 {"Rare", "Selten"},
                                 {"Blades", "Klingen"},
                                 {"Guards", "Schutze"}});
    services::Translations::Grammar grammar;
    grammar.genders = {{"Klinge", "f"}, {"Schutz", "m"}};
    grammar.stems = {{"Fein", "Fein"}};
    de.catalogue.set_grammar(grammar);
    for (const auto& [kind, caption] : {std::pair<std::string, QString>{"blade", "3 × Feine Klingen verschmelzen (3 bereit) → Selten"},
                                        {"guard", "3 × Feine Schutze verschmelzen (3 bereit) → Selten"}}) {
        matching(3);
        sim.synthesis_offers.begin()->second.art = kind;
        w->_auffrischen();
        QTest::qWait(1);
        EXPECT_EQ(live<QPushButton>(w, "InventorySynthesisAction")->text(), caption) << kind;
    }
}

// The caption is fitted to its button: a narrow card steps the font down or
// cuts the caption, and the whole caption stays in the tooltip.
TEST_F(InventorySynthesisTest, TheCaptionFitsItsButton) {
    matching(3);
    const QString full = "Synthesize 3 × Common Blades (3 ready) → Rare";
    for (const int width : {1200, 760}) {
        w->resize(width, 780);
        QTest::qWait(1);
        QPushButton* action = live<QPushButton>(w, "InventorySynthesisAction");
        ASSERT_NE(action, nullptr);
        const int room = action->width() - action->iconSize().width() - 6;
        EXPECT_LE(QFontMetrics(action->font()).horizontalAdvance(action->text()), room) << width;
        EXPECT_TRUE(action->text() == full || action->toolTip().startsWith(full)) << width;
    }
}

TEST_F(InventorySynthesisTest, SynthesizeAllByTheReadyCountAndTheStashChoice) {
    struct Case {
        int matching;
        const char* all;  // empty: no button
    };
    for (const Case& c : {Case{6, "Synthesize all ready (2×)"}, Case{5, ""}, Case{3, ""}}) {
        matching(c.matching);
        QPushButton* all = live<QPushButton>(w, "InventorySynthesisAll");
        EXPECT_EQ(all ? all->text() : QString(), QString(c.all)) << c.matching;
        EXPECT_TRUE(live<QPushButton>(w, "InventorySynthesisAction")->isEnabled()) << c.matching;
    }
    // Two in the inventory, one in the stash, the stash included: one group.
    matching(2);
    sim::StashView stored;
    stored.uid = "s1";
    stored.art = "blade";
    stored.grad = 0;
    sim.stash_list = {stored};
    EXPECT_EQ(live<QPushButton>(w, "InventorySynthesisAll"), nullptr);
    live<QCheckBox>(w, "InventorySynthesisIncludeStash")->click();
    QTest::qWait(1);
    ASSERT_TRUE(live<QCheckBox>(w, "InventorySynthesisIncludeStash")->isChecked());
    ASSERT_NE(live<QPushButton>(w, "InventorySynthesisAll"), nullptr);
    EXPECT_EQ(live<QPushButton>(w, "InventorySynthesisAll")->text(), "Synthesize all ready (1×)");
    EXPECT_FALSE(live<QPushButton>(w, "InventorySynthesisAction")->isEnabled());
    sim.synthesis_groups = 1;
    live<QPushButton>(w, "InventorySynthesisAll")->click();
    EXPECT_EQ(sim.commands.back(), "synthesize_all_loot blade 0 1");
    EXPECT_EQ(w->findChild<QLabel*>("InventoryFeedback")->text(), "Combined 1 groups of 3.");
}

TEST_F(InventorySynthesisTest, SynthesizeSelectsTheNewPieceAndClearsAHidingFilter) {
    matching(4, 3);  // the selected one last: ingredients 0, 1 and the selected piece
    sim.synthesis_offers.begin()->second.indices = {0, 1, 3};
    w->_auffrischen();
    QTest::qWait(1);
    w->rarity_filter()->setCurrentIndex(1);  // the old grade: the new piece would be hidden
    w->search_field()->setText("blade");
    w->_auffrischen();
    QTest::qWait(1);
    sim::LootView made = piece(0, "blade", 1);
    made.uid = "new";
    sim.synthesis_result = made;
    QPushButton* action = live<QPushButton>(w, "InventorySynthesisAction");
    ASSERT_NE(action, nullptr);
    action->click();
    EXPECT_EQ(sim.commands.back(), "synthesize_loot 0,1,3 blade 0");
    ASSERT_EQ(sim.loot_list.back().uid, "new");
    EXPECT_EQ(w->auswahl(), int64_t(sim.loot_list.size()) - 1);
    EXPECT_EQ(w->rarity_filter()->currentIndex(), 0);
    EXPECT_EQ(w->search_field()->text(), "");
    EXPECT_EQ(w->findChild<QLabel*>("InventoryFeedback")->text(), "Combined 3 pieces into 1 higher-grade item.");
}

TEST_F(InventorySynthesisTest, AChangedIngredientSendsNothingAndInspection) {
    matching(3);
    live<QPushButton>(w, "InspectIngredient2")->click();
    EXPECT_EQ(text("SynthesisIngredientDetails"), "Ingredient 2 · Common · Blade · Grade 0\nBonus +6% · Value 40 gold\nUnassigned");
    // The second ingredient was equipped elsewhere since the card was drawn.
    sim.loot_list[1].held = "aki";
    sim.commands.clear();
    live<QPushButton>(w, "InventorySynthesisAction")->click();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->findChild<QLabel*>("InventoryFeedback")->text(),
              "Inventory changed. Review the selected item before continuing.");
    // An ingredient that left the inventory.
    matching(3);
    sim.loot_list.erase(sim.loot_list.begin() + 2);
    live<QPushButton>(w, "InspectIngredient3")->click();
    EXPECT_EQ(text("SynthesisIngredientDetails"), "This ingredient is no longer available. Review the current recipe.");
    // No offer (a worn, locked or top-grade piece): no block.
    sim.synthesis_offers.clear();
    w->_auffrischen();
    EXPECT_EQ(live<QWidget>(w, "InventorySynthesisBlock"), nullptr);
}

}  // namespace
