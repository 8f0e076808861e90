// W2MusicWindow, the music box: the playing and the following track, back
// and next, shuffle, repeat and vocal tracks, the music volume and every
// track of the catalogue (playable ones pickable, locked ones with their
// reason). It keeps the toolkit's plain look and scrolls by itself (never
// wrapped). open() toggles it: a second call closes it.
//
// The music itself belongs to the sound service; the window reaches it
// through the window context's MusicSource and keeps its switches in the
// context's settings.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/music_catalog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace qv::ui {

// What the music box needs of the sound service.
class MusicSource {
public:
    virtual ~MusicSource() = default;
    virtual std::vector<audio::MusicTrack> music_tracks() const = 0;
    // Empty records (no title) when the rotation is empty.
    virtual audio::MusicTrack current_track() const = 0;
    virtual audio::MusicTrack next_track_info() const = 0;
    virtual void next_track() = 0;
    virtual void previous_track() = 0;
    virtual bool select_track(const std::string& ogg) = 0;
    virtual void refresh_music_pool() = 0;
    // Calls `changed` on every music_changed and music_unlocked while `owner` lives.
    virtual void on_music_changed(QObject* owner, std::function<void()> changed) = 0;
};

class W2MusicWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* NAME = "W2MusicWindow";
    static constexpr QSize SIZE{720, 620};
    static constexpr QSize MIN_SIZE{610, 460};

    // Closes the open music box (and returns it), else opens one centred on
    // the work area.
    static W2MusicWindow* open(QWidget* parent);
    static W2MusicWindow* find_open();

    // A lock reason as shown: translated first, then its level filled in.
    static QString reason_text(const audio::MusicTrack& track);

    void _refresh();

private:
    friend struct W2MusicWindowProbe;

    W2MusicWindow();
    void build_widgets();
    void wire();
    void toggle_setting(std::string_view key, bool on);

    void on_previous();
    void on_next();
    void on_shuffle(bool on);
    void on_repeat(bool on);
    void on_vocals(bool on);
    void on_volume(int steps);
    void on_volume_released();
    void on_track(const std::string& ogg);

    QLabel* _now = nullptr;
    QLabel* _next = nullptr;
    QVBoxLayout* _list = nullptr;
    QCheckBox* _shuffle = nullptr;
    QCheckBox* _repeat = nullptr;
    QCheckBox* _vocals = nullptr;
    QSlider* _volume = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_track_ = nullptr;
};

}  // namespace qv::ui
