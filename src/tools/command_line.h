// The program's command line checked before anything starts: every option it
// knows with the kind of value it takes, the usage text (--help), the version
// text (--version), and the refusal of an unknown option or a bad value (exit
// status 2, before any window, save or lock is touched). The modes and the
// services still read their values through ToolArgs; this only decides
// whether the run may start.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

enum class ValueKind {
    None,      // a switch
    Whole,     // a whole number >= 0, the next element
    Page,      // a whole number >= -2, the next element (the menu pages, -1 and -2 the settings and chronicle rows)
    Real,      // a finite real >= 0, the next element
    Text,      // any text, the next element; one that starts with "--" is refused as missing
    MaybeText, // an optional path: the next element unless it starts with "-"
    Size,      // "W [H]": W a positive whole number, H one when the next element is a number
    Joined,    // "--name=VALUE" in one element
};

enum class OptionGroup { Mode, Balance, Capture, Game, Test, Toolkit };

struct OptionInfo {
    std::string_view name;  // with its dashes ("--minutes", "-platform"); Joined names end in "="
    ValueKind kind;
    OptionGroup group;
    std::string_view value;  // the value's placeholder in the usage ("N", "FILE"); empty for a switch
    std::string_view help;   // one line; empty: accepted but not listed
};

// Every option of the program, the toolkit's own included.
std::span<const OptionInfo> known_options();
// The option of that name (a Joined one by its prefix); null when unknown.
const OptionInfo* find_option(std::string_view arg);

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string problem;  // for Refuse: what was wrong, one line
};

// Checks the user arguments (argv[1..]); --help, -h and --version win over
// everything after them, the first problem refuses the run.
CommandLine check_command_line(const std::vector<std::string>& args);

// The usage (--help): every listed option on one line, the modes, where the
// save and the settings live.
std::string usage_text();
// "quorvanth 1.0.0 (build 0, Release build, g++ 12.2.0)".
std::string version_text();
// The program's version as built ("1.0.0"): the one version of the project.
std::string_view game_version();

// Prints the usage or the version to out, or the problem and the usage hint
// to err; the exit status of the run, or -1 when the run goes on.
int answer_command_line(const CommandLine& line, std::string& out, std::string& err);

}  // namespace qv::tools
