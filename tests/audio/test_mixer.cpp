// The mixer: the limiter's ceiling under the loudest mix, restarts, voice
// ends, clips filled after they were reserved, mute, the track buffer,
// resampling, and a render that allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "audio/mixer.h"

// Counts allocations made while a test says so (the render must make none).
// The replaced operators pair malloc with free, which g++ cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Counting starts switched off, so allocations by gtest and by test setup leave the count alone.
// RenderAllocatesNothing turns it on around its render calls only. Relaxed order is enough,
// because just the number matters and no other data is published through it.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

// This replaces the global operator for the whole test program. std::vector allocates through it,
// so a buffer that grew inside a render would be counted.
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory here, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qv::audio {
namespace {

// One sample is written per frame, so the clip relies on Clip's default channel count. The level
// heard is value / 32768: 8192 gives 0.25 at full gain.
Clip constant_clip(int16_t value, std::size_t frames, int rate = 48000) {
    Clip c;
    c.rate = rate;
    c.samples.assign(frames, value);
    return c;
}

Clip square_clip(std::size_t frames, int period = 40) {
    Clip c;
    c.rate = 48000;
    // The sign flips every period frames, so a whole cycle is twice that: 40 gives 80 frames, or
    // 600 Hz at 48000.
    for (std::size_t i = 0; i < frames; ++i) c.samples.push_back((i / static_cast<std::size_t>(period)) % 2 ? -32767 : 32767);
    return c;
}

// The output is interleaved, so it holds frames times channels values. The mixer keeps its state,
// and successive calls continue the same sound.
std::vector<float> render(Mixer& m, std::size_t frames) {
    std::vector<float> out(frames * static_cast<std::size_t>(m.format().channels));
    m.render(out.data(), frames);
    return out;
}

// An empty buffer gives 0. A NaN sample fails the comparison inside std::max and is passed over,
// which is why the ceiling test checks isfinite separately.
float peak(const std::vector<float>& s) {
    float p = 0.0F;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

TEST(Mixer, CeilingIsMinusOneDecibel) {
    // Amplitude decibels divide by 20, not 10: a level of -1 dB is 10^(-0.05), about 0.891.
    EXPECT_NEAR(Mixer::CEILING, std::pow(10.0, Mixer::CEILING_DB / 20.0), 1e-7);
}

TEST(Mixer, EightFullScaleVoicesNoteAndTrackNeverPassTheCeiling) {
    Mixer m({48000, 2});
    const MixClip* loud = m.add_clip(square_clip(48000));
    // The different period makes the edges of the two clips drift against each other, so the sum
    // swings between cancelling and piling up. With all ten sources in step it reaches about 10
    // times full scale.
    const MixClip* other = m.add_clip(square_clip(48000, 17));
    for (int v = 0; v < Mixer::VOICES; ++v) m.play_voice(v, v % 2 ? loud : other, 1.0F);
    m.play_note(loud, 1.0F);
    std::vector<float> track(24000 * 2);
    // i / 2 is the frame number, so left and right get the same value, and the sign flips every 15
    // frames.
    for (std::size_t i = 0; i < track.size(); ++i) track[i] = (i / 2) % 30 < 15 ? 1.0F : -1.0F;
    m.set_track_gain(1.0F);
    m.set_track_running(true);
    // The track covers only the first half of the 48000 frames rendered, so the ceiling is also
    // checked as the track runs dry.
    ASSERT_EQ(m.push_track(track.data(), 24000), 24000U);
    const std::vector<float> out = render(m, 48000);
    EXPECT_LE(peak(out), Mixer::CEILING);
    EXPECT_GT(peak(out), 0.85F);  // limited, not silenced
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
}

TEST(Mixer, QuietSoundPassesTheLimiterUnchanged) {
    Mixer m({48000, 1});
    // 8192 / 32768 * 0.5 is 0.125, far below the ceiling. Each sample must match from the first
    // one on, so a limiter that delayed the sound would fail here too.
    m.play_voice(0, m.add_clip(constant_clip(8192, 1000)), 0.5F);
    const std::vector<float> out = render(m, 1000);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.125F);
}

TEST(Mixer, LimiterRecoversAfterALoudBurst) {
    Mixer m({48000, 1});
    // The burst is as long as the render after it, so voice 0 has ended before the quiet clip
    // starts. What still lowers that clip is the limiter's gain alone.
    m.play_voice(0, m.add_clip(square_clip(4800)), 1.0F);
    render(m, 4800);
    m.play_voice(1, m.add_clip(constant_clip(8192, 48000)), 1.0F);
    const std::vector<float> out = render(m, 48000);
    EXPECT_NEAR(out.back(), 0.25F, 1e-3F);
    EXPECT_LT(out.front(), 0.25F);  // still holding the gain down just after the burst
}

TEST(Mixer, RestartCutsTheVoiceAndStartsOver) {
    Mixer m({48000, 1});
    Clip ramp;
    ramp.rate = 48000;
    // Each frame has its own value, which makes the play position visible in the output. The top
    // value, 15996, is about 0.49 and stays clear of the limiter.
    for (int i = 0; i < 4000; ++i) ramp.samples.push_back(static_cast<int16_t>(i * 4));
    const MixClip* r = m.add_clip(ramp);
    const MixClip* low = m.add_clip(constant_clip(3277, 4000));
    m.play_voice(3, r, 1.0F);
    const std::vector<float> first = render(m, 1000);
    m.play_voice(3, r, 1.0F);  // the same clip again: back to its start
    const std::vector<float> again = render(m, 1000);
    // Without the restart the second block would begin at frame 1000, with 4000 / 32768 instead of
    // 0.
    EXPECT_EQ(first, again);
    m.play_voice(3, low, 1.0F);  // another clip: the ramp is gone, not mixed in
    const std::vector<float> cut = render(m, 10);
    for (float s : cut) EXPECT_FLOAT_EQ(s, 3277.0F / 32768.0F);
}

TEST(Mixer, VoicesEndAndReportIt) {
    Mixer m({48000, 1});
    const MixClip* c = m.add_clip(constant_clip(1000, 300));
    m.play_voice(7, c, 1.0F);
    m.play_note(c, 1.0F);
    // Both report playing before any render has run, so a caller sees its request at once.
    EXPECT_TRUE(m.voice_playing(7));
    EXPECT_TRUE(m.note_playing());
    // The 300-frame clip ends inside this block: index 299 is its last frame and 300 the first
    // silent one.
    const std::vector<float> out = render(m, 400);
    EXPECT_GT(out[299], 0.0F);
    EXPECT_EQ(out[300], 0.0F);
    EXPECT_FALSE(m.voice_playing(7));
    EXPECT_FALSE(m.note_playing());
    // Out of range and null requests do nothing.
    m.play_voice(8, c, 1.0F);
    m.play_voice(-1, c, 1.0F);
    m.play_voice(0, nullptr, 1.0F);
    EXPECT_EQ(peak(render(m, 100)), 0.0F);
}

// A reserved clip plays nothing until it is filled, then plays as the clip
// add_clip makes; it is filled once, and only by its own mixer.
TEST(Mixer, AReservedClipPlaysOnceFilledAsAnAddedOne) {
    Mixer m({48000, 1}), other({48000, 1});
    // The clip's rate differs from the mix rate, so both ways of making it have to resample. Its
    // 500 frames become about 1088, which the 1200-frame renders below cover to the end.
    const Clip sound = constant_clip(2000, 500, 22050);
    const MixClip* added = m.add_clip(sound);
    const MixClip* later = m.reserve_clip();
    ASSERT_NE(later, nullptr);
    m.play_voice(0, later, 1.0F);
    m.play_note(later, 1.0F);
    EXPECT_FALSE(m.voice_playing(0));
    EXPECT_FALSE(m.note_playing());
    EXPECT_EQ(peak(render(m, 200)), 0.0F);
    // The two refused fills come first, because a failed attempt must not use up the clip's single
    // fill.
    EXPECT_FALSE(other.fill_clip(later, sound));
    EXPECT_FALSE(m.fill_clip(later, Clip{}));
    ASSERT_TRUE(m.fill_clip(later, sound));
    EXPECT_FALSE(m.fill_clip(later, constant_clip(9, 10)));
    EXPECT_FALSE(m.fill_clip(added, sound));
    EXPECT_EQ(later->source, added->source);
    EXPECT_EQ(later->frames, added->frames);
    m.play_voice(0, later, 1.0F);
    const std::vector<float> a = render(m, 1200);
    m.play_voice(0, added, 1.0F);
    // Voice 0 has already run out, so this render starts from silence and can be compared sample
    // by sample.
    EXPECT_EQ(render(m, 1200), a);
    EXPECT_GT(peak(a), 0.0F);
}

TEST(Mixer, NoteVoiceCutsThePreviousNote) {
    Mixer m({48000, 1});
    m.play_note(m.add_clip(constant_clip(16384, 1000)), 1.0F);
    render(m, 10);
    m.play_note(m.add_clip(constant_clip(3277, 1000)), 1.0F);
    // The first note sounds at 0.5 and the second at about 0.1. If they overlapped, the sum would
    // be 0.6.
    for (float s : render(m, 10)) EXPECT_FLOAT_EQ(s, 3277.0F / 32768.0F);
}

TEST(Mixer, MuteSilencesAndUnmuteRestores) {
    Mixer m({48000, 2});
    // A constant clip has the same level at every position, so the check after unmuting does not
    // depend on whether the voice moved on while muted.
    m.play_voice(0, m.add_clip(constant_clip(8192, 48000)), 1.0F);
    m.set_muted(true);
    EXPECT_EQ(peak(render(m, 480)), 0.0F);
    m.set_muted(false);
    const std::vector<float> out = render(m, 480);
    EXPECT_FLOAT_EQ(out[0], 0.25F);
    EXPECT_FLOAT_EQ(out[1], 0.25F);  // a mono voice sounds in both channels
}

TEST(Mixer, BadGainsCountAsSilenceOrFull) {
    Mixer m({48000, 1});
    const MixClip* c = m.add_clip(constant_clip(8192, 100));
    // NaN compares false with everything, so a plain range clamp could let it through into the
    // mix.
    m.play_voice(0, c, std::nanf(""));
    m.play_voice(1, c, -3.0F);
    EXPECT_EQ(peak(render(m, 100)), 0.0F);
    m.play_voice(0, c, 7.0F);
    // The gain of 7 counts as 1. Taken as given, it would make 1.75 and bring in the limiter.
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.25F);
}

TEST(Mixer, TrackBufferHoldsWhileStoppedAndFlushes) {
    Mixer m({48000, 2}, 1.0);
    std::vector<float> frames(96000 * 2, 0.5F);
    // A push larger than the free space is cut short, not refused, and the caller learns from the
    // result how many frames went in.
    EXPECT_EQ(m.push_track(frames.data(), 96000), 48000U);  // one second fits
    EXPECT_EQ(m.track_space(), 0U);
    m.set_track_gain(0.5F);
    EXPECT_EQ(peak(render(m, 100)), 0.0F);  // not running yet
    EXPECT_EQ(m.track_buffered(), 48000U);
    m.set_track_running(true);
    // 0.5 from the buffer times the track gain of 0.5. The render takes 100 of the 48000 frames,
    // which leaves 47900.
    EXPECT_FLOAT_EQ(render(m, 100)[0], 0.25F);
    EXPECT_EQ(m.track_buffered(), 47900U);
    m.flush_track();
    // A flush is only a request until the next render carries it out. Pushes are refused
    // meanwhile, so new frames cannot be thrown away with the old ones.
    EXPECT_FALSE(m.track_accepts());
    EXPECT_EQ(m.push_track(frames.data(), 10), 0U);
    EXPECT_EQ(peak(render(m, 100)), 0.0F);
    EXPECT_TRUE(m.track_accepts());
    EXPECT_EQ(m.track_buffered(), 0U);
}

TEST(Mixer, ClipsAreResampledToTheMixRate) {
    Clip c;
    c.rate = 22050;
    c.channels = 2;
    for (int i = 0; i < 22050; ++i) {
        c.samples.push_back(static_cast<int16_t>(i % 100 * 100));
        c.samples.push_back(static_cast<int16_t>(i % 100 * 100));
    }
    const std::vector<float> out = to_mono_at_rate(c, 48000);
    EXPECT_NEAR(static_cast<double>(out.size()), 48000.0, 3.0);
    EXPECT_FLOAT_EQ(out[0], 0.0F);
    // Halfway between two input samples sits their mean.
    const std::vector<float> up = to_mono_at_rate(c, 44100);
    // At twice the rate, output 1 falls between inputs 0 and 100, hence 50.
    EXPECT_FLOAT_EQ(up[1], 50.0F / 32768.0F);
    EXPECT_TRUE(to_mono_at_rate(Clip{}, 48000).empty());
}

// A held clip plays exactly what its whole conversion to mono floats at the
// mix rate gives: same rate or resampled, one to three channels, the full
// 16-bit range, rendered in uneven pieces so reads start mid-block.
TEST(Mixer, HeldClipsPlayTheirConversionBitForBit) {
    struct Case {
        const char* name;
        int clip_rate;
        int clip_channels;
        std::size_t clip_frames;
        MixFormat mix;
    };
    const Case cases[] = {
        {"mono at the mix rate", 48000, 1, 5000, {48000, 2}},
        {"stereo at the mix rate", 44100, 2, 5000, {44100, 2}},
        {"mono up from 22,050", 22050, 1, 3001, {48000, 2}},
        {"stereo up from 22,050", 22050, 2, 3001, {44100, 1}},
        {"three channels up from 11,025", 11025, 3, 777, {48000, 2}},
        {"mono 44,100 to 48,000", 44100, 1, 4410, {48000, 2}},
        {"mono down from 48,000", 48000, 1, 4800, {22050, 1}},
        {"one frame, resampled", 22050, 1, 1, {48000, 2}},
    };
    for (const Case& k : cases) {
        Clip c;
        c.rate = k.clip_rate;
        c.channels = k.clip_channels;
        uint32_t x = 12345;
        for (std::size_t i = 0; i < k.clip_frames * static_cast<std::size_t>(k.clip_channels); ++i) {
            // Unsigned arithmetic wraps by definition, so each run gets the same samples and a
            // failure can be repeated.
            x = x * 1664525U + 1013904223U;
            c.samples.push_back(static_cast<int16_t>(x >> 16));
        }
        // Both ends of the 16-bit range are forced in, as the generated values may miss them. A
        // one-sample clip has room for just the first.
        c.samples[0] = -32768;
        if (c.samples.size() > 1) c.samples[1] = 32767;
        const std::vector<float> want = to_mono_at_rate(c, k.mix.rate);
        Mixer m(k.mix);
        const MixClip* held = m.add_clip(c);
        ASSERT_NE(held, nullptr) << k.name;
        ASSERT_EQ(held->frames, want.size()) << k.name;
        // The size shows that the clip is held as 16-bit samples in its own channel count, not as
        // converted floats: 777 frames of three channels take (2331 + 3) * 2 = 4668 bytes.
        EXPECT_EQ(held->bytes(), (c.samples.size() + std::size_t(k.clip_channels)) * sizeof(int16_t)) << k.name;  // the last frame twice
        // At this gain even a full-scale sample stays below the ceiling, so the limiter cannot
        // alter the values that are compared exactly.
        m.play_voice(0, held, 0.37F);
        std::vector<float> out;
        // The reads start at frames 0, 1, 301 and 1301. The last piece runs at least 50 frames
        // past the end, so the silence after the clip is checked as well.
        for (std::size_t piece : {std::size_t{1}, std::size_t{300}, std::size_t{1000}, want.size() + 50}) {
            const std::vector<float> part = render(m, piece);
            out.insert(out.end(), part.begin(), part.end());
        }
        const auto ch = static_cast<std::size_t>(k.mix.channels);
        std::size_t differing = 0;
        for (std::size_t f = 0; f < out.size() / ch; ++f) {
            const float expected = f < want.size() ? want[f] * 0.37F : 0.0F;
            // Differences are summed so that a broken case gives one failure, not thousands.
            for (std::size_t j = 0; j < ch; ++j) differing += out[f * ch + j] != expected ? 1 : 0;
        }
        EXPECT_EQ(differing, 0U) << k.name;
        EXPECT_FALSE(m.voice_playing(0)) << k.name;
    }
}

TEST(Mixer, TooManyCommandsAreCountedNotFatal) {
    Mixer m({48000, 1});
    const MixClip* c = m.add_clip(constant_clip(100, 10));
    // Nothing takes commands out of the queue until a render runs, so the last 10 find it full and
    // are dropped.
    for (std::size_t i = 0; i < Mixer::COMMAND_CAPACITY + 10; ++i) m.play_voice(0, c, 1.0F);
    EXPECT_EQ(m.dropped_commands(), 10U);
    // The render empties the queue. The next request fits, and the drop count keeps its total.
    render(m, 10);
    m.play_voice(0, c, 1.0F);
    EXPECT_EQ(m.dropped_commands(), 10U);
}

TEST(Mixer, RenderAllocatesNothing) {
    Mixer m({48000, 2});
    const MixClip* c = m.add_clip(square_clip(48000));
    std::vector<float> track(4800 * 2, 0.3F);
    std::vector<float> out(4096 * 2);
    for (int v = 0; v < Mixer::VOICES; ++v) m.play_voice(v, c, 1.0F);
    m.play_note(c, 1.0F);
    m.push_track(track.data(), 4800);
    m.set_track_running(true);
    g_allocations = 0;
    g_counting = true;
    m.render(out.data(), 4096);
    m.render(out.data(), 1);
    // The track has 4800 frames and 4097 are used by now, so it runs out after 703 of these 1000.
    // Running dry must not allocate either.
    m.render(out.data(), 1000);
    // Counting stops before the checks, because gtest may allocate while it reports.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(peak(out), 0.0F);
}

}  // namespace
}  // namespace qv::audio
