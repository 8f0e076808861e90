/*
 * Synthesises effects, spell sounds, voice barks and music as mono buffers of doubles and stores
 * them as WAV or Ogg through Output. Small generators (burst, metal, swish, string_note, voice)
 * return a buffer, and mix_into() layers them into a finished sound. Levels are free while
 * layering; normalise() sets the final peak before the encoders clamp to -1 to 1. Noise is drawn
 * from seeds passed down by the callers, so the order in which bake_sounds() hands out seeds is
 * part of the result. bake_sounds() is the entry and reads the track list from musik.json.
 */
#include "sound.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "audio/ogg_writer.h"
#include "sim/rng.h"
#include "view/spell_vfx_catalog.h"

namespace qv::bake {

namespace {

constexpr int RATE = 22050;
constexpr double TAU = 6.283185307179586;

using Buffer = std::vector<double>;

// Rounds down, so 0.11 s (2425.5) gives 2425 samples. Negative lengths must not be passed, as the
// result is unsigned.
std::size_t frames_of(double seconds) { return static_cast<std::size_t>(seconds * RATE); }

// Uniform noise in [-1, 1] from the project's generator.
struct Noise {
    explicit Noise(uint64_t seed) { rng.seed(seed); }
    double operator()() { return rng.randf() * 2.0 - 1.0; }
    double unit() { return rng.randf(); }
    // One stream feeds both calls above, so an extra draw changes all that follow it.
    sim::Rng rng;
};

// Scales the buffer so its loudest sample sits at `peak`.
void normalise(Buffer& b, double peak) {
    double m = 0.0;
    for (double v : b) m = std::max(m, std::abs(v));
    // Silence and empty buffers are left alone; dividing by so small a peak would blow up rounding
    // noise.
    if (m < 1e-9) return;
    // A loudest sample of 0.4 with peak 0.8 doubles the whole buffer.
    for (double& v : b) v *= peak / m;
}

// Adds to what is there and lengthens the target where needed: 50 samples placed at 80 in a buffer
// of 100 make it 130 long. Sums may pass 1 and are brought back by a later normalise().
void mix_into(Buffer& to, const Buffer& from, std::size_t at, double gain = 1.0) {
    if (to.size() < at + from.size()) to.resize(at + from.size(), 0.0);
    for (std::size_t i = 0; i < from.size(); ++i) to[at + i] += from[i] * gain;
}

// A one-pole low-pass of the given corner frequency, in place.
void lowpass(Buffer& b, double hz) {
    // The share of the new sample taken per step: 600 Hz gives about 0.157, and lower corners give
    // less and so smooth more.
    const double a = 1.0 - std::exp(-TAU * hz / RATE);
    double y = 0.0;
    // Stores the filtered value and keeps it in y as the state for the next sample.
    for (double& v : b) v = y += (v - y) * a;
}

// Noise under an exponential decay; `tone` Hz adds a sine body.
Buffer burst(double seconds, double decay, uint64_t seed, double tone = 0.0, double tone_share = 0.0) {
    Noise n(seed);
    Buffer b(frames_of(seconds));
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        // The ramp over the first 2 ms keeps the start from clicking.
        const double env = std::exp(-t * decay) * std::min(1.0, t / 0.002);
        // Summing up the phase lets the pitch slide without jumps. It falls to half by the end: a
        // tone of 180 Hz finishes at 90.
        phase += TAU * tone * (1.0 - 0.5 * t / seconds) / RATE;
        b[i] = env * (n() * (1.0 - tone_share) + std::sin(phase) * tone_share);
    }
    return b;
}

// Inharmonic partials of a struck metal piece.
Buffer metal(double f0, double seconds, double decay, uint64_t seed) {
    // The ratios are not whole multiples of the first, which is what makes the ear hear metal and
    // not a plucked string.
    static constexpr std::array<double, 5> RATIOS = {1.0, 2.76, 5.40, 8.93, 13.34};
    Noise n(seed);
    Buffer b(frames_of(seconds));
    std::array<double, RATIOS.size()> phase{};
    // Random starting phases keep the partials from all beginning at zero together, and vary the
    // strike with the seed.
    for (double& p : phase) p = n.unit() * TAU;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v = 0.0;
        // Higher partials are weaker and die sooner: the fifth starts at a fifth of the first's
        // level and decays 3.4 times as fast.
        for (std::size_t k = 0; k < RATIOS.size(); ++k)
            v += std::sin(phase[k] + TAU * f0 * RATIOS[k] * t) * std::exp(-t * decay * (1.0 + 0.6 * static_cast<double>(k))) /
                 (1.0 + static_cast<double>(k));
        b[i] = v * std::min(1.0, t / 0.001);
    }
    return b;
}

