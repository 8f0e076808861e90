// What the hero windows (the clan window, the formation presets and the
// dojo) reach outside themselves, set once by the program: the game through
// its port, the settings (the pause toggle) and the sound channels. Also
// the small helpers they share (the dojo building names, the short number
// form), and the recorders that stand in for the windows they open but that
// are not built yet (the inventory, the equipment sets): each records what it
// was asked and opens nothing. The skills opener records its calls too and
// opens the skills window on the hero.
#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace qv::view {
class SimPort;
}
namespace qv::services {
class Settings;
}

namespace qv::ui {

class InventoryWindow;

struct HeroWindowServices {
    view::SimPort* sim = nullptr;
    services::Settings* settings = nullptr;
    std::function<bool(std::string_view channel)> channel_enabled;
    std::function<void(std::string_view channel, bool on)> set_channel_enabled;
};

// The dojo buildings by id with their English names (catalogue keys).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> BUILDING_NAMES = {{
    {"schmiede", "Forge"}, {"halle", "Hall"}, {"teestube", "Tea House"}, {"schrein", "Shrine"}, {"tor", "Gate"}}};

// The inventory as its callers prepare it: the members set in the order the
// inventory expects them (comparison hero, search emptied, kind filter,
// grade filter, selection), then the list filter. The recorder keeps them
// and the calls in order.
struct InventoryStandIn {
    std::string _vergleich_held;
    QString _suche;
    int _typ_filter = 0;
    int _rarity_filter = 0;
    int64_t _auswahl = -1;
    std::string _filter;
    std::vector<std::string> calls;
    QPointer<InventoryWindow> window;  // the window the calls go to, once opened

    // Records the call and, once the program handed the windows a game, opens
    // the inventory window; the calls below then go to that window as well.
    void oeffnen(QWidget* parent);
    // The one entry point for showing a hero's gear; `kind_entry` 0 (all),
    // 1 blade, 2 guard, 3 ki; `auswahl` -1 for none; `filter` "all" or "unassigned".
    void zeige_fuer(const std::string& hero, int kind_entry, int64_t auswahl, const std::string& filter);
    bool preview_equipment(int64_t index);
    // The single steps some callers take after zeige_fuer, recorded and passed on.
    void set_auswahl(int64_t index);
    void filter_setzen(const std::string& filter);
    void auffrischen();
};

struct StandInLog {
    InventoryStandIn inventory;
    // "equipment_sets.open <hero>", "skills.oeffnen", "skills.preview_hero <hero>", "details <hero>".
    std::vector<std::string> calls;
};

class HeroWindows {
public:
    static HeroWindowServices& services();
    // Registers the openers of the clan, dojo, progression and skills
    // windows with WindowOpeners (once, at start-up).
    static void register_openers();
    static StandInLog& stand_ins();
    // True once the program handed the windows a game.
    static bool ready() { return services().sim != nullptr; }

    // Short number texts: from 1,000,000 "%.1fM", from 1000 "%.1fk", else the integer.
    static QString _kurz(int64_t n);
    // The building's English name (a catalogue key), empty for an unknown id.
    static std::string_view building_name(std::string_view id);

    // The openers that stand in until their windows exist.
    static void inventory_oeffnen(QWidget* parent);
    static void equipment_sets_open(QWidget* parent, const std::string& hero_id);
    static void skills_oeffnen(QWidget* parent, const std::string& hero_id);
    // The workshop switched to a mode ("Upgrade", "Synthesis", "Engraving",
    // "Inscription", "Decoration", "Reforge", "Salvage"; others ignored) with
    // the piece at `index` selected (-1: none); the cosmetics window on a hero.
    // They record "workshop.oeffnen", "workshop._mode <mode>", "workshop._select
    // <index>" and "cosmetics.oeffnen <hero>" and show the stand-in window.
    static void workshop_oeffnen(QWidget* parent, const std::string& mode, int64_t index);
    static void cosmetics_oeffnen(QWidget* parent, const std::string& hero_id);
    // The progression window on one fighter's element tree ("Runes").
    static void progression_runes(QWidget* parent, const std::string& hero_id);
};

}  // namespace qv::ui
