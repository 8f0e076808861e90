// The clan window on the offscreen platform over the scripted game: the
// layout table, card states and the card action over the recorded
// commands, the filter pass, the synergy line, the replace choice, the
// equipment tray's rebuild rule, refreshes that send nothing, the revive
// that pays only the price it showed, and the short number form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "clan_support.h"
#include "roster_probe.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/window_context.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/frame/texts.h"
#include "../ui_support.h"

namespace {

using clan_test::Clan;
using clan_test::OpenRoster;
using qv::ui::RosterWindow;
using qv::ui::RosterWindowProbe;

bool shown_in(QWidget* w, QWidget* window) { return w && w->isVisibleTo(window); }

TEST(RosterWindow, LayoutTable) {
    Clan c;
    OpenRoster r(c.port, {1099, 780});
    struct Row {
        QSize size;
        bool preview, side, tray, heading;
        int card_cols, strip_cols;
    };
    const Row rows[] = {
        {{1099, 780}, false, false, false, true, 3, 4},
        {{1100, 780}, true, false, false, true, 3, 4},
        {{1500, 700}, true, true, false, true, 2, 2},
        {{1500, 900}, true, true, true, true, 2, 2},
        {{1200, 499}, true, false, false, false, 3, 4},
        {{1200, 449}, true, false, false, false, 3, 4},
        {{1200, 780}, true, false, false, true, 3, 4},  // one step down from 1500 x 900
    };
    for (const Row& row : rows) {
        r->resize(row.size);
        QApplication::processEvents();
        SCOPED_TRACE(QString("%1x%2").arg(row.size.width()).arg(row.size.height()).toStdString());
        EXPECT_EQ(shown_in(RosterWindowProbe::preview_column_scroll(r), r.w), row.preview);
        EXPECT_EQ(shown_in(RosterWindowProbe::side(r), r.w), row.side);
        EXPECT_EQ(shown_in(RosterWindowProbe::tray(r), r.w), row.tray);
        EXPECT_EQ(shown_in(RosterWindowProbe::layout_heading(r), r.w), row.heading);
        EXPECT_EQ(RosterWindowProbe::card_columns(r), row.card_cols);
        EXPECT_EQ(RosterWindowProbe::formation(r)->columns(), row.strip_cols);
        // The strip and the synergy line stand in the side panel exactly in wide formation.
        EXPECT_EQ(RosterWindowProbe::side(r)->isAncestorOf(RosterWindowProbe::formation(r)), row.side);
        EXPECT_EQ(RosterWindowProbe::side(r)->isAncestorOf(RosterWindowProbe::synergy(r)), row.side);
        // The tray stands below the main row only in the bottom tray layout.
        EXPECT_EQ(RosterWindowProbe::side(r)->isAncestorOf(RosterWindowProbe::tray(r)), !row.tray);
        const bool compact = row.size.height() < 450;
        EXPECT_EQ(RosterWindowProbe::layout_column(r)->spacing(), compact ? 2 : 10);
        // Above a shown heading the shared header sets the room (it stands
        // at the same height in every window); without it the window's own.
        if (row.heading) {
            auto* plaque = r->findChild<QWidget*>("TitlePlaque");
            ASSERT_NE(plaque, nullptr);
            EXPECT_EQ(plaque->mapTo(r.w, QPoint(0, 0)).y(), qv::ui::MenuStyle::HEADER_TOP);
        } else {
            EXPECT_EQ(RosterWindowProbe::layout_column(r)->contentsMargins().top(), compact ? 16 : 30);
        }
        EXPECT_EQ(RosterWindowProbe::v_frame(r)->minimumHeight(), row.tray ? 220 : 340);
        EXPECT_EQ(RosterWindowProbe::formation(r)->formation_stage_active(), row.side && RosterWindowProbe::formation(r)->height() >= 250);
    }
    // Compact: the search status only shows when nothing matches.
    r->resize(1200, 449);
    QApplication::processEvents();
    EXPECT_FALSE(shown_in(RosterWindowProbe::suchstand(r), r.w));
    EXPECT_EQ(RosterWindowProbe::synergy(r)->text().count('\n'), 0);
}

TEST(RosterWindow, StageIsDrawnInWideFormation) {
    Clan c;
    OpenRoster r(c.port, {1500, 900});
    QApplication::processEvents();
    ASSERT_TRUE(RosterWindowProbe::formation(r)->formation_stage_active());
    QImage img(RosterWindowProbe::formation(r)->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    RosterWindowProbe::formation(r)->render(&img);
    // The centre of the stage carries the filled disc, not the black ground.
    const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_GT(centre.red(), 20);
}

TEST(RosterWindow, CardStatesAndGateTexts) {
    Clan c;
    OpenRoster r(c.port, {1200, 780});
    const auto& k = RosterWindowProbe::karten(r);
    // Locked, affordable gate but short of gold: 1,000 against 1,500.
    const auto& scout = k.at("dust_scout");
    EXPECT_EQ(scout.knopf->text(), "Recruit new fighter — 1.5k gold");
    EXPECT_FALSE(scout.knopf->isEnabled());
    EXPECT_EQ(scout.knopf->toolTip(), "Need 500 more gold.");
    EXPECT_FALSE(scout.gate_row->isVisibleTo(r.w));
    EXPECT_TRUE(scout.party_details->text().isEmpty());
    // League gate.
    const auto& kaede = k.at("kaede");
    EXPECT_EQ(kaede.knopf->text(), "Locked");
    EXPECT_FALSE(kaede.knopf->isEnabled());
    EXPECT_EQ(kaede.knopf->toolTip(), "Locked until you reach Silver League.");
    EXPECT_TRUE(kaede.gate_row->isVisibleTo(r.w));
    EXPECT_EQ(kaede.gate_label->text(), "From Silver League");
    EXPECT_FALSE(kaede.party_details->isVisibleTo(r.w));
    EXPECT_DOUBLE_EQ(kaede.material, RosterWindow::LOCKED_GREY);
    // Bench: no tooltip.
    const auto& bench = k.at("azure_knight");
    EXPECT_EQ(bench.knopf->text(), "To the front");
    EXPECT_TRUE(bench.knopf->isEnabled());
    EXPECT_TRUE(bench.knopf->toolTip().isEmpty());
    EXPECT_EQ(bench.party_details->text(), "Level: 1 · Cards: 0 · Reserve");
    EXPECT_DOUBLE_EQ(bench.material, 0.0);
    // Party member.
    const auto& ronin = k.at("crimson_ronin");
    EXPECT_EQ(ronin.knopf->text(), "In the party");
    EXPECT_EQ(ronin.party_details->text(), "Level: 3\nHealth: 80 / 120\nDamage: 14");
    EXPECT_FALSE(ronin.revive->isVisibleTo(r.w));
    // Every card has exactly one "Cost:" line, and portraits are drawn.
    int cost_lines = 0;
    for (QLabel* l : r.w->findChildren<QLabel*>())
        if (l->text().startsWith("Cost:")) ++cost_lines;
    EXPECT_EQ(cost_lines, int(c.port.roster_list.size()));
    EXPECT_FALSE(ronin.bild->image().isNull());
    // Gold arrives: the recruit button follows at the refresh.
    c.port.economy_rec.gold = 1600;
    c.port.signals_.gold_changed.emit(1600, 600);
    EXPECT_TRUE(k.at("dust_scout").knopf->isEnabled());
    EXPECT_EQ(k.at("dust_scout").knopf->toolTip(), "Unlock this fighter for 1.5k gold.");
    EXPECT_TRUE(c.port.commands.empty());
}

TEST(RosterWindow, RecruitAndDeployThroughTheReplaceChoice) {
    Clan c;
    c.port.economy_rec.gold = 5000;
    OpenRoster r(c.port, {1200, 780});
    // Two of four places used: the choice is "Fill free slot" and no slot is pressed.
    ASSERT_FALSE(RosterWindowProbe::swap_target(r).empty());
    EXPECT_EQ(RosterWindowProbe::swap_target(r).front().first, "Fill free slot");
    for (QPushButton* b : RosterWindowProbe::formation(r)->buttons()) EXPECT_FALSE(b->isChecked());
    // Recruit: the hero joins the party (room left).
    QTest::mouseClick(RosterWindowProbe::karten(r).at("dust_scout").knopf, Qt::LeftButton);
    EXPECT_EQ(c.port.commands.back(), "unlock_hero dust_scout");
    EXPECT_EQ(RosterWindowProbe::karten(r).at("dust_scout").knopf->text(), "In the party");
    // "To the front" appends as the fourth member.
    QTest::mouseClick(RosterWindowProbe::karten(r).at("azure_knight").knopf, Qt::LeftButton);
    EXPECT_EQ(c.port.commands.back(), "swap_party_member 3 azure_knight");
    ASSERT_EQ(c.port.party_list.size(), 4u);
    // A full party with no choice made: slot 1 is chosen and reads "Replace 1".
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), "crimson_ronin");
    EXPECT_TRUE(RosterWindowProbe::formation(r)->buttons()[0]->isChecked());
    EXPECT_TRUE(RosterWindowProbe::formation(r)->buttons()[0]->text().startsWith("Replace 1"));
    // Press slot 3: its member is the one to leave, and he is previewed.
    QTest::mouseClick(RosterWindowProbe::formation(r)->buttons()[2], Qt::LeftButton);
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), "dust_scout");
    EXPECT_TRUE(RosterWindowProbe::formation(r)->buttons()[2]->isChecked());
    EXPECT_FALSE(RosterWindowProbe::formation(r)->buttons()[0]->isChecked());
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "dust_scout");
    // The bench is empty now; a new recruit goes there (the party is full).
    c.port.economy_rec.gold = 3000000;
    c.port.signals_.gold_changed.emit(3000000, 2995000);
    QTest::mouseClick(RosterWindowProbe::karten(r).at("orvellin").knopf, Qt::LeftButton);
    EXPECT_EQ(c.port.commands.back(), "unlock_hero orvellin");
    EXPECT_EQ(RosterWindowProbe::karten(r).at("orvellin").knopf->text(), "To the front");
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), "dust_scout");  // kept over the refresh
    QTest::mouseClick(RosterWindowProbe::karten(r).at("orvellin").knopf, Qt::LeftButton);
    EXPECT_EQ(c.port.commands.back(), "swap_party_member 2 orvellin");
    EXPECT_EQ(c.port.party_list[2].hero_id, "orvellin");
    // The chosen member left: the choice falls back to slot 1, and the
    // bench hero's button carries no tooltip right after he left.
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), "crimson_ronin");
    EXPECT_EQ(RosterWindowProbe::karten(r).at("dust_scout").knopf->text(), "To the front");
    EXPECT_TRUE(RosterWindowProbe::karten(r).at("dust_scout").knopf->toolTip().isEmpty());
    // A refused swap changes nothing and keeps the choice.
    c.port.refuse_commands = true;
    QTest::mouseClick(RosterWindowProbe::karten(r).at("dust_scout").knopf, Qt::LeftButton);
    EXPECT_EQ(c.port.party_list[2].hero_id, "orvellin");
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), "crimson_ronin");
}