// A swept band of noise: a blade cutting the air.
Buffer swish(double seconds, double from_hz, double to_hz, uint64_t seed) {
    Noise n(seed);
    Buffer b(frames_of(seconds));
    double lp1 = 0.0, lp2 = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(b.size());
        const double hz = from_hz + (to_hz - from_hz) * p;
        // The corner moves with the sweep, so both filter factors are worked out anew for each
        // sample.
        const double a = 1.0 - std::exp(-TAU * hz / RATE);
        const double a2 = 1.0 - std::exp(-TAU * hz * 0.5 / RATE);
        const double x = n();
        // Two low-passes run on the same noise, one at hz and one at half of it; their difference
        // keeps the band between them.
        lp1 += (x - lp1) * a;
        lp2 += (x - lp2) * a2;
        // Zero at both ends, with the loudest point in the first third, because the exponent pulls
        // the sine's peak to p = 0.31 and the decay pulls it earlier still.
        const double env = std::sin(3.14159265358979 * std::pow(p, 0.6)) * std::exp(-p * 2.0);
        b[i] = (lp1 - lp2) * env;
    }
    return b;
}

// Karplus-Strong string for the music.
Buffer string_note(double hz, double seconds, double damping, uint64_t seed) {
    Noise n(seed);
    // The ring holds about one period: 440 Hz gives 50 samples. The lower limit of 2 leaves a
    // separate neighbour to average with; hz must be above zero.
    const auto ring = std::max<std::size_t>(2, static_cast<std::size_t>(RATE / hz));
    Buffer r(ring);
    for (double& v : r) v = n();
    Buffer b(frames_of(seconds));
    std::size_t cur = 0;
    for (double& out : b) {
        const std::size_t nx = (cur + 1) % ring;
        const double c = r[cur];
        // Averaging with the neighbour wears off the high partials first, as on a real string;
        // damping below 1 makes the rest die away too.
        r[cur] = (c + r[nx]) * 0.5 * damping;
        out = c;
        cur = nx;
    }
    // The last tenth runs linearly down to silence, since a lightly damped string would otherwise
    // be cut off audibly. Below 10 samples the fade is empty and the division in it is not
    // reached.
    const std::size_t fade = b.size() - b.size() / 10;
    for (std::size_t i = fade; i < b.size(); ++i)
        b[i] *= static_cast<double>(b.size() - i) / static_cast<double>(b.size() - fade);
    return b;
}

// A vowel-like voice: a pulse train through three resonances, with a pitch
// contour; `open` shapes the vowel from closed (0) to open (1).
Buffer voice(double pitch, double seconds, double glide, double open, double breath, uint64_t seed) {
    Noise n(seed);
    Buffer src(frames_of(seconds));
    double phase = 0.0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(src.size());
        // Glide is the relative change by the end: 230 Hz with 0.25 arrives at 287.5. The second
        // factor is a vibrato of 1 % at 5.5 Hz, as p * seconds is the time.
        const double hz = pitch * (1.0 + glide * p) * (1.0 + 0.01 * std::sin(TAU * 5.5 * p * seconds));
        phase += hz / RATE;
        // Phase counts whole cycles here, not radians, and is kept in 0 to 1 so that the next line
        // gives a sawtooth of -1 to 1.
        phase -= std::floor(phase);
        const double saw = 2.0 * phase - 1.0;
        src[i] = saw * (1.0 - breath) + n() * breath;
    }
    // Opening the vowel raises the lower two resonances: open 0.9 gives 750 and 1350 Hz. The third
    // stays put.
    const std::array<double, 3> formants = {300.0 + 500.0 * open, 900.0 + 500.0 * open, 2500.0};
    Buffer out(src.size(), 0.0);
    for (std::size_t k = 0; k < formants.size(); ++k) {
        // Two-pole resonator.
        const double f = formants[k];
        // The radius stays below 1, which keeps the resonator from running away; higher resonances
        // get a wider band.
        const double r = std::exp(-3.14159265358979 * (80.0 + 40.0 * static_cast<double>(k)) / RATE);
        const double c1 = 2.0 * r * std::cos(TAU * f / RATE), c2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (std::size_t i = 0; i < src.size(); ++i) {
            // The resonators work side by side on the untouched source, not one after another, and
            // their outputs are summed.
            const double y = (1.0 - r) * src[i] + c1 * y1 + c2 * y2;
            y2 = y1;
            y1 = y;
            out[i] += y / (1.0 + static_cast<double>(k));
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double p = static_cast<double>(i) / static_cast<double>(out.size());
        // A 20 ms rise avoids a click, and the power curve brings the voice to silence at the end.
        out[i] *= std::min(1.0, t / 0.02) * std::pow(1.0 - p, 1.5);
    }
    return out;
}

