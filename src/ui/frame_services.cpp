/*
 * Fills the shared service and hook objects of the menu panel, the music window and the menu style
 * with settings, audio and simulation, and adds up unspent points and unseen loot. The hooks keep
 * a reference to settings and a plain pointer to sim, so both must outlive every call of a hook.
 */
#include "ui/frame_services.h"

#include "audio/audio.h"
#include "services/settings.h"
#include "sim/sim_api.h"
#include "ui/menu_panel.h"
#include "ui/menu_style.h"
#include "ui/w2_music_window.h"

namespace qv::ui {

namespace {

// Reads a number as a whole one: 2.9 gives 2, and a missing key, a non-object or a non-numeric
// value gives 0.
int64_t whole(const sim::StateJson& record, const char* key) {
    if (!record.is_object()) return 0;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return 0;
    return it->is_number_integer() ? it->get<int64_t>() : static_cast<int64_t>(it->get<double>());
}

constexpr const char* RELEASE_SERVER_KEY = "net/release_server";

}  // namespace

FreePoints free_points_of(const sim::SimAPI& sim) {
    FreePoints fp;
    fp.runes = whole(sim.mastery(), "points_free");
    for (const sim::PartySnapshot& hero : sim.party()) {
        fp.skills += hero.cards;
        fp.runes += whole(sim.elements(hero.hero_id), "points_free");
    }
    fp.loot = sim.unseen_loot();
    return fp;
}

void connect_frame_services(services::Settings& settings, audio::Audio& audio, sim::SimAPI* sim) {
    MenuPanel::Services& panel = MenuPanel::services();
    panel.settings = &settings;
    panel.audio = &audio;
    panel.toggle_music_box = [](QWidget* parent) { W2MusicWindow::open(parent); };
    W2MusicWindow::services().settings = &settings;

    MenuStyle::Hooks& hooks = MenuStyle::hooks();
    // Without a simulation both hooks keep whatever they held before.
    if (sim != nullptr) {
        hooks.free_points = [sim] { return free_points_of(*sim); };
        hooks.mark_loot_seen = [sim] { sim->mark_loot_seen(); };
    }
    hooks.release_server = [&settings] {
        return QString::fromStdString(settings.get_text(RELEASE_SERVER_KEY, MenuStyle::DEFAULT_RELEASE_SERVER));
    };
    hooks.language = [&settings] { return QString::fromStdString(settings.get_text("locale", "en")); };
}

}  // namespace qv::ui
