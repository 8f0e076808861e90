/*
 * Builds mono clips sample by sample in double precision: pluck circulates noise through a ring,
 * hit mixes a gliding sine with smoothed noise, and bell adds two decaying sines. sample_count
 * bounds the buffer before it is allocated. All three end in encode, so only the relative levels
 * inside a buffer matter. The order of the random draws is part of the result; one extra draw
 * changes the noise after it.
 */
#include "audio/synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/det_math.h"
#include "sim/rng.h"

namespace qv::audio {
namespace {

constexpr double TWO_PI = 6.283185307179586476925286766559;

// Uniform in [-1, 1): one generator step per value.
double noise(sim::Rng& rng) { return rng.randf() * 2.0 - 1.0; }

// Linear fade over the last `portion` of the buffer, down to just above 0.
void fade_out(std::span<double> buffer, double portion) {
    const std::size_t n = buffer.size();
    if (n == 0) return;
    // With 10 samples and a portion of 0.5 the fade starts at index 5 and the factors are 1, 0.8,
    // 0.6, 0.4 and 0.2.
    const auto start = static_cast<std::size_t>(static_cast<double>(n) * (1.0 - portion));
    const double span = static_cast<double>(n - start);
    for (std::size_t i = start; i < n; ++i) buffer[i] *= static_cast<double>(n - i) / span;
}

}  // namespace

std::size_t Synth::sample_count(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    return static_cast<std::size_t>(RATE * std::min(seconds, MAX_SECONDS));
}

std::size_t Synth::ring_length(double frequency, std::size_t samples) {
    if (!std::isfinite(frequency) || frequency <= 0.0) return 2;
    // 440 Hz gives 22050 / 440 = 50.1, so a ring of 50; pitches are only as exact as whole ring
    // lengths allow.
    const double whole = std::trunc(static_cast<double>(RATE) / frequency);
    const double cap = static_cast<double>(std::max<std::size_t>(samples + 1, 2));
    if (whole < 2.0) return 2;
    // The minimum is taken in double, because a tiny frequency can give a quotient too large to
    // cast.
    return static_cast<std::size_t>(std::min(whole, cap));
}

Clip Synth::encode(std::span<double> buffer) {
    double peak = 0.0;
    for (double& s : buffer) {
        if (!std::isfinite(s)) s = 0.0;
        peak = std::max(peak, std::fabs(s));
    }
    // The floor avoids dividing by zero on silence. It also limits the gain to 6000, so a peak of
    // 0.00005 ends at 0.3 instead of PEAK.
    const double gain = PEAK / std::max(peak, 0.0001);
    Clip clip;
    clip.rate = RATE;
    clip.channels = 1;
    clip.samples.resize(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const double v = std::clamp(buffer[i] * gain, -1.0, 1.0) * 32767.0;
        clip.samples[i] = static_cast<int16_t>(std::trunc(v));
    }
    return clip;
}

Clip Synth::pluck(double frequency, double seconds, double damping, uint64_t seed) {
    const std::size_t count = sample_count(seconds);
    std::vector<double> out(count);
    if (count > 0) {
        sim::Rng rng;
        rng.seed(seed);
        std::vector<double> ring(ring_length(frequency, count));
        for (double& v : ring) v = noise(rng);
        std::size_t cursor = 0;
        for (double& sample : out) {
            const std::size_t after = cursor + 1 == ring.size() ? 0 : cursor + 1;
            const double cur = ring[cursor];
            // Averaging two neighbours is a low-pass filter, so high partials die first, and
            // damping takes a little more each round. The output gets the value from before this
            // update, so the first round is raw noise.
            ring[cursor] = (cur + ring[after]) * 0.5 * damping;
            sample = cur;
            cursor = after;
        }
        fade_out(out, 0.15);
    }
    return encode(out);
}

Clip Synth::hit(double body_frequency, double seconds, double noise_amount, uint64_t seed) {
    const std::size_t count = sample_count(seconds);
    std::vector<double> out(count);
    sim::Rng rng;
    rng.seed(seed);
    double phase = 0.0;
    double lp = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        const double env = (1.0 - t) * (1.0 - t) * (1.0 - t);
        lp += (noise(rng) - lp) * 0.45;
        // The phase is accumulated because the frequency falls with t; each step adds only the
        // current frequency's share, which keeps the sine continuous.
        phase += TWO_PI * body_frequency * (1.0 - 0.6 * t) / RATE;
        out[i] = (sim::det_sin(phase) * (1.0 - noise_amount) + lp * noise_amount) * env;
    }
    return encode(out);
}

Clip Synth::bell(double frequency, double seconds) {
    const std::size_t count = sample_count(seconds);
    std::vector<double> out(count);
    // About 176 samples, over which the level rises from 0 so that the tone does not start with a
    // click.
    const double attack = RATE * 0.008;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        const double env = sim::det_pow(1.0 - t, 2.2) * std::min(1.0, static_cast<double>(i) / attack);
        const double x = TWO_PI * frequency * static_cast<double>(i) / RATE;
        out[i] = (sim::det_sin(x) * 0.92 + sim::det_sin(2.76 * x) * 0.08) * env;
    }
    return encode(out);
}

}  // namespace qv::audio
