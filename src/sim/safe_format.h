// Fills printf-style texts of the translation catalogue with numbers, without
// ever trusting the text: a catalogue entry is written by hand, and one with a
// placeholder too many, too few or of the wrong kind must neither crash nor
// print garbage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/sim_host.h"

namespace qv::sim {

// One value for a placeholder: a whole number for "%d", a real for "%f", a
// text for "%s".
struct FormatArg {
    enum class Kind : uint8_t { Whole, Real, Text };
    Kind kind = Kind::Whole;
    int64_t whole = 0;
    double real = 0.0;
    std::string text;

    static FormatArg of(int64_t v) { return FormatArg{Kind::Whole, v, 0.0, {}}; }
    static FormatArg of(int v) { return of(static_cast<int64_t>(v)); }
    static FormatArg of(double v) { return FormatArg{Kind::Real, 0, v, {}}; }
    static FormatArg of(std::string_view v) { return FormatArg{Kind::Text, 0, 0.0, std::string(v)}; }
    static FormatArg of(const char* v) { return of(std::string_view(v)); }
    static FormatArg of(const std::string& v) { return of(std::string_view(v)); }
};

// The text with its placeholders filled, or nullopt when it does not fit the
// arguments. Understood: "%%", "%d" and "%i" (a whole number), "%f" and
// "%.Nf" with N from 0 to 9 (a real), "%s" (a text, inserted as it is). Every placeholder takes the next
// argument, which must be of its kind, and every argument must be used;
// anything else (another conversion, flags, widths, a lone "%") refuses.
std::optional<std::string> safe_format(std::string_view text, std::span<const FormatArg> args);

// The catalogue's translation of `key` filled with `args`. A translation that
// does not fit falls back to the key itself (the catalogue's keys are the
// English texts), and a key that does not fit either gives the key unfilled.
std::string format_translated(const SimEnv& env, std::string_view key, std::span<const FormatArg> args);
// The same with the translation callback alone (the views' catalogue).
std::string format_translated(const Translator& translate, std::string_view key, std::span<const FormatArg> args);

}  // namespace qv::sim
