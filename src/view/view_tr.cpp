/*
 * Looks up English keys through Qt's translators and falls back to the key itself. Formatted lines
 * and piece names build on that lookup, and names also query a grammar context. The number
 * language is separate process-wide state.
 */
#include "view/view_tr.h"

#include <QCoreApplication>

#include <vector>

namespace qv::view {

std::string vtr(std::string_view english) {
    // The lookup needs a terminated C string, which a view does not promise.
    const std::string key(english);
    const QString t = QCoreApplication::translate("qv", key.c_str());
    return t.isEmpty() ? key : t.toStdString();
}

std::string vtrf(std::string_view english, std::initializer_list<sim::FormatArg> args) {
    const std::vector<sim::FormatArg> list(args);
    return sim::format_translated(sim::Translator([](std::string_view k) { return vtr(k); }), english, list);
}

namespace {

// The grammar's answer for "part:word", "" when it has none.
std::string grammar(std::string_view part, const std::string& word) {
    if (word.empty()) return {};
    const std::string query = std::string(part) + ":" + word;
    const QString t = QCoreApplication::translate(GRAMMAR_CONTEXT, query.c_str());
    // Qt returns the source text when nothing matches, so an echoed query counts as no answer.
    return t.isEmpty() || t.toStdString() == query ? std::string() : t.toStdString();
}

}  // namespace

services::PieceName piece_name(std::string_view grade, std::string_view base, services::PieceCase role) {
    const std::string g = grade.empty() ? std::string() : vtr(grade);
    const std::string b = vtr(base);
    // Grammar is asked about the translated words, so both lookups come first.
    return services::compose_piece_name(g, b, grammar("stem", g), grammar("gender", b), role);
}

namespace {
std::string& language_slot() {
    static std::string language = "en";
    return language;
}
}  // namespace

// Any value but exactly "de" selects "en", even "de_DE".
void set_number_language(std::string_view language) { language_slot() = language == "de" ? "de" : "en"; }

const std::string& number_language() { return language_slot(); }

}  // namespace qv::view
