// The equipment sets window over a scripted game: the one window and its
// retargeting, the hero choice, the preview rows and the offer's reasons,
// the three commands and their status lines, keys, portrait and layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/items/equipment_sets_window.h"
#include "view/assets.h"

using namespace qv;
using namespace qv::ui;

namespace {

// Builds one loot entry. grad 1 gives a Rare piece with bonus 0.2, shown later as +20%, and other
// grades a Common one with 0.06, shown as +6%. traeger is filled from held only here, so a test
// that changes held afterwards leaves traeger as it was.
sim::LootView piece(int64_t index, std::string uid, std::string art, int64_t grad, std::string held = "") {
    sim::LootView l;
    l.index = index;
    l.uid = std::move(uid);
    l.art = std::move(art);
    l.grad = grad;
    l.bonus = grad == 1 ? 0.2 : 0.06;
    l.name = grad == 1 ? "Rare" : "Common";
    l.held = held;
    l.traeger = held == "aki" ? "Aki" : held == "ben" ? "Ben" : "";
    return l;
}

// Two party heroes, Aki with blade and guard and Ben with nothing, and one free charm. w is
// deleted in TearDown, before the sim member it works on goes; a test that deletes w itself has to
// null it or open again first, or it would be deleted twice.
class EquipmentSetsTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    EquipmentSetsWindow* w = nullptr;
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10).name = "Aki";
        sim.add_hero(1, "ben", "bogen", 10).name = "Ben";
        sim.loot_list = {piece(0, "1", "blade", 1, "aki"), piece(1, "2", "guard", 0, "aki"), piece(2, "3", "ki", 0)};
    }
    void TearDown() override {
        delete w;
        QApplication::processEvents();
    }
    // Goes through the window's static open(), which brings back a window that is already there,
    // so a test that wants a fresh one deletes w first.
    EquipmentSetsWindow* open(const std::string& hero) {
        w = EquipmentSetsWindow::open(nullptr, sim, hero);
        QApplication::processEvents();
        return w;
    }
    template <class T>
    T* find(const char* name) const { return w->findChild<T*>(name); }
    QString status() const { return find<QLabel>("EquipmentSetsStatus")->text(); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
};

TEST_F(EquipmentSetsTest, OneWindowRetargetedAndBroughtBackFromMinimised) {
    open("aki");
    EXPECT_EQ(w->objectName(), "equipment_sets_window");
    EXPECT_EQ(w->windowTitle(), "Equipment sets");
    EXPECT_EQ(w->size(), QSize(520, 480));
    EXPECT_EQ(w->minimumSize(), QSize(420, 380));
    EXPECT_EQ(w->hero_id, "aki");
    // Minimised and hidden together, so open() has to undo both states and not merely raise the
    // window.
    w->showMinimized();
    w->hide();
    EXPECT_EQ(EquipmentSetsWindow::open(nullptr, sim, "ben"), w);
    EXPECT_EQ(w->hero_id, "ben");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(find<QComboBox>("EquipmentSetsHero")->currentText(), "Ben");
}

TEST_F(EquipmentSetsTest, HeroChoiceFallsBackToTheFirstRecipient) {
    sim::PartySnapshot bench = sim.party_list[1];
    bench.slot = -1;
    bench.hero_id = "cho";
    bench.name = "Cho";
    sim.bench_list = {bench};
    for (const std::string asked : {"", "nobody"}) {
        open(asked);
        EXPECT_EQ(w->hero_id, "aki") << asked;
        delete w;
        w = nullptr;
    }
    open("cho");
    auto* heroes = find<QComboBox>("EquipmentSetsHero");
    // Two party heroes and then the bench, so cho is entry 2 and can be asked for by id although
    // its slot is -1.
    ASSERT_EQ(heroes->count(), 3);
    EXPECT_EQ(heroes->itemText(2), "Cho · Reserve");
    EXPECT_EQ(heroes->currentIndex(), 2);
    delete w;
    // No party: the first bench hero.
    sim.party_list.clear();
    open("");
    EXPECT_EQ(w->hero_id, "cho");
    delete w;
    // Nobody at all: everything disabled, the way to the heroes offered.
    sim.bench_list.clear();
    open("aki");
    const QString none = "No fighters available. Open Heroes to recruit a fighter.";
    EXPECT_EQ(w->hero_id, "");
    EXPECT_EQ(status(), none);
    for (QWidget* c : std::initializer_list<QWidget*>{button("EquipmentSetsSave"), find<QComboBox>("EquipmentSetsHero"),
                                                      find<QComboBox>("EquipmentSetsSlot")}) {
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_EQ(c->toolTip(), none);
    }
    EXPECT_FALSE(button("EquipmentSetsApply")->isEnabled());
    // isVisibleTo(w) asks whether the button would show if w did, so the check does not depend on
    // the window being on screen.
    EXPECT_TRUE(button("EquipmentSetsOpenHeroes")->isVisibleTo(w));
}

