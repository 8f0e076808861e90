// The read views: every snapshot's keys and defaults on a fresh and on a
// played core, the party and bench listing, the dojo effect lines through a
// translation catalogue that may be wrong, the dojo picture tier and the
// harmony material.
#include <gtest/gtest.h>

#include "economy_support.h"
#include "sim/safe_format.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using econtest::Game;
using econtest::keys_of;
using Keys = std::vector<std::string>;

// Takes the list by value and returns the sorted copy, so the key lists below can be written in
// the order that reads best. The checks compare whole vectors, where order counts.
Keys sorted(Keys k) {
    std::sort(k.begin(), k.end());
    return k;
}

// Because whole lists are compared, a key that is added, removed or renamed in the view fails the
// test until this list follows. The same goes for the lists below.
const Keys PARTY_KEYS = sorted({"slot", "hero_id", "name", "class_id", "level", "xp", "xp_needed", "x", "ki",
                                "power_ready", "loot_arts", "loot_art", "cards", "card_blade", "card_guard", "card_ki",
                                "power_attack", "favours", "hp", "hp_max", "damage", "ki_rate", "attack_speed", "lives",
                                "lives_max", "is_down", "is_out", "revive_in"});
const Keys ECONOMY_KEYS = sorted({"gold", "honor", "tamahagane", "gems", "party_max", "honor_multiplier",
                                  "harmony_band", "harmony_multiplier", "harmony_material", "kills_total",
                                  "gold_earned", "heal_wave_cost", "hero_lives", "auto_revives", "auto_revive_cap",
                                  "next_revive_cost", "revive_uses", "revive_cost_ladder", "playtime", "honor_title",
                                  "honor_cap", "honor_equipment_bonus", "honor_dojo_bonus"});
const Keys WORLD_KEYS = sorted({"league_id", "league_name", "kanji", "tint", "league_index", "deaths", "wave_deaths",
                                "attempt_gold", "wave", "waves_per_league", "is_boss", "is_midboss",
                                "midboss_markers", "encounter", "encounter_event", "pacing_variant",
                                "encounters_per_wave", "league_count", "best_stage", "stage_now", "best_league_no",
                                "best_wave_no"});
const Keys EQUIPMENT_KEYS =
    sorted({"tier", "label", "value", "stat", "is_max", "next_cost", "next_value", "next_label"});
const Keys DOJO_KEYS = sorted({"level", "max_level", "effect", "effect_text", "per_level", "is_max", "next_cost"});
const Keys ROSTER_KEYS = sorted({"hero_id", "name", "class_id", "flavour", "favours_building", "favours", "unlocked",
                                 "in_party", "level", "cards", "unlock_cost", "gate"});
const Keys GATE_KEYS = sorted({"ok", "kind", "league", "league_name", "level_max"});

// Converts each view to JSON and compares its top-level keys. On a fresh core the party loop runs
// zero times, because even the listing with the bench is empty, so the party keys are really
// checked only by the played core.
void expect_keys(const SimCore& c) {
    for (const PartySnapshot& p : c.party_snapshot(true)) EXPECT_EQ(keys_of(StateJson(p)), PARTY_KEYS);
    EXPECT_EQ(keys_of(StateJson(c.economy_snapshot())), ECONOMY_KEYS);
    EXPECT_EQ(keys_of(StateJson(c.world_snapshot())), WORLD_KEYS);
    const StateJson equipment = c.equipment_snapshot();
    EXPECT_EQ(keys_of(equipment), (Keys{"armor", "blade"}));
    for (const auto& slot : equipment) EXPECT_EQ(keys_of(slot), EQUIPMENT_KEYS);
    const StateJson dojo = c.dojo_snapshot();
    EXPECT_EQ(keys_of(dojo), (Keys{"schmiede", "schrein", "teestube"}));
    for (const auto& building : dojo) EXPECT_EQ(keys_of(building), DOJO_KEYS);
    for (const RosterEntry& r : c.roster_snapshot()) {
        const StateJson j = r;
        EXPECT_EQ(keys_of(j), ROSTER_KEYS);
        EXPECT_EQ(keys_of(j["gate"]), GATE_KEYS);
    }
}

