// The services of the first-run windows. The player-name dialog is
// PlayerNameDialog (ui/market/player_name_dialog.h), the starter window
// StarterWindow (starter_window.h).
#pragma once

namespace qv::sim {
class SimAPI;
}
namespace qv::services {
class SaveGame;
class Settings;
}  // namespace qv::services

namespace qv::ui {

// What the starter window reaches: set once at start.
struct FirstRunServices {
    sim::SimAPI* sim = nullptr;
    services::Settings* settings = nullptr;
    services::SaveGame* save = nullptr;
};
void set_first_run_services(FirstRunServices services);
const FirstRunServices& first_run_services();

}  // namespace qv::ui