// Builds a 44-byte header followed by 16-bit mono samples. The helpers write the low byte first
// whatever the machine, as WAV requires.
QByteArray wav_bytes(const Buffer& b) {
    QByteArray bytes;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.append(static_cast<char>((v >> (8 * k)) & 0xFFU));
    };
    auto u16 = [&](uint16_t v) {
        bytes.append(static_cast<char>(v & 0xFFU));
        bytes.append(static_cast<char>(v >> 8));
    };
    const auto data = static_cast<uint32_t>(b.size() * 2);
    bytes.append("RIFF");
    // This size counts what follows the field: the 36 remaining header bytes plus the samples. One
    // second gives 44100 data bytes and 44136 here.
    u32(36 + data);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(data);
    for (double v : b) {
        // Clamping comes before the cast, because a double outside the range of int16_t has no
        // defined conversion. 0.5 becomes 16383.
        const auto s = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<uint16_t>(s));
    }
    return bytes;
}

// Narrows to float, the form handed to the encoder, clamping what the mixing may have left above
// 1. Comments are passed on to the encoder and are empty unless given.
QByteArray ogg_bytes(const Buffer& b, float quality, const std::vector<std::string>& comments = {}) {
    std::vector<float> f(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) f[i] = static_cast<float>(std::clamp(b[i], -1.0, 1.0));
    const std::vector<uint8_t> bytes = audio::encode_ogg(f, RATE, 1, quality, 1234, comments);
    // The byte array makes its own copy, which it must, as the encoder's vector ends with this
    // function.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// ---- effects ------------------------------------------------------------------

Buffer slash(uint64_t seed, double up) {
    Buffer b = swish(0.26, 900.0 * up, 5200.0 * up, seed);
    mix_into(b, burst(0.08, 60.0, seed + 7, 180.0 * up, 0.5), frames_of(0.11), 0.5);
    return b;
}

// Builds the sound for a name. Unknown names give an empty buffer without a message, so a name
// added to the lists in bake_sounds() needs a branch here.
Buffer effect_sound(const std::string& name) {
    if (name == "slash1") return slash(11, 1.0);
    if (name == "slash2") return slash(12, 1.15);
    if (name == "slash3") return slash(13, 0.85);
    if (name == "clash1") {
        Buffer b = metal(820.0, 0.5, 9.0, 14);
        mix_into(b, burst(0.05, 80.0, 15), 0, 0.6);
        return b;
    }
    if (name == "slash_double") {
        Buffer b = slash(16, 1.1);
        mix_into(b, slash(17, 1.3), frames_of(0.13), 0.9);
        mix_into(b, metal(1100.0, 0.35, 12.0, 18), frames_of(0.2), 0.35);
        return b;
    }
    if (name == "stab1") {
        Buffer b = swish(0.14, 2000.0, 6000.0, 19);
        mix_into(b, burst(0.12, 40.0, 20, 240.0, 0.7), frames_of(0.06), 0.7);
        return b;
    }
    if (name == "impactMetal_light_001") return metal(1650.0, 0.16, 28.0, 21);
    if (name == "impactSoft_heavy_000") {
        Buffer b = burst(0.55, 9.0, 22, 78.0, 0.8);
        lowpass(b, 900.0);
        return b;
    }
    if (name == "handleCoins" || name == "handleCoins2") {
        const uint64_t seed = name == "handleCoins" ? 23 : 24;
        Noise n(seed);
        Buffer b(frames_of(0.5), 0.0);
        const int count = name == "handleCoins" ? 4 : 6;
        for (int k = 0; k < count; ++k) {
            // Coins begin between 0.02 and 0.32 s and last 0.18 s, so they fit the half second
            // reserved above.
            const double at = 0.02 + 0.3 * n.unit();
            mix_into(b, metal(2300.0 + 1400.0 * n.unit(), 0.18, 24.0, seed * 10 + static_cast<uint64_t>(k)),
                     frames_of(at), 0.5 + 0.5 * n.unit());
        }
        return b;
    }
    if (name == "forceField_000") {
        Noise n(25);
        Buffer b(frames_of(0.8));
        double ph1 = 0.0, ph2 = 0.0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double p = static_cast<double>(i) / static_cast<double>(b.size());
            ph1 += TAU * (300.0 + 500.0 * p) / RATE;
            ph2 += TAU * (453.0 + 760.0 * p) / RATE;
            // Two rising tones in no simple ratio, under one swell. The flutter counts 14 cycles
            // over the whole sound, thus 17.5 per second at 0.8 s.
            b[i] = (std::sin(ph1) + 0.6 * std::sin(ph2) + 0.15 * n()) * std::sin(3.14159265358979 * p) *
                   (0.7 + 0.3 * std::sin(TAU * 14.0 * p));
        }
        return b;
    }
    return {};
}

