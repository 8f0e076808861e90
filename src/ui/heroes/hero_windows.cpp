#include "ui/heroes/hero_windows.h"

#include "ui/frame/window_openers.h"
#include "ui/items/inventory_window.h"
#include "view/sim_port.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/heroes/skills_window.h"

#include <set>


namespace qv::ui {

void InventoryStandIn::zeige_fuer(const std::string& hero, int kind_entry, int64_t auswahl,
                                  const std::string& filter) {
    _vergleich_held = hero;
    calls.push_back("_vergleich_held " + hero);
    _suche.clear();
    calls.push_back("_suche");
    _typ_filter = kind_entry;
    calls.push_back("_typ_filter " + std::to_string(kind_entry));
    _rarity_filter = 0;
    calls.push_back("_rarity_filter 0");
    _auswahl = auswahl;
    calls.push_back("_auswahl " + std::to_string(auswahl));
    _filter = filter;
    calls.push_back("_filter_setzen " + filter);
    if (window) window->zeige_fuer(hero, kind_entry, auswahl, filter);
}

void InventoryStandIn::oeffnen(QWidget* parent) {
    calls.push_back("oeffnen");
    if (view::SimPort* sim = HeroWindows::services().sim) window = InventoryWindow::oeffnen(parent, *sim);
}

void InventoryStandIn::set_auswahl(int64_t index) {
    _auswahl = index;
    calls.push_back("_auswahl " + std::to_string(index));
    if (window) window->set_auswahl(index);
}

void InventoryStandIn::filter_setzen(const std::string& filter) {
    _filter = filter;
    calls.push_back("_filter_setzen " + filter);
    if (window) window->_filter_setzen(filter);
}

void InventoryStandIn::auffrischen() {
    calls.push_back("_auffrischen");
    if (window) window->_auffrischen();
}

bool InventoryStandIn::preview_equipment(int64_t index) {
    calls.push_back("preview_equipment " + std::to_string(index));
    if (window) return window->preview_equipment(index);
    if (index < 0) return false;
    _auswahl = index;
    return true;
}

void HeroWindows::register_openers() {
    // Until the program handed the windows a game, each destination keeps
    // its placeholder.
    const auto opener = [](const char* destination, QWidget* (*open)(QWidget*)) {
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
}

HeroWindowServices& HeroWindows::services() {
    static HeroWindowServices s;
    return s;
}

StandInLog& HeroWindows::stand_ins() {
    static StandInLog log;
    return log;
}

QString HeroWindows::_kurz(int64_t n) {
    // QString::number is independent of the process locale.
    if (n >= 1000000) return QString::number(double(n) / 1000000.0, 'f', 1) + "M";
    if (n >= 1000) return QString::number(double(n) / 1000.0, 'f', 1) + "k";
    return QString::number(n);
}

std::string_view HeroWindows::building_name(std::string_view id) {
    for (const auto& [key, name] : BUILDING_NAMES)
        if (key == id) return name;
    return {};
}

void HeroWindows::inventory_oeffnen(QWidget* parent) { stand_ins().inventory.oeffnen(parent); }

void HeroWindows::equipment_sets_open(QWidget*, const std::string& hero_id) {
    stand_ins().calls.push_back("equipment_sets.open " + hero_id);
}

void HeroWindows::skills_oeffnen(QWidget* parent, const std::string& hero_id) {
    stand_ins().calls.push_back("skills.oeffnen");
    stand_ins().calls.push_back("skills.preview_hero " + hero_id);
    if (!ready()) return;
    if (SkillsWindow* w = SkillsWindow::oeffnen(parent)) w->preview_hero(hero_id);
}

void HeroWindows::workshop_oeffnen(QWidget* parent, const std::string& mode, int64_t index) {
    static const std::set<std::string> modes = {"Upgrade", "Synthesis", "Engraving", "Inscription",
                                                "Decoration", "Reforge", "Salvage"};
    stand_ins().calls.push_back("workshop.oeffnen");
    if (modes.count(mode)) stand_ins().calls.push_back("workshop._mode " + mode);
    if (index >= 0) stand_ins().calls.push_back("workshop._select " + std::to_string(index));
    if (ready()) WindowOpeners::oeffnen("workshop", parent);
}

void HeroWindows::cosmetics_oeffnen(QWidget* parent, const std::string& hero_id) {
    stand_ins().calls.push_back("cosmetics.oeffnen " + hero_id);
    if (ready()) WindowOpeners::oeffnen("cosmetics", parent);
}

void HeroWindows::progression_runes(QWidget* parent, const std::string& hero_id) {
    stand_ins().calls.push_back("progression.runes " + hero_id);
    if (ready()) ProgressionWindow::show_runes(parent, hero_id);
}

}  // namespace qv::ui
