// The skills and training window over the scripted game: the fighter
// actions, the gold upgrade paths, tiers, training and slots, the pages and
// their layouts, and the portrait's attack preview.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "skills_probe.h"
#include "skills_support.h"
#include "../ui_support.h"
#include "ui/frame/lock_mark.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/heroes/skills_window.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/sprite_strip.h"

namespace {

using qv::ui::SkillsWindow;
using SkillsProbe = qv::ui::SkillsWindowProbe;
using skills_test::Skills;

// Owns one shown window for the length of a scope. The tests declare it after the Skills fixture,
// so the window is deleted before the port it was built on. The arrow operator reaches the
// window's public members, while o.w is the raw pointer that the probe calls take.
struct Open {
    SkillsWindow* w;
    explicit Open(qv::view::SimPort& port, QSize size = QSize(1100, 760)) : w(new SkillsWindow(port)) {
        // With delete-on-close left on, closing the window would free it and the destructor would
        // then delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        w->show();
        // Show and resize only take full effect once their events are delivered, so this pass lets
        // the layout settle before a test reads positions or visibility.
        QApplication::processEvents();
        w->refresh();
    }
    ~Open() { delete w; }
    SkillsWindow* operator->() const { return w; }
};

// rfind with start position 0 can match only at the beginning, so this is a starts-with test:
// "set_skill_slot" counts "set_skill_slot crimson_ronin 1 iai" whatever its arguments are.
int count_of(const std::vector<std::string>& list, const std::string& prefix) {
    return int(std::count_if(list.begin(), list.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// ---- _act over the recorded commands

TEST(SkillsAct, ChecksBeforeEachCommandAndReportsTheOutcome) {
    // One row of the table. setup changes the scripted game before the window opens, hero and
    // action go to act, and status is the exact line the window must then show.
    struct Case {
        const char* name;
        std::function<void(Skills&)> setup;
        std::string hero, action;
        QString status;
        std::string command;  // the command expected last, "" for none of the battle or training commands
    };
    const std::vector<Case> cases = {
        {"fighter gone", [](Skills&) {}, "nobody", "blade", "This fighter is no longer in your party.", ""},
        {"bench release", [](Skills&) {}, "azure_knight", "release", "Deploy this fighter before using battle actions.", ""},
        {"bench revive", [](Skills&) {}, "azure_knight", "revive", "Deploy this fighter before using battle actions.", ""},
        {"level-locked rank",
         [](Skills& s) {
             // The gate is keyed by hero and line, and its fields supply the numbers in the
             // message: rank 4, level 10 and the tier name Adept.
             qv::sim::TrainingGate g;
             g.reason = "level";
             g.rank = 4;
             g.need_level = 10;
             g.tier_name = "Adept";
             s.port.gates["crimson_ronin:blade"] = g;
             // A training point is at hand, so the gate is the only reason left for the refusal
             // and the message cannot be about missing points.
             s.hero("crimson_ronin").cards = 1;
         },
         "crimson_ronin", "blade", "Locked: rank 4 needs hero level 10 (Adept tier).", ""},
        {"refused training",
         [](Skills& s) {
             s.hero("crimson_ronin").cards = 1;
             // The port still records a command it refuses, which is why this case expects both a
             // train_hero entry and the refusal text.
             s.port.refuse_commands = true;
         },
         "crimson_ronin", "guard", "Action unavailable for crimson_ronin. The current state has been refreshed.",
         "train_hero crimson_ronin guard"},
        {"training", [](Skills& s) { s.hero("crimson_ronin").cards = 1; }, "crimson_ronin", "ki",
         "Training applied to crimson_ronin.", "train_hero crimson_ronin ki"},
        {"release",
         [](Skills& s) {
             s.hero("crimson_ronin").power_ready = true;
             // A release needs a foe on the field as well as a ready power; with either one
             // missing the window would report that it is waiting.
             s.port.foe_list.resize(1);
         },
         "crimson_ronin", "release", "crimson_ronin released an ability.", "release_power 0"},
        {"revive",
         [](Skills& s) {
             s.hero("crimson_ronin").is_out = s.hero("crimson_ronin").is_down = true;
             s.port.revive_succeeds = true;
         },
         "crimson_ronin", "revive", "crimson_ronin returned to battle.", "revive_hero 0"},
    };
    // Each case builds its own fixture and window, so gates, refusals and recorded commands cannot
    // leak from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skills s;
        c.setup(s);
        Open o(s.port);
        // Drops whatever was recorded while the window opened, so the checks below see only what
        // act sent.
        s.port.commands.clear();
        SkillsProbe::act(o.w, c.hero, c.action);
        EXPECT_EQ(SkillsProbe::status(o.w)->text(), c.status);
        // Cases stopped by the window's own checks must send none of the three commands. Only
        // these prefixes are counted, so any other recorded command does not fail the case.
        if (c.command.empty()) {
            EXPECT_EQ(count_of(s.port.commands, "train_hero") + count_of(s.port.commands, "release_power") +
                          count_of(s.port.commands, "revive_hero"),
                      0);
        } else {
            // Calling back() on an empty vector is undefined, so the test has to stop here if
            // nothing was recorded.
            ASSERT_FALSE(s.port.commands.empty());
            EXPECT_EQ(s.port.commands.back(), c.command);
        }
    }
}

// The button carries the price it was drawn with, and a press compares it with the current one.
// Quoted at 300 and pressed when the price is 400, it sends nothing, leaves the 500 gold alone and
// redraws itself with the new quote.
TEST(SkillsAct, ChangedRevivePriceIsNeverPaid) {
    Skills s;
    s.hero("crimson_ronin").is_out = s.hero("crimson_ronin").is_down = true;
    s.port.revive_succeeds = true;
    Open o(s.port);
    QPushButton* revive = SkillsProbe::rows(o.w)["crimson_ronin"].revive;
    EXPECT_TRUE(revive->isVisibleTo(o.w));
    EXPECT_EQ(revive->text(), "Revive · 300 gold");
    // The price moves without a refresh, so the button still shows 300 when it is clicked.
    s.port.economy_rec.next_revive_cost = 400;
    QTest::mouseClick(revive, Qt::LeftButton);
    EXPECT_EQ(count_of(s.port.commands, "revive_hero"), 0);
    EXPECT_EQ(s.port.economy_rec.gold, 500);
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Revive cost changed. Review the new cost before continuing.");
    EXPECT_EQ(revive->text(), "Revive · 400 gold");
    // The stored quote has to follow the text. If it stayed at 300, the next press would be
    // compared with a price the player no longer sees.
    EXPECT_EQ(revive->property("quoted_cost").toLongLong(), 400);
}

// Pausing does not grey out the button. The press goes through and the refusal comes back as the
// general status line.
TEST(SkillsAct, PausedReleaseStaysEnabledAndGetsTheGenericRefusal) {
    Skills s;
    s.hero("crimson_ronin").power_ready = true;
    s.port.foe_list.resize(1);
    s.port.paused = true;
    Open o(s.port);
    QPushButton* release = SkillsProbe::rows(o.w)["crimson_ronin"].release;
    EXPECT_TRUE(release->isEnabled());
    EXPECT_EQ(release->text(), "Release ability");
    QTest::mouseClick(release, Qt::LeftButton);
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Action unavailable for crimson_ronin. The current state has been refreshed.");
    // A refused release must not start the portrait's attack strip, as an accepted one does.
    EXPECT_EQ(SkillsProbe::attack_hero(o.w), "");
}

// ---- Gold paths

TEST(SkillsGoldPaths, RanksInTwoLinesOnlyTheNextEnabled) {
    Skills s;
    // Rank counts the steps already bought. With 3, the buttons at indexes 0 to 2 are owned, index
    // 3 (rank 4) is for sale and the rest wait.
    s.port.offers["crimson_ronin"]["attack"].rank = 3;
    Open o(s.port);
    const auto& path = SkillsProbe::rows(o.w)["crimson_ronin"].gold_paths["attack"];
    // The checks below index up to 7, so a shorter list has to stop the test here.
    ASSERT_EQ(path.buttons.size(), 8u);
    // Object names count ranks from one while the vector counts from zero, so index 4 is rank 5.
    // It is also the first button of the second line.
    EXPECT_EQ(path.buttons[4]->objectName(), "GoldUpgrade_attack_5");
    // Two lines of four, joined by three dashes each.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(path.buttons[size_t(i)]->y(), path.buttons[0]->y());
        EXPECT_EQ(path.buttons[size_t(i + 4)]->y(), path.buttons[4]->y());
    }
    EXPECT_GT(path.buttons[4]->y(), path.buttons[0]->y());
    EXPECT_EQ(path.buttons[4]->x(), path.buttons[0]->x());
    // Three dashes in each of two lines make six per path, and the panel holds four paths, so 24
    // in all.
    EXPECT_EQ(SkillsProbe::rows(o.w)["crimson_ronin"].panel->findChildren<QLabel*>("GoldDash").size(), 4 * 6);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        QPushButton* b = path.buttons[i];
        if (i < 3) {
            EXPECT_EQ(b->text(), QString("✓ %1").arg(i + 1));
            EXPECT_EQ(b->toolTip(), "Unlocked");
            EXPECT_FALSE(b->isEnabled());
        } else if (i == 3) {
            // The next rank is enabled because the fighter's side has 500 gold and the rank costs
            // 100.
            EXPECT_EQ(b->text(), "4");
            EXPECT_TRUE(b->isEnabled());
            EXPECT_EQ(b->toolTip(), "Buy rank 4 for 100 gold: +13% damage");
        } else {
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->toolTip(), "Locked: unlock the previous rank first");
        }
    }
    // 11.29 over 10.00 is a gain of 12.9%, which the preview and the tooltip round to +13%.
    EXPECT_EQ(path.preview->text(), "attack path  ·  10.00 → 11.29 damage  ·  +13%\n100 gold  ·  You have 500");
    // The ability path shows its values as percentages.
    EXPECT_TRUE(SkillsProbe::rows(o.w)["crimson_ronin"].gold_paths["ability"].preview->text().contains("1000.00 → 1129.00 % Ki/hit"));
}

