// Writes the benchmarks' mid-game fixture save: a fixed seed played on the
// packaged data with a simple player (recruits, equipment, dojo, worn loot)
// until the game stands in league index 2 or later with a party of four and
// the inventory and stash full. The image is printed as the save file is
// (full precision, keys sorted) and stamped with FIXTURE_UNIX_SECONDS.
//
//   make_bench_fixture [output path]   (default: the committed fixture)
//
// Exit code 0 when the conditions were reached and the file written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/durable_file.h"
#include "sim/balance_paths.h"
#include "sim/json_writer.h"

namespace {

using qv::bench::SimCore;
using qv::sim::StateJson;

constexpr int64_t SEED = 90210;
constexpr double CHUNK_SECONDS = 30.0;
constexpr double MAX_SECONDS = 72.0 * 3600.0;

void cmd(SimCore& c, const char* name, StateJson args) { c.apply_input(name, args); }

// Each party hero wears the highest grade free piece of every kind it has none of.
void wear_best(SimCore& c) {
    for (const auto& hero : c.party) {
        for (std::string_view kind : SimCore::ARTEN) {
            bool has = false;
            int64_t best = -1;
            for (std::size_t i = 0; i < c.loot.size(); ++i) {
                const auto& p = c.loot[i];
                if (p.art != kind) continue;
                if (p.held == hero.hero_id) has = true;
                if (p.held.empty() && (best < 0 || p.grad > c.loot[static_cast<std::size_t>(best)].grad))
                    best = static_cast<int64_t>(i);
            }
            if (!has && best >= 0) cmd(c, "equip_loot", StateJson::array({best, hero.hero_id}));
        }
    }
}

void spend(SimCore& c) {
    for (std::size_t i = 0; i < c.party.size(); ++i) {
        if (c.party[i].out) cmd(c, "revive_hero", StateJson::array({static_cast<int64_t>(i)}));
    }
    cmd(c, "recruit_next_hero", StateJson::array());
    for (const std::string& slot : c.d.equipment_slot_ids()) cmd(c, "buy_equipment", StateJson::array({slot}));
    for (const std::string& b : c.d.dojo_building_ids()) cmd(c, "upgrade_dojo", StateJson::array({b}));
    wear_best(c);
    // The player farms league index 2 (the third league) instead of pushing on.
    if (c.league > 2) cmd(c, "travel_to", StateJson::array({2, 1}));
    // Free pieces go to the stash while it has room, so drops refill the inventory.
    if (static_cast<int64_t>(c.loot.size()) == c.d.bi(qv::sim::bal::INVENTORY_SLOTS)) {
        for (int64_t i = static_cast<int64_t>(c.loot.size()) - 1; i >= 0; --i) {
            if (static_cast<int64_t>(c.stash.size()) >= c.lager_deckel()) break;
            const auto& p = c.loot[static_cast<std::size_t>(i)];
            if (p.held.empty() && !p.locked) cmd(c, "store_loot", StateJson::array({i, p.uid}));
        }
    }
}

bool done(const SimCore& c) {
    return c.league >= 2 && c.party.size() == 4 &&
           static_cast<int64_t>(c.loot.size()) == c.d.bi(qv::sim::bal::INVENTORY_SLOTS) &&
           static_cast<int64_t>(c.stash.size()) == c.lager_deckel();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : QV_BENCH_FIXTURE;
    qv::bench::Env env;
    auto core = env.core();
    SimCore& c = *core;
    if (!c.d.is_valid()) {
        std::fprintf(stderr, "make_bench_fixture: packaged data invalid\n");
        return 1;
    }
    c.debug_reset(SEED);
    c.apply_input("set_boss_hold", StateJson::array({false}));
    double played = 0.0;
    int64_t chunks = 0;
    while (!done(c) && played < MAX_SECONDS) {
        c.fast_forward(CHUNK_SECONDS);
        played += CHUNK_SECONDS;
        spend(c);
        if (++chunks % 120 == 0) {
            std::fprintf(stderr, "%6.2f h: league %lld best %lld party %zu loot %zu stash %zu gold %lld\n",
                         played / 3600.0, static_cast<long long>(c.league), static_cast<long long>(c.best_league),
                         c.party.size(), c.loot.size(), c.stash.size(), static_cast<long long>(c.gold));
            if (getenv("QV_FX_DEBUG")) {
                std::fprintf(stderr, "  wave %lld enc %lld foes %zu paused %d hold %d pending %d kills %lld deaths %lld\n",
                    (long long)c.wave, (long long)c.encounter_in_wave, c.foes.size(), c._paused, c.boss_halten,
                    c.starter_selection_pending, (long long)c.kills, (long long)c.deaths);
                for (auto& h : c.party) std::fprintf(stderr, "  %s lvl %lld hp %.1f out %d lives %lld down %.1f\n", h.hero_id.c_str(), (long long)h.level, h.hp, h.out, (long long)h.lives, h.down);
                for (auto& f : c.foes) std::fprintf(stderr, "  foe %s hp %.1f/%.1f boss %d\n", f.name.c_str(), f.hp, f.hp_max, f.is_boss);
            }
        }
    }
    if (!done(c)) {
        std::fprintf(stderr, "make_bench_fixture: conditions not reached after %.0f s\n", played);
        return 1;
    }
    const std::string text = qv::sim::write_json_full_precision(c.to_save());
    const auto written = qv::platform::write_file_durably(out, text);
    if (!written) {
        std::fprintf(stderr, "make_bench_fixture: %s\n", written.reason.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes after %.2f simulated hours (league %lld, party %zu, loot %zu, stash %zu, tick %lld)\n",
                out.c_str(), text.size(), played / 3600.0, static_cast<long long>(c.league), c.party.size(),
                c.loot.size(), c.stash.size(), static_cast<long long>(c.sim_tick));
    return 0;
}
