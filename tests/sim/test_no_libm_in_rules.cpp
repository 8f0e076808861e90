// The simulation must not call the C maths library's transcendental functions:
// their results differ between platforms and would break replays. Rule code
// uses det_pow, det_sin, ... from sim/det_math.h instead. This scans every
// source of src/sim with comments and literals removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Finds uses of platform-dependent maths functions in source text. The text is first blanked of
// comments and literals without changing its length, then walked identifier by identifier; a word
// found in the name set is judged by what stands directly before and after it. Because offsets and
// line breaks survive the blanking, a hit's position gives its line in the real source. One test
// pins the judging on short snippets, the other runs it over the .cpp and .h files directly in
// src/sim.
const std::set<std::string>& banned_names() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        // sqrt and floor are not in the list, so std::sqrt(x) passes; a row of the snippet test
        // relies on that.
        for (const char* base : {"pow", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh", "cosh",
                                 "tanh", "asinh", "acosh", "atanh", "exp", "exp2", "expm1", "log", "log2",
                                 "log10", "log1p", "cbrt", "hypot", "erf", "erfc", "tgamma", "lgamma"}) {
            out.insert(base);
            // The C float and long double forms are separate identifiers and the lookup compares
            // whole words, so pow also needs powf and powl.
            for (const char suffix : {'f', 'l'}) {
                std::string variant(base);
                variant.push_back(suffix);
                out.insert(variant);
            }
        }
        return out;
    }();
    return names;
}

