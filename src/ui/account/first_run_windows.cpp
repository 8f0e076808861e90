/*
 * Keeps one program-wide set of borrowed service pointers, null until the setter runs, and returns
 * it by reference.
 */
#include "ui/account/first_run_windows.h"

#include "services/save_game.h"
#include "services/settings.h"
#include "sim/sim_api.h"

namespace qv::ui {

namespace {
FirstRunServices g_services;
}  // namespace

void set_first_run_services(FirstRunServices services) { g_services = services; }
const FirstRunServices& first_run_services() { return g_services; }

}  // namespace qv::ui