TEST(SkillsGoldPaths, PriceAndGoldInHandAreGroupedForTheLanguage) {
    Skills s;
    // Both amounts need a thousands separator, so the test can tell 631,023 in English from
    // 631.023 in German.
    s.port.economy_rec.gold = 631023;
    s.port.offers["crimson_ronin"]["attack"].cost = 12500;
    Open o(s.port);
    const auto& path = SkillsProbe::rows(o.w)["crimson_ronin"].gold_paths["attack"];
    EXPECT_TRUE(path.preview->text().endsWith("\n12,500 gold  ·  You have 631,023")) << path.preview->text().toStdString();
    // The German texts apply while this object lives. The key is the English format string with
    // its placeholders, and the amounts are put in after the translation.
    ui_test::GermanCatalogue de(std::map<std::string, std::string, std::less<>>{{"%s gold  ·  You have %s", "%s Gold  ·  Du hast %s"}});
    QApplication::processEvents();
    QApplication::processEvents();  // the pages are rebuilt in German
    o->refresh();
    // The row is looked up again because the language change replaced the pages; path above still
    // refers to widgets of the old ones.
    const QString german = SkillsProbe::rows(o.w)["crimson_ronin"].gold_paths["attack"].preview->text();
    EXPECT_TRUE(german.endsWith("\n12.500 Gold  ·  Du hast 631.023")) << german.toStdString();
}

