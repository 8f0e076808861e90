// What the windows reach outside the interface: the game through its port,
// the settings, the sound service, the save, the music source and a few
// hooks into the program. The start-up sets it once (GameRoot); a test sets
// its own for a scope. Windows read it when they open; none keeps a copy
// of a pointer beyond the game's life.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace qv::view {
class SimPort;
}
namespace qv::services {
class SaveGame;
class Settings;
}  // namespace qv::services
namespace qv::audio {
class Audio;
}
namespace qv::online {
class UpdateClient;
}

namespace qv::ui {

struct FreePoints;
class MusicSource;
class MarketPort;

struct WindowContext {
    view::SimPort* sim = nullptr;  // none: the game windows open their placeholders
    services::Settings* settings = nullptr;
    audio::Audio* audio = nullptr;
    services::SaveGame* save = nullptr;
    MusicSource* music = nullptr;
    // The market windows' seam over the market client (ui/market); none:
    // they work over an inactive client, as offline.
    MarketPort* market = nullptr;
    // The release server's client (the Home window's version line); none:
    // no version shown.
    online::UpdateClient* update = nullptr;

    // The header: badge counts, the loot-seen mark, the browser, the release
    // server ("https://..."), the language ("en", "de"), the HUD's settings
    // menu. An unset hook falls back to the frame's default.
    std::function<FreePoints()> free_points;
    std::function<void()> mark_loot_seen;
    std::function<bool(const QUrl&)> open_url;
    std::function<QString()> release_server;
    std::function<QString()> language;
    std::function<void()> open_settings;
    // The menu panel's extra rows: the music rotation's current title, its
    // pool rebuilt, the usage session begun, the music box toggled.
    std::function<std::string()> current_track_title;
    std::function<void()> refresh_music_pool;
    std::function<void()> begin_usage_session;
    std::function<void(QWidget* parent)> toggle_music_box;
    // The sound channels' switches (the hero windows' sound rows).
    std::function<bool(std::string_view channel)> channel_enabled;
    std::function<void(std::string_view channel, bool on)> set_channel_enabled;

    // The context in force (an empty one before the start-up set any).
    static const WindowContext& get();
    static void set(WindowContext context);
};

// Sets a context while it lives and puts the one before back (tests).
class WindowContextScope {
public:
    explicit WindowContextScope(WindowContext context);
    ~WindowContextScope();
    WindowContextScope(const WindowContextScope&) = delete;
    WindowContextScope& operator=(const WindowContextScope&) = delete;

private:
    WindowContext before_;
};

}  // namespace qv::ui
