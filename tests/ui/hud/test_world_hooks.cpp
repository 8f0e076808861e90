// The HUD's ways into the world windows over a scripted game: the hub's
// Cosmetics row opens the wardrobe on the first party hero (nothing without
// a party), the chronicle rows open one journal, and the settings menu's
// Home row opens one Home window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <optional>

#include "hud_support.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"
#include "ui/world/journal_window.h"
#include "ui/world/world_windows.h"

using namespace qv;

namespace {

// A running HUD over a scripted port, with the window context and the openers the menu rows go
// through. Both outlive a single window, so the destructor takes them back before the next test.
struct WorldRig {
    hud_test::HudRig r;
    std::optional<ui::WindowContextScope> context;
    WorldRig() {
        r.start();
        // Copies the context in force and changes only sim, so its other fields are kept.
        ui::WindowContext c = ui::WindowContext::get();
        c.sim = &r.port;
        context.emplace(std::move(c));
        ui::HeroWindows::register_openers();
        ui::WorldWindows::register_openers();
    }
    ~WorldRig() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().endsWith("_window")) w->deleteLater();
        // deleteLater() only posts an event. Delivering it here destroys the windows while the
        // port they were opened on and the context still exist; r goes after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char* d : {"map", "roster", "dojo", "progression", "skills", "inventory", "journal", "home", "cosmetics"})
            ui::WindowOpeners::set_opener(d, {});
        ui::HeroWindows::set_cosmetics_opener({});
        context.reset();
    }
    template <class W>
    static int count() {
        int n = 0;
        // A window on its way out can still be a top-level widget, so those marked w2_closing are
        // left out; otherwise a closed and reopened window could count as two.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<W*>(w) && !w->property("w2_closing").toBool()) ++n;
        return n;
    }
};

}  // namespace

TEST(WorldHooks, CosmeticsRowOpensTheWardrobeOnTheFirstPartyHero) {
    WorldRig m;
    m.r.port.party_list.clear();
    m.r.hud->_on_menu_pick("open:cosmetics");
    EXPECT_EQ(WorldRig::count<ui::WardrobeWindow>(), 0);

    sim::PartySnapshot a, b;
    a.slot = 0;
    a.hero_id = "crimson_ronin";
    b.slot = 1;
    b.hero_id = "blossom_ghost";
    m.r.port.party_list = {a, b};
    m.r.hud->_on_menu_pick("open:cosmetics");
    auto* w = ui::AuxWindowLayout::find_open<ui::WardrobeWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->hero_id(), "crimson_ronin");
    // The id is read through the window's own hero_id(), not through a Qt property of that name.
    EXPECT_FALSE(w->property("hero_id").isValid());
    m.r.hud->_on_menu_pick("open:cosmetics");
    EXPECT_EQ(WorldRig::count<ui::WardrobeWindow>(), 1);
}

TEST(WorldHooks, ChronicleAndHomeRowsOpenOneWindowEach) {
    WorldRig m;
    m.r.hud->_on_menu_pick("chronicle");
    m.r.hud->_on_menu_pick("chronicle");
    EXPECT_EQ(WorldRig::count<ui::JournalWindow>(), 1);

    auto* panel = qobject_cast<ui::MenuPanel*>(m.r.hud->_open_settings_at_button());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(std::any_of(panel->_rows.begin(), panel->_rows.end(), [](const auto& row) { return row.id == "w2:home"; }));
    panel->_w2_pick("w2:home");
    QApplication::processEvents();
    EXPECT_EQ(WorldRig::count<ui::HomeWindow>(), 1);
    auto* home = ui::AuxWindowLayout::find_open<ui::HomeWindow>();
    ASSERT_NE(home, nullptr);
    // The counter is read after events have run, so the rebuild below is told apart from those of
    // opening: built + 1 means the second request rebuilt the same window once and made no new
    // one.
    const int built = home->_rebuilds;
    // The header's Home entry goes the same way: the one window, rebuilt.
    ui::WindowOpeners::oeffnen("home", m.r.rig.main.get());
    EXPECT_EQ(WorldRig::count<ui::HomeWindow>(), 1);
    EXPECT_EQ(home->_rebuilds, built + 1);
}
