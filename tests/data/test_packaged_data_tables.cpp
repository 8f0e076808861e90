// The packaged data as the simulation loads it: the data tables accept every
// file and build what the rules look up.
#include <gtest/gtest.h>

#include <string>

#include "packaged_data.h"
#include "platform/folder_data_source.h"
#include "sim/data_tables.h"

namespace qv::datatest {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST(PackagedDataTables, LoadWithoutAnyError) {
    platform::FolderDataSource source(QV_SOURCE_DIR);
    sim::MemoryLogSink log;
    sim::DataTables tables(source, log);
    EXPECT_TRUE(tables.is_valid());
    EXPECT_TRUE(log.errors.empty()) << "messages of the data tables:" << joined(log.errors);

    // What the loader builds from the files.
    std::size_t pack_heroes = 0;
    for (const std::string& pack : pack_file_names()) pack_heroes += list_or_empty(at_path(data_file("dlc/" + pack), "heroes")).size();
    EXPECT_EQ(tables.hero_list().size(), list_or_empty(at_path(heroes_file(), "heroes")).size() + pack_heroes);
    EXPECT_EQ(tables.starter_heroes().size(), 3u);
    EXPECT_EQ(tables.league_count(), 5);
    for (int64_t i = 0; i < tables.league_count(); ++i) {
        EXPECT_FALSE(tables.foe_archetypes_for(tables.league_at(i)).empty()) << "league " << i << " draws no archetype";
    }
    EXPECT_EQ(tables.equipment_slot_ids(), (std::vector<std::string>{"armor", "blade", "guard", "sandals", "talisman"}));
    for (const std::string& slot : tables.equipment_slot_ids()) {
        ASSERT_EQ(tables.tier_count(slot), tables.bi("equipment/tiers", 0)) << "slot " << slot;
        EXPECT_EQ(tables.tier(slot, 0).cost, 0) << "slot " << slot << ": the first tier is owned from the start";
        EXPECT_GT(tables.tier(slot, 1).cost, 0) << "slot " << slot << ": buying the next tier costs gold";
    }
    // The tiers reach the last material, so every weapon colour is shown.
    EXPECT_EQ(tables.tier("blade", tables.tier_count("blade") - 1).material_index, 4);
    EXPECT_EQ(tables.dojo_building_ids(), (std::vector<std::string>{"halle", "schmiede", "schrein", "teestube", "tor"}));
    EXPECT_EQ(tables.achievement_list().size(), list_or_empty(at_path(achievements_file(), "achievements")).size());
    // The free heroes cost nothing once loaded, whatever their listed price.
    for (const char* id : {"dust_scout", "crimson_warlord", "white_wolf_oni"}) {
        const auto& hero = tables.hero_by_id(id);
        EXPECT_EQ(hero.value("unlock_cost", -1), 0) << id;
        EXPECT_FALSE(hero.contains("requires")) << id;
    }
}

}  // namespace
}  // namespace qv::datatest