TEST(SkillsGoldPaths, PressBuysOnlyTheNextRankAndFullPathsSayDone) {
    Skills s;
    Open o(s.port);
    // Refreshes update these widgets in place, so the reference stays good through the whole test,
    // unlike after a language change.
    auto& path = SkillsProbe::rows(o.w)["crimson_ronin"].gold_paths["health"];
    // A stale press (a rank that is not the next) sends nothing.
    SkillsProbe::press_gold_rank(o.w, "crimson_ronin", "health", 2);
    EXPECT_EQ(count_of(s.port.commands, "buy_fighter_upgrade"), 0);
    // This goes through the real button, whereas press_gold_rank calls the handler directly and so
    // can ask for ranks whose button is disabled.
    QTest::mouseClick(path.buttons[0], Qt::LeftButton);
    EXPECT_EQ(s.port.commands.back(), "buy_fighter_upgrade crimson_ronin health");
    // The first rank costs 100, taken from the starting 500.
    EXPECT_EQ(s.port.economy_rec.gold, 400);
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Upgrade purchased.");
    EXPECT_EQ(path.buttons[0]->text(), "✓ 1");
    // A double press of rank 1 is ignored.
    SkillsProbe::press_gold_rank(o.w, "crimson_ronin", "health", 1);
    // Rank 1 is now owned and the next is rank 2, so asking for rank 1 again does not match and
    // the count stays at one.
    EXPECT_EQ(count_of(s.port.commands, "buy_fighter_upgrade"), 1);
    // The next rank costs 200; with 150 gold it shows but cannot be pressed.
    s.port.economy_rec.gold = 150;
    o->refresh();
    EXPECT_FALSE(path.buttons[1]->isEnabled());
    // The tooltip still quotes the price instead of the locked text: the rank is next in line and
    // only the gold is short, 150 against 200.
    EXPECT_EQ(path.buttons[1]->toolTip(), "Buy rank 2 for 200 gold: +13% health");
    // A refused purchase says so.
    SkillsProbe::press_gold_rank(o.w, "crimson_ronin", "health", 2);
    // The button is disabled, so only the direct call reaches this refusal. Rank 2 passes the
    // next-rank check and fails on gold.
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Upgrade unavailable. Check your gold.");
    // Fully upgraded.
    s.port.offers["crimson_ronin"]["health"].rank = 8;
    o->refresh();
    EXPECT_TRUE(path.preview->text().endsWith("\nFully upgraded"));
    for (QPushButton* b : path.buttons) EXPECT_FALSE(b->isEnabled());
}

// ---- Tiers, training and slots

