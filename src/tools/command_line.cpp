/*
 * Decides from one static option table whether a command line may start a run, and builds the help
 * and version texts. The checker walks the arguments from left to right, looks each one up in the
 * table and steps over the values its kind takes; it keeps none of those values. Its verdict then
 * goes to answer_command_line, which turns it into text and an exit status, or into -1 when the
 * run goes on. The usage text is built from the same table, so a new row is accepted and, if it
 * has a help text, listed. Nothing is printed here: the texts go into the caller's strings.
 */
#include "tools/command_line.h"

#include <array>
#include <initializer_list>

#include "tools/tool_args.h"

#ifndef QV_GAME_VERSION
// Used when the build defines no version; version_text then reports build 0.
#define QV_GAME_VERSION "0.0.0"
#endif
#ifndef QV_BUILD_TYPE
// An empty type is shown as "unknown build" in the version text.
#define QV_BUILD_TYPE ""
#endif

namespace qv::tools {

namespace {

using K = ValueKind;
using G = OptionGroup;

// One option a line: the name is written once, here.
constexpr std::array OPTIONS = {
    OptionInfo{"--help", K::None, G::Mode, "", "print this help and exit"},
    OptionInfo{"-h", K::None, G::Mode, "", ""},
    OptionInfo{"--version", K::None, G::Mode, "", "print the version and build and exit"},
    OptionInfo{"--balance", K::None, G::Mode, "", "play simulated minutes by fixed rules, print the progress table"},
    OptionInfo{"--offlinevergleich", K::None, G::Mode, "", "offline comparison: 8-h catch-up against the 300-s extrapolation"},
    OptionInfo{"--selftest", K::None, G::Mode, "", "run the headless self-check ([ok] / [FEHLER] = failed lines)"},
    OptionInfo{"--griptest", K::None, G::Mode, "", "run the live window self-check (resize grip, stored position)"},
    OptionInfo{"--asset-selftest", K::None, G::Mode, "", "check the baked asset catalogues"},
    OptionInfo{"--mem", K::None, G::Mode, "", "run the game for 6 s, print the memory report"},
    OptionInfo{"--screenshot", K::MaybeText, G::Mode, "[FILE]", "save a picture of the window (default shot.png in the user folder)"},
    OptionInfo{"--monsheet", K::MaybeText, G::Mode, "[FILE]", "write the crest sheet (default mon.png in the user folder)"},
    OptionInfo{"--vfxsheet", K::MaybeText, G::Mode, "[FILE]", "write the attack-effect sheet (default vfx.png in the user folder)"},
    OptionInfo{"--trailer", K::MaybeText, G::Mode, "[FOLDER]", "render the trailer frames (not built yet)"},
    OptionInfo{"--ability-video", K::MaybeText, G::Mode, "[FOLDER]", "render the ability video (not built yet)"},
    OptionInfo{"--spielgefuehl-video", K::None, G::Mode, "", "render the game-feel video (not built yet)"},
    OptionInfo{"--kapsel", K::MaybeText, G::Mode, "[FOLDER]", "render the store capsules (default: the user folder)"},
    OptionInfo{"--minutes", K::Whole, G::Balance, "N", "simulated minutes (60); with --weiter the chain's end minute"},
    OptionInfo{"--step", K::Real, G::Balance, "S", "seconds per tick (0 = the simulation's own step)"},
    OptionInfo{"--neu", K::None, G::Balance, "", "new: start from a fresh game with a fixed seed (captures: Debug builds only)"},
    OptionInfo{"--bis-ehre", K::Whole, G::Balance, "N", "until honour: stop once honour rank N is reached"},
    OptionInfo{"--sichern", K::Text, G::Balance, "FILE", "save: write a checkpoint of the run's end to FILE"},
    OptionInfo{"--weiter", K::Text, G::Balance, "FILE", "continue: go on from the checkpoint in FILE"},
    OptionInfo{"--echtzeit-min", K::Whole, G::Balance, "N", "real-time minutes: stop after N minutes of wall-clock time"},
    OptionInfo{"--warten", K::Real, G::Capture, "S", "wait: seconds of game before the capture (10)"},
    OptionInfo{"--alpha", K::None, G::Capture, "", "keep the companion window's transparency"},
    OptionInfo{"--fenster", K::None, G::Capture, "", "window: capture the framed window"},
    OptionInfo{"--breite", K::Size, G::Capture, "W [H]", "width: the window's size (H = W x 0.29)"},
    OptionInfo{"--reich", K::None, G::Capture, "", "rich: a well-stocked game"},
    OptionInfo{"--klan", K::None, G::Capture, "", "clan: open the clan window"},
    OptionInfo{"--ausfall", K::None, G::Capture, "", "outage: the party's first hero is down"},
    OptionInfo{"--band", K::None, G::Capture, "", "band: toasts in the upper band"},
    OptionInfo{"--chronik", K::None, G::Capture, "", "chronicle: open the journal"},
    OptionInfo{"--menu", K::None, G::Capture, "", "open the menu"},
    OptionInfo{"--seite", K::Page, G::Capture, "N", "page: the menu's page N (-1 the settings, -2 the chronicle)"},
    OptionInfo{"--sprache", K::Text, G::Capture, "LANG", "language for this run (de or en)"},
    OptionInfo{"--language", K::None, G::Capture, "", "keep the player's language in a capture (else English)"},
    OptionInfo{"--mobile", K::None, G::Game, "", "the mobile build's layout"},
    OptionInfo{"--probe", K::None, G::Test, "", "test start: English, no start prompt, no usage events"},
    OptionInfo{"--startup-probe", K::None, G::Test, "", "test start: run the start-up steps of a normal start"},
    OptionInfo{"--beta-hint", K::None, G::Test, "", "test start: show the beta hint"},
    OptionInfo{"--market-test", K::None, G::Test, "", "Debug builds: talk to the local market test server"},
    OptionInfo{"--market-signature-sabotage", K::None, G::Test, "", ""},
    // Plant a fault that the effect-catalogue checks, or the sound scan, must find.
    OptionInfo{"--sabotage-assets", K::None, G::Test, "", ""},
    OptionInfo{"--sabotage-audio-guard", K::None, G::Test, "", ""},
    OptionInfo{"--market-test-ca=", K::Joined, G::Test, "FILE", ""},
    OptionInfo{"--market-server-url=", K::Joined, G::Test, "URL", ""},
    OptionInfo{"--market-key-path=", K::Joined, G::Test, "FILE", ""},
    OptionInfo{"--market-device-path=", K::Joined, G::Test, "FILE", ""},
    OptionInfo{"--release-test-url=", K::Joined, G::Test, "URL", "Debug builds: the local release test server"},
    OptionInfo{"--release-test-key=", K::Joined, G::Test, "FILE", ""},
    OptionInfo{"--update-health-file=", K::Joined, G::Test, "FILE", ""},
    // The toolkit's own options; it takes them off the command line itself.
    OptionInfo{"-platform", K::Text, G::Toolkit, "NAME", "the toolkit's platform (xcb, offscreen, wayland, ...)"},
    OptionInfo{"--platform", K::Text, G::Toolkit, "NAME", ""},
    OptionInfo{"-display", K::Text, G::Toolkit, "NAME", "the X display"},
    OptionInfo{"-style", K::Text, G::Toolkit, "NAME", ""},
    OptionInfo{"-stylesheet", K::Text, G::Toolkit, "FILE", ""},
    OptionInfo{"-platformtheme", K::Text, G::Toolkit, "NAME", ""},
    OptionInfo{"-platformpluginpath", K::Text, G::Toolkit, "PATH", ""},
    OptionInfo{"-plugin", K::Text, G::Toolkit, "NAME", ""},
    OptionInfo{"-qwindowgeometry", K::Text, G::Toolkit, "GEOMETRY", ""},
    OptionInfo{"-geometry", K::Text, G::Toolkit, "GEOMETRY", ""},
    OptionInfo{"-reverse", K::None, G::Toolkit, "", ""},
    OptionInfo{"-widgetcount", K::None, G::Toolkit, "", ""},
    OptionInfo{"-sync", K::None, G::Toolkit, "", ""},
    OptionInfo{"-nograb", K::None, G::Toolkit, "", ""},
};

// Indexed by the numeric value of OptionGroup, so the order here must follow the enum. usage_text
// loops over these titles: a group without one would be accepted on the command line but missing
// from the help.
constexpr std::string_view GROUP_TITLES[] = {
    "Modes (the first one given decides):",
    "Balance run options (--balance):",
    "Capture options (--screenshot, --monsheet, --vfxsheet):",
    "Game options:",
    "Test options:",
    "Toolkit options (read by Qt):",
};

// An empty string counts as having no dash, so an empty argument is reported as unexpected, not as
// an unknown option.
bool starts_with_dash(std::string_view s) { return !s.empty() && s.front() == '-'; }

// Wider than what a height may be: a number such as 1.5 after a width is recognised as a meant
// height and refused as one, instead of being reported as a stray argument.
bool is_number(std::string_view s) { return parse_whole(s).has_value() || parse_real(s).has_value(); }

// Joins the pieces by appending (GCC 12 warns falsely, -Wrestrict, about a
// literal added in front of a string).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// The result is often handed to join as a view; that holds because a temporary lives until the end
// of the full expression, after join has copied it.
std::string quoted(std::string_view s) { return join({"\"", s, "\""}); }

}  // namespace

std::span<const OptionInfo> known_options() { return OPTIONS; }

// The first match in table order wins, and the pointer stays valid for the whole run because the
// table is static. Only Joined names match by prefix: "--market-test-ca=x" finds its row, while
// "--market-test" must match exactly and so cannot swallow it. "--minutes=5" is unknown, since
// that option takes its value from the next element.
const OptionInfo* find_option(std::string_view arg) {
    for (const OptionInfo& o : OPTIONS) {
        if (o.kind == K::Joined ? arg.starts_with(o.name) : arg == o.name) return &o;
    }
    return nullptr;
}

// Each case leaves i on the last element it consumed, and the loop's own increment moves on to the
// next option. Order matters: "--minutes 60 --help" gives the help, "--minutes x --help" is
// refused at x.
CommandLine check_command_line(const std::vector<std::string>& args) {
    const auto refuse = [](std::string problem) { return CommandLine{CommandLine::Action::Refuse, std::move(problem)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Skipped before the lookup, which would otherwise have to know it. Directly after an
        // option that takes a value, the marker is read as that value instead.
        if (a == ACCOUNT_SWITCH_MARKER) continue;
        const OptionInfo* o = find_option(a);
        if (!o) {
            // Also catches surplus values: in "--alpha 5" the switch consumes nothing, so 5
            // arrives here as an argument of its own.
            if (!starts_with_dash(a)) return refuse(join({"unexpected argument ", quoted(a)}));
            return refuse(join({"unknown option ", a}));
        }
        if (o->name == "--help" || o->name == "-h") return {CommandLine::Action::Help, {}};
        if (o->name == "--version") return {CommandLine::Action::Version, {}};
        const bool has_next = i + 1 < args.size();
        // Empty both when nothing follows and when an empty argument follows; has_next tells the
        // two apart.
        const std::string next = has_next ? args[i + 1] : std::string();
        const std::string_view name = o->name;
        const std::string needs = join({name, " needs a value (", o->value, ")"});
        switch (o->kind) {
            case K::None:
            case K::Joined:
                // A Joined value sits in the element just matched, so there is nothing to step
                // over, and it is not examined, even when empty.
                break;
            case K::Whole:
            case K::Real: {
                if (!has_next) return refuse(needs);
                const bool whole = o->kind == K::Whole;
                const auto w = parse_whole(next);
                const auto r = parse_real(next);
                // Only the result that belongs to the kind is judged: 2.5 passes for --step and is
                // refused for --minutes, while 0 passes for both. A negative number is refused
                // here as a bad value and never reaches the lookup as an unknown option.
                if (whole ? (!w || *w < 0) : (!r || *r < 0))
                    return refuse(join({name, ": ", quoted(next), " is not ",
                                        whole ? "a whole number of 0 or more" : "a number of 0 or more"}));
                // Steps over the value; otherwise the 60 of "--minutes 60" would be refused in the
                // next round as an unexpected argument.
                ++i;
                break;
            }
            case K::Page: {
                if (!has_next) return refuse(needs);
                const auto w = parse_whole(next);
                // -1 and -2 start with a dash but are still values, because the option claims its
                // next element before the lookup sees it. There is no upper limit here.
                if (!w || *w < -2) return refuse(join({name, ": ", quoted(next), " is not a whole number of -2 or more"}));
                ++i;
                break;
            }
            case K::Text:
                // Only a double dash marks the value as missing. One that starts with a single
                // dash is taken as text, unlike for MaybeText below.
                if (!has_next || next.starts_with("--")) return refuse(needs);
                ++i;
                break;
            case K::MaybeText:
                // In "--screenshot --klan" the second element stays for the next round as an
                // option; in "--screenshot a.png" it is consumed. A file name that starts with a
                // dash needs a path in front, such as "./-a.png".
                if (has_next && !starts_with_dash(next)) ++i;
                break;
            case K::Size: {
                // A missing width becomes nullopt, so it shares the refusal below with a malformed
                // one and is named "nothing" there.
                const auto w = has_next ? parse_whole(next) : std::nullopt;
                if (!w || *w <= 0 || *w > 100000)
                    return refuse(join({name, ": ", has_next ? quoted(next) : std::string("nothing"),
                                        " is not a width (a whole number from 1 to 100000)"}));
                ++i;
                // i now stands on the width. "--breite 800 240" takes both numbers, "--breite 800
                // --klan" leaves the height out, and "--breite 800 0" is refused for its height.
                if (i + 1 < args.size() && is_number(args[i + 1])) {
                    const auto h = parse_whole(args[i + 1]);
                    if (!h || *h <= 0 || *h > 100000)
                        return refuse(join({name, ": ", quoted(args[i + 1]),
                                            " is not a height (a whole number from 1 to 100000)"}));
                    ++i;
                }
                break;
            }
        }
    }
    // The default action is Run with no problem text; an empty argument list ends here too.
    return {};
}

// Goes through the whole table once per group, so rows keep their table order within a group even
// if groups were mixed in the table.
std::string usage_text() {
    std::string text =
        "Usage: quorvanth [OPTION]...\n"
        "An idle auto-battler: a party of up to four heroes fights wave after wave in a small\n"
        "always-on-top window. Without options the game starts; any option makes a tool run,\n"
        "which reads the save but never writes it.\n";
    for (std::size_t g = 0; g < std::size(GROUP_TITLES); ++g) {
        text += "\n";
        text += GROUP_TITLES[g];
        text += "\n";
        for (const OptionInfo& o : OPTIONS) {
            if (static_cast<std::size_t>(o.group) != g || o.help.empty()) continue;
            // The row of -h has no help text and is skipped above, so the short form appears only
            // here, beside --help.
            std::string left = join({"  ", o.name, o.name == "--help" ? ", -h" : ""});
            // Joined names already end in "=", so the placeholder follows directly, as in
            // "--release-test-url=URL"; other kinds get a space, as in "--minutes N".
            if (!o.value.empty()) left += join({o.kind == K::Joined ? "" : " ", o.value});
            // Lines up the help texts: "  --minutes N" has 13 characters and gets 15 spaces. A
            // left part of 28 or more keeps its length and gets two spaces, so that it never runs
            // into the help.
            if (left.size() < 28) left.resize(28, ' ');
            else left += "  ";
            text += join({left, o.help, "\n"});
        }
    }
    // The statuses 0 and 2 named here are those answer_command_line returns; a change there must
    // be repeated in this text.
    text +=
        "\nThe save (save.json) and the settings (settings.cfg) live in $XDG_DATA_HOME/quorvanth,\n"
        "else ~/.local/share/quorvanth. The package (data, art, fonts) is looked for in\n"
        "../share/quorvanth beside the program, then in the build tree; QV_PACKAGE_ROOT overrides.\n"
        "Exit status: 0 done, 1 a failure (a failed check, no package), 2 a bad command line.\n";
    return text;
}

std::string_view game_version() { return QV_GAME_VERSION; }

std::string version_text() {
    // The build number is the version's third part, as the settings show it.
    const std::string_view v = game_version();
    std::string_view build = "0";
    if (const auto first = v.find('.'); first != std::string_view::npos) {
        if (const auto second = v.find('.', first + 1); second != std::string_view::npos) build = v.substr(second + 1);
    }
    const std::string type = QV_BUILD_TYPE;
    // The parenthesis stays open so that the compiler can be added before the return closes it.
    std::string text = join({"quorvanth ", v, " (build ", build, ", ", type.empty() ? std::string("unknown") : type, " build"});
#if defined(__clang__)
    // Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
    // g++.
    text += ", clang++ " __clang_version__;
#elif defined(__GNUC__)
    text += ", g++ " __VERSION__;
#endif
    return text + ")\n";
}

// Assigns to at most one of the two strings, replacing what it held, and leaves both alone when
// the run goes on. A problem reads, for example, "quorvanth: --minutes needs a value (N)".
int answer_command_line(const CommandLine& line, std::string& out, std::string& err) {
    switch (line.action) {
        case CommandLine::Action::Run:
            return -1;
        case CommandLine::Action::Help:
            out = usage_text();
            return 0;
        case CommandLine::Action::Version:
            out = version_text();
            return 0;
        case CommandLine::Action::Refuse:
            err = join({"quorvanth: ", line.problem, "\nTry 'quorvanth --help' for the options.\n"});
            return 2;
    }
    // Each enumerator returns above; this is reached only for a value outside the enum, which is
    // treated like Run.
    return -1;
}

}  // namespace qv::tools
