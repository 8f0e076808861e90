/*
 * Opens the hero windows and carries a hero, piece or mode into them, since a plain opener is
 * given only the parent widget. Whether a game is there is asked through ready() at the moment of
 * each opening, so a game may arrive after register_openers() ran. Beside the windows, a log can
 * be switched on that notes several of these calls, with or without a game. The log and the
 * cosmetics opener live in function-local statics shared by the whole process.
 */
#include "ui/heroes/hero_windows.h"

#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/heroes/skills_window.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/workshop_window.h"
#include "view/sim_port.h"

#include <set>


namespace qv::ui {

namespace {

struct StandIns {
    bool recording = false;
    StandInLog log;
};

// Built on first use, so callers do not depend on the initialisation order of other statics.
StandIns& stand_in_state() {
    static StandIns s;
    return s;
}

// The log to write to, or null while nothing is recorded.
StandInLog* recorder() {
    StandIns& s = stand_in_state();
    return s.recording ? &s.log : nullptr;
}

void record(const std::string& call) {
    if (StandInLog* log = recorder()) log->calls.push_back(call);
}

// Entry 0 stands for no restriction and also catches an empty or unknown kind.
int kind_filter_entry(const std::string& kind) {
    if (kind == "blade") return 1;
    if (kind == "guard") return 2;
    if (kind == "ki") return 3;
    return 0;
}

}  // namespace

void HeroWindows::register_openers() {
    // Until the program handed the windows a game, each destination keeps
    // its placeholder.
    const auto opener = [](const char* destination, QWidget* (*open)(QWidget*)) {
        // The lambda keeps the bare destination pointer, so it must outlive the registration; the
        // string literals passed below do.
        WindowOpeners::set_opener(destination, [destination, open](QWidget* parent) -> QWidget* {
            if (ready()) return open(parent);
            const WindowSpec* spec = WindowOpeners::spec(destination);
            return spec ? PlaceholderWindow::oeffnen(*spec, parent) : nullptr;
        });
    };
    opener("roster", [](QWidget* p) -> QWidget* { return RosterWindow::oeffnen(p); });
    opener("dojo", [](QWidget* p) -> QWidget* { return DojoWindowScript::oeffnen(p); });
    opener("progression", [](QWidget* p) -> QWidget* { return ProgressionWindow::oeffnen(p); });
    opener("skills", [](QWidget* p) -> QWidget* { return SkillsWindow::oeffnen(p); });
    // The inventory reads the game through the port at each opening.
    opener("inventory", [](QWidget* p) -> QWidget* { return InventoryWindow::oeffnen(p, *WindowContext::get().sim); });
}

bool HeroWindows::ready() { return WindowContext::get().sim != nullptr; }

const StandInLog& HeroWindows::stand_ins() { return stand_in_state().log; }

// Switching either way empties the log, so read stand_ins() before turning recording off.
void HeroWindows::record_stand_ins(bool on) {
    StandIns& s = stand_in_state();
    s.recording = on;
    s.log = {};
}

// Shortens from one thousand upwards, with one decimal: 999 stays "999", 1500 gives "1.5k",
// 2500000 gives "2.5M". The million test has to come first, as such values also pass the thousand
// test. Negative numbers are written out in full.
QString HeroWindows::_kurz(int64_t n) {
    // QString::number is independent of the process locale.
    if (n >= 1000000) return QString::number(double(n) / 1000000.0, 'f', 1) + "M";
    if (n >= 1000) return QString::number(double(n) / 1000.0, 'f', 1) + "k";
    return QString::number(n);
}

std::string_view HeroWindows::building_name(std::string_view id) {
    for (const auto& [key, name] : BUILDING_NAMES)
        if (key == id) return name;
    // An unknown id yields an empty view, which callers can test for.
    return {};
}

// False means the hero is empty or unknown to the sim; true does not promise that a window opened.
// A negative piece asks for the first one in loot order that the hero holds, of the given kind or
// of any if kind is empty. A piece passed in is taken as it is, without checking holder or kind.
bool HeroWindows::show_gear_of(const view::SimPort& sim, QWidget* parent, const std::string& hero,
                               const std::string& kind, int64_t piece) {
    if (hero.empty() || !sim.hero_details(hero)) return false;
    int64_t pick = piece;
    if (pick < 0)
        for (const sim::LootView& l : sim.loot())
            if (l.held == hero && (kind.empty() || l.art == kind)) {
                pick = l.index;
                break;
            }
    const int kind_entry = kind_filter_entry(kind);
    // With kind "guard" and a held guard of index 4, the pick is 4, the filter entry 2 and the tab
    // "all". If nothing is held, the pick stays -1 and the tab is "unassigned".
    const std::string tab = pick >= 0 ? "all" : "unassigned";
    if (ready())
        if (InventoryWindow* w = InventoryWindow::oeffnen(parent, *WindowContext::get().sim)) {
            w->zeige_fuer(hero, kind_entry, pick, tab);
            w->_auffrischen();
        }
    // The log repeats the request as ordered calls plus the resulting field values, even if no
    // window was opened above.
    InventoryStandIn* inv = recorder() ? &recorder()->inventory : nullptr;
    if (inv == nullptr) return true;
    inv->calls.push_back("oeffnen");
    inv->_vergleich_held = hero;
    inv->calls.push_back("_vergleich_held " + hero);
    inv->_suche.clear();
    inv->calls.push_back("_suche");
    inv->_typ_filter = kind_entry;
    inv->calls.push_back("_typ_filter " + std::to_string(inv->_typ_filter));
    inv->_rarity_filter = 0;
    inv->calls.push_back("_rarity_filter 0");
    inv->_auswahl = pick;
    inv->calls.push_back("_auswahl " + std::to_string(pick));
    inv->_filter = tab;
    inv->calls.push_back("_filter_setzen " + inv->_filter);
    return true;
}

// Index 0 is a valid piece; only a negative preview opens the inventory without one.
void HeroWindows::open_inventory(QWidget* parent, int64_t preview) {
    if (ready())
        if (InventoryWindow* w = InventoryWindow::oeffnen(parent, *WindowContext::get().sim))
            if (preview >= 0) w->preview_equipment(preview);
    StandInLog* log = recorder();
    if (log == nullptr) return;
    log->inventory.calls.push_back("oeffnen");
    if (preview < 0) return;
    log->inventory.calls.push_back("preview_equipment " + std::to_string(preview));
    log->inventory._auswahl = preview;
}

void HeroWindows::equipment_sets_open(QWidget* parent, const std::string& hero_id) {
    if (ready()) EquipmentSetsWindow::open(parent, hero_id);
}

void HeroWindows::skills_open(QWidget* parent, const std::string& hero_id) {
    // Logged ahead of the ready() test, so the request is noted without a game too.
    record("skills.oeffnen");
    record("skills.preview_hero " + hero_id);
    if (!ready()) return;
    if (SkillsWindow* w = SkillsWindow::oeffnen(parent)) w->preview_hero(hero_id);
}

void HeroWindows::workshop_open(QWidget* parent, const std::string& mode, int64_t index) {
    static const std::set<std::string> modes = {"Upgrade", "Synthesis", "Engraving", "Inscription",
                                                "Decoration", "Reforge", "Salvage"};
    // An opener takes only the parent: the mode and the piece follow.
    Workshop* w = ready() ? Workshop::oeffnen(parent) : nullptr;
    if (w == nullptr) return;
    // An unlisted mode is ignored and the workshop stays in the mode it opened with; the piece is
    // still selected.
    if (modes.count(mode)) w->_mode(QString::fromStdString(mode));
    if (index >= 0) w->_select(index);
}

namespace {
HeroWindows::HeroOpener& cosmetics_opener() {
    static HeroWindows::HeroOpener opener;
    return opener;
}
}  // namespace

void HeroWindows::set_cosmetics_opener(HeroOpener opener) { cosmetics_opener() = std::move(opener); }

// Does not consult ready(): the result is null until an opener has been set, and again after an
// empty one is set.
QWidget* HeroWindows::cosmetics_open(QWidget* parent, const std::string& hero_id) {
    const HeroOpener& open = cosmetics_opener();
    return open ? open(parent, hero_id) : nullptr;
}

void HeroWindows::progression_runes(QWidget* parent, const std::string& hero_id) {
    record("progression.runes " + hero_id);
    if (ready()) ProgressionWindow::show_runes(parent, hero_id);
}

}  // namespace qv::ui
