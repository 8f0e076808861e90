/*
 * Keeps the user arguments as strings in command-line order and parses a number only when one is
 * asked for. The number parsers accept a text only if all of it is used up, and capture_size leans
 * on that to tell a height from an unrelated argument behind the width.
 */
#include "tools/tool_args.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qv::tools {

ToolArgs ToolArgs::from_main(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // The start marker of a game restarted by an account log-out is no
        // user argument: that run saves, locks and goes online as any other.
        if (argv[i] != nullptr && std::string_view(argv[i]) != ACCOUNT_SWITCH_MARKER) args.emplace_back(argv[i]);
    }
    return ToolArgs(std::move(args));
}

bool ToolArgs::has(std::string_view flag) const {
    for (const std::string& a : args_) {
        if (a == flag) return true;
    }
    return false;
}

std::optional<std::string> ToolArgs::value(std::string_view flag) const {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] == flag) {
            if (i + 1 < args_.size()) return args_[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<int64_t> parse_whole(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so a leading plus is dropped here; a lone
    // "+" then counts as empty.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> capture_size(const ToolArgs& args) {
    constexpr int64_t LIMIT = 100000;  // beyond any screen; keeps W × 0.29 exact in an int
    const auto& list = args.list();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != "--breite") continue;
        const auto w = i + 1 < list.size() ? parse_whole(list[i + 1]) : std::nullopt;
        // An unusable width after the first --breite ends the search, even if the flag comes
        // again.
        if (!w || *w <= 0 || *w > LIMIT) return std::nullopt;
        if (i + 2 < list.size()) {
            const auto h = parse_whole(list[i + 2]);
            if (h && *h > 0 && *h <= LIMIT) return std::pair<int, int>{int(*w), int(*h)};
        }
        // With "--breite 1280 --mem" the element after the width is no number, so the size is 1280
        // × 371 (371.2 cut).
        return std::pair<int, int>{int(*w), int(static_cast<double>(*w) * 0.29)};
    }
    return std::nullopt;
}

std::optional<double> parse_real(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // std::from_chars reads "inf" and "nan" without an error, so they are turned away here.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace qv::tools
