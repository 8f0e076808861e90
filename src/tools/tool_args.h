// The command-line user arguments of a run, in order. A flag is present when
// some element equals it exactly; its value is the element right after its
// first occurrence, whatever that element is, and absent when the flag stands
// last. Any user argument at all makes the run a tool run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::tools {

// The marker the game restarted by an account log-out is started with; it
// stays on the command line but is not a user argument.
inline constexpr std::string_view ACCOUNT_SWITCH_MARKER = "--account-switch";

class ToolArgs {
public:
    ToolArgs() = default;
    explicit ToolArgs(std::vector<std::string> args) : args_(std::move(args)) {}
    // argv[1..argc-1] without ACCOUNT_SWITCH_MARKER; the program name is not
    // a user argument.
    static ToolArgs from_main(int argc, const char* const* argv);

    const std::vector<std::string>& list() const { return args_; }
    bool empty() const { return args_.empty(); }
    // A run with any user argument, known or not, is a tool run: the save is
    // read only, no instance lock is taken, the online services stay off.
    bool is_tool_run() const { return !args_.empty(); }

    bool has(std::string_view flag) const;
    std::optional<std::string> value(std::string_view flag) const;

private:
    std::vector<std::string> args_;
};

// A whole number written in full ("42", "-3", "+7"); nullopt for anything
// else (empty, "4.5", "12abc", out of the int64 range).
std::optional<int64_t> parse_whole(std::string_view text);
// The window size of "--breite W [H]": H is the next argument only when
// that is a positive whole number, else W × 0.29 cut to a whole number;
// nullopt when W is not a positive whole number (the size is left alone).
std::optional<std::pair<int, int>> capture_size(const ToolArgs& args);

// A finite real written in full ("0.5", "3", "1e-3"); nullopt for anything
// else ("abc", "2s", "nan", "inf").
std::optional<double> parse_real(std::string_view text);

}  // namespace qv::tools
