/*
 * Turns clips, a streamed track and queued commands into limited output frames. Control calls
 * check their arguments and push a command; render() first applies the queue, then mixes in
 * blocks: voices are summed to mono, the track is added per channel, and mute and limiter come
 * last. Clips stay in their own format and are resampled as they are read. Besides the two rings,
 * the sides share a few atomics: the playing mask, the flush flag and two counters. Voices hold
 * plain pointers to clips, which the mixer therefore keeps until it is destroyed.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace qv::audio {

namespace {
// Frame i of interleaved 16-bit samples as one float in [-1, 1).
inline float mono_frame(const int16_t* s, std::size_t ch, std::size_t i) {
    float sum = 0.0F;
    for (std::size_t c = 0; c < ch; ++c) sum += static_cast<float>(s[i * ch + c]);
    return sum / (32768.0F * static_cast<float>(ch));
}

// The same with the channel count known, so that the division by a power of
// two becomes a multiplication (which gives the same bits).
template <std::size_t CH>
inline float mono_frame_of(const int16_t* s, std::size_t i) {
    float sum = 0.0F;
    for (std::size_t c = 0; c < CH; ++c) sum += static_cast<float>(s[i * CH + c]);
    return sum / (32768.0F * static_cast<float>(CH));
}

// Adds n samples of a resampled clip from mix frame `from` on, times the
// gain, to `mono`: MixClip::sample's arithmetic in a loop the compiler sees
// through.
template <std::size_t CH>
void add_resampled(const MixClip& clip, std::size_t from, std::size_t n, float gain, float* mono) {
    const int16_t* s = clip.source.data();
    const double step = clip.step;
    // Signed conversions: the same values as the unsigned ones here (far
    // below 2^53), without their extra steps on x86-64.
    for (std::size_t j = 0; j < n; ++j) {
        // The position is worked out from the absolute mix frame, not added up step by step, so a
        // clip cut into blocks gives the same values as one read whole and no rounding error
        // builds up. At 22050 Hz into 48000 Hz the step is 0.459375: mix frame 3 lies at 1.378,
        // between clip frames 1 and 2 with weight 0.378.
        const double pos = static_cast<double>(static_cast<int64_t>(from + j)) * step;
        const auto ii = static_cast<int64_t>(pos);
        const auto i = static_cast<std::size_t>(ii);
        const auto frac = static_cast<float>(pos - static_cast<double>(ii));
        const float a = mono_frame_of<CH>(s, i);
        // The clip's last frame is held twice (see add_clip): its follower
        // there is itself, as in the conversion.
        const float b = mono_frame_of<CH>(s, i + 1);
        mono[j] += (a + (b - a) * frac) * gain;
    }
}

// The number of frames a clip of `in_frames` has at the mix rate.
std::size_t frames_at_step(std::size_t in_frames, double step) {
    // Counts the positions 0, step, 2 * step and so on that don't pass the last frame: 5 frames at
    // step 0.5 give floor(4 / 0.5) + 1 = 9, the ninth at position 4. in_frames must be at least 1,
    // as the unsigned subtraction would wrap on 0; the callers test for that.
    return static_cast<std::size_t>(std::floor(static_cast<double>(in_frames - 1) / step)) + 1;
}
}  // namespace

// The same arithmetic as to_mono_at_rate, in the same order, for one sample.
float MixClip::sample(std::size_t k) const {
    const int16_t* s = source.data();
    if (!resampled) return mono_frame(s, channels, k);
    const double pos = static_cast<double>(k) * step;
    const auto i = static_cast<std::size_t>(pos);
    const auto frac = static_cast<float>(pos - static_cast<double>(i));
    const float a = mono_frame(s, channels, i);
    // Past the last frame there is nothing to blend towards, so its value is held.
    const float b = i + 1 < source_frames ? mono_frame(s, channels, i + 1) : a;
    return a + (b - a) * frac;
}

std::vector<float> to_mono_at_rate(const Clip& clip, int rate) {
    const std::size_t in_frames = clip.frames();
    if (in_frames == 0 || clip.rate <= 0 || rate <= 0) return {};
    const auto ch = static_cast<std::size_t>(clip.channels);
    std::vector<float> mono(in_frames);
    for (std::size_t i = 0; i < in_frames; ++i) {
        float sum = 0.0F;
        for (std::size_t c = 0; c < ch; ++c) sum += static_cast<float>(clip.samples[i * ch + c]);
        mono[i] = sum / (32768.0F * static_cast<float>(ch));
    }
    if (clip.rate == rate) return mono;
    const double step = static_cast<double>(clip.rate) / rate;
    const std::size_t out_frames = frames_at_step(in_frames, step);
    std::vector<float> out(out_frames);
    for (std::size_t k = 0; k < out_frames; ++k) {
        const double pos = static_cast<double>(k) * step;
        const auto i = static_cast<std::size_t>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i));
        const float a = mono[i];
        const float b = i + 1 < in_frames ? mono[i + 1] : a;
        out[k] = a + (b - a) * frac;
    }
    return out;
}

// The format is clamped first and the buffers are sized from the clamped values, which relies on
// format_ being declared ahead of them. The track's length is cut to whole frames before it is
// multiplied by the channels: 2 s at 48000 Hz in stereo asks for 96000 frames, 192000 floats.
Mixer::Mixer(MixFormat format, double track_buffer_seconds)
    : format_{std::clamp(format.rate, 8000, 384000), std::clamp(format.channels, 1, 8)},
      commands_(COMMAND_CAPACITY),
      track_(static_cast<std::size_t>(std::clamp(track_buffer_seconds, 0.1, 30.0) * format_.rate) *
             static_cast<std::size_t>(format_.channels)),
      track_block_(BLOCK_FRAMES * static_cast<std::size_t>(format_.channels)) {
    // The share of the missing gain that the limiter wins back per frame. After RELEASE_SECONDS
    // the gap to full gain has shrunk to 1/e; at 48000 Hz that takes 3840 frames, a share of about
    // 0.00026 each.
    release_ = static_cast<float>(1.0 - std::exp(-1.0 / (RELEASE_SECONDS * format_.rate)));
}

void Mixer::prepare(MixClip& mixed, const Clip& clip) const {
    const std::size_t in_frames = clip.frames();
    const auto ch = static_cast<std::size_t>(clip.channels);
    // The clip's frames and its last frame once more, so that the resampling
    // loop reads a follower for every frame without a test.
    mixed.source.reserve((in_frames + 1) * ch);
    // Samples after the last whole frame are left out: 7 samples in stereo are 3 frames, so 6 are
    // copied, and the third frame follows again to make 8.
    mixed.source.assign(clip.samples.begin(), clip.samples.begin() + static_cast<std::ptrdiff_t>(in_frames * ch));
    for (std::size_t c = 0; c < ch; ++c) mixed.source.push_back(clip.samples[(in_frames - 1) * ch + c]);
    mixed.channels = static_cast<std::size_t>(clip.channels);
    mixed.source_frames = in_frames;
    mixed.resampled = clip.rate != format_.rate;
    if (mixed.resampled) {
        mixed.step = static_cast<double>(clip.rate) / format_.rate;
        mixed.frames = frames_at_step(in_frames, mixed.step);
    } else {
        mixed.frames = in_frames;
    }
}

const MixClip* Mixer::add_clip(const Clip& clip) {
    if (clip.frames() == 0 || clip.rate <= 0) return nullptr;
    auto mixed = std::make_unique<MixClip>();
    prepare(*mixed, clip);
    // The list owns each clip through a pointer, so the address handed out stays valid when the
    // list grows; voices and queued commands depend on that.
    clips_.push_back(std::move(mixed));
    return clips_.back().get();
}

const MixClip* Mixer::reserve_clip() {
    clips_.push_back(std::make_unique<MixClip>());
    return clips_.back().get();
}

bool Mixer::fill_clip(const MixClip* reserved, const Clip& clip) {
    if (reserved == nullptr || reserved->frames > 0 || clip.frames() == 0 || clip.rate <= 0) return false;
    // The search proves that the clip belongs to this mixer and also yields the writable pointer
    // that the caller doesn't have.
    const auto it = std::find_if(clips_.begin(), clips_.end(), [&](const auto& c) { return c.get() == reserved; });
    if (it == clips_.end()) return false;
    prepare(**it, clip);
    return true;
}

void Mixer::send(const Command& c) {
    // A full queue loses the command instead of waiting for the output side; the counter is the
    // only trace of it.
    if (!commands_.push(c)) dropped_.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// NaN would pass through the clamp unchanged, so every non-finite gain becomes silence, infinity
// included.
float checked_gain(float gain) { return std::isfinite(gain) ? std::clamp(gain, 0.0F, 1.0F) : 0.0F; }
}  // namespace

void Mixer::play_voice(int voice, const MixClip* clip, float gain) {
    if (clip == nullptr || clip->frames == 0 || voice < 0 || voice >= VOICES) return;
    // Raised ahead of the command, so that voice_playing() is true at once and not only after the
    // next render, which replaces the whole mask with what is really sounding.
    playing_mask_.fetch_or(1U << static_cast<unsigned>(voice), std::memory_order_relaxed);
    send({Op::PlayVoice, voice, clip, checked_gain(gain)});
}
void Mixer::stop_voice(int voice) {
    if (voice < 0 || voice >= VOICES) return;
    send({Op::StopVoice, voice, nullptr, 0.0F});
}
void Mixer::stop_all_voices() { send({Op::StopAllVoices, 0, nullptr, 0.0F}); }
void Mixer::play_note(const MixClip* clip, float gain) {
    if (clip == nullptr || clip->frames == 0) return;
    // The note voice sits behind the effect voices, at index VOICES and on the mask bit of the
    // same number.
    playing_mask_.fetch_or(1U << static_cast<unsigned>(VOICES), std::memory_order_relaxed);
    send({Op::PlayVoice, VOICES, clip, checked_gain(gain)});
}
void Mixer::stop_note() { send({Op::StopVoice, VOICES, nullptr, 0.0F}); }
void Mixer::set_track_gain(float gain) { send({Op::TrackGain, 0, nullptr, checked_gain(gain)}); }
void Mixer::set_track_running(bool running) { send({Op::TrackRunning, running ? 1 : 0, nullptr, 0.0F}); }
void Mixer::set_muted(bool muted) { send({Op::Mute, muted ? 1 : 0, nullptr, 0.0F}); }

void Mixer::flush_track() {
    // The flag must go up before the command is sent. The other way round, the output side could
    // clear it first, and push_track() would then refuse samples with no flush left to release it.
    flush_pending_.store(true, std::memory_order_release);
    send({Op::FlushTrack, 0, nullptr, 0.0F});
}

std::size_t Mixer::push_track(const float* frames, std::size_t count) {
    if (!track_accepts()) return 0;
    const auto ch = static_cast<std::size_t>(format_.channels);
    // Only whole frames are pushed, otherwise the channels would swap places in everything that
    // follows. With room for 5 floats in stereo, 2 frames go in.
    const std::size_t n = std::min(count, track_.free_space() / ch);
    return track_.push(frames, n * ch) / ch;
}
std::size_t Mixer::track_space() const { return track_.free_space() / static_cast<std::size_t>(format_.channels); }
std::size_t Mixer::track_buffered() const { return track_.size() / static_cast<std::size_t>(format_.channels); }

bool Mixer::voice_playing(int voice) const {
    if (voice < 0 || voice >= VOICES) return false;
    return (playing_mask_.load(std::memory_order_relaxed) >> static_cast<unsigned>(voice)) & 1U;
}
bool Mixer::note_playing() const {
    return (playing_mask_.load(std::memory_order_relaxed) >> static_cast<unsigned>(VOICES)) & 1U;
}

void Mixer::apply_commands() {
    Command c;
    while (commands_.pop(c)) {
        switch (c.op) {
            // Replacing the whole voice also sets its position to 0, which is how a clip restarts.
            // Commands run in the order sent, so a stop followed by a play within one render
            // leaves the voice playing.
            case Op::PlayVoice: voices_[static_cast<std::size_t>(c.index)] = {c.clip, 0, c.value}; break;
            case Op::StopVoice: voices_[static_cast<std::size_t>(c.index)].clip = nullptr; break;
            case Op::StopAllVoices:
                // The bound leaves out the note voice, which only stop_note() silences.
                for (int v = 0; v < VOICES; ++v) voices_[static_cast<std::size_t>(v)].clip = nullptr;
                break;
            case Op::TrackGain: track_gain_ = c.value; break;
            case Op::TrackRunning: track_running_ = c.index != 0; break;
            case Op::FlushTrack:
                track_.discard();
                // Cleared after the discard: samples pushed any earlier would be thrown away with
                // the old ones. The release pairs with the acquire in track_accepts().
                flush_pending_.store(false, std::memory_order_release);
                break;
            case Op::Mute: muted_ = c.index != 0; break;
        }
    }
}

void Mixer::render(float* out, std::size_t frames) {
    apply_commands();
    const auto ch = static_cast<std::size_t>(format_.channels);
    std::size_t done = 0;
    while (done < frames) {
        // mono_ and track_block_ have room for BLOCK_FRAMES, so a longer request is split: 600
        // frames become 256, 256 and 88. Commands were applied once before the loop; one that
        // arrives meanwhile waits for the next call.
        const std::size_t n = std::min(BLOCK_FRAMES, frames - done);
        render_block(out + done * ch, n);
        done += n;
    }
    // Built after mixing, so a clip that ended during this call is already reported as idle.
    uint32_t mask = 0;
    for (std::size_t v = 0; v < voices_.size(); ++v) {
        if (voices_[v].clip != nullptr) mask |= 1U << v;
    }
    playing_mask_.store(mask, std::memory_order_relaxed);
    rendered_.fetch_add(frames, std::memory_order_relaxed);
}

void Mixer::render_block(float* out, std::size_t frames) {
    const auto ch = static_cast<std::size_t>(format_.channels);
    std::fill_n(mono_.begin(), frames, 0.0F);
    for (Voice& v : voices_) {
        if (v.clip == nullptr) continue;
        const MixClip& clip = *v.clip;
        // The subtraction can't wrap, because a voice loses its clip as soon as pos reaches the
        // end. A clip of 1000 frames at position 768 adds 232 frames, and the rest of the block
        // gets nothing from it.
        const std::size_t n = std::min(frames, clip.frames - v.pos);
        if (!clip.resampled && clip.channels == 1) {
            // The common case read straight: a mono clip at the mix rate.
            const int16_t* src = clip.source.data() + v.pos;
            for (std::size_t i = 0; i < n; ++i) mono_[i] += static_cast<float>(src[i]) / 32768.0F * v.gain;
        } else if (clip.resampled && clip.channels == 1) {
            add_resampled<1>(clip, v.pos, n, v.gain, mono_.data());
        } else if (clip.resampled && clip.channels == 2) {
            add_resampled<2>(clip, v.pos, n, v.gain, mono_.data());
        } else {
            // Takes what the loops above don't: several channels at the mix rate, and more than
            // two channels resampled.
            for (std::size_t i = 0; i < n; ++i) mono_[i] += clip.sample(v.pos + i) * v.gain;
        }
        v.pos += n;
        if (v.pos >= clip.frames) v.clip = nullptr;
    }
    std::size_t track_frames = 0;
    // While the track is held its samples stay in the ring. If the ring runs short, the remaining
    // frames of the block carry only the voices.
    if (track_running_) track_frames = track_.pop(track_block_.data(), frames * ch) / ch;
    for (std::size_t i = 0; i < frames; ++i) {
        float peak = 0.0F;
        for (std::size_t c = 0; c < ch; ++c) {
            float s = mono_[i];
            if (i < track_frames) s += track_block_[i * ch + c] * track_gain_;
            // Muting acts on the sum, so voices and track keep advancing and are further along
            // when the sound returns. A non-finite track sample is dropped here, since an infinity
            // would pull the limiter's gain down to 0.
            if (muted_ || !std::isfinite(s)) s = 0.0F;
            out[i * ch + c] = s;
            peak = std::max(peak, std::fabs(s));
        }
        // Hard limiter: the gain drops at once to what the peak needs and
        // recovers smoothly; the final clamp guards against rounding.
        const float needed = peak > CEILING ? CEILING / peak : 1.0F;
        // One gain serves all channels of a frame, which keeps their balance. A peak of 1.5 needs
        // 0.594 and gets it in the same frame, so it leaves at CEILING; from there the gain creeps
        // back towards 1 unless a new peak holds it down.
        limiter_gain_ = std::min(needed, limiter_gain_ + (1.0F - limiter_gain_) * release_);
        for (std::size_t c = 0; c < ch; ++c) {
            out[i * ch + c] = std::clamp(out[i * ch + c] * limiter_gain_, -CEILING, CEILING);
        }
    }
}

}  // namespace qv::audio
