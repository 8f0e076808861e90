// The formation presets window and the dojo window over the scripted game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "clan_support.h"
#include "dojo_probe.h"
#include "presets_probe.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/formation_presets_window.h"

namespace {

using clan_test::Clan;
using qv::ui::DojoWindowScript;
using DojoProbe = qv::ui::DojoWindowProbe;
using qv::ui::FormationPresetsWindow;
using PresetsProbe = qv::ui::FormationPresetsProbe;

// Owns one shown window for the length of a test. Declare it after the Clan: locals die in reverse
// order, so the window goes before the port it was built on. The arrow reaches the window's own
// methods, while w is handed to the probes.
struct OpenPresets {
    FormationPresetsWindow* w;
    explicit OpenPresets(qv::view::SimPort& port) : w(new FormationPresetsWindow(port)) {
        // The destructor deletes the window; if closing did so too, it would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(520, 440);
        w->show();
        QApplication::processEvents();
    }
    ~OpenPresets() { delete w; }
    FormationPresetsWindow* operator->() const { return w; }
};

TEST(FormationPresets, FreshGameSaveAndCurrentSuffix) {
    Clan c;
    OpenPresets p(c.port);
    // Slots count from 0 in code and commands but from 1 on screen: slot 0 reads "Formation 1".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PresetsProbe::picker(p.w)->itemText(i), QString("Formation %1 · Empty").arg(i + 1));
    EXPECT_EQ(PresetsProbe::members(p.w)->text(), "Empty formation slot.");
    EXPECT_FALSE(PresetsProbe::clear_button(p.w)->isEnabled());
    EXPECT_FALSE(PresetsProbe::apply_button(p.w)->isEnabled());
    // isVisibleTo asks whether the button itself is hidden relative to the window, whatever the
    // state of the screen.
    EXPECT_FALSE(PresetsProbe::open_heroes(p.w)->isVisibleTo(p.w));
    QTest::mouseClick(PresetsProbe::save_button(p.w), Qt::LeftButton);
    EXPECT_EQ(c.port.commands.back(), "save_formation 0");
    EXPECT_EQ(PresetsProbe::feedback(p.w)->text(), "Formation saved.");
    // The stored order now equals the party's order, which is what earns the suffix.
    EXPECT_EQ(PresetsProbe::picker(p.w)->itemText(0), "Formation 1 · Current");
    EXPECT_EQ(PresetsProbe::members(p.w)->text(), "Saved party order:\ncrimson_ronin → blossom_ghost");
    EXPECT_TRUE(PresetsProbe::apply_button(p.w)->isEnabled());
    EXPECT_EQ(PresetsProbe::portrait_row(p.w)->count(), 2);
    // The party's order changes: the suffix goes.
    std::swap(c.port.party_list[0], c.port.party_list[1]);
    c.port.renumber();
    // The swap went straight into the port's list, so the signal is what makes the window compare
    // the orders again.
    c.port.signals_.formation_changed.emit();
    EXPECT_EQ(PresetsProbe::picker(p.w)->itemText(0), "Formation 1");
    // Apply puts the stored order back.
    QTest::mouseClick(PresetsProbe::apply_button(p.w), Qt::LeftButton);
    EXPECT_EQ(PresetsProbe::feedback(p.w)->text(), "Formation applied.");
    EXPECT_EQ(c.port.party_list[0].hero_id, "crimson_ronin");
    // Clear it, and clearing again says it is empty.
    QTest::mouseClick(PresetsProbe::clear_button(p.w), Qt::LeftButton);
    EXPECT_EQ(PresetsProbe::feedback(p.w)->text(), "Saved formation cleared. Active party unchanged.");
    // The clear button is disabled on an empty slot, as checked at the start, so the probe calls
    // the method directly to reach this message.
    PresetsProbe::clear(p.w);
    EXPECT_EQ(PresetsProbe::feedback(p.w)->text(), "This formation slot is already empty.");
}

TEST(FormationPresets, EdgeCases) {
    Clan c;
    // Four stored against a party of two; one stored fighter the hero list lacks.
    c.port.presets["0"] = {"crimson_ronin", "blossom_ghost", "azure_knight", "ghost_of_old"};
    OpenPresets p(c.port);
    EXPECT_FALSE(PresetsProbe::apply_button(p.w)->isEnabled());
    EXPECT_EQ(PresetsProbe::apply_button(p.w)->toolTip(), "Formation unavailable. Check party size and unlocked fighters.");
    EXPECT_TRUE(PresetsProbe::members(p.w)->text().endsWith("→ Unavailable fighter"));
    const auto gear = PresetsProbe::portraits(p.w)->findChildren<QPushButton*>("FormationEquipment_blade");
    // A stored fighter who is missing from the hero list still gets a blade button, disabled and
    // in stored order, so index 3 is ghost_of_old.
    ASSERT_EQ(gear.size(), 4);
    EXPECT_FALSE(gear[3]->isEnabled());
    EXPECT_EQ(gear[3]->toolTip(), "Blade · Unavailable fighter");
    // Every stored fighter out: enabled, but the apply is refused.
    c.port.presets["1"] = {"crimson_ronin", "blossom_ghost"};
    // Party size and fighters still fit, so the button stays enabled. The refusal comes when the
    // port is asked to apply, with a different text from the tooltip above.
    for (auto& h : c.port.party_list) h.is_out = true;
    PresetsProbe::picker(p.w)->setCurrentIndex(1);
    p->refresh();
    EXPECT_TRUE(PresetsProbe::apply_button(p.w)->isEnabled());
    QTest::mouseClick(PresetsProbe::apply_button(p.w), Qt::LeftButton);
    EXPECT_EQ(PresetsProbe::feedback(p.w)->text(), "Formation unavailable. Party size or unlocked fighters changed.");
    // An empty party.
    c.port.party_list.clear();
    c.port.renumber();
    PresetsProbe::picker(p.w)->setCurrentIndex(2);
    p->refresh();
    EXPECT_FALSE(PresetsProbe::save_button(p.w)->isEnabled());
    EXPECT_TRUE(PresetsProbe::open_heroes(p.w)->isVisibleTo(p.w));
    EXPECT_EQ(PresetsProbe::picker(p.w)->itemText(2), "Formation 3 · Empty");
    // Slot 1 still holds two fighters, so the missing party is named after its members rather than
    // in place of them.
    PresetsProbe::picker(p.w)->setCurrentIndex(1);
    p->refresh();
    EXPECT_TRUE(PresetsProbe::members(p.w)->text().endsWith("No active party. Open Heroes to deploy fighters."));
}

TEST(FormationPresets, GearButtonsFocusAndPicker) {
    Clan c;
    c.piece("u1", "blade", "crimson_ronin");
    c.port.presets["0"] = {"crimson_ronin", "blossom_ghost"};
    OpenPresets p(c.port);
    p.w->activateWindow();
    // Without an active window QApplication::focusWidget() would be null and the focus checks
    // below could not pass.
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.w));
    auto blades = PresetsProbe::portraits(p.w)->findChildren<QPushButton*>("FormationEquipment_blade");
    ASSERT_EQ(blades.size(), 2);
    // The "karte" property is a hero/kind key, so the worn blade is found whichever of the two
    // buttons comes first.
    QPushButton* worn = blades[0]->property("karte") == "crimson_ronin/blade" ? blades[0] : blades[1];
    EXPECT_TRUE(worn->text().isEmpty());
    EXPECT_FALSE(worn->icon().isNull());
    EXPECT_EQ(worn->toolTip(), "Common Blade · +12% · Inspect current equipment");
    worn->click();
    using Calls = std::vector<std::string>;
    // The whole sequence is compared, so a call that is added, dropped or moved fails here, not
    // just a wrong value.
    EXPECT_EQ(qv::ui::HeroWindows::stand_ins().inventory.calls,
              (Calls{"oeffnen", "_vergleich_held crimson_ronin", "_suche", "_typ_filter 1", "_rarity_filter 0",
                     "_auswahl 0", "_filter_setzen all"}));
    // loot_changed while the second member's guard button has the focus.
    QPushButton* guard = nullptr;
    for (QPushButton* b : PresetsProbe::portraits(p.w)->findChildren<QPushButton*>())
        if (b->property("karte") == "blossom_ghost/guard") guard = b;
    ASSERT_NE(guard, nullptr);
    guard->setFocus();
    // The refresh may replace the buttons, so focus is compared by key afterwards and the old
    // guard pointer is not touched again.
    c.port.signals_.loot_changed.emit();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->property("karte").toString(), "blossom_ghost/guard");
    // Left and right step the picker, wrapping.
    PresetsProbe::picker(p.w)->setFocus();
    QTest::keyClick(PresetsProbe::picker(p.w), Qt::Key_Left);
    // Three slots: Left from 0 wraps to 2, and Right from 2 wraps back to 0.
    EXPECT_EQ(p->slot(), 2);
    QTest::keyClick(PresetsProbe::picker(p.w), Qt::Key_Right);
    EXPECT_EQ(p->slot(), 0);
    // Animated portraits: the timer runs only with two or more frames.
    const auto& nodes = PresetsProbe::portrait_nodes(p.w);
    // The emptiness check must come first, because front() on an empty list is undefined. The
    // expectation follows the frames found, so it holds with still images too.
    EXPECT_EQ(PresetsProbe::timer(p.w)->isActive(),
              !nodes.empty() && PresetsProbe::frames_for(p.w, nodes.front().second).size() >= 2);
}

