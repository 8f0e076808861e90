/*
 * Runs the mixer, the output that drains it and a streamed music track, all stepped from one call
 * per main-loop frame. A track's data goes from the decoder through the resampler into the mixer's
 * track buffer, and feed_track pulls just enough along that path to fill the free space. Effects
 * skip the resampler: a file is decoded whole, or checked first and filled in later, and handed to
 * the mixer as a clip. Everything that can change whether the mixer runs, such as a new output or
 * a switch, passes through running_changed, which brings mixer and output into line. The mixer is
 * made once and outlives each output, so clip pointers stay good when a device comes or goes.
 */
#include "audio/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "audio/wav_reader.h"

namespace qv::audio {

// Turns the decoder's frames (its rate and channels) into the mixer's,
// linearly interpolated, one chunk at a time.
struct AudioEngine::Resampler {
    static constexpr std::size_t CHUNK = 4096;
    int in_rate = 0;
    int in_channels = 0;
    std::size_t out_channels = 0;
    // Input frames advanced per output frame: a 22050 Hz file into a 44100 Hz mix gives 0.5, the
    // other way round gives 2.
    double step = 1.0;
    double pos = 0.0;            // position in `frames`, in input frames
    std::vector<float> frames;   // input frames mapped to the output channels
    std::vector<float> decoded;  // one chunk from the decoder
    std::vector<float> out;

    Resampler(int rate, int channels, const MixFormat& to)
        : in_rate(rate), in_channels(channels), out_channels(static_cast<std::size_t>(to.channels)),
          step(static_cast<double>(rate) / to.rate), decoded(CHUNK * static_cast<std::size_t>(channels)) {}

    std::size_t frame_count() const { return frames.size() / out_channels; }

    // Takes n decoded frames into the mix's channel layout. Equal layouts are copied, a mono mix
    // gets the average of the inputs, a mono file goes to every output, and otherwise channels
    // pair up by index, with surplus inputs dropped and missing ones zero.
    void append(std::size_t n) {
        const auto ic = static_cast<std::size_t>(in_channels);
        for (std::size_t i = 0; i < n; ++i) {
            const float* f = decoded.data() + i * ic;
            for (std::size_t c = 0; c < out_channels; ++c) {
                float v;
                if (ic == out_channels) v = f[c];
                else if (out_channels == 1) {
                    v = 0.0F;
                    for (std::size_t k = 0; k < ic; ++k) v += f[k];
                    v /= static_cast<float>(ic);
                } else if (ic == 1) v = f[0];
                else v = c < ic ? f[c] : 0.0F;
                frames.push_back(v);
            }
        }
    }

    // Output frames that can be made now; at the end the last input frame
    // may be used without a follower.
    std::size_t ready(bool at_end) const {
        // Interpolation needs the following frame, so the newest one is held back until the end.
        // With 4 frames, pos 0 and step 0.5, last is 3 and 6 frames can be made (0 to 2.5); at the
        // end last is 4 and the count is 8. The small 1e-9 keeps a position that falls exactly on
        // last out of the count.
        const auto n = static_cast<double>(frame_count());
        const double last = at_end ? n : n - 1.0;
        if (pos >= last) return 0;
        return static_cast<std::size_t>(std::floor((last - pos - 1e-9) / step)) + 1;
    }

    // The count must not exceed what ready() just returned, or the reads run past the stored
    // frames.
    void make(std::size_t count) {
        out.resize(count * out_channels);
        const std::size_t n = frame_count();
        for (std::size_t k = 0; k < count; ++k) {
            const auto i = static_cast<std::size_t>(pos);
            const auto frac = static_cast<float>(pos - static_cast<double>(i));
            // Past the last frame the follower is the frame itself, so the tail of a track holds
            // its final value.
            const std::size_t j = std::min(i + 1, n - 1);
            for (std::size_t c = 0; c < out_channels; ++c) {
                const float a = frames[i * out_channels + c];
                const float b = frames[j * out_channels + c];
                out[k * out_channels + c] = a + (b - a) * frac;
            }
            pos += step;
        }
        // Drops the frames already passed but keeps at least one, and moves pos back by the same
        // number. With step 2, 4 frames and 2 outputs, pos reaches 4, 3 frames go and pos becomes
        // 1: the first frame still to be appended. So pos may point beyond the stored frames
        // between calls.
        const auto used = std::min(static_cast<std::size_t>(pos), n > 0 ? n - 1 : 0);
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(used * out_channels));
        pos -= static_cast<double>(used);
    }
};

// The mix takes the device's format, or SILENT_FORMAT without one. A device that reports a format
// but does not open still leaves its format in the mixer, with the silent output on top.
AudioEngine::AudioEngine(AudioBackend* backend, LogFn log) : backend_(backend), log_(std::move(log)) {
    std::optional<MixFormat> format = backend != nullptr ? backend->device_format() : std::nullopt;
    mixer_ = std::make_unique<Mixer>(format.value_or(SILENT_FORMAT), TRACK_BUFFER_SECONDS);
    if (format) output_ = backend->open(*mixer_);
    if (output_ == nullptr) {
        this->log(format ? "[audio] the sound device did not start; playing silently"
                         : "[audio] no sound device; playing silently");
        output_ = std::make_unique<SilentOutput>(*mixer_);
    }
}

