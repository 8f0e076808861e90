#include "ui/world/world_windows.h"

#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"
#include "ui/world/journal_window.h"
#include "ui/world/map_window.h"
#include "view/sim_port.h"

namespace qv::ui {

void WorldWindows::register_openers() {
    // The opener reads the game at each call: a run that has none shows the
    // placeholder.
    WindowOpeners::set_opener("map", [](QWidget* parent) -> QWidget* {
        if (view::SimPort* sim = WindowContext::get().sim) return MapWindow::oeffnen(parent, *sim);
        const WindowSpec* spec = WindowOpeners::spec("map");
        return spec ? PlaceholderWindow::oeffnen(*spec, parent) : nullptr;
    });
    WindowOpeners::set_opener("journal", [](QWidget* parent) -> QWidget* {
        if (view::SimPort* sim = WindowContext::get().sim) return JournalWindow::oeffnen(parent, *sim);
        const WindowSpec* spec = WindowOpeners::spec("journal");
        return spec ? PlaceholderWindow::oeffnen(*spec, parent) : nullptr;
    });
    WindowOpeners::set_opener("home", [](QWidget* parent) -> QWidget* {
        const WindowContext& c = WindowContext::get();
        if (c.sim) return HomeWindow::oeffnen(parent, *c.sim, c.update);
        const WindowSpec* spec = WindowOpeners::spec("home");
        return spec ? PlaceholderWindow::oeffnen(*spec, parent) : nullptr;
    });
    // The wardrobe is opened for a hero: the hero details hand theirs; by
    // destination alone it opens on the first party hero (nothing without one).
    HeroWindows::set_cosmetics_opener(
        [](QWidget* parent, const std::string& hero_id) -> QWidget* { return WardrobeWindow::oeffnen(parent, hero_id); });
    WindowOpeners::set_opener("cosmetics", [](QWidget* parent) -> QWidget* {
        view::SimPort* sim = WindowContext::get().sim;
        if (sim == nullptr) {
            const WindowSpec* spec = WindowOpeners::spec("cosmetics");
            return spec ? PlaceholderWindow::oeffnen(*spec, parent) : nullptr;
        }
        const auto party = sim->party();
        return party.empty() ? nullptr : WardrobeWindow::oeffnen(parent, party.front().hero_id);
    });
}

}  // namespace qv::ui