TEST(FormationPresets, SecondOpenFocusesTheSameWindow) {
    Clan c;
    // There is no parent to own the window, so it is deleted by hand at the end. Both calls must
    // yield one pointer, or the second window would leak.
    FormationPresetsWindow* a = FormationPresetsWindow::oeffnen(nullptr, c.port);
    QApplication::processEvents();
    EXPECT_EQ(FormationPresetsWindow::oeffnen(nullptr, c.port), a);
    delete a;
}

// ---- Dojo

void five_buildings(Clan& c) {
    // Prices rise in the order of this list: tor 100, halle 200, up to teestube 500. The ids are
    // deliberately not alphabetical here, while the stations are expected sorted by id.
    int64_t cost = 100;
    for (const char* id : {"tor", "halle", "schrein", "schmiede", "teestube"}) {
        qv::sim::DojoBuildingSnapshot b;
        b.level = 1;
        b.max_level = 10;
        b.next_cost = cost;
        b.effect_text = std::string("+5% effect of ") + id;
        c.port.dojo_rec[id] = b;
        cost += 100;
    }
}

// Same ownership as OpenPresets: closing does not delete, the destructor does, and the Clan has to
// be declared first.
struct OpenDojo {
    DojoWindowScript* w;
    explicit OpenDojo(qv::view::SimPort& port) : w(new DojoWindowScript(port)) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    ~OpenDojo() { delete w; }
    DojoWindowScript* operator->() const { return w; }
    // Paints the path into an image at once. The text lines and the tooltip box are read from what
    // painting leaves behind, so call this after changing the hover or a record and before reading
    // them.
    void draw() {
        QWidget* path = DojoProbe::path(w);
        QImage img(path->size(), QImage::Format_ARGB32_Premultiplied);
        path->render(&img);
    }
};

