/*
 * Connects the window context to the settings, the sound service and, if there is one, the running
 * game. The context receives plain pointers and small functions that ask the services at the time
 * of the call, so nothing is cached here. These hold references, so the services must outlive the
 * context's use of them.
 */
#include "ui/frame/frame_services.h"

#include <QObject>
#include <memory>

#include "audio/audio.h"
#include "sim/signal.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/music_window.h"
#include "ui/frame/window_context.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {


// The connections of one window to the sound service's music signals; they
// end with the window.
class MusicConnections : public QObject {
public:
    explicit MusicConnections(QObject* owner) : QObject(owner) {}
    std::vector<sim::ScopedConnection> connections;
};

// The music box's view of the sound service.
class AudioMusicSource final : public MusicSource {
public:
    // Forwards each call to the sound service, which it refers to but does not own.
    explicit AudioMusicSource(audio::Audio& audio) : audio_(audio) {}
    std::vector<audio::MusicTrack> music_tracks() const override { return audio_.music_tracks(); }
    audio::MusicTrack current_track() const override { return audio_.current_track(); }
    audio::MusicTrack next_track_info() const override { return audio_.next_track_info(); }
    void next_track() override { audio_.next_track(); }
    void previous_track() override { audio_.previous_track(); }
    bool select_track(const std::string& ogg) override { return audio_.select_track(ogg); }
    void refresh_music_pool() override { audio_.refresh_music_pool(); }
    void on_music_changed(QObject* owner, std::function<void()> changed) override {
        // As a child of the owner the holder is deleted with it, and its scoped connections then
        // disconnect, so the callback is not called for a window that is gone.
        auto* holder = new MusicConnections(owner);
        holder->connections.push_back(audio_.music_changed.connect_scoped(changed));
        holder->connections.push_back(
            audio_.music_unlocked.connect_scoped([changed](const std::string&) { changed(); }));
    }

private:
    audio::Audio& audio_;
};

}  // namespace

// Example: 2 free mastery points and two heroes with 1 and 3 cards and 0 and 4 free element points
// give skills 4 and runes 2 + 0 + 4 = 6.
FreePoints free_points_of(const view::SimPort& sim) {
    FreePoints fp;
    fp.runes = sim.mastery().points_free;
    for (const sim::PartySnapshot& hero : sim.party()) {
        fp.skills += hero.cards;
        fp.runes += sim.elements(hero.hero_id).points_free;
    }
    fp.loot = sim.unseen_loot();
    return fp;
}

std::unique_ptr<MusicSource> add_frame_services(WindowContext& context, services::Settings& settings,
                                                audio::Audio& audio, view::SimPort* sim) {
    auto music = std::make_unique<AudioMusicSource>(audio);
    context.settings = &settings;
    context.audio = &audio;
    // The context gets only the raw pointer; ownership goes to the caller with the return value.
    context.music = music.get();
    context.toggle_music_box = [](QWidget* parent) { W2MusicWindow::open(parent); };
    context.current_track_title = [&audio] { return audio.current_track().title; };
    context.refresh_music_pool = [&audio] { audio.refresh_music_pool(); };
    // Without a game both hooks stay as the caller left them, so users of the context have to
    // expect them unset.
    if (sim != nullptr) {
        context.free_points = [sim] { return free_points_of(*sim); };
        context.mark_loot_seen = [sim] { sim->mark_loot_seen(); };
    }
    // Read from the settings at each call, so a changed value applies from the next call on; the
    // default stands in when none is stored.
    context.release_server = [&settings] {
        return QString::fromStdString(
            settings.get_text(services::SettingsKeys::NET_RELEASE_SERVER, MenuStyle::DEFAULT_RELEASE_SERVER));
    };
    context.language = [&settings] {
        return QString::fromStdString(settings.get_text(services::SettingsKeys::LOCALE, "en"));
    };
    return music;
}

}  // namespace qv::ui
