// The packaged cosmetics catalogue against the baked package: every skin's
// sprites have all five sheets, every pet and backdrop picture exists, and
// both languages name every entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/cosmetics.h"
#include "view/assets.h"

namespace qv::services {
namespace {

TEST(PackagedCosmetics, EveryEntryNamesBakedArtAndBothNames) {
    Cosmetics::setup({QV_PACKAGE_DIR, {}, [] { return int64_t(1000); }, [] { return 1e7; }});
    for (std::string_view section : {Cosmetics::SKINS, Cosmetics::KULISSEN, Cosmetics::HAUSTIERE, Cosmetics::FARBEN}) {
        const auto list = Cosmetics::entries(section);
        ASSERT_GE(list.size(), 3u) << section;
        for (std::size_t i = 1; i < list.size(); ++i) {
            const CosmeticsEntry& e = list[i];
            EXPECT_FALSE(e.name.empty() || e.name_en.empty()) << e.id;
            EXPECT_EQ(Cosmetics::locked_reason(section, e), "") << e.id;
            for (const auto& [hero, sprite] : e.figur) EXPECT_EQ(Cosmetics::skin_sprite_for(e, hero), sprite) << e.id;
            if (!e.bild.empty()) {
                EXPECT_TRUE(Cosmetics::packaged_exists(e.bild)) << e.bild;
            }
            if (!e.walk_sprite.empty()) {
                EXPECT_TRUE(Cosmetics::packaged_exists(e.walk_sprite)) << e.walk_sprite;
            }
        }
    }
    // Skins locked by play time and by level, one for every hero and one for a single hero.
    bool by_time = false, by_level = false, every = false, single = false;
    for (const auto& e : Cosmetics::entries(Cosmetics::SKINS)) {
        by_time = by_time || Cosmetics::acquisition(e) == "spielzeit";
        by_level = by_level || Cosmetics::acquisition(e) == "level";
        every = every || (e.id != "standard" && e.gilt_fuer == "alle");
        single = single || e.gilt_fuer != "alle";
    }
    EXPECT_TRUE(by_time && by_level && every && single);
    EXPECT_EQ(Cosmetics::entries(Cosmetics::HAUSTIERE).size(), 3u);
    Cosmetics::setup({});
}

}  // namespace
}  // namespace qv::services