TEST(DojoWindow, StationCentres) {
    const auto five = DojoWindowScript::centres(5, 720, 360);
    // x runs from 80 to 720 - 80 in steps of 560 / 4 = 140. y climbs from 360 - 105 = 255 to 105
    // in steps of 37.5, and odd stations sit 18 lower: station 1 is 255 - 37.5 + 18 = 235.5.
    const QPointF want[] = {{80, 255}, {220, 235.5}, {360, 180}, {500, 160.5}, {640, 105}};
    ASSERT_EQ(five.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(five[i].x(), want[i].x()) << i;
        EXPECT_DOUBLE_EQ(five[i].y(), want[i].y()) << i;
    }
    // A single station has no step to divide by and stays at the starting point.
    const auto one = DojoWindowScript::centres(1, 900, 400);
    EXPECT_EQ(one[0], QPointF(80, 400 - 105));
    // 640 is 720 - 80, so a width of 100 is treated as 720. Station 1 is the last, at height 105,
    // and odd, hence the 18.
    EXPECT_EQ(DojoWindowScript::centres(2, 100, 100)[1], QPointF(640, 105 + 18));  // the minimum size
}

TEST(DojoWindow, StationsClicksAndRecords) {
    Clan c;
    five_buildings(c);
    c.port.economy_rec.gold = 0;
    OpenDojo d(c.port);
    std::vector<std::string> ids;
    for (const auto& s : d->stationen()) ids.push_back(s.id);
    // Sorted by id, not by insertion. The hover numbers below rely on it: 2 is schrein and 4 is
    // tor.
    EXPECT_EQ(ids, (std::vector<std::string>{"halle", "schmiede", "schrein", "teestube", "tor"}));
    // Without gold the click reports false and the level must not move.
    EXPECT_FALSE(d->klick_station("halle"));
    EXPECT_EQ(c.port.dojo_rec["halle"].level, 1);
    c.port.economy_rec.gold = c.port.dojo_rec["halle"].next_cost + 1;
    EXPECT_TRUE(d->klick_station("halle"));
    EXPECT_EQ(c.port.dojo_rec["halle"].level, 2);
    d.draw();
    // Three text lines for each of the five stations; an exact count also shows that a repaint
    // does not pile up old entries.
    EXPECT_EQ(DojoProbe::lines(d.w).size(), 3u * 5u);
    for (const auto& l : DojoProbe::lines(d.w)) {
        EXPECT_DOUBLE_EQ(l.breite, 120.0);
        EXPECT_FALSE(l.mitwachsend);
        // gemessen is the measured width, which has to fit into the 120 reserved for the line.
        EXPECT_LE(l.gemessen, l.breite) << l.text;
    }
    EXPECT_TRUE(DojoProbe::tooltip_box(d.w).isEmpty());
    // A building at its maximum: "Max" and two lines in the box.
    c.port.dojo_rec["schrein"].is_max = true;
    DojoProbe::set_hover(d.w, 2);
    d.draw();
    bool max_line = false;
    for (const auto& l : DojoProbe::lines(d.w)) max_line = max_line || l.text == "Max";
    EXPECT_TRUE(max_line);
    // Two lines of 22 plus 10 of margin make 54.
    EXPECT_DOUBLE_EQ(DojoProbe::tooltip_box(d.w).height(), 22.0 * 2 + 10);
    EXPECT_GT(DojoProbe::tooltip_box(d.w).left(), d->stationen()[2].mitte.x());
    // The last station's box would cross the right edge: it flips to the left.
    DojoProbe::set_hover(d.w, 4);
    d.draw();
    // On the flipped side the box ends 32 before the station's centre.
    EXPECT_DOUBLE_EQ(DojoProbe::tooltip_box(d.w).right(), d->stationen()[4].mitte.x() - 32.0);
}