// Like effect_sound(), gives an empty buffer for a key it does not know.
Buffer crafted(const std::string& key) {
    if (key == "beam") {
        Buffer b(frames_of(0.7));
        double ph = 0.0;
        Noise n(31);
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double p = static_cast<double>(i) / static_cast<double>(b.size());
            ph += (220.0 + 40.0 * std::sin(TAU * 6.0 * p)) / RATE;
            ph -= std::floor(ph);
            // The swell is back at zero by p = 0.77 and stays there, so the last quarter or so is
            // a silent tail.
            b[i] = ((2.0 * ph - 1.0) * 0.6 + n() * 0.2) * std::sin(3.14159265358979 * std::min(1.0, p * 1.3));
        }
        lowpass(b, 3000.0);
        return b;
    }
    if (key == "fire") {
        Buffer b = burst(0.9, 3.5, 32);
        lowpass(b, 700.0);
        mix_into(b, burst(0.9, 5.0, 33), 0, 0.15);
        return b;
    }
    if (key == "ice") {
        Buffer b = metal(2600.0, 0.7, 6.0, 34);
        mix_into(b, metal(3900.0, 0.5, 8.0, 35), frames_of(0.07), 0.6);
        return b;
    }
    if (key == "wind") return swish(0.9, 400.0, 1800.0, 36);
    return {};
}