TEST(RosterWindow, FilterPass) {
    Clan c;
    OpenRoster r(c.port, {1200, 780});
    const auto shown = [&] {
        std::vector<std::string> out;
        for (const auto& e : c.port.roster_list)
            if (!RosterWindowProbe::karten(r).at(e.hero_id).wurzel->isHidden()) out.push_back(e.hero_id);
        return out;
    };
    using V = std::vector<std::string>;
    struct Case {
        QString query;
        int availability;
        V expect;
    };
    const Case cases[] = {
        {"  CRIMSON ", 0, {"crimson_ronin"}},
        {"archer", 0, {"blossom_ghost", "kaede"}},  // the translated class name
        {"speer", 0, {"dust_scout"}},               // the class id
        {"", 1, {"crimson_ronin", "blossom_ghost", "azure_knight"}},
        {"", 2, {"crimson_ronin", "blossom_ghost"}},
        {"", 3, {"azure_knight"}},
    };
    for (const Case& cs : cases) {
        RosterWindowProbe::suche(r)->setText(cs.query);
        RosterWindowProbe::availability_filter(r)->setCurrentIndex(cs.availability);
        RosterWindowProbe::auswahl(r) = cs.availability;
        RosterWindowProbe::filtern(r);
        EXPECT_EQ(shown(), cs.expect) << cs.query.toStdString() << " / " << cs.availability;
        const qv::ui::TextArgs count{qv::ui::TextArg(int64_t(cs.expect.size()))};
        EXPECT_EQ(RosterWindowProbe::suchstand(r)->text(), qv::ui::Texts::qtr_fill("%d fighters shown", count));
        EXPECT_FALSE(RosterWindowProbe::reset(r)->isVisibleTo(r.w));
    }
    // "Reserve" with nobody on the bench: nothing matches, Reset shows and clears.
    c.port.bench_list.clear();
    c.port.entry("azure_knight")->unlocked = false;
    RosterWindowProbe::suche(r)->clear();
    RosterWindowProbe::auswahl(r) = 3;
    RosterWindowProbe::filtern(r);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(RosterWindowProbe::suchstand(r)->text(), "No fighters found. Clear the search or reset the filters.");
    EXPECT_TRUE(RosterWindowProbe::reset(r)->isVisibleTo(r.w));
    QTest::mouseClick(RosterWindowProbe::reset(r), Qt::LeftButton);
    EXPECT_EQ(shown().size(), c.port.roster_list.size());
    EXPECT_EQ(RosterWindowProbe::auswahl(r), 0);
    EXPECT_EQ(RosterWindowProbe::availability_filter(r)->currentIndex(), 0);
    EXPECT_FALSE(RosterWindowProbe::reset(r)->isVisibleTo(r.w));
}

