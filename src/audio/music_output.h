// The track and note players of the music side over the engine: tracks are
// file names in the music folder, notes are clips of the sound bank. The
// sound service forwards its music host calls here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_engine.h"

namespace qv::audio {

class MusicOutput {
public:
    MusicOutput(AudioEngine& engine, std::filesystem::path music_dir);

    // A catalogue name is a plain file name in the music folder; anything
    // with a folder part is no such file.
    static bool plain_file_name(const std::string& ogg);
    bool file_exists(const std::string& ogg) const;

    // Opens the file once to see that it decodes.
    bool track_loads(const std::string& ogg);
    // Gives the player the track, stopped, to play to its end even when its
    // stream is marked to loop; one that fails leaves no track.
    void track_give(const std::string& ogg);
    void track_clear() { engine_.clear_track(); }
    void track_play() { engine_.play_track(); }
    void track_stop() { engine_.stop_track(); }
    bool track_playing() const { return engine_.track_playing(); }
    void track_level(double linear) { engine_.set_track_level(linear); }

    // The bank's 21 note clips (pitch x 3 + variant) and its drone.
    void set_notes(std::vector<const MixClip*> notes, const MixClip* drone);
    void note_play(std::size_t index, double level);
    void drone_play(double level) { engine_.play_note(drone_, level); }
    void notes_stop() { engine_.stop_note(); }

private:
    AudioEngine& engine_;
    std::filesystem::path dir_;
    std::vector<const MixClip*> notes_;
    const MixClip* drone_ = nullptr;
};

}  // namespace qv::audio
