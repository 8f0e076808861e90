// The clan, presets and dojo windows on the real game loaded from the
// mid-game save: recruit, deploy into slot 2, save a preset, change the
// party, apply the preset, and raise a dojo building with and without gold.
// No command may arrive during a tick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "services/translations.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/formation_presets_window.h"
#include "ui/heroes/hero_windows.h"
#include "ui/heroes/roster_window.h"
#include "view/assets.h"
#include "midgame_game.h"
#include "presets_probe.h"
#include "roster_probe.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;
using ui::RosterWindowProbe;

struct LiveGame : fixtures::MidgameGame {
    explicit LiveGame(int64_t gold) : MidgameGame(gold) {
        EXPECT_FALSE(loader.image.empty()) << "the mid-game save could not be read";
        view::Assets::set_root(QV_PACKAGE_DIR);
    }
    ~LiveGame() { view::Assets::set_root({}); }
    std::vector<std::string> party_ids() const {
        std::vector<std::string> out;
        for (const auto& p : sim->party()) out.push_back(p.hero_id);
        return out;
    }
};

TEST(ClanLive, RecruitDeployPresetsAndDojo) {
    // First look: the cheapest hero whose gate is open, and the dojo's first price.
    std::string recruit;
    int64_t cost = 0, dojo_price = 0;
    {
        LiveGame probe(0);
        for (const auto& e : probe.sim->roster())
            if (!e.unlocked && e.gate.ok && (recruit.empty() || e.unlock_cost < cost)) {
                recruit = e.hero_id;
                cost = e.unlock_cost;
            }
        dojo_price = probe.sim->dojo().begin()->second.next_cost;
    }
    ASSERT_FALSE(recruit.empty());
    LiveGame g(cost + dojo_price + 5);
    ASSERT_EQ(g.sim->party().size(), 4u);
    const int64_t level_before = g.sim->dojo().begin()->second.level;

    auto* clan = new ui::RosterWindow(*g.port);
    clan->setAttribute(Qt::WA_DeleteOnClose, false);
    clan->resize(1200, 780);
    clan->show();
    QApplication::processEvents();
    // Recruit: the party is full, so the hero goes to the bench.
    QTest::mouseClick(RosterWindowProbe::karten(clan).at(recruit).knopf, Qt::LeftButton);
    ASSERT_TRUE(g.sim->hero_details(recruit).has_value());
    EXPECT_EQ(RosterWindowProbe::karten(clan).at(recruit).knopf->text(), "To the front");
    EXPECT_EQ(g.sim->economy().gold, dojo_price + 5);
    // Deploy into slot 2.
    const std::string leaving = g.party_ids()[1];
    QTest::mouseClick(RosterWindowProbe::formation(clan)->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(RosterWindowProbe::swap_target_id(clan), leaving);
    QTest::mouseClick(RosterWindowProbe::karten(clan).at(recruit).knopf, Qt::LeftButton);
    ASSERT_EQ(g.party_ids()[1], recruit);
    EXPECT_EQ(RosterWindowProbe::karten(clan).at(leaving).knopf->text(), "To the front");
    const std::vector<std::string> saved = g.party_ids();

    // Save preset 0, change the party, apply the preset.
    auto* presets = new ui::FormationPresetsWindow(*g.port);
    presets->setAttribute(Qt::WA_DeleteOnClose, false);
    presets->show();
    QTest::mouseClick(qv::ui::FormationPresetsProbe::save_button(presets), Qt::LeftButton);
    EXPECT_EQ(qv::ui::FormationPresetsProbe::picker(presets)->itemText(0), "Formation 1 · Current");
    QTest::mouseClick(RosterWindowProbe::formation(clan)->buttons()[0], Qt::LeftButton);
    QTest::mouseClick(RosterWindowProbe::karten(clan).at(leaving).knopf, Qt::LeftButton);
    ASSERT_NE(g.party_ids(), saved);
    EXPECT_EQ(qv::ui::FormationPresetsProbe::picker(presets)->itemText(0), "Formation 1");  // the window followed formation_changed
    QTest::mouseClick(qv::ui::FormationPresetsProbe::apply_button(presets), Qt::LeftButton);
    EXPECT_EQ(qv::ui::FormationPresetsProbe::feedback(presets)->text(), "Formation applied.");
    EXPECT_EQ(g.party_ids(), saved);
    EXPECT_EQ(RosterWindowProbe::karten(clan).at(leaving).knopf->text(), "To the front");

    // The dojo: one level for the price, then none without gold.
    auto* dojo = new ui::DojoWindowScript(*g.port);
    dojo->setAttribute(Qt::WA_DeleteOnClose, false);
    dojo->show();
    QApplication::processEvents();
    const std::string first = dojo->stationen().front().id;
    EXPECT_TRUE(dojo->klick_station(first));
    EXPECT_EQ(g.sim->dojo().at(first).level, level_before + 1);
    EXPECT_FALSE(dojo->klick_station(first));
    EXPECT_EQ(g.sim->dojo().at(first).level, level_before + 1);
    EXPECT_EQ(g.sim->economy().gold, 5);

    // Levels kept across the party moves; nothing arrived during a tick.
    for (int i = 0; i < 40; ++i) g.sim->frame_step(0.05);
    QApplication::processEvents();
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
    for (const auto& p : g.sim->party()) EXPECT_EQ(RosterWindowProbe::karten(clan).count(p.hero_id), 1u);
    delete dojo;
    delete presets;
    delete clan;
}

}  // namespace

namespace {

// The dojo's effect lines come translated from the game, through the
// interface's catalogue: a language switch shows in the next snapshot.
TEST(ClanLive, DojoEffectFollowsTheLanguage) {
    qv::services::Translations catalogue;
    platform::FolderDataSource data{std::filesystem::path(QV_SOURCE_DIR)};
    sim::NullLogSink log;
    ASSERT_TRUE(catalogue.load(data, log));
    sim::FakeClock clock;
    sim::SimEnv env{data, log, clock, [&catalogue](std::string_view key) { return catalogue.translate(key); }};
    sim::SimAPI game(env);
    game.start();
    std::string english;
    for (const auto& [id, b] : game.dojo())
        if (b.effect_text.find("damage per level") != std::string::npos) english = id;
    ASSERT_FALSE(english.empty());
    catalogue.set_language("de");
    EXPECT_NE(game.dojo().at(english).effect_text.find("Schaden pro Stufe"), std::string::npos);
    catalogue.set_language("en");
    EXPECT_NE(game.dojo().at(english).effect_text.find("damage per level"), std::string::npos);
}

}  // namespace
