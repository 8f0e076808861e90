// The data-integrity scans of the self-check over the program's own sources:
// which balance paths the code reads, which tool flags the root object
// knows, and whether any second list of flags has crept into the code. They
// read the C++ files under a source tree and know their textual forms; the
// checks that print the findings live in the self-check.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

// A line whose first non-blank characters are "//".
bool is_comment_line(std::string_view line);

// The C++ files (.cpp, .h) under the folder at any depth, folders whose name
// begins with a dot skipped, sorted by path.
std::vector<std::filesystem::path> cpp_files_under(const std::filesystem::path& folder);

// What the balance-read scan found under tree/src.
struct BalanceReadScan {
    std::set<std::string> paths;          // distinct balance paths read
    int files = 0;                        // source files read
    int composed = 0;                     // composed reads met
    int resolved = 0;                     // of those, resolved by literal call sites
    std::vector<std::string> unresolved;  // "<file>:<name>" or "<file>:<prefix><name>"
};

// Direct reads are the path column of the balance default table plus every
// `.b`/`.bi` call with a quoted path; a composed read is a quoted prefix plus
// a parameter of the enclosing function (or the card-key helper with such a
// parameter), resolved by the quoted arguments at that function's call sites.
BalanceReadScan scan_balance_reads(const std::filesystem::path& tree);

// The paths of the set that the parsed balance record does not hold, sorted:
// each segment must be a key of the record reached so far.
std::vector<std::string> missing_balance_paths(const std::set<std::string>& paths, const std::string& balance_json);

// The distinct flag literals of the text ("--" and lower-case letters a to
// z in double quotes), sorted.
std::vector<std::string> flag_literals(std::string_view text);

// The root object's source: every file of src/app and src/tools joined; none
// when no file was read.
std::optional<std::string> root_source_text(const std::filesystem::path& tree);

// What the second-flag-list walk found under tree/src.
struct FlagListScan {
    int files = 0;
    std::vector<std::string> offenders;  // "<file name>: <first 52 characters of the trimmed line>"
};

// A non-comment line holding at least two flag literals inside braces is a
// second flag list, unless it (or, for the middle of a list, the line where
// its braces open) names MARKETING_ARGS.
FlagListScan scan_second_flag_lists(const std::filesystem::path& tree);

// The first `count` characters (code points) of UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count);

}  // namespace qv::tools
