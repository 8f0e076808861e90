// The command line checked before a run starts: what runs, what prints the
// usage or the version, and what is refused with which reason.
#include <gtest/gtest.h>

#include <set>

#include "tools/command_line.h"
#include "tools/tool_mode.h"

namespace qv::tools {
namespace {

using Action = CommandLine::Action;

// Runs one table of argument lists through check_command_line and compares both halves of the
// answer: the action and the reason. A new option or rule needs a row here, with the refusal's
// wording given in full.
TEST(CommandLine, DecidesRunHelpVersionOrRefusal) {
    struct Case {
        // The words as the checker gets them, with no program name in front. The empty list is a
        // case of its own and means Run.
        std::vector<std::string> args;
        Action action;
        // Empty for Run, Help and Version, so those rows also prove that no reason is left behind.
        std::string problem;  // for a refusal: the whole reason
    };
    // Several rows sit on a border between two rules. The height after --breite may be left out,
    // but a word that follows the width is read as a height even when it starts with a dash: "600
    // -1" is a bad height, not an unknown option. In the same way "--minutes -5" is a bad number.
    // After --weiter, however, the word --minutes counts as the next option, so the file is
    // missing. "--minutes=5" is refused as a whole word, while --market-server-url does take its
    // value after an equals sign.
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"--balance", "--neu", "--minutes", "1440"}, Action::Run, ""},
        {{"--balance", "--step", "0.00001", "--bis-ehre", "3", "--echtzeit-min", "0"}, Action::Run, ""},
        {{"--balance", "--sichern", "/tmp/a.json", "--weiter", "b.json"}, Action::Run, ""},
        {{"--screenshot"}, Action::Run, ""},
        {{"--screenshot", "shot.png", "--warten", "2.5", "--alpha"}, Action::Run, ""},
        {{"--screenshot", "--breite", "600"}, Action::Run, ""},
        {{"--screenshot", "--breite", "600", "300", "--fenster"}, Action::Run, ""},
        {{"--monsheet", "--vfxsheet", "v.png"}, Action::Run, ""},
        {{"--screenshot", "--menu", "--seite", "-1"}, Action::Run, ""},  // the settings rows
        {{"--screenshot", "--menu", "--seite", "-2"}, Action::Run, ""},  // the chronicle rows
        {{"--screenshot", "--menu", "--seite", "-3"}, Action::Refuse, "--seite: \"-3\" is not a whole number of -2 or more"},
        {{"--market-test", "--market-server-url=https://127.0.0.1:1", "--release-test-key=/k"}, Action::Run, ""},
        {{"-platform", "offscreen", "--selftest"}, Action::Run, ""},
        {{"--account-switch"}, Action::Run, ""},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--balance", "--help", "--nonsense"}, Action::Help, ""},  // help wins over what follows
        {{"--version"}, Action::Version, ""},
        {{"--nonsense"}, Action::Refuse, "unknown option --nonsense"},
        {{"--balance", "--nonsense"}, Action::Refuse, "unknown option --nonsense"},
        {{"-x"}, Action::Refuse, "unknown option -x"},
        {{"--minutes=5"}, Action::Refuse, "unknown option --minutes=5"},
        {{"--balance", "--neu", "30"}, Action::Refuse, "unexpected argument \"30\""},
        {{"--balance", "--minutes", "abc"}, Action::Refuse, "--minutes: \"abc\" is not a whole number of 0 or more"},
        {{"--balance", "--minutes", "-5"}, Action::Refuse, "--minutes: \"-5\" is not a whole number of 0 or more"},
        {{"--balance", "--minutes", "2.5"}, Action::Refuse, "--minutes: \"2.5\" is not a whole number of 0 or more"},
        {{"--balance", "--minutes"}, Action::Refuse, "--minutes needs a value (N)"},
        {{"--balance", "--step", "2s"}, Action::Refuse, "--step: \"2s\" is not a number of 0 or more"},
        {{"--balance", "--step", "nan"}, Action::Refuse, "--step: \"nan\" is not a number of 0 or more"},
        {{"--balance", "--weiter", "--minutes", "1"}, Action::Refuse, "--weiter needs a value (FILE)"},
        {{"--balance", "--sichern"}, Action::Refuse, "--sichern needs a value (FILE)"},
        {{"--screenshot", "--warten", "lang"}, Action::Refuse, "--warten: \"lang\" is not a number of 0 or more"},
        {{"--screenshot", "--breite"}, Action::Refuse, "--breite: nothing is not a width (a whole number from 1 to 100000)"},
        {{"--screenshot", "--breite", "0"}, Action::Refuse, "--breite: \"0\" is not a width (a whole number from 1 to 100000)"},
        {{"--screenshot", "--breite", "600", "-1"}, Action::Refuse,
         "--breite: \"-1\" is not a height (a whole number from 1 to 100000)"},
        {{"--screenshot", "--breite", "600", "2.5"}, Action::Refuse,
         "--breite: \"2.5\" is not a height (a whole number from 1 to 100000)"},
        {{"-platform"}, Action::Refuse, "-platform needs a value (NAME)"},
    };
    for (const Case& c : cases) {
        const CommandLine line = check_command_line(c.args);
        // The rows carry no name, so a failure prints its argument list instead. EXPECT rather
        // than ASSERT lets the remaining rows run after a mismatch.
        EXPECT_EQ(line.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(line.problem, c.problem) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, AnswersWithTheExitStatusAndTheRightStream) {
    std::string out, err;
    // An empty command line means Run, and -1 says that there is nothing to answer. It can't be
    // mistaken for the statuses 0 and 2 checked below.
    EXPECT_EQ(answer_command_line(check_command_line({}), out, err), -1);
    EXPECT_TRUE(out.empty() && err.empty());
    EXPECT_EQ(answer_command_line(check_command_line({"--bogus"}), out, err), 2);
    EXPECT_TRUE(out.empty());
    // The reason is the same text the table above pins. The program name in front and the hint on
    // a second line are added by answer_command_line.
    EXPECT_EQ(err, "quorvanth: unknown option --bogus\nTry 'quorvanth --help' for the options.\n");
    // The same two strings serve every call. err still holds the refusal, so it is emptied to let
    // the check after --version speak for that call alone.
    err.clear();
    EXPECT_EQ(answer_command_line(check_command_line({"--version"}), out, err), 0);
    EXPECT_EQ(out, version_text());
    EXPECT_TRUE(err.empty());
    // rfind with start position 0 can match only at the very beginning, so the result 0 means
    // "starts with". What follows "(build " is left open.
    EXPECT_EQ(version_text().rfind("quorvanth " + std::string(game_version()) + " (build ", 0), 0u) << version_text();
}

// Every mode of the dispatch is known and listed, and the usage gives each
// listed option one line of its own.
TEST(CommandLine, TheUsageListsEveryModeOnItsOwnLine) {
    const std::string usage = usage_text();
    for (const ToolModeFlag& m : TOOL_MODE_ORDER) {
        // ASSERT, because the next line reads through the pointer and a null one would crash the
        // test instead of naming the flag.
        ASSERT_NE(find_option(m.flag), nullptr) << m.flag;
        EXPECT_EQ(find_option(m.flag)->group, OptionGroup::Mode) << m.flag;
        // The line break and two spaces tie the match to the start of a line. The space after the
        // flag keeps a longer flag with the same beginning from passing for it.
        EXPECT_NE(usage.find("\n  " + std::string(m.flag) + " "), std::string::npos) << m.flag;
    }
    std::set<std::string_view> names;
    for (const OptionInfo& o : known_options()) {
        // insert reports false in second when the name was already in the set. This stands before
        // the help check, so options without a help text are tested for duplicates too.
        EXPECT_TRUE(names.insert(o.name).second) << "listed twice: " << o.name;
        // An option with an empty help text need not appear in the usage.
        if (o.help.empty()) continue;
        const std::size_t at = usage.find("\n  " + std::string(o.name));
        // ASSERT, because substr below would throw if it were handed npos as its start.
        ASSERT_NE(at, std::string::npos) << o.name;
        // at points to the line break in front of the option, so the search starts one further on;
        // from at itself it would find that same break and cut an empty line. If no break follows,
        // end is npos and substr simply takes the rest of the text.
        const std::size_t end = usage.find('\n', at + 1);
        EXPECT_NE(usage.substr(at, end - at).find(o.help), std::string::npos) << o.name;
    }
    EXPECT_NE(usage.find("~/.local/share/quorvanth"), std::string::npos);
}

}  // namespace
}  // namespace qv::tools