TEST(DojoWindow, KeysAndPointer) {
    Clan c;
    five_buildings(c);
    c.port.economy_rec.gold = 10000;
    OpenDojo d(c.port);
    QWidget* pfad = DojoProbe::path(d.w);
    QTest::keyClick(pfad, Qt::Key_Return);
    EXPECT_TRUE(c.port.commands.empty());  // nothing highlighted yet
    QTest::keyClick(pfad, Qt::Key_Right);
    // With nothing highlighted, a step forward starts at the first station.
    EXPECT_EQ(DojoProbe::hover(d.w), 0);
    QTest::keyClick(pfad, Qt::Key_Left);
    EXPECT_EQ(DojoProbe::hover(d.w), 4);  // wraps
    // Up is tried from the empty state, where a step back starts at the last station, 4.
    DojoProbe::clear_hover(d.w);
    QTest::keyClick(pfad, Qt::Key_Up);
    EXPECT_EQ(DojoProbe::hover(d.w), 4);
    QTest::keyClick(pfad, Qt::Key_Space);
    EXPECT_EQ(c.port.commands.back(), "upgrade_dojo tor");
    // A click on a station buys it; one beside every station does nothing.
    const QPoint on = d->stationen()[1].mitte.toPoint() + QPoint(3, 3);
    QTest::mouseClick(pfad, Qt::LeftButton, {}, on);
    EXPECT_EQ(c.port.commands.back(), "upgrade_dojo schmiede");
    EXPECT_EQ(DojoProbe::hover(d.w), 1);
    // The commands are counted because a repeated purchase would leave the same last entry and go
    // unnoticed.
    const size_t before = c.port.commands.size();
    QTest::mouseClick(pfad, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(c.port.commands.size(), before);
}

TEST(DojoWindow, OneBuilding) {
    Clan c;
    qv::sim::DojoBuildingSnapshot b;
    // The other fields keep their defaults; no price or effect text is needed to place a station.
    b.max_level = 3;
    c.port.dojo_rec["tor"] = b;
    OpenDojo d(c.port);
    ASSERT_EQ(d->stationen().size(), 1u);
    EXPECT_DOUBLE_EQ(d->stationen()[0].mitte.x(), 80.0);
    // The height comes from the widget as laid out, so the check holds at whatever size the window
    // opens.
    EXPECT_DOUBLE_EQ(d->stationen()[0].mitte.y(), DojoProbe::path(d.w)->height() - 105.0);
}

}  // namespace