TEST(Snapshots, FreshCoreShowsTheStartValues) {
    fighttest::World w(econtest::fixture());
    const SimCore& c = *w.core;
    expect_keys(c);
    EXPECT_TRUE(c.party_snapshot(true).empty());

    const EconomySnapshot e = c.economy_snapshot();
    EXPECT_EQ(e.gold, 0);
    EXPECT_EQ(e.party_max, 4);
    EXPECT_EQ(e.honor_multiplier, 1.0);
    EXPECT_EQ(e.harmony_band, 0);
    EXPECT_EQ(e.harmony_multiplier, 1.0);
    EXPECT_EQ(e.harmony_material, "Oak");
    EXPECT_EQ(e.heal_wave_cost, 50);
    EXPECT_EQ(e.hero_lives, 5);
    EXPECT_EQ(e.auto_revive_cap, 20);
    EXPECT_EQ(e.next_revive_cost, 3000);
    EXPECT_EQ(e.revive_cost_ladder.size(), 5u);
    EXPECT_EQ(e.honor_title, "Ronin");
    EXPECT_EQ(e.honor_cap, 9);  // this view's own default
    EXPECT_EQ(e.honor_equipment_bonus, 0);

    const WorldSnapshot world = c.world_snapshot();
    EXPECT_EQ(world.league_id, "holz");
    EXPECT_EQ(world.kanji, "木");
    EXPECT_EQ(world.tint, "#1B2418");
    EXPECT_EQ(world.wave, 1);
    EXPECT_EQ(world.waves_per_league, 8);
    EXPECT_EQ(world.league_count, 2);
    // Quarter steps are exact in binary, so these doubles can be compared with plain equality.
    EXPECT_EQ(world.midboss_markers, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(world.best_league_no, 1);
    EXPECT_EQ(world.best_wave_no, 1);

    const EquipmentSlotSnapshot armor = c.equipment_snapshot().at("armor");
    EXPECT_EQ(armor, (EquipmentSlotSnapshot{0, "Oak I", 55.0, "hp", false, 100, 82.5, "Oak II"}));
    const DojoBuildingSnapshot forge = c.dojo_snapshot().at("schmiede");
    EXPECT_EQ(forge, (DojoBuildingSnapshot{0, 3, "damage_mult", "+5% damage per level  (now +0%)", 0.05, false, 200}));

    const std::vector<RosterEntry> roster = c.roster_snapshot();
    // Locked heroes are listed too, so there are seven entries while the party is empty. ASSERT
    // stops here on a shorter list, because the lines below index it.
    ASSERT_EQ(roster.size(), 7u);
    EXPECT_EQ(roster[2].hero_id, "chiyo");
    EXPECT_EQ(roster[2].favours, "schmiede");
    EXPECT_EQ(roster[2].favours_building, "Forge");
    EXPECT_EQ(roster[2].unlock_cost, 300);
    EXPECT_FALSE(roster[2].unlocked);
    EXPECT_EQ(roster[2].level, 1);
    EXPECT_EQ(roster[3].gate.kind, "league");
}

TEST(Snapshots, PlayedCoreKeepsTheKeysAndDescribesTheState) {
    Game g;
    SimCore& c = g.c();
    c.fast_forward(600.0);
    // Stops the test if nothing was fought; otherwise the checks below would mostly compare zeros
    // with zeros.
    ASSERT_GT(c.kills, 0);
    expect_keys(c);
    const EconomySnapshot e = c.economy_snapshot();
    EXPECT_EQ(e.kills_total, c.kills);
    EXPECT_EQ(e.gold, c.gold);
    EXPECT_EQ(e.playtime, c.playtime);
    const WorldSnapshot w = c.world_snapshot();
    EXPECT_EQ(w.stage_now, c.stage_now());
    EXPECT_EQ(w.best_stage, c.best_stage);
    EXPECT_EQ(w.deaths, c.deaths);
    for (const PartySnapshot& p : c.party_snapshot()) {
        EXPECT_LE(p.hp, p.hp_max + 1e-9) << p.hero_id;
        // The slot serves as an index into the party. That works only for the listing without the
        // bench: bench heroes carry slot -1, which the cast would turn into a huge index.
        EXPECT_EQ(p.level, c.party[static_cast<std::size_t>(p.slot)].level);
    }
    // Changing a snapshot changes nothing in the game.
    std::vector<PartySnapshot> copy = c.party_snapshot();
    copy[0].hp = -5.0;
    EXPECT_NE(c.party[0].hp, -5.0);
}

TEST(Snapshots, PartyBenchAndDownStates) {
    Game g;
    SimCore& c = g.c();
    c.unlocked.push_back("chiyo");
    c.bench["chiyo"] = fighttest::hero("chiyo", "klinge", 7);
    c.bench["chiyo"].cards = 2;
    // A running timer together with negative health: the view has to show 0 and not -2.
    c.party[0].down = 3.5;
    c.party[0].hp = -2.0;
    // Bo is out but has no down timer. The view counts an out hero as down as well, yet leaves
    // revive_in at 0.
    c.party[1].out = true;
    c.party[1].lives = 0;
    LootItem blade;
    blade.art = "blade";
    blade.held = "aki";
    LootItem charm = blade;
    charm.art = "ki";
    // The charm comes first in the inventory, yet the view lists blade before ki. The order of
    // loot_arts therefore does not follow the inventory, and loot_art is the first of the listed
    // arts.
    c.loot = {charm, blade};

    EXPECT_EQ(c.party_snapshot().size(), 2u);
    const std::vector<PartySnapshot> all = c.party_snapshot(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].hero_id, "chiyo");
    EXPECT_EQ(all[2].slot, -1);
    EXPECT_EQ(all[2].favours, "schmiede");

    const PartySnapshot& aki = all[0];
    EXPECT_TRUE(aki.is_down);
    EXPECT_FALSE(aki.is_out);
    EXPECT_EQ(aki.revive_in, 3.5);
    EXPECT_EQ(aki.hp, 0.0);
    EXPECT_EQ(aki.loot_arts, (std::vector<std::string>{"blade", "ki"}));
    EXPECT_EQ(aki.loot_art, "blade");
    EXPECT_EQ(aki.power_attack, "iai");
    const PartySnapshot& bo = all[1];
    EXPECT_TRUE(bo.is_down);
    EXPECT_TRUE(bo.is_out);
    EXPECT_EQ(bo.revive_in, 0.0);
    EXPECT_TRUE(bo.loot_arts.empty());
    EXPECT_EQ(bo.loot_art, "");

    EXPECT_EQ(c.hero_details("bo")->slot, 1);
    EXPECT_EQ(c.hero_details("chiyo")->slot, -1);
    EXPECT_FALSE(c.hero_details("fumi"));

    const std::vector<RosterEntry> roster = c.roster_snapshot();
    EXPECT_TRUE(roster[0].in_party);
    EXPECT_EQ(roster[2].level, 7);
    EXPECT_EQ(roster[2].cards, 2);
    EXPECT_TRUE(roster[2].unlocked);
    EXPECT_FALSE(roster[2].in_party);

    c.foes.front().sprite = "";
    EXPECT_EQ(c.foes_snapshot().front().sprite, "foe");
}