TEST(SkillsTraining, TierCellsAndTrainingGates) {
    Skills s;
    // A saved point in the blade line is separate from the unspent one set below: it gives the "1
    // point invested" and "Rank 1" texts.
    s.hero("crimson_ronin").card_blade = 1;
    qv::sim::TrainingGate g;
    g.reason = "level";
    g.rank = 4;
    g.need_level = 10;
    g.tier_name = "Adept";
    s.port.gates["crimson_ronin:guard"] = g;
    s.hero("crimson_ronin").cards = 1;
    // Level 5 falls within Novice, levels 1 to 9, and gives a second row whose current tier
    // differs from the first.
    s.hero("blossom_ghost").level = 5;
    Open o(s.port);
    auto& row = SkillsProbe::rows(o.w)["crimson_ronin"];
    ASSERT_EQ(row.tiers.size(), 3u);
    EXPECT_EQ(row.tiers[0].label->text(), "Novice Lv. 1-9");
    EXPECT_EQ(row.tiers[2].label->text(), "Master Lv. 20+");
    // The fighter is level 12, past Novice's 9 and short of Master's 20, so Adept is current.
    EXPECT_EQ(row.tiers[1].panel->property("current").toBool(), true);
    EXPECT_EQ(row.tiers[0].panel->property("current").toBool(), false);
    // The lock shows only on a tier whose first level is still ahead: Adept is open at 12, Master
    // is not until 20.
    EXPECT_FALSE(row.tiers[1].lock->isVisibleTo(row.panel));
    EXPECT_TRUE(row.tiers[2].lock->isVisibleTo(row.panel));
    EXPECT_EQ(row.tiers[2].panel->toolTip(),
              "Master tier: unlocks training rank 8 in each line at hero level 20. Locked until level 20 (now 12).");
    EXPECT_EQ(row.tiers[0].panel->toolTip(), "Novice tier: unlocks training rank 1 in each line at hero level 1. Open.");
    // Training lines.
    EXPECT_EQ(row.allocations["blade"]->text(), "1 point invested");
    EXPECT_EQ(row.allocations["ki"]->text(), "0 points invested");
    EXPECT_EQ(row.skill_ranks["blade"]->text(), "BLADE\nRank 1");
    EXPECT_EQ(row.skill_ranks["blade"]->toolTip(), "Blade training · 1 saved point");
    EXPECT_TRUE(row.choices["blade"]->isEnabled());
    // Blade and guard share the same unspent point, but the gate was set for guard alone, so only
    // that line is closed.
    EXPECT_FALSE(row.choices["guard"]->isEnabled());
    EXPECT_EQ(row.choices["guard"]->toolTip(), "Locked: rank 4 needs hero level 10 (Adept tier).");
    EXPECT_EQ(row.choices["blade"]->text(), "Damage +0%");
    auto& other = SkillsProbe::rows(o.w)["blossom_ghost"];
    EXPECT_FALSE(other.choices["ki"]->isEnabled());
    // No gate is set for this fighter; the button is off for want of a point, and the tooltip must
    // name that reason.
    EXPECT_EQ(other.choices["ki"]->toolTip(), "No training point to spend. A fighter earns one every few levels.");
    EXPECT_EQ(other.tiers[0].panel->property("current").toBool(), true);
}

TEST(SkillsSlots, EntriesDuplicatesLooksAndNoCommandsFromRefreshes) {
    Skills s;
    Open o(s.port);
    auto& row = SkillsProbe::rows(o.w)["crimson_ronin"];
    ASSERT_EQ(row.slots.size(), 3u);
    // Slot I never offers "Empty"; II and III do.
    EXPECT_EQ(row.slots[0].option->count(), 3);
    EXPECT_EQ(row.slots[0].option->findText("Empty"), -1);
    // The three skills take indexes 0 to 2, so "Empty" comes last at index 3.
    EXPECT_EQ(row.slots[1].option->itemText(3), "Empty");
    EXPECT_EQ(row.slots[0].option->currentText(), "Iai strike");
    EXPECT_EQ(row.slots[1].option->currentText(), "Empty");
    // Slot III opens at level 20 and this fighter is at 12.
    EXPECT_FALSE(row.slots[2].option->isEnabled());
    EXPECT_EQ(row.slots[2].option->toolTip(), "Locked: slot III opens at hero level 20 (Master tier).");
    EXPECT_EQ(row.slots[0].panel->property("look").toString(), "next");
    EXPECT_EQ(row.slots[1].panel->property("look").toString(), "open");
    EXPECT_EQ(row.slots[2].panel->property("look").toString(), "locked");
    EXPECT_EQ(row.slot_next->text(), "Next: Iai strike");
    // Refreshes never command.
    for (int i = 0; i < 10; ++i) o->refresh();
    // A refresh also sets the boxes to the stored slots. If that counted as a choice, each refresh
    // would send a command back to the game.
    EXPECT_EQ(count_of(s.port.commands, "set_skill_slot"), 0);
    // A duplicate in slot II is refused and the slot kept.
    row.slots[1].option->activated(row.slots[1].option->findData(QString("iai")));
    // Emitting activated stands for the player's pick, and findData finds the entry by skill key,
    // not by its translated text. Slots are counted from zero here, so slot II is 1. The duplicate
    // does reach the port, which turns it down.
    EXPECT_EQ(s.port.commands.back(), "set_skill_slot crimson_ronin 1 iai");
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Already in another slot.");
    // The pick is undone in the box as well, so it shows what the game holds and not what was
    // asked for.
    EXPECT_EQ(row.slots[1].option->currentText(), "Empty");
    // A valid choice is stored.
    row.slots[1].option->activated(row.slots[1].option->findData(QString("nagi")));
    EXPECT_EQ(s.port.slot_infos["crimson_ronin"].slots[1].kind, "nagi");
    // At most one "next": the first open slot holding the next skill.
    s.port.slot_infos["crimson_ronin"].next = "nagi";
    // Slot II already holds nagi from the step above, so now both open slots match the next skill
    // and only the first may be marked.
    s.port.slot_infos["crimson_ronin"].slots[0].kind = "nagi";
    o->refresh();
    EXPECT_EQ(row.slots[0].panel->property("look").toString(), "next");
    EXPECT_EQ(row.slots[1].panel->property("look").toString(), "open");
}