TEST_F(EquipmentSetsTest, SaveApplyClearAndThePreview) {
    open("aki");
    EXPECT_FALSE(button("EquipmentSetsOpenHeroes")->isVisibleTo(w));
    EXPECT_EQ(status(), "Empty set slot.");
    EXPECT_EQ(find<QComboBox>("EquipmentSetsSlot")->itemText(0), "Set 1 · Not saved");
    EXPECT_EQ(w->preview_texts(), (QStringList{"Blade · Not saved", "Guard · Not saved", "Charm · Not saved"}));
    EXPECT_FALSE(button("EquipmentSetsClear")->isEnabled());
    EXPECT_EQ(button("EquipmentSetsClear")->toolTip(), "Nothing saved in this set yet.");
    EXPECT_EQ(button("EquipmentSetsApply")->toolTip(), "Empty set slot.");
    EXPECT_EQ(button("EquipmentSetsSave")->toolTip(), "Replace this set with the fighter's current equipment.");

    QTest::mouseClick(button("EquipmentSetsSave"), Qt::LeftButton);
    EXPECT_EQ(sim.commands.back(), "save_equipment_set aki 0");
    EXPECT_EQ(find<QComboBox>("EquipmentSetsSlot")->itemText(0), "Set 1");
    EXPECT_EQ(w->preview_texts(), (QStringList{"Blade · Rare · +20%\nCarried by Aki", "Guard · Common · +6%\nCarried by Aki",
                                               "Charm · Empty (will unequip)"}));
    EXPECT_EQ(status(), "Ready. Empty saved slots will be unequipped.");
    ASSERT_TRUE(button("EquipmentSetsApply")->isEnabled());
    EXPECT_EQ(button("EquipmentSetsApply")->toolTip(), "");

    // The guard taken off and the charm put on, then the set applied.
    sim.loot_list[1].held.clear();
    sim.loot_list[2].held = "aki";
    // Changing loot_list tells the window nothing; the signal does, and processEvents() lets a
    // queued rebuild happen before the rows are read.
    sim.signals_.loot_changed.emit();
    QApplication::processEvents();
    // Only held was cleared and traeger was left at Aki, so the row has to go by held.
    EXPECT_EQ(w->preview_texts()[1], "Guard · Common · +6%\nUnassigned");
    QTest::mouseClick(button("EquipmentSetsApply"), Qt::LeftButton);
    EXPECT_EQ(sim.commands.back(), "apply_equipment_set aki 0");
    // Applying works both ways: the guard saved in the set comes back, and the charm, whose place
    // was saved empty, is taken off.
    EXPECT_EQ(sim.loot_list[1].held, "aki");
    EXPECT_EQ(sim.loot_list[2].held, "");
    EXPECT_EQ(status(), "Equipment set applied. Other fighters kept their gear.");
    // The applied line stays through signals that change nothing shown.
    for (int i = 0; i < 20; ++i) sim.signals_.gold_changed.emit(int64_t(i), int64_t(1));
    // Read after the twenty signals but before events run, so a rebuild they had queued would make
    // the two counts differ.
    const int rebuilds = w->rebuilds();
    QApplication::processEvents();
    EXPECT_EQ(w->rebuilds(), rebuilds);
    EXPECT_EQ(status(), "Equipment set applied. Other fighters kept their gear.");

    QTest::mouseClick(button("EquipmentSetsClear"), Qt::LeftButton);
    EXPECT_EQ(sim.commands.back(), "clear_equipment_set aki 0");
    EXPECT_EQ(status(), "Empty set slot.");
}