TEST(Snapshots, WorldCountsTheBestStageAsLeagueAndWave) {
    Game g;
    SimCore& c = g.c();
    struct Row {
        int64_t best;
        int64_t league_no;
        int64_t wave_no;
    };
    // The rows imply nine stages per league, one more than the fixture's waves_per_league of 8.
    // Stage 9 still belongs to league 1 and stage 10 opens league 2. For 14, (14 - 1) / 9 = 1
    // gives league 2, and the remainder 4 gives wave 5.
    for (const Row& r : {Row{1, 1, 1}, Row{9, 1, 9}, Row{10, 2, 1}, Row{14, 2, 5}}) {
        c.best_stage = r.best;
        EXPECT_EQ(c.world_snapshot().best_league_no, r.league_no) << r.best;
        EXPECT_EQ(c.world_snapshot().best_wave_no, r.wave_no) << r.best;
    }
    // best_stage is still 14 from the last row. With no waves per league the stages are not split:
    // everything counts as league 1, and the wave number is the stage itself.
    c.d.leagues_mut()["waves_per_league"] = 0;
    EXPECT_EQ(c.world_snapshot().best_league_no, 1);
    EXPECT_EQ(c.world_snapshot().best_wave_no, 14);
}

// ---- Dojo ------------------------------------------------------------------------------

