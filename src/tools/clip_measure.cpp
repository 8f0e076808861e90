/*
 * Reduces 16-bit samples to the figures a tone check compares. The peak functions scan the clip in
 * place, while the pitch measurement works on a scaled copy that it multiplies with itself,
 * shifted by one lag after another. Nothing is kept between calls.
 */
#include "tools/clip_measure.h"

#include <algorithm>
#include <cmath>

namespace qv::tools {

std::vector<double> _samples(std::span<const int16_t> clip) {
    std::vector<double> out;
    out.reserve(clip.size());
    for (const int16_t s : clip) out.push_back(static_cast<double>(s) / 32768.0);
    return out;
}

namespace {

// A start at or past the end gives 0, so an empty clip needs no case of its own; a sample of
// -32768 gives exactly 1.0.
double peak_from(std::span<const int16_t> clip, std::size_t from) {
    double peak = 0.0;
    for (std::size_t i = from; i < clip.size(); ++i) peak = std::max(peak, std::abs(static_cast<double>(clip[i]) / 32768.0));
    return peak;
}

}  // namespace

double _peak(std::span<const int16_t> clip) { return peak_from(clip, 0); }

double _peak_of_last_tenth(std::span<const int16_t> clip) {
    return peak_from(clip, static_cast<std::size_t>(static_cast<double>(clip.size()) * 0.9));
}

double _measure_hz(std::span<const int16_t> clip, int rate) {
    const std::vector<double> s = _samples(clip);
    const std::size_t n = s.size();
    const std::size_t start = static_cast<std::size_t>(static_cast<double>(n) * 0.35);
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(static_cast<double>(n) * 0.3), 4096);
    int best_lag = 1;
    double best_sum = -INFINITY;
    // At a rate of 44100 these lags span 2205 Hz down to 110.25 Hz, and lag 100 reads as 441 Hz.
    for (int lag = 20; lag <= 400; ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i < window; ++i) {
            const std::size_t j = start + i + static_cast<std::size_t>(lag);
            if (j >= n) break;  // a short clip: the lag reaches past its end
            sum += s[start + i] * s[j];
        }
        // In a silent or empty clip all sums are 0, so lag 20 stays.
        if (sum > best_sum) {  // strictly larger: the smaller lag wins a tie
            best_sum = sum;
            best_lag = lag;
        }
    }
    return static_cast<double>(rate) / std::max(1, best_lag);
}

bool pitch_hits_440(double measured_hz) { return std::abs(measured_hz - 440.0) < 22.0; }

}  // namespace qv::tools