AudioEngine::~AudioEngine() {
    // The output works on the mixer, so it is stopped before any member is destroyed.
    if (output_) output_->stop();
}

void AudioEngine::log(const std::string& line) const {
    if (log_) log_(line);
}

void AudioEngine::set_output(std::unique_ptr<AudioOutput> output) {
    // Read before the swap, since running() depends on the current output.
    const bool was = running();
    if (output_) output_->stop();
    output_ = std::move(output);
    running_changed(was);
    // Needed when the engine was stopped before and still is, for example a device found while
    // muted: running_changed then returns early and would leave the new output unpaused.
    if (!running() && output_) output_->set_paused(true);
}

std::optional<Clip> AudioEngine::decode_effect(const std::filesystem::path& path) {
    std::string error;
    std::optional<Clip> clip;
    // The extension is compared exactly, so ".OGG" counts as an unknown type.
    const std::string ext = path.extension().string();
    if (ext == ".wav") {
        if (auto bytes = read_file_bytes(path, MAX_EFFECT_FILE_BYTES, &error)) {
            clip = read_wav(*bytes, &error);
            if (!clip) error = path.string() + ": " + error;
        }
    } else if (ext == ".ogg") {
        clip = decode_ogg_file(path, MAX_EFFECT_SECONDS, &error);
    } else {
        error = path.string() + ": not an .ogg or .wav file";
    }
    if (!clip) log("[audio] " + error);
    return clip;
}

const MixClip* AudioEngine::load_effect(const std::filesystem::path& path) {
    const std::optional<Clip> clip = decode_effect(path);
    if (!clip) return nullptr;
    const MixClip* mixed = mixer_->add_clip(*clip);
    if (mixed == nullptr) log("[audio] " + path.string() + ": no samples");
    return mixed;
}

const MixClip* AudioEngine::probe_effect(const std::filesystem::path& path) {
    std::string error;
    std::size_t frames = 0;
    bool ok = false;
    const std::string ext = path.extension().string();
    if (ext == ".wav") {
        if (auto bytes = read_file_bytes(path, MAX_EFFECT_FILE_BYTES, &error)) {
            const std::optional<WavData> data = find_wav_data(*bytes, &error);
            ok = data.has_value();
            if (ok) frames = data->frames;
            else error = path.string() + ": " + error;
        }
    } else if (ext == ".ogg") {
        OggStream stream;
        ok = stream.open(path);
        if (ok) frames = static_cast<std::size_t>(stream.total_frames());
        else error = stream.error();
    } else {
        error = path.string() + ": not an .ogg or .wav file";
    }
    if (!ok) {
        log("[audio] " + error);
        return nullptr;
    }
    if (frames == 0) {
        log("[audio] " + path.string() + ": no samples");
        return nullptr;
    }
    return mixer_->reserve_clip();
}

bool AudioEngine::fill_effect(const MixClip* reserved, const std::filesystem::path& path) {
    // A frame count above zero marks a filled clip, so a second fill is refused without a log
    // line.
    if (reserved == nullptr || reserved->frames > 0) return false;  // nothing to fill, or filled already
    const std::optional<Clip> clip = decode_effect(path);
    if (!clip) return false;
    if (!mixer_->fill_clip(reserved, *clip)) {
        log("[audio] " + path.string() + ": no samples");
        return false;
    }
    return true;
}

void AudioEngine::play_voice(int voice, const MixClip* clip, double level) {
    // A start asked for while stopped is dropped, not kept for later.
    if (running()) mixer_->play_voice(voice, clip, static_cast<float>(level));
}

void AudioEngine::play_note(const MixClip* clip, double level) {
    if (running()) mixer_->play_note(clip, static_cast<float>(level));
}

void AudioEngine::set_muted(bool muted) {
    muted_ = muted;
    if (running()) mixer_->set_muted(muted);
}

void AudioEngine::set_track_level(double level) {
    track_level_ = static_cast<float>(level);
    if (running()) mixer_->set_track_gain(track_level_);
}

void AudioEngine::set_audible(bool audible) {
    const bool was = running();
    audible_ = audible;
    running_changed(was);
}

void AudioEngine::running_changed(bool was) {
    const bool now = running();
    if (was == now) return;
    // The mixer is called directly here because the engine's own stop methods do nothing once
    // running() is false.
    if (!now) {
        // Whatever sounded ends now; the output holds (a device output then
        // takes these commands first when it goes on).
        mixer_->stop_all_voices();
        mixer_->stop_note();
        if (output_) output_->set_paused(true);
        return;
    }
    // Mute and track level may have changed while stopped, when only the members were updated, so
    // they are handed over before the output goes on.
    mixer_->set_muted(muted_);
    mixer_->set_track_gain(track_level_);
    if (output_) output_->set_paused(false);
}