// The slots sit in one column in a 760 wide window and in three side by side at 1100, and a live
// resize has to move them without reopening the window.
TEST(SkillsSlots, NarrowWindowStacksTheSlots) {
    Skills s;
    Open o(s.port, QSize(760, 600));
    auto& row = SkillsProbe::rows(o.w)["crimson_ronin"];
    // Positions are read next, so pending layout work has to finish first.
    QApplication::processEvents();
    EXPECT_EQ(row.slot_columns, 1);
    EXPECT_GT(row.slots[1].panel->y(), row.slots[0].panel->y());
    EXPECT_EQ(row.slots[1].panel->x(), row.slots[0].panel->x());
    o->resize(1100, 760);
    QApplication::processEvents();
    EXPECT_EQ(row.slot_columns, 3);
    EXPECT_EQ(row.slots[1].panel->y(), row.slots[0].panel->y());
}

// ---- Pages

TEST(SkillsPages, BenchOnlyPartyAndTheReserveBox) {
    Skills s;
    // Copies the deployed fighter to the bench before the party is cleared, which leaves two
    // reserves and nobody deployed. Slot -1 marks the copy as not deployed.
    s.port.bench_list.push_back(s.port.party_list[0]);
    s.port.bench_list.back().slot = -1;
    s.port.party_list.clear();
    Open o(s.port);
    EXPECT_TRUE(SkillsProbe::selectors(o.w).empty());
    ASSERT_TRUE(SkillsProbe::empty(o.w));
    EXPECT_EQ(SkillsProbe::empty(o.w)->text(), "No fighters deployed.\nEnable Include reserve fighters to train your reserves,\nor "
                                 "open Heroes to deploy a fighter.");
    EXPECT_FALSE(SkillsProbe::selector_column(o.w)->isVisibleTo(o.w));
    // Ticking the box fills the selectors at once; no refresh is needed in between.
    SkillsProbe::include_reserve(o.w)->setChecked(true);
    ASSERT_EQ(SkillsProbe::selectors(o.w).size(), 2u);
    EXPECT_EQ(SkillsProbe::selectors(o.w)["azure_knight"]->toolTip(), "azure_knight · Reserve");
    // With nobody selected before, the first reserve in the list is taken.
    EXPECT_EQ(SkillsProbe::selected(o.w), "azure_knight");
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Reserve training for azure_knight.");
    auto& row = SkillsProbe::rows(o.w)["azure_knight"];
    EXPECT_EQ(row.release->text(), "Deploy fighter to use ability");
    EXPECT_FALSE(row.release->isEnabled());
    EXPECT_FALSE(row.revive->isVisibleTo(o.w));
    // No fighters at all.
    s.port.bench_list.clear();
    o->refresh();
    // The hint about reserves would be useless with an empty bench, so a wholly empty roster gets
    // its own text.
    EXPECT_EQ(SkillsProbe::empty(o.w)->text(), "No fighters in your party.\nOpen Heroes to recruit and deploy a fighter.");
}

TEST(SkillsPages, HealsNeedAnInjuredLivingFighter) {
    Skills s;
    // Gold is plentiful, so the fighters' health is the only thing that can keep the heal buttons
    // off.
    s.port.economy_rec.gold = 100000;
    Open o(s.port);
    EXPECT_EQ(SkillsProbe::recovery(o.w)[0]->text(), "Mend weakest to full · 45 gold");
    EXPECT_EQ(SkillsProbe::recovery(o.w)[1]->text(), "Heal party +60% health · 30 gold");
    EXPECT_FALSE(SkillsProbe::recovery(o.w)[0]->isEnabled());
    EXPECT_FALSE(SkillsProbe::recovery(o.w)[1]->isEnabled());
    // A downed fighter does not count; a living injured one does.
    s.hero("crimson_ronin").hp = 10;
    s.hero("crimson_ronin").is_down = true;
    o->refresh();
    // Health is below full here, but the fighter is down, and healing leaves that to a revive.
    EXPECT_FALSE(SkillsProbe::recovery(o.w)[1]->isEnabled());
    s.hero("blossom_ghost").hp = 60;
    o->refresh();
    EXPECT_TRUE(SkillsProbe::recovery(o.w)[0]->isEnabled());
    QTest::mouseClick(SkillsProbe::recovery(o.w)[1], Qt::LeftButton);
    EXPECT_EQ(s.port.commands.back(), "use_heal_wave");
    EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Recovery used. Permanent upgrades are below.");
    // Gold below the group heal's price disables it alone.
    s.port.economy_rec.gold = 40;
    o->refresh();
    // 40 gold covers the party heal at 30 but not mending the weakest at 45. The other button
    // staying on also shows that someone is still hurt after the wave.
    EXPECT_FALSE(SkillsProbe::recovery(o.w)[0]->isEnabled());
    EXPECT_TRUE(SkillsProbe::recovery(o.w)[1]->isEnabled());
}

