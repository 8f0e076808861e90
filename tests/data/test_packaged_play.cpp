// What the self-checks require of the packaged data that only shows in play:
// a core over the packaged files, started with the seed each check uses,
// must be able to fill its party, feel an equipped blade, build every dojo
// building, march to its line and take the first card of every kind. A
// balance edit that breaks one of these fails here, naming the value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "packaged_data.h"
#include "platform/folder_data_source.h"
#include "sim/balance_paths.h"
#include "sim/sim_core.h"

namespace qv::datatest {
namespace {

using sim::HeroRecord;
using sim::SimCore;

struct Packaged {
    platform::FolderDataSource source{QV_SOURCE_DIR};
    sim::MemoryLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env{source, log, clock};

    // A core reset with a check's seed: the starter party, the first wave.
    std::unique_ptr<SimCore> core(int64_t seed) {
        auto c = std::make_unique<SimCore>(env);
        EXPECT_TRUE(c->d.is_valid()) << (log.errors.empty() ? "" : log.errors.front());
        c->debug_reset(seed);
        return c;
    }
};

int64_t recruit_until(SimCore& core, std::size_t size) {
    int64_t recruited = 0;
    while (core.party.size() < size && core.recruit_next_hero()) ++recruited;
    return recruited;
}

std::size_t max_party(const SimCore& core) {
    return static_cast<std::size_t>(std::max<int64_t>(0, core.d.bi(sim::bal::PARTY_MAX_SIZE)));
}

// The stalemate check starts with exactly three heroes, and the real start
// party holds every starter the party has room for.
TEST(PackagedPlay, TheStarterPartyHoldsTheThreeStarters) {
    Packaged p;
    auto core = p.core(20261104);
    EXPECT_EQ(core->party.size(), std::min<std::size_t>(core->d.starter_heroes().size(), max_party(*core)));
    EXPECT_EQ(core->party.size(), 3u) << "data/heroes.json: three starters must start together";
}

// With 10 million gold a fresh game recruits in list order until its party is
// full; a level-100 party that reached the last league recruits one more to
// the bench with a billion.
TEST(PackagedPlay, RecruitingFillsThePartyAndTheBench) {
    Packaged p;
    for (int64_t seed : {int64_t{20260820}, int64_t{4251}}) {
        auto core = p.core(seed);
        core->gold = 10'000'000;
        recruit_until(*core, max_party(*core));
        EXPECT_EQ(core->party.size(), max_party(*core))
            << "data/heroes.json: the next recruits of a fresh game cost more than 10 million gold together (seed " << seed
            << ")";
    }
    auto core = p.core(20260912);
    core->gold = 1'000'000'000;
    core->best_league = core->d.league_count() - 1;
    for (HeroRecord& h : core->party) h.level = 100;
    recruit_until(*core, max_party(*core));
    ASSERT_EQ(core->party.size(), max_party(*core));
    const std::size_t unlocked = core->unlocked.size();
    EXPECT_TRUE(core->recruit_next_hero()) << "data/heroes.json: no hero is left for the bench of a full party";
    EXPECT_EQ(core->unlocked.size(), unlocked + 1);
    EXPECT_EQ(core->bench.size(), 1u);
}

// An equipped blade with bonus 0.25 raises a starter's damage by more than a
// fifth.
TEST(PackagedPlay, AnEquippedBladeIsFelt) {
    Packaged p;
    auto core = p.core(4251);
    ASSERT_FALSE(core->party.empty());
    const std::string hero = core->party[0].hero_id;
    core->loot.clear();
    sim::LootItem blade;
    blade.art = "blade";
    blade.grad = 0;
    blade.bonus = 0.25;
    core->loot.push_back(blade);
    const double before = core->hero_damage(core->party[0]);
    ASSERT_TRUE(core->lege_loot_an(0, hero));
    const double after = core->hero_damage(core->party[0]);
    EXPECT_GT(after, 1.2 * before) << "a blade of bonus 0.25 moves the damage only from " << before << " to " << after;
}

// Every dojo building changes something at level 10, and with 100 million
// gold the building at sorted place i can be raised i + 1 times.
TEST(PackagedPlay, EveryDojoBuildingWorksAndCanBeBuilt) {
    Packaged p;
    const std::vector<std::string> ids = p.core(4251)->d.dojo_building_ids();
    ASSERT_GE(ids.size(), 3u);
    for (const std::string& id : ids) {
        auto core = p.core(4251);
        const HeroRecord& h = core->party.at(0);
        auto values = [&] {
            return std::vector<double>{core->hero_hp_max(h),   core->hero_damage(h),   core->hero_cooldown(h),
                                       core->_dojo_flat(id),   core->_dojo_bonus(id),  core->_dojo_bonus_for(h, id)};
        };
        const std::vector<double> before = values();
        core->dojo_levels[id] = 10;
        core->_refresh_hp();
        const std::vector<double> after = values();
        bool moved = false;
        for (std::size_t i = 0; i < before.size(); ++i) moved = moved || std::abs(after[i] - before[i]) > 0.0001;
        EXPECT_TRUE(moved) << "data/balance.json: \"dojo/buildings/" << id << "\" changes nothing at level 10";
    }
    auto core = p.core(20260820);
    core->gold = 100'000'000;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (std::size_t k = 0; k <= i; ++k) {
            EXPECT_TRUE(core->upgrade_dojo(ids[i])) << "data/balance.json: \"dojo/buildings/" << ids[i] << "\" level " << k + 1
                                                    << " cannot be built (gold " << core->gold << ")";
        }
        EXPECT_EQ(core->dojo_levels[ids[i]], static_cast<int64_t>(i + 1));
    }
}

// The opening march starts at "field/hero_start", covers more than 10 units
// in 3 s, stops at "field/hero_anchor" and stays there.
TEST(PackagedPlay, TheOpeningMarchReachesTheLineAndHolds) {
    Packaged p;
    auto core = p.core(4249);
    ASSERT_FALSE(core->party.empty());
    const double start = core->d.b(sim::bal::FIELD_HERO_START_AMBUSH);
    const double anchor = core->d.b(sim::bal::FIELD_HERO_ANCHOR);
    EXPECT_NEAR(core->party[0].x, start, 0.01);
    core->fast_forward(3.0);
    const double marched = core->party[0].x;
    EXPECT_GT(marched, start + 10.0) << "the first hero walked only to " << marched << " in 3 s";
    EXPECT_LE(marched, anchor + 0.01);
    core->fast_forward(20.0);
    EXPECT_GE(core->party[0].x, marched - 0.01) << "the first hero fell back from " << marched;
}

// The reinforcement check finds, within 60 encounters of wave 3, one with two
// foes and planned reinforcements, which arrive once the foes are thinned to
// the threshold and only once. The focus check finds two foes within 20
// encounters of the first wave.
TEST(PackagedPlay, WavesOfferReinforcementsAndSeveralFoes) {
    Packaged p;
    auto core = p.core(6);
    core->wave = 3;
    core->_spawn_wave();
    while ((core->foes.size() < 2 || !core->_reinforcements_planned) && core->encounter_in_wave < 60) {
        core->encounter_in_wave += 1;
        core->_spawn_wave();
    }
    ASSERT_TRUE(core->foes.size() >= 2 && core->_reinforcements_planned)
        << "data/balance.json: no encounter of wave 3 plans reinforcements (\"reinforcements/ab_welle\", \"reinforcements/chance\")";
    auto thin_and_tick = [&] {
        const double threshold = static_cast<double>(core->_wave_initial_foes) * core->d.b(sim::bal::REINFORCEMENTS_SCHWELLE);
        while (!core->foes.empty() && static_cast<double>(core->foes.size()) > threshold) core->foes.pop_back();
        for (HeroRecord& h : core->party) h.cooldown = 99.0;
        const std::size_t before = core->foes.size();
        for (int i = 0; i < 3; ++i) core->tick(0.01);
        return std::pair{before, core->foes.size()};
    };
    const auto [thinned, reinforced] = thin_and_tick();
    EXPECT_GT(reinforced, thinned) << "no reinforcements arrived (" << thinned << " -> " << reinforced << ")";
    const auto [again, after] = thin_and_tick();
    EXPECT_EQ(after, again) << "reinforcements came twice in one encounter";

    auto focus = p.core(4246);
    int tries = 0;
    while (focus->foes.size() < 2 && tries < 20) {
        focus->encounter_in_wave += 1;
        focus->_spawn_wave();
        ++tries;
    }
    EXPECT_GE(focus->foes.size(), 2u) << "data/leagues.json: the first league never fields two foes in 20 encounters";
}

// A level-1 starter may take the first card of every item kind, and a
// foreign kind is refused; the single heal is cheaper than the party heal.
TEST(PackagedPlay, FirstCardsAndHealPrices) {
    Packaged p;
    auto core = p.core(4251);
    ASSERT_FALSE(core->party.empty());
    core->party[0].cards = 99;
    EXPECT_FALSE(core->take_card(0, "gibtsnicht"));
    for (std::string_view kind : SimCore::ARTEN) {
        EXPECT_TRUE(core->take_card(0, std::string(kind))) << "a level-1 starter cannot take a first \"" << kind << "\" card";
    }
    auto heal = p.core(4247);
    EXPECT_GT(heal->heal_focus_cost(), 0);
    EXPECT_LT(heal->heal_focus_cost(), heal->heal_wave_cost());
}

}  // namespace
}  // namespace qv::datatest
