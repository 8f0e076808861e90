// Home and the wardrobe over the real game from the mid-game save: the
// chips read the views, each next step and quick jump opens its window,
// and "Use" on a free look writes the choice file; no command is sent while
// a tick runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>

#include "midgame_game.h"
#include "services/cosmetics.h"
#include "sim/sim_api.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"
#include "ui/world/world_windows.h"
#include "view/assets.h"

using namespace qv;

namespace {

// A mid-game save with the window layer wired on top of it. The constructor sets the asset root,
// lends the game's port to the windows through the context and registers the hero and world
// openers; the destructor takes these down again, because they are set through static calls and
// would carry over into later tests. The base class owns the game, so port and sim exist before
// the constructor body runs and still exist while the windows are deleted.
struct LiveHome : fixtures::MidgameGame {
    std::optional<ui::WindowContextScope> context;
    LiveHome() {
        view::Assets::set_root(QV_PACKAGE_DIR);
        ui::WindowContext c;
        c.sim = port.get();
        // Held in an optional so that the destructor can end the scope at a chosen point, after
        // the windows are gone.
        context.emplace(std::move(c));
        ui::HeroWindows::register_openers();
        ui::WorldWindows::register_openers();
    }
    ~LiveHome() {
        // Closing one window may take others with it: guarded deletes.
        QList<QPointer<QWidget>> open;
        // The list is complete before the first delete. Windows are picked by the "_window" ending
        // of their object name, so a window named otherwise stays open past the test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().endsWith("_window")) open.append(w);
        // A QPointer turns null when its widget dies, and deleting null does nothing, so a window
        // that went down with another one is skipped.
        for (const QPointer<QWidget>& w : open) delete w.data();
        QApplication::processEvents();
        // An empty function replaces each opener, so a later test in this process does not reach
        // one registered here.
        for (const char* d : {"map", "roster", "dojo", "progression", "skills", "inventory", "journal", "home", "cosmetics"})
            ui::WindowOpeners::set_opener(d, {});
        ui::HeroWindows::set_cosmetics_opener({});
        context.reset();
        view::Assets::set_root({});
    }
    // Steps the game in quarter seconds and handles UI events between steps. A quarter is exact in
    // binary, so play(2.0) makes eight steps and play(1.0) four.
    void play(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            sim->frame_step(0.25);
            QApplication::processEvents();
            // Looked at after each step and its events. A failed ASSERT leaves play() but not the
            // test that called it; the test is still marked as failed.
            ASSERT_EQ(sim->core().eingaben_im_takt, 0);
        }
    }
};

QString chip(QWidget& w, const char* caption) {
    QWidget* c = w.findChild<QWidget*>(QStringLiteral("HomeChip_") + caption);
    auto* v = c ? c->findChild<QLabel*>("HomeChipValue") : nullptr;
    return v ? v->text() : "<none>";
}

}  // namespace

TEST(HomeLive, ChipsReadTheViewsAndEveryJumpOpensItsWindow) {
    LiveHome g;
    ui::HomeWindow* home = ui::HomeWindow::oeffnen(nullptr, *g.port);
    ASSERT_NE(home, nullptr);
    // The game is not stepped between opening Home and taking these snapshots, so chips and
    // expected texts describe the same state.
    const sim::WorldSnapshot world = g.sim->world();
    const sim::EconomySnapshot eco = g.sim->economy();
    EXPECT_EQ(chip(*home, "Gold").toStdString(), "● " + ui::Texts::compact(eco.gold));
    EXPECT_EQ(chip(*home, "Wave").toStdString(),
              std::to_string(world.wave) + "/" + std::to_string(world.waves_per_league));
    EXPECT_EQ(chip(*home, "Record").toStdString(),
              std::to_string(world.best_league_no) + "-" + std::to_string(world.best_wave_no));
    EXPECT_EQ(chip(*home, "Battle").toStdString(),
              "D: " + ui::HomeWindow::grouped(world.deaths) + " · K: " + ui::HomeWindow::grouped(eco.kills_total));
    EXPECT_EQ(chip(*home, "Playtime").toStdString(), ui::HomeWindow::playtime_text(eco.playtime));
    EXPECT_EQ(home->findChildren<QLabel*>("HomeHeroName").size(), qsizetype(g.sim->party().size()));

    // Every next step and quick jump opens a window of its own kind; Home stays.
    const std::map<std::string, QString> kinds = {{"skills", "skills_window"},   {"progression", "progression_window"},
                                                  {"dojo", "dojo_window"},       {"inventory", "inventory_window"},
                                                  {"roster", "roster_window"},   {"map", "map_window"},
                                                  {"leaderboard", "market_window"}};
    ASSERT_EQ(home->_hint_buttons.size(), 3u);
    // The targets are copied out as strings first, so the loop does not need the buttons once
    // windows start to open. "map" and "dojo" may repeat a hint's target; the jump must then still
    // return the right window.
    std::vector<std::string> keys;
    for (const auto& b : home->_hint_buttons) keys.push_back(b->property("target").toString().toStdString());
    keys.push_back("map");
    keys.push_back("dojo");
    for (const std::string& key : keys) {
        QWidget* w = home->open_target(key);
        ASSERT_NE(w, nullptr) << key;
        // at() throws for a key without an entry, so a hint with an unlisted target fails the
        // test. "leaderboard" expects the market window, since it is a section there.
        EXPECT_EQ(w->objectName(), kinds.at(key)) << key;
        EXPECT_NE(w, home);
    }
    EXPECT_EQ(ui::AuxWindowLayout::find_open<ui::HomeWindow>(), home);
    g.play(2.0);
}

TEST(HomeLive, UseOnAFreeLookWritesTheChoiceFile) {
    LiveHome g;
    // The choice file goes into a temporary directory, which is removed when the test ends.
    QTemporaryDir user;
    services::Cosmetics::setup({QV_PACKAGE_DIR, user.path().toStdString(), {}, {}});
    const auto party = g.sim->party();
    ASSERT_FALSE(party.empty());
    auto* w = ui::WardrobeWindow::oeffnen(nullptr, party.front().hero_id);
    ASSERT_NE(w, nullptr);
    QPushButton* use = nullptr;
    // There is no break, so the last enabled button with a matching card key is taken.
    for (QPushButton* b : w->findChildren<QPushButton*>("WardrobeUse"))
        if (b->property(ui::MenuStyle::KARTE).toString().startsWith("faehigkeitsfarben/") && b->isEnabled()) use = b;
    ASSERT_NE(use, nullptr);
    // Read before the click, so the later comparison does not depend on the button outliving it.
    const QString key = use->property(ui::MenuStyle::KARTE).toString();
    use->click();
    QApplication::processEvents();
    EXPECT_EQ("faehigkeitsfarben/" + QString::fromStdString(services::Cosmetics::selected(services::Cosmetics::FARBEN)), key);
    EXPECT_TRUE(std::filesystem::exists(user.path().toStdString() + "/kosmetik.cfg"));
    g.play(1.0);
    // Drops the path to the temporary directory before that directory is deleted.
    services::Cosmetics::setup({});
}
