// Measurements of generated sound clips for the self-check: the samples as
// reals, their peaks, and the pitch by autocorrelation. Pure functions of
// 16-bit mono samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv::tools {

// Each sample divided by 32768.
std::vector<double> _samples(std::span<const int16_t> clip);
// The largest absolute sample value (0 for an empty clip).
double _peak(std::span<const int16_t> clip);
// The largest absolute value from index int(n x 0.9) to the end.
double _peak_of_last_tenth(std::span<const int16_t> clip);
// The pitch in Hz: the lag from 20 to 400 with the largest autocorrelation
// over a window from 35 % of the clip, min(30 % of it, 4096) samples long; on
// equal sums the smaller lag wins. rate / lag.
double _measure_hz(std::span<const int16_t> clip, int rate);

// The pitch bound of the tone check: strictly less than 22 Hz from 440.
bool pitch_hits_440(double measured_hz);

}  // namespace qv::tools