TEST(Snapshots, DojoEffectLines) {
    Game g;
    const SimCore& c = g.c();
    // The share per level becomes a percentage and is multiplied by the level, 5% * 3 = 15%.
    EXPECT_EQ(c._dojo_effect_text("damage_mult", 0.05, 3), "+5% damage per level  (now +15%)");
    EXPECT_EQ(c._dojo_effect_text("xp_mult", 0.06, 2), "+6% XP per level  (now +12%)");
    EXPECT_EQ(c._dojo_effect_text("hp_mult", 0.05, 1), "+5% health per level  (now +5%)");
    // A crit step is smaller than one percent, so this line has one decimal: 0.004 gives 0.4%, and
    // five levels give 2.0%.
    EXPECT_EQ(c._dojo_effect_text("crit_add", 0.004, 5), "+0.4% crit per level  (now +2.0%)");
    EXPECT_EQ(c._dojo_effect_text("regen_hps", 0.8, 3), "+0.80 health per second per level  (now +2.40)");
    EXPECT_EQ(c._dojo_effect_text("gold_rain", 0.1, 3), "gold_rain");
}

// A hand-written catalogue entry with placeholders that do not fit its key
// falls back to the English key instead of crashing or printing garbage.
TEST(Snapshots, DojoEffectLinesSurviveABrokenCatalogue) {
    spine_test::Rig rig(econtest::fixture());
    std::string entry;
    // Captures entry by reference, so each assignment below changes the catalogue without building
    // a new core. The key is ignored, and every lookup gets the same entry.
    rig.env.translate = [&](std::string_view) { return entry; };
    auto core = rig.core();
    const std::string english = "+5% damage per level  (now +15%)";
    struct Row {
        const char* entry;
        std::string want;
    };
    // Only the first row fits. This effect hands over two whole numbers, 5 and 15, so an entry
    // needs exactly two whole-number placeholders, and %% for each printed percent sign. Every
    // other row must give the English line.
    const Row rows[] = {
        {"+%d%% Schaden pro Stufe  (jetzt +%d%%)", "+5% Schaden pro Stufe  (jetzt +15%)"},
        {"", english},                                       // no translation
        {"+%.1f%% Schaden  (jetzt +%.1f%%)", english},       // reals for whole numbers
        {"+%d%% Schaden  (jetzt +%d%%) %d", english},        // one placeholder too many
        {"+%d%% Schaden", english},                          // one too few
        {"+%s%% Schaden  (jetzt +%d%%)", english},           // a text placeholder
        {"100% sicher %d %d", english},                      // "% s" is no placeholder
        {"+%d%% Schaden  (jetzt +%d%", english},             // a lone % at the end
        {"+%5d%% Schaden  (jetzt +%d%%)", english},          // widths are not understood
        {"+%n%% Schaden %d %d", english},
    };
    for (const Row& r : rows) {
        entry = r.entry;
        EXPECT_EQ(core->_dojo_effect_text("damage_mult", 0.05, 3), r.want) << r.entry;
    }
    entry = "+%.1f%% Krit. pro Stufe  (jetzt +%.1f%%)";
    EXPECT_EQ(core->_dojo_effect_text("crit_add", 0.004, 5), "+0.4% Krit. pro Stufe  (jetzt +2.0%)");
    // The kind of placeholder that fits damage_mult is refused here, because crit_add hands over
    // real numbers. What an entry may contain depends on the effect.
    entry = "+%d%% Krit. pro Stufe  (jetzt +%d%%)";
    EXPECT_EQ(core->_dojo_effect_text("crit_add", 0.004, 5), "+0.4% crit per level  (now +2.0%)");
    entry = "+%.2f LP/s pro Stufe  (jetzt +%.2f)";
    EXPECT_EQ(core->_dojo_effect_text("regen_hps", 0.8, 3), "+0.80 LP/s pro Stufe  (jetzt +2.40)");
}