// Family shapes the sound, the element (the id's second word) its pitch.
Buffer spell_sound(const std::string& id, uint64_t seed) {
    const std::string family = view::SpellVfxCatalog::family(id);
    double base = 300.0;
    // The words are searched in the whole id and the tests are not exclusive, so the last match
    // wins: an id with both fire and star gets 880, not 160. Without a match the base stays 300.
    if (id.find("fire") != std::string::npos || id.find("lava") != std::string::npos) base = 160.0;
    if (id.find("ice") != std::string::npos || id.find("crystal") != std::string::npos) base = 700.0;
    if (id.find("lightning") != std::string::npos) base = 520.0;
    if (id.find("holy") != std::string::npos || id.find("star") != std::string::npos) base = 880.0;
    if (id.find("shadow") != std::string::npos || id.find("poison") != std::string::npos) base = 220.0;
    if (id.find("stone") != std::string::npos || id.find("earth") != std::string::npos) base = 110.0;
    Noise n(seed);
    if (family == "beam") {
        Buffer b(frames_of(0.9));
        double ph = 0.0, ph2 = 0.0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double p = static_cast<double>(i) / static_cast<double>(b.size());
            ph += TAU * base * (1.0 + 0.3 * p) / RATE;
            ph2 += TAU * base * 1.5 / RATE;
            b[i] = (std::sin(ph) + 0.4 * std::sin(ph2) + 0.25 * n()) * std::sin(3.14159265358979 * p);
        }
        return b;
    }
    if (family == "comet") {
        Buffer b(frames_of(1.0), 0.0);
        double ph = 0.0;
        // A falling whistle that grows louder up to the impact: with base 160 it drops from 480 to
        // 192 Hz.
        for (std::size_t i = 0; i < frames_of(0.45); ++i) {
            const double p = static_cast<double>(i) / static_cast<double>(frames_of(0.45));
            ph += TAU * base * 3.0 * (1.0 - 0.6 * p) / RATE;
            b[i] = std::sin(ph) * p * 0.5;
        }
        Buffer boom = burst(0.55, 6.0, seed + 1, base * 0.5, 0.5);
        lowpass(boom, 1200.0);
        // The boom starts where the whistle ends, and the two together fill the one second.
        mix_into(b, boom, frames_of(0.45));
        return b;
    }
    if (family == "shoot") {
        Buffer b = swish(0.35, base * 2.0, base * 6.0, seed);
        // The hit begins before the swish is over and outlasts it, so the buffer grows from 0.35
        // to 0.53 s.
        mix_into(b, burst(0.25, 14.0, seed + 2, base, 0.6), frames_of(0.28), 0.8);
        return b;
    }
    // Families without a branch of their own get this thud with a metallic ring on top.
    Buffer b = burst(0.8, 4.0, seed, base * 0.6, 0.4);
    lowpass(b, 1500.0);
    mix_into(b, metal(base * 4.0, 0.4, 10.0, seed + 3), frames_of(0.1), 0.4);
    return b;
}

// ---- voice barks ----------------------------------------------------------------

struct BarkShape {
    double seconds;
    double glide;
    double open;
    double breath;
    double loud;
};

BarkShape bark_shape(const std::string& kind) {
    if (kind == "ability") return {0.45, 0.25, 0.9, 0.1, 1.0};
    if (kind == "grunt") return {0.25, -0.15, 0.4, 0.3, 0.9};
    if (kind == "hurt") return {0.3, -0.3, 0.7, 0.35, 0.8};
    if (kind == "down") return {0.7, -0.45, 0.6, 0.4, 0.9};
    if (kind == "start") return {0.6, 0.15, 1.0, 0.08, 1.0};
    if (kind == "kill") return {0.5, 0.35, 0.9, 0.1, 1.0};
    if (kind == "win") return {0.8, 0.4, 1.0, 0.05, 1.0};
    if (kind == "lost") return {0.8, -0.35, 0.5, 0.3, 0.8};
    return {0.5, 0.1, 0.8, 0.1, 0.9};  // hello
}

Buffer bark(const std::string& speaker, const std::string& kind, int variant, uint64_t seed) {
    // The first letter picks the register and a 2 raises it by 12 %, so speaker needs two
    // characters. Speaker f2 with variant 1 gets 230 * 1.12 * 1.05, about 270 Hz.
    const double pitch = (speaker[0] == 'f' ? 230.0 : 118.0) * (speaker[1] == '2' ? 1.12 : 1.0) * (1.0 + 0.05 * variant);
    const BarkShape s = bark_shape(kind);
    Buffer b = voice(pitch, s.seconds * (1.0 + 0.1 * variant), s.glide, s.open, s.breath, seed);
    if (kind == "ability" || kind == "win") {
        // A second syllable.
        mix_into(b, voice(pitch * 1.2, s.seconds * 0.6, s.glide, s.open * 0.8, s.breath, seed + 1), frames_of(s.seconds * 0.55));
    }
    // The peak depends on the kind, so a hurt bark stays quieter (0.64) than a start bark (0.8).
    normalise(b, 0.8 * s.loud);
    return b;
}

// ---- music ------------------------------------------------------------------------

constexpr std::array<double, 7> HIRAJOSHI = {293.66, 329.63, 349.23, 440.0, 466.16, 587.33, 698.46};

