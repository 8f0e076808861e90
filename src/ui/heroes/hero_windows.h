// What the hero windows (the clan window, the formation presets, the dojo,
// progression and skills) share beside the window context: their openers,
// the dojo building names, the short number form, and the one way to show a
// hero's gear in the inventory. The openers record what they were asked
// only while a test turned the recording on (the running game keeps no log);
// until the program handed the windows a game a destination keeps its
// placeholder. The wardrobe's opener is handed in at start-up.
#pragma once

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
namespace qv::ui {

// The dojo buildings by id with their English names (catalogue keys).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> BUILDING_NAMES = {{
    {"schmiede", "Forge"}, {"halle", "Hall"}, {"teestube", "Tea House"}, {"schrein", "Shrine"}, {"tor", "Gate"}}};

// The inventory as the hero windows prepare it: the members set in the
// order the inventory takes them (comparison hero, search emptied, kind
// filter, grade filter, selection), then the list filter. The recorder keeps
// them and the calls in order; the window itself gets the same values.
struct InventoryStandIn {
    std::string _vergleich_held;
    QString _suche;
    int _typ_filter = 0;
    int _rarity_filter = 0;
    int64_t _auswahl = -1;
    std::string _filter;
    std::vector<std::string> calls;
};

struct StandInLog {
    InventoryStandIn inventory;
    // "skills.oeffnen", "skills.preview_hero <hero>", "details <hero>".
    std::vector<std::string> calls;
};

class HeroWindows {
public:
    // Registers the openers of the clan, dojo, progression, skills and
    // inventory windows with WindowOpeners (once, at start-up).
    static void register_openers();
    // True once the program handed the windows a game (WindowContext::sim).
    static bool ready();

    // The stand-ins' record. Nothing is recorded until a test turns the
    // recording on (StandInRecording); turning it on or off empties it.
    static const StandInLog& stand_ins();
    static void record_stand_ins(bool on);

    // Short number texts: from 1,000,000 "%.1fM", from 1000 "%.1fk", else the integer.
    static QString _kurz(int64_t n);
    // The building's English name (a catalogue key), empty for an unknown id.
    static std::string_view building_name(std::string_view id);

    // The inventory on a hero's gear: the comparison hero, the search
    // emptied, the kind filter (`kind` "blade", "guard", "ki"; empty: all),
    // the grade filter cleared, then the piece selected with the list on
    // "all": `piece` when given (>= 0), else the first piece of the kind the
    // hero wears; with none, nothing selected and the list on "unassigned".
    // False (nothing shown) for a hero the game does not know.
    static bool show_gear_of(const view::SimPort& sim, QWidget* parent, const std::string& hero,
                             const std::string& kind, int64_t piece = -1);
    // The inventory, with the piece at `preview` previewed (-1: none).
    static void open_inventory(QWidget* parent, int64_t preview = -1);

    // The one equipment sets window on the hero (nothing before the game is handed over).
    static void equipment_sets_open(QWidget* parent, const std::string& hero_id);
    // The skills window on the hero.
    static void skills_open(QWidget* parent, const std::string& hero_id);
    // The one workshop, switched to a mode ("Upgrade", "Synthesis", "Engraving",
    // "Inscription", "Decoration", "Reforge", "Salvage"; others ignored) with
    // the piece at `index` selected (-1: none).
    static void workshop_open(QWidget* parent, const std::string& mode, int64_t index);
    // The wardrobe on a hero. The wardrobe lives above the hero windows: its
    // opener is handed in at start-up (set_cosmetics_opener); without one,
    // nothing opens.
    using HeroOpener = std::function<QWidget*(QWidget* parent, const std::string& hero_id)>;
    static void set_cosmetics_opener(HeroOpener opener);
    static QWidget* cosmetics_open(QWidget* parent, const std::string& hero_id);
    // The progression window on one fighter's element tree ("Runes").
    static void progression_runes(QWidget* parent, const std::string& hero_id);
};

// Records the stand-ins' calls while it lives (tests), from an empty log.
class StandInRecording {
public:
    StandInRecording() { HeroWindows::record_stand_ins(true); }
    ~StandInRecording() { HeroWindows::record_stand_ins(false); }
    StandInRecording(const StandInRecording&) = delete;
    StandInRecording& operator=(const StandInRecording&) = delete;
};

}  // namespace qv::ui