TEST(RosterWindow, AddFighterPreselection) {
    Clan c;
    OpenRoster r(c.port, {1200, 780});
    RosterWindowProbe::open_add_fighter(r);
    EXPECT_EQ(RosterWindowProbe::auswahl(r), 3);
    EXPECT_EQ(RosterWindowProbe::availability_filter(r)->currentText(), "Reserve");
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "azure_knight");
    // Without reserve heroes: all fighters, the cheapest locked hero previewed.
    c.port.bench_list.clear();
    c.port.entry("azure_knight")->unlocked = false;
    c.port.entry("azure_knight")->unlock_cost = 800000;
    r->_auffrischen();
    RosterWindowProbe::open_add_fighter(r);
    EXPECT_EQ(RosterWindowProbe::auswahl(r), 0);
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "kaede");  // 900 gold, gate not considered
    // An empty formation slot runs the preselection.
    RosterWindowProbe::vorschau_zeigen(r, "crimson_ronin");
    QTest::mouseClick(RosterWindowProbe::formation(r)->buttons()[3], Qt::LeftButton);
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "kaede");
    EXPECT_FALSE(RosterWindowProbe::formation(r)->buttons()[3]->isChecked());
    EXPECT_TRUE(c.port.commands.empty());
}

TEST(RosterWindow, SynergyLine) {
    struct Case {
        int64_t classes;
        double mult;
        std::vector<double> tiers;
        const char* text;
    };
    const Case cases[] = {
        {2, 1.0, {0, 0, 0.05, 0.1, 0.2},
         "Formation synergy · 2 classes · +0% party damage\n3 different classes: +10% · all 4 classes: +20%"},
        {2, 1.05, {0, 0, 0.05, 0.1, 0.2},
         "Formation synergy · 2 classes · +5% party damage\n3 different classes: +10% · all 4 classes: +20%"},
        {3, 1.1, {0, 0, 0.05, 0.1},
         "Formation synergy · 3 classes · +10% party damage\n3 different classes: +10% · all 4 classes: +10%"},
        {1, 1.0, {}, "Formation synergy · 1 classes · +0% party damage\n3 different classes: +0% · all 4 classes: +0%"},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(RosterWindowProbe::synergy_text(cs.classes, cs.mult, cs.tiers).toStdString(), cs.text);
}

TEST(RosterWindow, ShortNumbers) {
    const std::pair<int64_t, const char*> cases[] = {
        {999, "999"}, {1000, "1.0k"}, {1500, "1.5k"}, {999999, "1000.0k"}, {2500000, "2.5M"}, {-5, "-5"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(RosterWindowProbe::kurz(n).toStdString(), text) << n;
}

TEST(RosterWindow, TrayRebuildsOnlyOnChangeAndKeepsFocus) {
    Clan c;
    c.piece("u1", "blade", "crimson_ronin");
    c.piece("u2", "guard", "");
    OpenRoster r(c.port, {1500, 900});
    QApplication::processEvents();
    r.w->activateWindow();
    auto buttons = RosterWindowProbe::tray_items(r)->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(RosterWindowProbe::tray_count(r)->text(), "EQUIPMENT · 2");
    QPushButton* second = buttons[0]->property("loot_uid") == "u2" ? buttons[0] : buttons[1];
    EXPECT_EQ(second->toolTip(), "Common Guard · +12% · Unassigned");
    second->setFocus();
    const QPointer<QPushButton> kept(second);
    for (int i = 0; i < 3; ++i) r->_auffrischen();
    EXPECT_TRUE(kept);
    EXPECT_EQ(QApplication::focusWidget(), kept.data());
    // A language switch rebuilds the tray in German, focus on the same piece.
    ui_test::GermanCatalogue de({{"Guard", "Schutz"}, {"Blade", "Klinge"}});
    QApplication::processEvents();
    EXPECT_FALSE(kept);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->property("loot_uid").toString(), "u2");
    EXPECT_TRUE(static_cast<QPushButton*>(now)->text().contains("Schutz"));
    // The tray button opens the inventory on that piece.
    static_cast<QPushButton*>(now)->click();
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory.calls;
    ASSERT_GE(inv.size(), 2u);
    EXPECT_EQ(inv[inv.size() - 2], "oeffnen");
    EXPECT_EQ(inv.back(), "preview_equipment 1");
}

TEST(RosterWindow, RefreshesSendNothingAndMoveNoFilter) {
    Clan c;
    OpenRoster r(c.port, {1200, 780});
    RosterWindowProbe::suche(r)->setText("ghost");
    RosterWindowProbe::availability_filter(r)->setCurrentIndex(2);
    RosterWindowProbe::auswahl(r) = 2;
    RosterWindowProbe::filtern(r);
    QTest::mouseClick(RosterWindowProbe::formation(r)->buttons()[1], Qt::LeftButton);
    const std::string chosen = RosterWindowProbe::swap_target_id(r);
    for (int i = 0; i < 20; ++i) {
        c.port.signals_.gold_changed.emit(1000 + i, 1);
        c.port.signals_.hero_leveled.emit(0, 4);
        c.port.signals_.loot_changed.emit();
        c.port.signals_.formation_changed.emit();
        c.port.signals_.training_changed.emit();
        RosterWindowProbe::tick(r);
    }
    EXPECT_TRUE(c.port.commands.empty());
    EXPECT_EQ(RosterWindowProbe::suche(r)->text(), "ghost");
    EXPECT_EQ(RosterWindowProbe::availability_filter(r)->currentIndex(), 2);
    EXPECT_EQ(RosterWindowProbe::auswahl(r), 2);
    EXPECT_EQ(RosterWindowProbe::treffer(r), 1);
    EXPECT_EQ(RosterWindowProbe::swap_target_id(r), chosen);
    EXPECT_TRUE(qv::ui::HeroWindows::stand_ins().inventory.calls.empty());
}

TEST(RosterWindow, ReviveOnlyPaysTheShownPrice) {
    Clan c;
    c.port.party_list[1].is_out = true;
    c.port.revive_succeeds = true;
    OpenRoster r(c.port, {1200, 780});
    QPushButton* revive = RosterWindowProbe::karten(r).at("blossom_ghost").revive;
    ASSERT_TRUE(revive->isVisibleTo(r.w));
    EXPECT_EQ(revive->text(), "Revive · 300 gold");
    EXPECT_EQ(revive->toolTip(), "Revive this fighter");
    // A tick raised the price before the window's next refresh.
    c.port.economy_rec.next_revive_cost = 450;
    QTest::mouseClick(revive, Qt::LeftButton);
    EXPECT_TRUE(c.port.commands.empty());
    EXPECT_EQ(c.port.economy_rec.gold, 1000);
    EXPECT_EQ(revive->text(), "Revive · 450 gold");
    // Pressed again at the shown price: it pays.
    QTest::mouseClick(revive, Qt::LeftButton);
    ASSERT_EQ(c.port.commands.size(), 1u);
    EXPECT_EQ(c.port.commands[0], "revive_hero 1");
    EXPECT_EQ(c.port.economy_rec.gold, 550);
    QApplication::processEvents();
    EXPECT_FALSE(revive->isVisibleTo(r.w));
    // Short of gold: disabled with the price in the tooltip.
    c.port.party_list[0].is_out = true;
    c.port.economy_rec.next_revive_cost = 12000;
    r->_auffrischen();
    QPushButton* other = RosterWindowProbe::karten(r).at("crimson_ronin").revive;
    EXPECT_FALSE(other->isEnabled());
    EXPECT_EQ(other->toolTip(), "Needs 12K gold");
    // Exactly the price is enough; one gold less is not.
    for (const auto& [cost, enabled] : {std::pair{int64_t{550}, true}, std::pair{int64_t{551}, false}}) {
        c.port.economy_rec.next_revive_cost = cost;
        r->_auffrischen();
        EXPECT_EQ(other->isEnabled(), enabled) << cost;
    }
}

TEST(RosterWindow, PreviewAndEquipmentOpeners) {
    Clan c;
    c.piece("u1", "blade", "crimson_ronin");
    OpenRoster r(c.port, {1200, 780});
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "crimson_ronin");
    EXPECT_EQ(RosterWindowProbe::v_summary(r)->text(), "Level 3 · XP 0 / 1\nHealth: 80 / 120 · Damage: 14");
    EXPECT_EQ(RosterWindowProbe::v_gear_text(r)->text(), "Common Blade · +12%");
    EXPECT_EQ(RosterWindowProbe::v_action(r)->text(), "In the party");
    EXPECT_FALSE(RosterWindowProbe::v_picture(r)->image().isNull());
    EXPECT_EQ(RosterWindowProbe::v_slots(r).at("blade")->toolTip(), "Common Blade · +12% · Inspect equipment");
    QTest::mouseClick(RosterWindowProbe::v_slots(r).at("blade"), Qt::LeftButton);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(qv::ui::HeroWindows::stand_ins().inventory.calls,
              (Calls{"oeffnen", "_vergleich_held crimson_ronin", "_suche", "_typ_filter 1", "_rarity_filter 0",
                     "_auswahl 0", "_filter_setzen all"}));
    qv::ui::HeroWindows::record_stand_ins(true);
    QTest::mouseClick(RosterWindowProbe::v_slots(r).at("guard"), Qt::LeftButton);
    EXPECT_EQ(qv::ui::HeroWindows::stand_ins().inventory.calls.back(), "_filter_setzen unassigned");
    {
        // The gear sets press opens the one sets window on the hero.
        qv::ui::WindowContext context;
        context.sim = &c.port;
        qv::ui::WindowContextScope scope(std::move(context));
        QTest::mouseClick(RosterWindowProbe::v_slots(r).at("sets"), Qt::LeftButton);
        auto* sets = qv::ui::AuxWindowLayout::find_open<qv::ui::EquipmentSetsWindow>();
        ASSERT_NE(sets, nullptr);
        EXPECT_EQ(sets->hero_id, "crimson_ronin");
        delete sets;
    }
    QTest::mouseClick(RosterWindowProbe::v_slots(r).at("training"), Qt::LeftButton);
    EXPECT_EQ(qv::ui::HeroWindows::stand_ins().calls, (Calls{"skills.oeffnen", "skills.preview_hero crimson_ronin"}));
    // A locked hero: no live values, the slots disabled, the gate in the info.
    QTest::mouseClick(RosterWindowProbe::karten(r).at("kaede").wurzel, Qt::LeftButton, {}, QPoint(20, 300));
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "kaede");
    EXPECT_EQ(RosterWindowProbe::v_summary(r)->text(), "Live stats unavailable until unlocked.");
    EXPECT_FALSE(RosterWindowProbe::v_slots(r).at("blade")->isEnabled());
    EXPECT_FALSE(RosterWindowProbe::v_inspect(r)->isEnabled());
    EXPECT_TRUE(RosterWindowProbe::v_info(r)->text().endsWith("Locked · 900 gold\nLocked until you reach Silver League."));
    EXPECT_EQ(RosterWindowProbe::v_action(r)->text(), "Locked");
}