// What sets one track apart from another. Seconds is the time planned for notes; transpose
// multiplies the note frequencies and the drone.
struct TrackStyle {
    double seconds = 32.0;
    double beat = 0.5;          // seconds per step
    double transpose = 1.0;
    double note_chance = 0.6;
    bool drums = false;
    bool vocals = false;
    double drone_hz = 146.83;
};

// Starts from the defaults and changes what the context asks for; an unknown context keeps them
// all.
TrackStyle style_for(const std::string& context, bool vocals) {
    TrackStyle s;
    s.vocals = vocals;
    if (context == "menu") { s.beat = 0.6; s.note_chance = 0.45; }
    else if (context == "holz") { s.beat = 0.45; s.transpose = 1.0; }
    else if (context == "eisen") { s.beat = 0.42; s.transpose = 0.89; }
    else if (context == "silber") { s.beat = 0.5; s.transpose = 1.12; }
    else if (context == "gold") { s.beat = 0.38; s.transpose = 1.19; }
    else if (context == "meister") { s.beat = 0.36; s.transpose = 0.84; s.drums = true; }
    else if (context == "boss") { s.beat = 0.3; s.transpose = 0.75; s.drums = true; s.drone_hz = 110.0; }
    return s;
}

// A melody of plucked notes over a drone, with taiko hits for the fighting
// contexts and a sung line where the track has vocals.
Buffer compose(const TrackStyle& st, uint64_t seed) {
    Noise n(seed);
    // The length is a minimum, as late notes extend it. A menu track of 32 s has its last drone at
    // step 48, or 28.8 s, lasting 8.4 s, and so ends near 37.2 s.
    Buffer b(frames_of(st.seconds), 0.0);
    const auto steps = static_cast<int>(st.seconds / st.beat);
    int degree = 2;
    // The last four steps start nothing new, which lets the final notes ring out.
    for (int k = 0; k < steps - 4; ++k) {
        const std::size_t at = frames_of(k * st.beat);
        if (k % 16 == 0) mix_into(b, string_note(st.drone_hz * st.transpose, st.beat * 14, 0.9992, seed + static_cast<uint64_t>(k)), at, 0.35);
        // The melody alone draws from n; drums, drone and voice have seeds of their own, so
        // switching them on or off leaves the tune unchanged.
        if (n.unit() < st.note_chance) {
            // A random walk of at most two scale steps either way: a draw of 0.9 gives 4 - 2 = +2.
            // The clamp keeps it within the seven notes.
            degree = std::clamp(degree + static_cast<int>(n.unit() * 5.0) - 2, 0, 6);
            const double hz = HIRAJOSHI[static_cast<std::size_t>(degree)] * st.transpose;
            mix_into(b, string_note(hz, st.beat * 4, 0.9975, seed * 31 + static_cast<uint64_t>(k)), at, 0.45);
        }
        if (st.drums && k % 2 == 0) {
            Buffer hit = burst(0.4, 10.0, seed + 500 + static_cast<uint64_t>(k), 70.0, 0.85);
            lowpass(hit, 600.0);
            mix_into(b, hit, at, k % 8 == 0 ? 0.9 : 0.5);
        }
        if (st.vocals && k % 8 == 4) {
            // Sings two scale steps above the current note but an octave lower, wrapping round at
            // the top: degree 5 takes note 0.
            const double hz = HIRAJOSHI[static_cast<std::size_t>((degree + 2) % 7)] * st.transpose * 0.5;
            mix_into(b, voice(hz, st.beat * 6, 0.02, 0.8, 0.05, seed + 900 + static_cast<uint64_t>(k)), at, 0.5);
        }
    }
    // Fade in and out so a loop or the next track joins without a click.
    const std::size_t edge = frames_of(1.0);
    for (std::size_t i = 0; i < edge && i < b.size(); ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(edge);
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
    // Comes after the fades, so the peak of 0.7 holds for what is really heard.
    normalise(b, 0.7);
    return b;
}

// A missing file gives null and broken JSON a discarded value. Neither is an object, so the
// caller's one check covers both, and nothing is thrown for bad syntax.
nlohmann::json read_json(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json();
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace

// Returns the paths that were written. A failed write is left out and counted by Output, while
// error is set for trouble with the track list. In that case the function returns early, before
// the theme, with the list made so far.
std::vector<std::string> bake_sounds(Output& out, const std::filesystem::path& data, std::string& error) {
    std::vector<std::string> made;
    // Takes the buffer by value because it is rescaled here before encoding.
    auto put_ogg = [&](const std::string& rel, Buffer b, float quality = 0.3F) {
        normalise(b, 0.8);
        if (out.file(rel, ogg_bytes(b, quality))) made.push_back(rel);
    };
    auto put_wav = [&](const std::string& rel, Buffer b) {
        normalise(b, 0.8);
        if (out.file(rel, wav_bytes(b))) made.push_back(rel);
    };

    for (const char* name : {"impactMetal_light_001", "impactSoft_heavy_000", "handleCoins", "handleCoins2", "forceField_000"})
        put_ogg(std::string("audio/plinket/") + name + ".ogg", effect_sound(name));
    for (const char* name : {"slash1", "slash2", "slash3", "clash1", "slash_double", "stab1"})
        put_ogg(std::string("audio/lab/") + name + ".ogg", effect_sound(name));
    for (const char* key : {"beam", "fire", "ice", "wind"}) put_wav(std::string("audio/crafted/") + key + ".wav", crafted(key));

    // Spells and then barks draw from this one counter, so a spell added to the catalogue shifts
    // the seeds of the later spells and of all voices.
    uint64_t seed = 100;
    for (const std::string& id : view::SpellVfxCatalog::ids()) {
        // sfx_path is relative to the package; the output root is its assets folder.
        const std::string rel = view::SpellVfxCatalog::sfx_path(id).substr(std::string("assets/").size());
        put_wav(rel, spell_sound(id, seed++));
    }

    static constexpr std::array<const char*, 4> SPEAKERS = {"f1", "f2", "m1", "m2"};
    static constexpr std::array<const char*, 9> KINDS = {"ability", "grunt", "hurt", "down", "start", "kill", "win", "lost", "hello"};
    for (const char* speaker : SPEAKERS) {
        for (const char* kind : KINDS) {
            for (int v = 1; v <= 2; ++v) {
                const std::string rel = std::string("audio/voice/") + speaker + "_" + kind + "_" + std::to_string(v) + ".ogg";
                Buffer b = bark(speaker, kind, v - 1, seed++);
                // Goes round put_ogg(), which would bring every bark to the same peak and undo the
                // loudness that bark() set.
                if (out.file(rel, ogg_bytes(b, 0.2F))) made.push_back(rel);
            }
        }
    }

    const nlohmann::json catalog = read_json(data / "musik.json");
    if (!catalog.is_object() || !catalog.contains("tracks") || !catalog["tracks"].is_array()) {
        error = "bake: musik.json has no track list";
        return made;
    }
    // Counts the tracks actually composed; skipped entries use up no seed, but inserting a valid
    // track changes those behind it.
    uint64_t track_seed = 7000;
    for (const auto& t : catalog["tracks"]) {
        // Entries without a file name are passed over silently, unlike names holding a separator,
        // which stop the bake of sounds.
        if (!t.is_object() || !t.contains("ogg") || !t["ogg"].is_string()) continue;
        const std::string name = t["ogg"].get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
            error = "bake: musik.json names a track outside the music folder: " + name;
            return made;
        }
        // Missing keys fall back to the menu style without vocals.
        const TrackStyle st = style_for(t.value("context", std::string("menu")), t.value("vocals", false));
        const std::string rel = "audio/music/" + name;
        if (out.file(rel, ogg_bytes(compose(st, track_seed++), 0.2F))) made.push_back(rel);
    }

    // The theme is a longer, somewhat denser menu track. Its fixed seed keeps it independent of
    // the track list.
    TrackStyle theme = style_for("menu", false);
    theme.seconds = 64.0;
    theme.note_chance = 0.55;
    if (out.file("audio/theme.ogg", ogg_bytes(compose(theme, 4242), 0.2F, {"LOOP=true", "LOOPSTART=0"})))
        made.push_back("audio/theme.ogg");
    return made;
}

}  // namespace qv::bake