// Saving with nothing worn still fills the slot. The rows then say the kind will be unequipped
// instead of Not saved, and applying takes off the blade and charm put on since.
TEST_F(EquipmentSetsTest, AnEmptySetUnequipsEverything) {
    sim.loot_list[0].held.clear();
    sim.loot_list[1].held.clear();
    open("aki");
    QTest::mouseClick(button("EquipmentSetsSave"), Qt::LeftButton);
    EXPECT_EQ(w->preview_texts(), (QStringList{"Blade · Empty (will unequip)", "Guard · Empty (will unequip)",
                                               "Charm · Empty (will unequip)"}));
    sim.loot_list[0].held = "aki";
    sim.loot_list[2].held = "aki";
    QTest::mouseClick(button("EquipmentSetsApply"), Qt::LeftButton);
    for (const sim::LootView& l : sim.loot_list) EXPECT_NE(l.held, "aki") << l.uid;
}

TEST_F(EquipmentSetsTest, ReasonsOfASetThatCannotBeApplied) {
    // Set index 1, the second in the chooser, names its pieces by uid and not by index: the blade
    // is uid 1 and the guard uid 2.
    sim.equipment_sets["aki"][1] = {{"blade", "1"}, {"guard", "2"}};
    sim.loot_list[0].held = "ben";
    open("aki");
    w->findChild<QComboBox*>("EquipmentSetsSlot")->setFocus();
    QTest::keyClick(find<QComboBox>("EquipmentSetsSlot"), Qt::Key_Right);
    ASSERT_EQ(w->set_slot(), 1);
    EXPECT_EQ(status(), "Blade is assigned to another fighter.");
    EXPECT_EQ(button("EquipmentSetsApply")->toolTip(), "Blade is assigned to another fighter.");
    EXPECT_FALSE(button("EquipmentSetsApply")->isEnabled());
    EXPECT_TRUE(button("EquipmentSetsClear")->isEnabled());
    // The guard sold: its row and the reason name it.
    sim.loot_list[0].held = "aki";
    sim.loot_list.erase(sim.loot_list.begin() + 1);
    // After the erase the charm moves from position 2 to 1, and its index is brought in line. Its
    // uid stays 3, so it cannot pass for the guard with uid 2.
    sim.loot_list[1].index = 1;
    sim.signals_.loot_changed.emit();
    QApplication::processEvents();
    EXPECT_EQ(w->preview_texts()[1], "Guard · Missing item");
    EXPECT_EQ(status(), "Missing Guard. It may have been sold or consumed.");
}

TEST_F(EquipmentSetsTest, AFailedSaveKeepsItsLineUntilTheNextRebuild) {
    sim.refuse_set_save = true;
    open("aki");
    QTest::mouseClick(button("EquipmentSetsSave"), Qt::LeftButton);
    const QString failed = "Could not save this equipment. Review the current fighter and gear.";
    EXPECT_EQ(status(), failed);
    // A gold change alters nothing the window shows, so the failure line stays; the loot change
    // further down brings a rebuild, which puts back the line for the still unsaved set.
    sim.signals_.gold_changed.emit(int64_t(1), int64_t(1));
    QApplication::processEvents();
    EXPECT_EQ(status(), failed);
    sim.loot_list[2].held = "aki";
    sim.signals_.loot_changed.emit();
    QApplication::processEvents();
    EXPECT_EQ(status(), "Empty set slot.");
}