TEST(SkillsPages, LayoutByWindowSize) {
    Skills s;
    struct Case {
        QSize size;
        const char* layout;
        bool plaque;
    };
    // One size for each arrangement. A new window is opened every time, so each layout is built
    // from its opening size and not reached by resizing.
    for (const Case& c : {Case{{1000, 599}, "narrow", false}, Case{{1100, 760}, "wide", true},
                          Case{{1500, 700}, "reference", true}}) {
        SCOPED_TRACE(c.layout);
        Open o(s.port, c.size);
        auto& row = SkillsProbe::rows(o.w)["crimson_ronin"];
        EXPECT_EQ(row.layout, c.layout);
        EXPECT_EQ(SkillsProbe::plaque(o.w)->isVisibleTo(o.w), c.plaque);
        const bool narrow = QString(c.layout) == "narrow";
        // The state block changes parent with the layout: it sits inside the column when narrow
        // and directly in the panel otherwise.
        EXPECT_EQ(row.state->parentWidget(), narrow ? row.column : row.panel);
        EXPECT_EQ(row.ability_icon->isVisibleTo(o.w), !narrow);
        if (!narrow) {
            EXPECT_EQ(row.body->indexOf(row.state), 0);
            const bool reference = QString(c.layout) == "reference";
            // The state block comes first in both larger layouts. The column follows it directly
            // in the reference layout, while in the wide one another item lies between them.
            EXPECT_EQ(row.body->indexOf(row.column), reference ? 1 : 2);
            EXPECT_EQ(row.ability_icon->width(), reference ? 72 : 48);
            EXPECT_EQ(row.state->minimumWidth(), reference ? 260 : 176);
        }
    }
}

TEST(SkillsPages, StatusValuesAndEquipment) {
    Skills s;
    qv::sim::LootView blade;
    blade.index = 0;
    blade.art = "blade";
    blade.name = "Rare";
    blade.bonus = 0.12;
    // Naming the wearer is what puts the piece on this fighter's row.
    blade.held = "crimson_ronin";
    s.port.loot_list = {blade};
    Open o(s.port);
    auto& row = SkillsProbe::rows(o.w)["crimson_ronin"];
    EXPECT_EQ(row.stat_values["Health"]->text(), "120 / 120");
    EXPECT_EQ(row.stat_values["Attack interval"]->text(), "1.20 s");
    EXPECT_EQ(row.stat_values["Ki / hit"]->text(), "5.00%");
    EXPECT_EQ(row.experience_text->text(), "XP 40 / 100");
    // A single piece is labelled by its kind, taken from art; its name "Rare" and the bonus, 0.12
    // shown as +12%, appear in the tooltip.
    EXPECT_EQ(row.equipment->text(), "Blade");
    EXPECT_EQ(row.equipment->toolTip(), "Rare Blade · +12% · Open in inventory");
    EXPECT_EQ(row.equipment_slots["blade"]->text(), "");
    EXPECT_EQ(row.equipment_slots["ki"]->toolTip(), "Charm · Empty · Choose equipment");
    // Two pieces: the count and the list.
    qv::sim::LootView charm = blade;
    // The charm starts as a copy of the blade, so it keeps the wearer, name and bonus; only the
    // index and the kind differ.
    charm.index = 1;
    charm.art = "ki";
    s.port.loot_list.push_back(charm);
    o->refresh();
    EXPECT_EQ(row.equipment->text(), "Equipment 2 / 3");
    EXPECT_EQ(row.equipment->toolTip(), "Rare Blade · +12%\nRare Charm · +12%");
    // The inventory opens on the worn piece of the kind.
    QTest::mouseClick(row.equipment_slots["ki"], Qt::LeftButton);
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory;
    EXPECT_EQ(inv._vergleich_held, "crimson_ronin");
    EXPECT_EQ(inv._typ_filter, 3);
    // The selection is the loot index of the charm, 1, not that of the blade worn by the same
    // fighter.
    EXPECT_EQ(inv._auswahl, 1);
    EXPECT_EQ(inv._filter, "all");
}

