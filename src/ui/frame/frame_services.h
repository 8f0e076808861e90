// The window frame's part of the window context: the settings and the
// sound service for the menu panel's extra rows and the music box, and for
// the navigation header the badge counts, the loot-seen mark, the release
// server (setting "net/release_server", https only) and the language.
#pragma once

#include <memory>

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
class MusicSource;
struct WindowContext;

// The badge counts: unspent training points of the party; free mastery
// points plus each party member's free element points; unseen loot.
FreePoints free_points_of(const view::SimPort& sim);

// Fills those fields of `context`; the badge hooks only with a game. The
// returned music box source is the one `context.music` points to: keep it
// while the context is in force.
std::unique_ptr<MusicSource> add_frame_services(WindowContext& context, services::Settings& settings,
                                                audio::Audio& audio, view::SimPort* sim);

}  // namespace qv::ui
