/*
 * Checks the lookups from a spell's kind to an effect id, and from that id to its family, frame
 * pictures and sound. The id ties them together: its prefix names the family, which is also a
 * folder in the frame path. The calls are static and need no fixture or files, since paths are
 * compared only as text.
 */
#include "view/spell_vfx_catalog.h"

#include <gtest/gtest.h>

#include <set>

using qv::view::SpellVfxCatalog;

TEST(SpellVfxCatalog, IdsAndFamilies) {
    auto ids = SpellVfxCatalog::ids();
    // Asserted so that the loop below runs only with i / 5 between 0 and 3.
    ASSERT_EQ(ids.size(), 20u);
    // The set drops duplicates, so an id listed twice would make it smaller than 20.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 20u);
    // Five per family, in the order of FAMILIES.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(SpellVfxCatalog::family(ids[i]), SpellVfxCatalog::FAMILIES()[i / 5]) << ids[i];
    // The family ends at the first underscore, so later ones stay out of it; without an underscore
    // it is empty.
    EXPECT_EQ(SpellVfxCatalog::family("ground_lava_rift"), "ground");
    EXPECT_EQ(SpellVfxCatalog::family("nounderscore"), "");
    EXPECT_EQ(SpellVfxCatalog::family(""), "");
}

TEST(SpellVfxCatalog, EffectForPower) {
    struct Case {
        const char* kind;
        // Picks one of five effects for "beam" and "ameya", wrapping in both directions: 5 gives
        // entry 0, while -1 and -6 both give entry 4, where C++'s own % would yield -1. Kinds such
        // as "ember_comet" keep one effect whatever the number.
        long long sequence;
        // Empty means the kind has no effect; "Beam" shows that matching is case-sensitive.
        const char* effect;
    };
    const Case cases[] = {
        {"beam", 0, "beam_fire"},       {"beam", 1, "beam_ice"},
        {"beam", 2, "beam_lightning"},  {"beam", 3, "beam_arcane"},
        {"beam", 4, "beam_holy"},       {"beam", 5, "beam_fire"},
        {"beam", -1, "beam_holy"},      {"ameya", 0, "comet_fire"},
        {"ameya", 2, "comet_star"},     {"ameya", 9, "comet_poison"},
        {"ameya", -6, "comet_poison"},  {"void_beam", 3, "beam_arcane"},
        {"moon_beam", 0, "beam_holy"},  {"ember_comet", 7, "comet_fire"},
        {"blizzard_ring", 0, "comet_ice"}, {"starfall", 0, "comet_star"},
        {"lotus_burst", 0, "comet_shadow"}, {"jade_comet", 0, "comet_poison"},
        {"feuer", 4, "shoot_fireball"}, {"frost", 0, "shoot_ice_shard"},
        {"thunder_lance", 0, "shoot_lightning_orb"}, {"spirit_orbs", 0, "shoot_poison_bubble"},
        {"shadow_blades", 0, "shoot_wind_blade"}, {"earth_breaker", 0, "ground_stone_spikes"},
        {"tidal_breaker", 0, "ground_earthquake"}, {"crystal_prison", 0, "ground_crystal_spines"},
        {"magma_breaker", 0, "ground_lava_rift"}, {"ice_spears", 0, "ground_ice_spikes"},
        {"iai", 0, ""},                 {"nagi", 3, ""},
        {"", 0, ""},                    {"Beam", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpellVfxCatalog::effect_for_power(c.kind, c.sequence), c.effect)
            << c.kind << " " << c.sequence;
}

TEST(SpellVfxCatalog, EffectForProjectileAndPaths) {
    EXPECT_EQ(SpellVfxCatalog::effect_for_projectile("feuer"), "shoot_fireball");
    EXPECT_EQ(SpellVfxCatalog::effect_for_projectile("frost"), "shoot_ice_shard");
    // With no sequence to choose by, "beam" gives the effect that effect_for_power has at 3, not
    // at 0.
    EXPECT_EQ(SpellVfxCatalog::effect_for_projectile("beam"), "beam_arcane");
    EXPECT_EQ(SpellVfxCatalog::effect_for_projectile("pfeil"), "");
    EXPECT_EQ(SpellVfxCatalog::effect_for_projectile(""), "");

    // Frame numbers are padded to two digits: 7 becomes 07, 23 stays as it is.
    EXPECT_EQ(SpellVfxCatalog::frame_path("comet_star", 7),
              "assets/vfx/g498/comet/comet_star/frame_07.png");
    EXPECT_EQ(SpellVfxCatalog::frame_path("beam_fire", 23),
              "assets/vfx/g498/beam/beam_fire/frame_23.png");
    // Unlike frames, sounds lie in one folder without a family level.
    EXPECT_EQ(SpellVfxCatalog::sfx_path("ground_ice_spikes"), "assets/audio/g498/ground_ice_spikes.wav");
}
