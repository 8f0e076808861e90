// The hero windows' equipment buttons open the real inventory window and
// carry out the callers' protocol on it: comparison hero, search emptied,
// type filter, rarity filter, selection, then the tab.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "../heroes/clan_support.h"
#include "../heroes/roster_probe.h"
#include "../heroes/skills_probe.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/skills_window.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using ui::RosterWindowProbe;
using clan_test::Clan;
using clan_test::OpenRoster;

namespace {

sim::LootView gear(int64_t index, std::string uid, std::string art, std::string held) {
    sim::LootView l;
    l.index = index;
    l.uid = std::move(uid);
    l.art = std::move(art);
    l.held = held;
    l.traeger = std::move(held);
    l.name = "Common";
    l.wert = 40;
    return l;
}

ui::WindowContext with_game(view::SimPort& port) {
    ui::WindowContext context;
    context.sim = &port;
    return context;
}

}  // namespace

TEST(HeroOpeners, BladeButtonAndPreviewOpenTheInventoryOnThePiece) {
    Clan c;
    c.port.loot_list = {gear(0, "11", "guard", ""), gear(1, "12", "blade", "crimson_ronin"), gear(2, "13", "ki", "")};
    const ui::WindowContextScope game(with_game(c.port));
    OpenRoster r(c.port, {1200, 780});
    RosterWindowProbe::ausruestung_oeffnen(r, "crimson_ronin", "blade");
    ui::InventoryWindow* inv = ui::AuxWindowLayout::find_open<ui::InventoryWindow>();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->_vergleich_held, "crimson_ronin");
    EXPECT_EQ(inv->type_filter()->currentIndex(), 1);
    EXPECT_EQ(inv->rarity_filter()->currentIndex(), 0);
    EXPECT_EQ(inv->auswahl(), 1);
    EXPECT_EQ(inv->filter(), "all");
    // The recorder keeps the order the window was told things in.
    const std::vector<std::string> want = {"oeffnen", "_vergleich_held crimson_ronin", "_suche", "_typ_filter 1",
                                           "_rarity_filter 0", "_auswahl 1", "_filter_setzen all"};
    EXPECT_EQ(ui::HeroWindows::stand_ins().inventory.calls, want);

    // Nothing worn of a kind: unassigned, that kind, nothing selected; the same window.
    inv->search_field()->setText("zzz");
    RosterWindowProbe::ausruestung_oeffnen(r, "crimson_ronin", "ki");
    EXPECT_EQ(ui::AuxWindowLayout::find_open<ui::InventoryWindow>(), inv);
    EXPECT_EQ(inv->filter(), "unassigned");
    EXPECT_EQ(inv->search_field()->text(), "");
    EXPECT_EQ(inv->type_filter()->currentIndex(), 3);
    EXPECT_EQ(inv->auswahl(), 2);  // the first shown piece

    // The equipment tray's preview of a worn piece, whatever tab was open.
    inv->_filter_setzen("stash");
    ui::HeroWindows::open_inventory(nullptr, 1);
    QTest::qWait(1);
    EXPECT_EQ(ui::AuxWindowLayout::find_open<ui::InventoryWindow>(), inv);
    EXPECT_EQ(inv->filter(), "all");
    EXPECT_EQ(inv->auswahl(), 1);
    delete inv;
}

TEST(HeroOpeners, SkillsEquipmentButtonSelectsTheWornPiece) {
    Clan c;
    c.port.loot_list = {gear(0, "11", "guard", ""), gear(1, "12", "ki", "crimson_ronin")};
    const ui::WindowContextScope game(with_game(c.port));
    ui::SkillsWindow skills(c.port);
    ui::SkillsWindowProbe::open_equipment(&skills, "crimson_ronin", "ki");
    ui::InventoryWindow* inv = ui::AuxWindowLayout::find_open<ui::InventoryWindow>();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->filter(), "all");
    EXPECT_EQ(inv->type_filter()->currentIndex(), 3);
    EXPECT_EQ(inv->auswahl(), 1);
    delete inv;
}