TEST(SkillsPages, PreviewHeroAndSelectors) {
    Skills s;
    Open o(s.port);
    // An unknown id is refused before anything changes: the selection and the reserve box stay as
    // they were.
    EXPECT_FALSE(o->preview_hero("nobody"));
    EXPECT_EQ(SkillsProbe::selected(o.w), "crimson_ronin");
    EXPECT_FALSE(SkillsProbe::include_reserve(o.w)->isChecked());
    // This fighter is on the bench, so the preview has to tick the reserve box itself or there
    // would be no selector to choose.
    EXPECT_TRUE(o->preview_hero("azure_knight"));
    EXPECT_TRUE(SkillsProbe::include_reserve(o.w)->isChecked());
    EXPECT_EQ(SkillsProbe::selected(o.w), "azure_knight");
    EXPECT_TRUE(SkillsProbe::rows(o.w)["azure_knight"].panel->isVisibleTo(o.w));
    EXPECT_FALSE(SkillsProbe::rows(o.w)["crimson_ronin"].panel->isVisibleTo(o.w));
    EXPECT_TRUE(SkillsProbe::selectors(o.w)["azure_knight"]->isChecked());
    // A selected fighter who leaves the list hands the selection on.
    s.port.bench_list.clear();
    o->refresh();
    // The fallback is a fighter still in the list, so the page never stays on somebody who has
    // gone.
    EXPECT_EQ(SkillsProbe::selected(o.w), "crimson_ronin");
}

TEST(SkillsPages, ReleaseButtonSaysWhyItWaits) {
    struct Case {
        const char* name;
        std::function<void(qv::sim::PartySnapshot&, Skills&)> setup;
        QString text;
        bool enabled;
    };
    // The cases also fix the order of the reasons: defeated wins over recovering, and recovering
    // wins over a ready power.
    const std::vector<Case> cases = {
        {"ready", [](auto& h, Skills& s) { h.power_ready = true, s.port.foe_list.resize(1); }, "Release ability", true},
        {"out", [](auto& h, Skills& s) { h.is_out = h.is_down = true, s.port.foe_list.resize(1); }, "Fighter defeated", false},
        {"down",
         [](auto& h, Skills& s) {
             h.is_down = h.power_ready = true;
             // 2.25 lies exactly between two tenths, and the text shows 2.2, not 2.3.
             h.revive_in = 2.25;
             s.port.foe_list.resize(1);
         },
         "Recovering · 2.2 s", false},
        {"no foes", [](auto& h, Skills&) { h.power_ready = true; }, "Waiting for enemies", false},
        {"charging", [](auto&, Skills& s) { s.port.foe_list.resize(1); }, "Charging Ki", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skills s;
        c.setup(s.hero("crimson_ronin"), s);
        Open o(s.port);
        QPushButton* release = SkillsProbe::rows(o.w)["crimson_ronin"].release;
        EXPECT_EQ(release->text(), c.text);
        EXPECT_EQ(release->isEnabled(), c.enabled);
        // A disabled button repeats its reason in the tooltip, and an enabled one has no tooltip
        // at all.
        EXPECT_EQ(release->toolTip(), c.enabled ? QString() : "Not ready yet: " + c.text);
    }
}

// In German the deaths line, the two healing buttons and the fighter
// selector read German, with the numbers grouped the German way.
TEST(SkillsPages, DeathsAndHealingLinesAndSelectorsFollowTheLanguage) {
    Skills s;
    // Above a thousand, so the German separator shows in 1.204; the wave count of 2 stays plain in
    // the same line.
    s.port.world_rec.deaths = 1204;
    s.port.world_rec.wave_deaths = 2;
    s.port.world_rec.attempt_gold = 12500;
    s.port.economy_rec.heal_wave_cost = 2100;
    // The name is set to a text that the catalogue below can translate; the raw id has no entry
    // there.
    s.hero("crimson_ronin").name = "Crimson Ronin";
    Open o(s.port);
    // The doubled percent sign belongs to the format string and prints as one, so the finished
    // label reads +60%.
    ui_test::GermanCatalogue de(std::map<std::string, std::string, std::less<>>{
        {"Deaths: %s · This wave: %s · At risk: %s gold", "Tode: %s · Diese Welle: %s · Auf dem Spiel: %s Gold"},
        {"Heal party +60%% health · %s gold", "Trupp heilen +60%% Leben · %s Gold"},
        {"Crimson Ronin", "Karmesin-Ronin"}});
    QApplication::processEvents();
    QApplication::processEvents();  // the pages are rebuilt in German
    o->refresh();
    EXPECT_EQ(SkillsProbe::deaths(o.w)->text(), "Tode: 1.204 · Diese Welle: 2 · Auf dem Spiel: 12.500 Gold");
    EXPECT_EQ(SkillsProbe::recovery(o.w)[1]->text(), "Trupp heilen +60% Leben · 2.100 Gold");
    // Searched for after the rebuild, since the selectors are replaced along with the pages.
    QPushButton* sel = o->findChild<QPushButton*>("SkillsSelector_crimson_ronin");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->property("full_text").toString(), "Karmesin-Ronin");
}