TEST(Snapshots, SafeFormatterRefusesWhatDoesNotFit) {
    const FormatArg whole = FormatArg::of(int64_t{7});
    const FormatArg real = FormatArg::of(2.5);
    struct Row {
        const char* text;
        std::vector<FormatArg> args;
        std::optional<std::string> want;
    };
    // Accepted are %d and %i for whole numbers, %f with an optional precision for reals and %s for
    // texts. Too few or too many arguments give nullopt, as does a wrong kind. Some forms that
    // printf knows are refused as well, such as %x, %ld, %.f and %.2s. An inserted text is not
    // scanned again, so the %d in "a %d b" stays as it is.
    const std::vector<Row> rows = {
        {"%d and %.2f, 100%%", {whole, real}, "7 and 2.50, 100%"},
        {"%i %f %.0f", {whole, real, FormatArg::of(2.75)}, "7 2.500000 3"},
        {"plain", {}, "plain"},
        {"%d", {}, std::nullopt},
        {"plain", {whole}, std::nullopt},
        {"%d", {real}, std::nullopt},
        {"%f", {whole}, std::nullopt},
        {"%", {whole}, std::nullopt},
        {"%.", {real}, std::nullopt},
        {"%.f", {real}, std::nullopt},
        {"%.12f", {real}, std::nullopt},
        {"%x", {whole}, std::nullopt},
        {"%ld", {whole}, std::nullopt},
        {"%s out · %d", {FormatArg::of("Kenji"), whole}, "Kenji out · 7"},
        {"100%% %s", {FormatArg::of("a %d b")}, "100% a %d b"},
        {"%s", {whole}, std::nullopt},
        {"%d", {FormatArg::of("7")}, std::nullopt},
        {"%.2s", {FormatArg::of("ab")}, std::nullopt},
        {"%s %s", {FormatArg::of("a")}, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(safe_format(r.text, r.args), r.want) << r.text;
    // 1e300 has 301 digits before the point; with the point and one decimal that makes 303
    // characters. A small fixed buffer would cut the text.
    EXPECT_EQ(safe_format("%.1f", std::vector<FormatArg>{FormatArg::of(1e300)})->size(), 303u);
}

TEST(Snapshots, TranslatedTextFallsBackToTheKeyWhenItsPlaceholdersDoNotFit) {
    const std::vector<FormatArg> name = {FormatArg::of("Kenji")};
    const Translator german = [](std::string_view key) -> std::string {
        if (key == "%s out · Revive") return "%s ist raus · Wiederbeleben";
        if (key == "Needs %s gold") return "Braucht %d Gold";  // wrong kind in the catalogue
        return "";
    };
    EXPECT_EQ(format_translated(german, "%s out · Revive", name), "Kenji ist raus · Wiederbeleben");
    // The entry wants a whole number but the argument is a text, so the key itself is formatted
    // instead.
    EXPECT_EQ(format_translated(german, "Needs %s gold", name), "Needs Kenji gold");
    EXPECT_EQ(format_translated(Translator{}, "%s out · Revive", name), "Kenji out · Revive");
    // A key that fits neither stays unfilled rather than printing garbage.
    EXPECT_EQ(format_translated(german, "Revive · %d gold", name), "Revive · %d gold");
}

TEST(Snapshots, DojoViewAndPictureTier) {
    Game g;
    SimCore& c = g.c();
    // Three is the forge's maximum, so there is no further level to buy and next_cost drops to 0.
    // The shrine is still at level 0 and shows its first price.
    c.dojo_levels["schmiede"] = 3;
    const DojoSnapshot dojo = c.dojo_snapshot();
    EXPECT_TRUE(dojo.at("schmiede").is_max);
    EXPECT_EQ(dojo.at("schmiede").next_cost, 0);
    EXPECT_EQ(dojo.at("schmiede").effect_text, "+5% damage per level  (now +15%)");
    EXPECT_EQ(dojo.at("schrein").next_cost, 100);

    // The tier is the index of the highest threshold that the sum of the building levels reaches.
    g.patch_balance(Json{{"dojo", {{"visual_tiers", {0, 10, 25}}}}});
    struct Row {
        int64_t forge, shrine, tea;
        int64_t tier;
    };
    // The sums are 0, 9, 10, 24 and 25, on both sides of the thresholds: 9 is still tier 0 and 10
    // is tier 1, 24 stays at 1 and 25 reaches 2.
    for (const Row& r : {Row{0, 0, 0, 0}, Row{3, 5, 1, 0}, Row{3, 5, 4, 1}, Row{10, 10, 4, 1}, Row{10, 10, 5, 2}}) {
        // The levels are written directly, so the 10 for the forge passes its maximum of 3; the
        // tier takes the sum as stored.
        c.dojo_levels = {{"schmiede", r.forge}, {"schrein", r.shrine}, {"teestube", r.tea}};
        EXPECT_EQ(c.dojo_visual_tier(), r.tier) << r.forge + r.shrine + r.tea;
    }
    // A sum of 0 does not reach even the first threshold, and the tier is still 0 rather than
    // negative.
    g.patch_balance(Json{{"dojo", {{"visual_tiers", {5}}}}});
    c.dojo_levels = {};
    EXPECT_EQ(c.dojo_visual_tier(), 0);
    g.patch_balance(Json{{"dojo", {{"visual_tiers", nullptr}}}});
    EXPECT_EQ(c.dojo_visual_tier(), 0);
}

// ---- Harmony ------------------------------------------------------------------------------

TEST(Snapshots, HarmonyMaterialNamesTheBandAndAnEmptyListGivesAQuestionMark) {
    Game g;
    SimCore& c = g.c();
    EXPECT_EQ(c.economy_snapshot().harmony_material, "Oak");
    // Three levels share one material, so 5 / 3 and 3 / 3 both give band 1, the second name in the
    // list.
    c.equipment = {{"armor", 5}, {"blade", 3}};
    EXPECT_EQ(c.economy_snapshot().harmony_material, "Iron");
    g.patch_balance(Json{{"equipment", {{"materials", {"Oak"}}}}});
    EXPECT_EQ(c.economy_snapshot().harmony_material, "Oak");  // past the list: its last entry
    Json b = c.d.balance();
    b["equipment"]["materials"] = Json::array();
    c.d.set_balance(b);
    EXPECT_EQ(c.economy_snapshot().harmony_material, "?");
    b["equipment"].erase("materials");
    c.d.set_balance(b);
    EXPECT_EQ(c.economy_snapshot().harmony_material, "?");
}

// The vault's view: the material list as the data spells it, every slot's
// level, tier label and material, the band and the share per band.
TEST(Snapshots, MaterialVaultReadsTheTiersTheBandAndTheShare) {
    Game g;
    SimCore& c = g.c();
    c.equipment = {{"armor", 5}, {"blade", 3}};
    MaterialVaultView v = c.material_vault();
    std::vector<std::string> materials;
    for (const Json& m : c.d.balance()["equipment"]["materials"]) materials.push_back(m.get<std::string>());
    ASSERT_GE(materials.size(), 2u);
    EXPECT_EQ(v.materials, materials);
    ASSERT_EQ(v.slots.size(), 2u);
    // The fields are slot, level, label and band. Level 5 splits into 5 / 3 = 1, the second
    // material, and a remainder of 2, the third step, hence III. Level 3 leaves a remainder of 0,
    // hence I.
    EXPECT_EQ(v.slots[0], (MaterialVaultSlot{"armor", 5, materials[1] + " III", 1}));
    EXPECT_EQ(v.slots[1], (MaterialVaultSlot{"blade", 3, materials[1] + " I", 1}));
    EXPECT_EQ(v.harmony_band, 1);
    EXPECT_DOUBLE_EQ(v.per_band, c.d.b(bal::HARMONY_PER_MATERIAL_BAND));
    c.equipment.erase("blade");  // an absent slot is at level 0
    v = c.material_vault();
    EXPECT_EQ(v.slots[1], (MaterialVaultSlot{"blade", 0, materials[0] + " I", 0}));
    // The band follows the weaker slot: armor is still in band 1, but blade at level 0 pulls it
    // down to 0.
    EXPECT_EQ(v.harmony_band, 0);
    g.patch_balance(Json{{"harmony", {{"per_material_band", 0.125}}}});
    EXPECT_DOUBLE_EQ(c.material_vault().per_band, 0.125);
    // Without a material list the vault lists none (the tiers still have labels).
    Json b = c.d.balance();
    b["equipment"].erase("materials");
    c.d.set_balance(b);
    v = c.material_vault();
    EXPECT_TRUE(v.materials.empty());
    EXPECT_EQ(v.slots.size(), 2u);
}

}  // namespace
}  // namespace qv::sim