TEST_F(EquipmentSetsTest, ArrowKeysWrapTheChoosersAndScrollThePreview) {
    open("aki");
    auto* sets = find<QComboBox>("EquipmentSetsSlot");
    // Three sets, 0 to 2: left from 0 wraps to 2 and right from 2 wraps to 0. The hero chooser
    // below does the same with its two heroes.
    QTest::keyClick(sets, Qt::Key_Left);
    EXPECT_EQ(w->set_slot(), 2);
    EXPECT_EQ(sets->currentIndex(), 2);
    QTest::keyClick(sets, Qt::Key_Right);
    EXPECT_EQ(w->set_slot(), 0);
    auto* heroes = find<QComboBox>("EquipmentSetsHero");
    QTest::keyClick(heroes, Qt::Key_Left);
    EXPECT_EQ(w->hero_id, "ben");
    QTest::keyClick(heroes, Qt::Key_Right);
    EXPECT_EQ(w->hero_id, "aki");
    // One hero only: the key is not taken.
    sim.party_list.pop_back();
    sim.signals_.formation_changed.emit();
    QApplication::processEvents();
    // The event goes straight to eventFilter() because its return value is what counts: false
    // leaves the key to the widget, true uses it up.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(w->eventFilter(heroes, &right));
    // The preview scrolls by 48 px and lets the key go at its ends.
    w->resize(420, 380);
    w->show();
    QApplication::processEvents();
    auto* preview = find<QScrollArea>("EquipmentSetsPreview");
    // Gives the preview 600 px of content whatever its rows need. The scroll range must exceed 96,
    // two steps of 48, so that the first step down is not cut short at the end.
    preview->widget()->setMinimumHeight(600);
    QApplication::processEvents();
    QScrollBar* bar = preview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 96);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier), down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(w->eventFilter(preview, &up));
    EXPECT_TRUE(w->eventFilter(preview, &down));
    EXPECT_EQ(bar->value(), 48);
    bar->setValue(bar->maximum());
    EXPECT_FALSE(w->eventFilter(preview, &down));
}

TEST_F(EquipmentSetsTest, PortraitAnimatesWhileShownAndCompactLayout) {
    view::Assets::set_root(QV_PACKAGE_DIR);
    // The first hero gets an id that has a picture strip; ben has none and serves for the case
    // without a portrait.
    sim.party_list[0].hero_id = "crimson_ronin";
    open("crimson_ronin");
    w->show();
    ASSERT_GT(w->portrait_frames(), 1);
    EXPECT_TRUE(find<QWidget>("EquipmentSetsPortraitPanel")->isVisible());
    QTRY_VERIFY(w->portrait_frame() != 0);
    w->hide();
    const int frame = w->portrait_frame();
    QTest::qWait(400);
    EXPECT_EQ(w->portrait_frame(), frame);
    // A hero without a strip: no portrait.
    QTest::keyClick(find<QComboBox>("EquipmentSetsHero"), Qt::Key_Right);
    EXPECT_EQ(w->hero_id, "ben");
    EXPECT_EQ(w->portrait_frames(), 0);
    EXPECT_FALSE(find<QWidget>("EquipmentSetsPortraitPanel")->isVisibleTo(w));
    // The asset root is set through a static call and outlasts this test's window, so it is put
    // back here.
    view::Assets::set_root({});

    // A hidden widget gets its resize event only when shown. compact() is read right after
    // resize() with no events run between, so the window has to be visible here.
    w->show();
    struct Row {
        QSize size;
        bool compact;
        int panel;
    };
    // Compact starts below 500 wide or below 440 high, and either is enough: 499 falls short on
    // width, 439 on height, and exactly 500 by 440 still has the full layout.
    for (const Row& r : {Row{{520, 480}, false, 132}, Row{{499, 480}, true, 80}, Row{{520, 439}, true, 80},
                         Row{{500, 440}, false, 132}}) {
        w->resize(r.size);
        EXPECT_EQ(w->compact(), r.compact) << r.size.width() << "x" << r.size.height();
        EXPECT_EQ(find<QWidget>("EquipmentSetsPortraitPanel")->maximumWidth(), r.panel);
        EXPECT_EQ(find<QScrollArea>("EquipmentSetsPreview")->minimumHeight(), r.compact ? 88 : 166);
    }
}

}  // namespace