void AudioEngine::look_for_device() {
    if (backend_ == nullptr || !backend_->device_format()) return;
    std::unique_ptr<AudioOutput> out = backend_->open(*mixer_);
    // The silent output stays in place and the next poll tries again.
    if (out == nullptr) return;
    set_output(std::move(out));  // held while nothing is switched on
    log("[audio] a sound device appeared; playing through it");
}

bool AudioEngine::open_track(const std::filesystem::path& path) {
    if (!stream_.open(path)) {
        log("[audio] " + stream_.error());
        stream_.close();
        return false;
    }
    if (track_loop_ == TrackLoop::AsMarked) stream_.set_loop(stream_.loop_mark());
    // A new resampler for each opening, so no frames or position carry over from an earlier pass.
    resampler_ = std::make_unique<Resampler>(stream_.rate(), stream_.channels(), mixer_->format());
    return true;
}

bool AudioEngine::set_track(const std::filesystem::path& path, TrackLoop loop) {
    clear_track();
    // Set before open_track, which reads it to decide on the loop.
    track_loop_ = loop;
    if (!open_track(path)) return false;
    track_path_ = path;
    return true;
}

void AudioEngine::clear_track() {
    stop_track();
    stream_.close();
    track_path_.clear();
    resampler_.reset();
    decoded_to_end_ = false;
}

// Goes back to the start by opening the file again. The mixer is halted and flushed first so that
// no old audio plays ahead of the new. If the file no longer opens, the engine is left without a
// track.
void AudioEngine::rewind_track() {
    mixer_->set_track_running(false);
    mixer_->flush_track();
    decoded_to_end_ = false;
    if (!stream_.is_open()) return;
    const std::filesystem::path path = track_path_;
    if (!open_track(path)) {
        track_path_.clear();
        resampler_.reset();
    }
}

void AudioEngine::play_track() {
    if (!stream_.is_open()) return;
    rewind_track();
    // The rewind reopens the file and can fail, so the stream is checked a second time.
    if (!stream_.is_open()) return;
    track_running_ = true;
    mixer_->set_track_running(true);
    feed_track();
}

void AudioEngine::stop_track() {
    // Nothing to flush in this case: frames are pushed only for a started track, and one that
    // ended by itself had already emptied the buffer.
    if (!track_running_) return;
    track_running_ = false;
    rewind_track();
}

bool AudioEngine::track_drained() const {
    // The end has to pass all three stages: the decoder is finished, the resampler has nothing
    // left to give and the mixer has played its buffer. Checking the decoder alone would cut off
    // the buffered tail.
    return decoded_to_end_ && (resampler_ == nullptr || resampler_->ready(true) == 0) && mixer_->track_buffered() == 0;
}

void AudioEngine::feed_track() {
    if (!stream_.is_open() || resampler_ == nullptr || !mixer_->track_accepts()) return;
    Resampler& r = *resampler_;
    std::size_t space = mixer_->track_space();
    while (space > 0) {
        // Finished frames go out before more is decoded, so a chunk is read only when the
        // resampler has run dry.
        const std::size_t ready = r.ready(decoded_to_end_);
        if (ready > 0) {
            const std::size_t n = std::min(space, ready);
            r.make(n);
            mixer_->push_track(r.out.data(), n);
            space -= n;
            continue;
        }
        if (decoded_to_end_) break;
        const std::size_t got = stream_.read(r.decoded.data(), Resampler::CHUNK);
        if (got == 0) {
            if (stream_.failed()) log("[audio] " + track_path_.string() + ": " + stream_.error());
            // A decoding error ends the track just like its regular end. The loop then goes round
            // once more, and ready(true) releases the input frame held back until now.
            decoded_to_end_ = true;
        }
        r.append(got);
    }
}

void AudioEngine::frame(double seconds) {
    if (output_ && output_->failed()) {
        log("[audio] the sound device failed; playing silently");
        // Swapping in the silent output stops voices and notes but leaves track_running_ set, so
        // the track goes on from its place when a device returns.
        set_output(std::make_unique<SilentOutput>(*mixer_));
    }
    if (silent_output() && backend_ != nullptr) {
        // A negative or non-finite frame time adds nothing; a single NaN would otherwise stay in
        // the sum and end the polling for good.
        device_poll_ += std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
        if (device_poll_ >= DEVICE_POLL_SECONDS) {
            // Cleared before the search, so a failed attempt waits the full interval again, and
            // one very long frame causes one search, not several.
            device_poll_ = 0.0;
            look_for_device();
        }
    }
    if (!running()) return;  // stopped: nothing decoded, nothing mixed
    if (track_running_) {
        feed_track();
        // Checked after feeding, so a buffer that merely ran empty is refilled first and not taken
        // for the end.
        if (track_drained()) {
            track_running_ = false;
            mixer_->set_track_running(false);
        }
    }
    if (output_) output_->frame(seconds);
}

}  // namespace qv::audio