TEST(SkillsPages, DeathsLineAndTheHeaderShowSkillsAsCurrent) {
    Skills s;
    s.port.world_rec.deaths = 4;
    s.port.world_rec.wave_deaths = 2;
    s.port.world_rec.attempt_gold = 75;
    Open o(s.port);
    EXPECT_EQ(SkillsProbe::deaths(o.w)->text(), "Deaths: 4 · This wave: 2 · At risk: 75 gold");
    EXPECT_EQ(o->windowTitle(), "Quorvanth — Skills & training");
    QPushButton* nav = o->findChild<QPushButton*>("ReferenceNavSkills");
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->isChecked());
    EXPECT_EQ(o->property("reference_navigation_active").toString(), "Skills");
    // Pressing the current entry changes nothing.
    const int windows = QApplication::topLevelWidgets().size();
    // A click on a checked, checkable button would normally uncheck it, so the header has to hold
    // the current entry down. The window count shows that no second window was opened.
    QTest::mouseClick(nav, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(nav->isChecked());
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST(SkillsPages, LanguageChangeRebuildsThePagesAndKeepsTheSelection) {
    Skills s;
    Open o(s.port);
    ASSERT_TRUE(o->preview_hero("blossom_ghost"));
    SkillsProbe::act(o.w, "blossom_ghost", "release");  // an action's message
    QPushButton* old_selector = SkillsProbe::selectors(o.w)["blossom_ghost"];
    // A QPointer turns null when its object is destroyed, so the test can tell a rebuilt button
    // from a retranslated one without touching freed memory.
    QPointer<QPushButton> watch(old_selector);
    {
        ui_test::GermanCatalogue de({{"Include reserve fighters", "Reservekämpfer einbeziehen"},
                                     {"Training and abilities for %s.", "Training und Fähigkeiten für %s."},
                                     {"Release ability", "Fähigkeit entfesseln"}});
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(SkillsProbe::include_reserve(o.w)->text(), "Reservekämpfer einbeziehen");
        EXPECT_FALSE(watch) << "the pages are rebuilt";
        EXPECT_EQ(SkillsProbe::selected(o.w), "blossom_ghost");
        // The rebuild replaces the earlier action's message with the line for the selected
        // fighter, so no English text is left over in the status.
        EXPECT_EQ(SkillsProbe::status(o.w)->text(), "Training und Fähigkeiten für blossom_ghost.");
    }
    // The catalogue went out of scope just above, and the window must follow the change back to
    // English in the same way.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(SkillsProbe::include_reserve(o.w)->text(), "Include reserve fighters");
}

TEST(SkillsPortrait, AReleasePlaysTheAttackStripOnceThenIdlesAtZero) {
    Skills s;
    s.hero("crimson_ronin").power_ready = true;
    s.port.foe_list.resize(1);
    Open o(s.port);
    // The length is read from the strip itself, so the test holds for any number of frames above
    // one.
    const size_t attack = qv::ui::SpriteStrip::frames("crimson_ronin", "attack").size();
    ASSERT_GT(attack, 1u);
    SkillsProbe::act(o.w, "crimson_ronin", "release");
    EXPECT_EQ(SkillsProbe::attack_hero(o.w), "crimson_ronin");
    EXPECT_TRUE(SkillsProbe::frame_timer(o.w)->isActive());
    // Seven frames a second; integer division gives 142 ms.
    EXPECT_EQ(SkillsProbe::frame_timer(o.w)->interval(), 1000 / 7);
    // Frames are stepped by hand and no events are processed, so the running timer cannot add a
    // step. The release starts at frame 0; with four frames the loop would check 1, 2 and 3.
    for (size_t i = 1; i < attack; ++i) {
        SkillsProbe::advance_frame(o.w);
        EXPECT_EQ(SkillsProbe::attack_index(o.w), int(i));
    }
    // One step past the last frame ends the preview instead of looping, and the idle strip starts
    // from its first frame.
    SkillsProbe::advance_frame(o.w);
    EXPECT_EQ(SkillsProbe::attack_hero(o.w), "");
    EXPECT_EQ(SkillsProbe::idle_index(o.w), 0);
}

TEST(SkillsPages, EquipmentSetsOpensTheOneSetsWindowOnTheRowsHero) {
    Skills s;
    Open o(s.port);
    QPushButton* press = nullptr;
    // The button can exist on more than one row under the same name; the visible one belongs to
    // the selected fighter's page.
    for (QPushButton* b : o->findChildren<QPushButton*>("SkillsEquipmentSets"))
        if (b->isVisibleTo(o.w)) press = b;
    ASSERT_NE(press, nullptr);
    press->click();
    auto* sets = qv::ui::AuxWindowLayout::find_open<qv::ui::EquipmentSetsWindow>();
    ASSERT_NE(sets, nullptr);
    EXPECT_FALSE(sets->hero_id.empty());
    // The id must be one the game can look up, not merely some text.
    EXPECT_NE(s.port.hero_details(sets->hero_id), std::nullopt);
    press->click();
    // The second press has to find the window already open and reuse it, so the pointer stays the
    // same.
    EXPECT_EQ(qv::ui::AuxWindowLayout::find_open<qv::ui::EquipmentSetsWindow>(), sets);
    // The sets window is removed while the port and the skills window are still alive.
    delete sets;
}

}  // namespace