// The text with comments, string and character literals blanked out (line
// breaks kept, so reported line numbers stay right).
std::string strip_comments_and_literals(const std::string& src) {
    std::string out = src;
    size_t i = 0;
    // Blanks the half-open range [from, to). The clamp to the text's end lets callers pass an end
    // beyond it, as happens with an unclosed quote.
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k) {
            if (out[k] != '\n') {
                out[k] = ' ';
            }
        }
    };
    // Decisions read src and only out is changed. The raw string branch must come before the plain
    // quote branch: otherwise the R would be stepped over and the literal would end at its first
    // inner quote.
    while (i < src.size()) {
        if (src.compare(i, 2, "//") == 0) {
            const size_t end = src.find('\n', i);
            const size_t stop = end == std::string::npos ? src.size() : end;
            blank(i, stop);
            i = stop;
        } else if (src.compare(i, 2, "/*") == 0) {
            const size_t end = src.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? src.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (src[i] == 'R' && i + 1 < src.size() && src[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
            // The closing mark is built from the opening one: R"x(a)x" gives )x" as the end, so a
            // bare quote or bracket inside the literal does not stop the blanking.
            const size_t open = src.find('(', i + 2);
            std::string delim(1, ')');
            delim.append(src, i + 2, open - (i + 2));
            delim.push_back('"');
            const size_t end = src.find(delim, open);
            const size_t stop = end == std::string::npos ? src.size() : end + delim.size();
            blank(i, stop);
            i = stop;
        } else if (src[i] == '"' || (src[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))))) {
            const char quote = src[i];  // a ' after a hex digit is a digit separator (1'000)
            size_t k = i + 1;
            // A backslash skips the character after it, so \" does not close the string. Stopping
            // at a line break keeps a stray quote from blanking the lines below.
            while (k < src.size() && src[k] != quote && src[k] != '\n') {
                k += src[k] == '\\' ? 2 : 1;
            }
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool is_ident_char(char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // have where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Calls (or uses) of banned functions: "std::name" in any use, "::name(" and
// a bare "name(" that is not a member call (a.log(), p->exp()) and not a
// declaration (a type name before it, as in "void log(").
std::vector<std::string> find_libm_calls(const std::string& source) {
    const std::string text = strip_comments_and_literals(source);
    std::vector<std::string> found;
    size_t i = 0;
    while (i < text.size()) {
        // Only the first character of an identifier starts a lookup. That way det_pow is read as
        // one word and the pow inside it is not matched.
        if (!is_ident_char(text[i]) || (i > 0 && is_ident_char(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && is_ident_char(text[end])) {
            ++end;
        }
        const std::string name = text.substr(i, end - i);
        if (banned_names().count(name) != 0) {
            size_t after = end;
            while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) {
                ++after;
            }
            const bool call = after < text.size() && text[after] == '(';
            size_t before = i;
            while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) {
                --before;
            }
            // Up to five characters before the name, fewer near the start of the text. For "std ::
            // sin (x)" this is "td ::", which misses the first test below but is flagged by the
            // second, as a space precedes the colons.
            const std::string lead = text.substr(before >= 5 ? before - 5 : 0, before >= 5 ? 5 : before);
            bool flagged = false;
            // No bracket is required here, so "using std::exp;" and "&std::log10" count as well.
            if (lead == "std::") {
                flagged = true;
            } else if (lead.size() >= 2 && lead.compare(lead.size() - 2, 2, "::") == 0) {
                flagged = call && (before < 3 || !is_ident_char(text[before - 3]));  // ::log( but not Foo::log(
            } else if (call && before > 0 && text[before - 1] != '.' &&
                       !(before > 1 && text[before - 1] == '>' && text[before - 2] == '-')) {
                size_t word_end = before;
                size_t word_start = word_end;
                while (word_start > 0 && is_ident_char(text[word_start - 1])) {
                    --word_start;
                }
                const std::string prev = text.substr(word_start, word_end - word_start);
                // An empty word means an operator, bracket or separator precedes the name, as in
                // "2 * cos(t)". The keywords can stand directly before an expression; another
                // word, as in "void log(", is taken for a type.
                flagged = prev.empty() || prev == "return" || prev == "co_return" || prev == "else";
            }
            if (flagged) {
                const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i), '\n');
                std::string where = name;
                where.append(" at line ").append(std::to_string(line));
                found.push_back(where);
            }
        }
        i = end;
    }
    return found;
}

TEST(NoLibmInRules, ScannerFindsCallsAndIgnoresLookAlikes) {
    struct Case { const char* code; size_t hits; };
    const Case cases[] = {
        {"double a = std::pow(x, 2);", 1},
        {"double a = std :: sin (x);", 1},
        {"using std::exp;", 1},
        {"return log(x);", 1},
        {"y = 2 * cos(t) + ::sin(t);", 2},
        {"auto f = &std::log10;", 1},
        {"det_pow(x, y); det_sin(t); log_sink.error(m); exp_total += 1;", 0},
        {"sink.log(\"x\"); p->exp(1); Journal::log(e); void log(int line);", 0},
        {"// std::pow(x, y) is not used here\n/* sin(x) */ int k = 0;", 0},
        {"const char* s = \"pow(2, 3) and log(\"; char c = '('; int n = 1'000;", 0},
        {"auto r = R\"(std::exp(1))\"; double v = std::sqrt(x) + std::floor(y);", 0},
        {"x = powf(a, b) + sinl(c);", 2},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the snippet is printed to identify
    // the row.
    for (const Case& c : cases) {
        EXPECT_EQ(find_libm_calls(c.code).size(), c.hits) << c.code;
    }
}

TEST(NoLibmInRules, SimulationSourcesUseOnlyTheDeterministicFunctions) {
    const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / "src" / "sim";
    // Stops here if the folder is missing, since the directory iterator would throw.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int scanned = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ++scanned;
        // Each hit is its own failure and the loop goes on, so one run lists them all.
        for (const std::string& hit : find_libm_calls(text.str())) {
            ADD_FAILURE() << entry.path().filename().string() << ": " << hit;
        }
    }
    // Without this, a folder with no matching files would pass, because the loop would have
    // nothing to report.
    EXPECT_GE(scanned, 2) << "no sources found under " << dir;
}

}  // namespace