TEST(RosterWindow, EscapeClosesAndOpenerKeepsOneWindow) {
    Clan c;
    qv::ui::WindowContext context;
    context.sim = &c.port;
    qv::ui::WindowContextScope scope(std::move(context));
    qv::ui::HeroWindows::register_openers();
    RosterWindow* first = RosterWindow::oeffnen(nullptr);
    ASSERT_NE(first, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(RosterWindow::oeffnen(nullptr, true), first);
    QApplication::processEvents();
    EXPECT_EQ(RosterWindowProbe::auswahl(first), 3);  // the add-fighter preselection ran
    const QPointer<RosterWindow> guard(first);
    QTest::keyClick(first, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

}  // namespace

namespace {

TEST(HeroWindows, ShowGearOfSetsTheInventoryInOneOrderAndRecordsOnlyWhenAsked) {
    Clan c;
    using Calls = std::vector<std::string>;
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory;
    // No worn piece of the kind: nothing selected, the unassigned list.
    EXPECT_TRUE(qv::ui::HeroWindows::show_gear_of(c.port, nullptr, "crimson_ronin", "guard"));
    EXPECT_EQ(inv.calls, (Calls{"oeffnen", "_vergleich_held crimson_ronin", "_suche", "_typ_filter 2",
                                "_rarity_filter 0", "_auswahl -1", "_filter_setzen unassigned"}));
    // A given piece is selected whatever the hero wears, on the whole list.
    qv::ui::HeroWindows::record_stand_ins(true);
    EXPECT_TRUE(qv::ui::HeroWindows::show_gear_of(c.port, nullptr, "crimson_ronin", "", 5));
    EXPECT_EQ(inv.calls, (Calls{"oeffnen", "_vergleich_held crimson_ronin", "_suche", "_typ_filter 0",
                                "_rarity_filter 0", "_auswahl 5", "_filter_setzen all"}));
    EXPECT_EQ(inv._auswahl, 5);
    // An unknown hero shows nothing.
    qv::ui::HeroWindows::record_stand_ins(true);
    EXPECT_FALSE(qv::ui::HeroWindows::show_gear_of(c.port, nullptr, "nobody", "blade"));
    EXPECT_FALSE(qv::ui::HeroWindows::show_gear_of(c.port, nullptr, "", "blade"));
    EXPECT_TRUE(inv.calls.empty());
    // Not recording (the running game): the stand-ins keep nothing.
    qv::ui::HeroWindows::record_stand_ins(false);
    EXPECT_TRUE(qv::ui::HeroWindows::show_gear_of(c.port, nullptr, "crimson_ronin", "blade"));
    qv::ui::HeroWindows::open_inventory(nullptr, 0);
    qv::ui::HeroWindows::equipment_sets_open(nullptr, "crimson_ronin");
    qv::ui::HeroWindows::skills_open(nullptr, "crimson_ronin");
    EXPECT_TRUE(inv.calls.empty());
    EXPECT_EQ(inv._vergleich_held, "");
    EXPECT_TRUE(qv::ui::HeroWindows::stand_ins().calls.empty());
}

}  // namespace
