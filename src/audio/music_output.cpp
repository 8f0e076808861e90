/*
 * Resolves track names against the music folder and hands tracks and note clips to the engine. A
 * name must be a plain file name before it is joined to the folder; one with a separator never
 * reaches the disk.
 */
#include "audio/music_output.h"

#include <system_error>

#include "audio/ogg_decoder.h"

namespace qv::audio {

MusicOutput::MusicOutput(AudioEngine& engine, std::filesystem::path music_dir)
    : engine_(engine), dir_(std::move(music_dir)) {}

bool MusicOutput::plain_file_name(const std::string& ogg) {
    if (ogg.empty() || ogg == "." || ogg == "..") return false;
    // On Windows a colon can name a drive, and joining such a path to dir_ would replace dir_.
    return ogg.find('/') == std::string::npos && ogg.find('\\') == std::string::npos && ogg.find(':') == std::string::npos;
}

bool MusicOutput::file_exists(const std::string& ogg) const {
    if (!plain_file_name(ogg)) return false;
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    return std::filesystem::is_regular_file(dir_ / ogg, ec);
}

bool MusicOutput::track_loads(const std::string& ogg) {
    if (!file_exists(ogg)) return false;
    OggStream probe;
    return probe.open(dir_ / ogg);
}

void MusicOutput::track_give(const std::string& ogg) {
    if (!plain_file_name(ogg)) {
        engine_.clear_track();
        return;
    }
    // A catalogue track ends whatever its tags say, so that the pool's
    // shuffle and repeat choose what follows it.
    engine_.set_track(dir_ / ogg, TrackLoop::Never);
}

// Only the pointers are kept, so the clips must outlive their use here.
void MusicOutput::set_notes(std::vector<const MixClip*> notes, const MixClip* drone) {
    notes_ = std::move(notes);
    drone_ = drone;
}

void MusicOutput::note_play(std::size_t index, double level) {
    if (index < notes_.size()) engine_.play_note(notes_[index], level);
}

}  // namespace qv::audio
