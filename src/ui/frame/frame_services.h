// Hands the window frame what it reaches outside the interface: the
// settings and the sound service for the menu panel's extra rows, and for
// the navigation header the badge counts, the loot-seen mark, the release
// server (setting "net/release_server", https only) and the language.
#pragma once

namespace qv::audio {
class Audio;
}
namespace qv::services {
class Settings;
}
namespace qv::view {
class SimPort;
}

namespace qv::ui {

struct FreePoints;

// The badge counts: unspent training points of the party; free mastery
// points plus each party member's free element points; unseen loot.
FreePoints free_points_of(const view::SimPort& sim);

void connect_frame_services(services::Settings& settings, audio::Audio& audio, view::SimPort* sim);

}  // namespace qv::ui
