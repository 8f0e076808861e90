/*
 * Text is filled in a single pass that copies plain characters and hands each placeholder the next
 * argument; the first mismatch gives up the whole result, so no half-filled text gets out. The
 * translated form runs this pass on the translation, then on the key, and has the bare key as its
 * last resort.
 */
#include "sim/safe_format.h"

#include <array>
#include <charconv>

namespace qv::sim {

namespace {

constexpr int DEFAULT_PRECISION = 6;
constexpr int MAX_PRECISION = 9;

bool append_real(std::string& out, double value, int precision) {
    // Fixed notation of the largest double has 309 digits before the point.
    std::array<char, 340> buffer{};
    // The buffer holds a sign, 309 digits, the point and 9 decimals, 320 characters in all. No
    // terminator is written, so result.ptr marks the end.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      precision);
    if (result.ec != std::errc()) return false;
    out.append(buffer.data(), result.ptr);
    return true;
}

}  // namespace

std::optional<std::string> safe_format(std::string_view text, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (++i >= text.size()) return std::nullopt;  // a lone '%' at the end
        if (text[i] == '%') {
            out.push_back('%');
            continue;
        }
        int precision = -1;
        if (text[i] == '.') {
            // A conversion letter must follow the digit: "%.2" at the end of the text is refused,
            // while "%.2f" goes on with i at the "f".
            if (i + 2 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') return std::nullopt;
            precision = text[i + 1] - '0';
            i += 2;
            if (precision > MAX_PRECISION) return std::nullopt;
        }
        const char conversion = text[i];
        if (next >= args.size()) return std::nullopt;  // more placeholders than values
        const FormatArg& arg = args[next++];
        // A precision of -1 means none was given, so "%.2d" and "%.0s" match no branch but the
        // refusing one.
        if ((conversion == 'd' || conversion == 'i') && precision < 0) {
            if (arg.kind != FormatArg::Kind::Whole) return std::nullopt;
            out += std::to_string(arg.whole);
        } else if (conversion == 's' && precision < 0) {
            if (arg.kind != FormatArg::Kind::Text) return std::nullopt;
            out += arg.text;
        } else if (conversion == 'f') {
            if (arg.kind != FormatArg::Kind::Real) return std::nullopt;
            if (!append_real(out, arg.real, precision < 0 ? DEFAULT_PRECISION : precision)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (next != args.size()) return std::nullopt;  // values left over
    return out;
}

std::string format_translated(const SimEnv& env, std::string_view key, std::span<const FormatArg> args) {
    return format_translated(env.translate, key, args);
}

std::string format_translated(const Translator& translate, std::string_view key, std::span<const FormatArg> args) {
    const std::string translated = translate ? translate(key) : std::string(key);
    // An empty translation would fit an empty argument list and yield a blank text, so it is
    // skipped in favour of the key.
    if (!translated.empty()) {
        if (auto filled = safe_format(translated, args)) return *filled;
    }
    if (auto filled = safe_format(key, args)) return *filled;
    return std::string(key);
}

}  // namespace qv::sim
