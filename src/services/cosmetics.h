// Cosmetics: the looks that change nothing in the rules. A skin per hero, a
// backdrop for the arena, a pet that follows the party and a colour for power
// attacks. Reads the packaged catalogue data/kosmetik.json, decides which
// entries are locked (by play time or player level), keeps the player's
// choices in kosmetik.cfg in the user data folder and answers the battle
// view's questions. Class-level state, loaded on first use.
//
// Locks are evaluated on every question, so an entry unlocks as soon as the
// play time or the levels suffice. The renderer asks for every figure in every
// frame: the answers on packaged files are cached, and play time and levels
// are only read for entries that are locked by them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/settings_file.h"

namespace qv::services {

struct CosmeticsColor {
    double r = 1.0, g = 1.0, b = 1.0, a = 1.0;
    friend bool operator==(const CosmeticsColor&, const CosmeticsColor&) = default;
};

struct CosmeticsEntry {
    std::string id;  // empty: no such entry
    std::string name;
    std::string name_en;
    std::string erwerb;          // "gratis", "spielzeit", "level"; empty is "gratis"
    double ab_stunden = 0.0;     // hours of play for "spielzeit"
    int64_t ab_level = 0;        // player level for "level"
    std::string gilt_fuer = "alle";             // skins: hero id or every hero
    std::map<std::string, std::string> figur;   // skins: hero id -> sprite id
    nlohmann::json modulate;                    // skins, backdrops: [r, g, b]; null when absent
    std::string bild;                           // backdrops: packaged picture
    std::string sprite, walk_sprite;            // pets: packaged strips
    int64_t frames = 0, walk_frames = 0;
    double fps = 0.0;
    double hue_shift = 0.0;                     // power colours: turns added to the hue

    bool empty() const { return id.empty(); }
};

class Cosmetics {
public:
    static constexpr std::string_view DATA_PATH = "data/kosmetik.json";
    static constexpr std::string_view CONFIG_PATH = "kosmetik.cfg";
    static constexpr std::string_view SKINS = "skins";
    static constexpr std::string_view KULISSEN = "kulissen";
    static constexpr std::string_view HAUSTIERE = "haustiere";
    static constexpr std::string_view FARBEN = "faehigkeitsfarben";
    static constexpr std::string_view FIGHTER_STATES[5] = {"idle", "walk", "attack", "hit", "die"};

    // Where the package and the user data live and how the game's progress is
    // read. The program sets it once the game exists; tests set their own.
    struct Setup {
        std::filesystem::path package_root;  // holds data/ and assets/
        std::filesystem::path user_dir;      // empty: choices are never written
        std::function<int64_t()> player_level;     // null reads as 0
        std::function<double()> playtime_seconds;  // null reads as 0
    };
    // Sets the places and forgets everything loaded and cached.
    static void setup(Setup s);

    static void reload();
    static void refresh() { reload(); }

    static std::vector<CosmeticsEntry> entries(std::string_view section);
    static CosmeticsEntry entry(std::string_view section, std::string_view id);
    static std::string acquisition(const CosmeticsEntry& e);
    static int64_t player_level();
    static int64_t player_levels_left(const CosmeticsEntry& e);
    static int64_t playtime_hours_left(const CosmeticsEntry& e);
    static std::string locked_reason(std::string_view section, const CosmeticsEntry& e);
    static bool can_select(std::string_view section, std::string_view id);
    static std::string selected(std::string_view section, std::string_view hero_id = "");
    static bool select(std::string_view section, std::string_view id, std::string_view hero_id = "");

    static CosmeticsColor color(const nlohmann::json& value);
    static CosmeticsColor skin_modulate(std::string_view hero_id);
    static std::string skin_sprite(std::string_view hero_id);
    static std::string skin_sprite_for(const CosmeticsEntry& e, std::string_view hero_id);
    static CosmeticsEntry active_kulisse();
    // The same entry without the copy (the battle view asks in every frame):
    // the catalogue's own, valid until the next setup or reload.
    static const CosmeticsEntry& active_kulisse_ref();
    static CosmeticsEntry active_pet();
    static CosmeticsColor power_color(const CosmeticsColor& base);

    // Whether a packaged file exists (path relative to the package root);
    // answered once per path.
    static bool packaged_exists(const std::string& path);
    static std::filesystem::path config_file();

    // The player's skin choices set aside in memory while one lives: every
    // hero answers with its own figure set. Nothing is written; the choices
    // are back when it ends (a check's lookups of the heroes' own sheets).
    class SkinChoicesAside {
    public:
        SkinChoicesAside();
        ~SkinChoicesAside();
        SkinChoicesAside(const SkinChoicesAside&) = delete;
        SkinChoicesAside& operator=(const SkinChoicesAside&) = delete;

    private:
        bool had_ = false;
        SettingsSection kept_;
    };
};

}  // namespace qv::services
