/*
 * Reads the translation and grammar tables from CSV text, keeps compiled JSON catalogues per
 * language, and answers lookups from all of them. One quote-aware record reader serves records(),
 * parse() and parse_grammar(), which give up at the first error and report where it was. load()
 * fills the catalogues, then the German texts, then the grammar. translate() depends on
 * german_on_, while message() takes its language as an argument.
 */
#include "services/translations.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace qv::services {

namespace {

// Splits one record at `pos` into fields; advances past its line end.
bool read_record(std::string_view text, size_t& pos, std::vector<std::string>& fields, std::string* error) {
    // A successful read leaves at least one field, so a blank line shows up as one empty field.
    // For example, the line a,"b ""c"", d" gives the two fields a and b "c", d.
    fields.clear();
    std::string field;
    bool quoted = false;
    bool was_quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one quote character; a single one ends
                // the quoted part, and commas and line ends count as separators again.
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                    continue;
                }
                quoted = false;
                ++pos;
                continue;
            }
            field += c;
            ++pos;
            continue;
        }
        // A quote opens a quoted part only at the start of a field; in 5" wide it is kept as an
        // ordinary character.
        if (c == '"' && field.empty() && !was_quoted) {
            quoted = true;
            was_quoted = true;
            ++pos;
            continue;
        }
        if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            was_quoted = false;
            ++pos;
            continue;
        }
        if (c == '\r' || c == '\n') {
            // CR LF is taken as one line end, otherwise the LF would read as a blank record of its
            // own.
            if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
            ++pos;
            break;
        }
        field += c;
        ++pos;
    }
    if (quoted) {
        if (error) *error = "unclosed quote";
        return false;
    }
    // The last field has no comma behind it and is stored here, so "a," gives two fields, the
    // second one empty.
    fields.push_back(std::move(field));
    return true;
}

}  // namespace

namespace {

struct Record {
    size_t line;  // the line it starts on
    std::vector<std::string> fields;
};

// A leading UTF-8 byte order mark is dropped, as it would otherwise become part of the first field
// and the header "en" would not match.
std::optional<std::vector<Record>> read_records(std::string_view text, std::string* error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Record> out;
    size_t pos = 0;
    size_t line = 1;
    std::vector<std::string> fields;
    while (pos < text.size()) {
        const size_t start = pos;
        const size_t first_line = line;
        std::string why;
        if (!read_record(text, pos, fields, &why)) {
            if (error) *error = "line " + std::to_string(first_line) + ": " + why;
            return std::nullopt;
        }
        line += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                               text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
        if (fields.size() == 1 && fields[0].empty()) continue;  // blank line
        out.push_back({first_line, fields});
    }
    return out;
}

}  // namespace

// Takes any number of fields per record and checks no header, unlike parse().
std::optional<std::vector<std::vector<std::string>>> Translations::records(std::string_view text, std::string* error) {
    std::optional<std::vector<Record>> recs = read_records(text, error);
    if (!recs) return std::nullopt;
    std::vector<std::vector<std::string>> out;
    out.reserve(recs->size());
    for (Record& r : *recs) out.push_back(std::move(r.fields));
    return out;
}

std::optional<Translations::Parse> Translations::parse(std::string_view text, std::string* error) {
    std::optional<std::vector<Record>> recs = read_records(text, error);
    if (!recs) return std::nullopt;
    Parse out;
    size_t line = 0;
    bool header = true;
    // Reads `line` by reference, so the loop must set it before a check can fail. It is still 0
    // when the text held no records.
    auto fail = [&](const std::string& why) -> std::optional<Parse> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    for (const Record& r : *recs) {
        line = r.line;
        const std::vector<std::string>& fields = r.fields;
        if (fields.size() != 2) return fail("expected two fields, found " + std::to_string(fields.size()));
        if (header) {
            header = false;
            if (fields[0] != "en" || fields[1] != "de") return fail("the header must be \"en,de\"");
            continue;
        }
        if (fields[0].empty()) return fail("empty English text");
        // emplace does not overwrite, so a repeated English text is an error even if both rows
        // have the same German. An empty German text is accepted and later counts as untranslated.
        if (!out.german.emplace(fields[0], fields[1]).second) return fail("\"" + fields[0] + "\" twice");
    }
    if (recs->empty()) return fail("no header");
    return out;
}

std::optional<Translations::Grammar> Translations::parse_grammar(std::string_view text, std::string* error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Grammar out;
    size_t pos = 0;
    size_t line = 0;
    std::vector<std::string> fields;
    auto fail = [&](const std::string& why) -> std::optional<Grammar> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    while (pos < text.size()) {
        ++line;
        std::string why;
        if (!read_record(text, pos, fields, &why)) return fail(why);
        if (fields.size() == 1 && fields[0].empty()) continue;  // blank line
        if (fields.size() != 3) return fail("expected three fields, found " + std::to_string(fields.size()));
        if (line == 1) {
            if (fields[0] != "de" || fields[1] != "part" || fields[2] != "form")
                return fail("the header must be \"de,part,form\"");
            continue;
        }
        const std::string& word = fields[0];
        const std::string& part = fields[1];
        const std::string& form = fields[2];
        if (word.empty()) return fail("empty word");
        // Nouns and adjectives have separate tables, so a word may appear once as each; only a
        // repeat within the same part is an error.
        std::map<std::string, std::string, std::less<>>* table = nullptr;
        if (part == "noun") {
            if (form != "m" && form != "f" && form != "n") return fail("gender of \"" + word + "\" is not m, f or n");
            table = &out.genders;
        } else if (part == "adjective") {
            if (form.empty()) return fail("empty stem of \"" + word + "\"");
            table = &out.stems;
        } else {
            return fail("unknown part \"" + part + "\"");
        }
        if (!table->emplace(word, form).second) return fail("\"" + word + "\" twice as " + part);
    }
    if (line == 0) return fail("no header");
    return out;
}

// For any language other than "de" the key itself becomes the text. An empty German text is
// written as it is, without falling back to the key. The replace handler puts a substitution
// character in place of invalid UTF-8, where the default would throw.
std::string Translations::compile(const Parse& rows, std::string_view language) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, german] : rows.german) out[key] = language == "de" ? german : key;
    return out.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool Translations::add_compiled(std::string_view language, std::string_view json_text) {
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so fails the next test.
    const nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
    if (!doc.is_object()) return false;
    std::map<std::string, std::string, std::less<>> texts;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) return false;
        texts.emplace(it.key(), it.value().get<std::string>());
    }
    // Stored only after every entry proved to be a string, so a rejected document leaves the
    // language's earlier catalogue in place.
    compiled_[std::string(language)] = std::move(texts);
    // Rebuilt from the fixed list, so the order does not depend on the order of the calls. A
    // language outside that list can be stored and read by message(), but does not appear here.
    loaded_.clear();
    for (std::string_view l : COMPILED_LANGUAGES)
        if (compiled_.find(l) != compiled_.end()) loaded_.emplace_back(l);
    return true;
}

// A language whose file is missing or rejected is left out, and message() then gives an empty text
// for it.
void Translations::load_compiled(const sim::DataSource& data) {
    compiled_.clear();
    loaded_.clear();
    for (std::string_view language : COMPILED_LANGUAGES) {
        const std::string path = std::string(COMPILED_DIR) + "/" + std::string(language) + ".json";
        if (std::optional<std::string> text = data.read_text(path)) add_compiled(language, *text);
    }
}

// An empty result can mean no catalogue, no such key or a stored empty text; the key is not used
// as a fallback here.
std::string Translations::message(std::string_view language, std::string_view key) const {
    const auto cat = compiled_.find(language);
    if (cat == compiled_.end()) return {};
    const auto it = cat->second.find(key);
    return it == cat->second.end() ? std::string() : it->second;
}

// Old texts and grammar are cleared first, so after a failure translate() returns its keys. The
// result speaks only for the German texts: a missing or broken grammar is logged and still gives
// true, and compiled catalogues stay loaded even when the result is false.
bool Translations::load(const sim::DataSource& data, sim::LogSink& log) {
    german_.clear();
    grammar_ = {};
    load_compiled(data);
    std::optional<std::string> text = data.read_text(FILE_PATH);
    if (!text) {
        log.error("Translations: " + std::string(FILE_PATH) + " fehlt — alle Texte bleiben englisch");
        return false;
    }
    std::string why;
    std::optional<Parse> rows = parse(*text, &why);
    if (!rows) {
        log.error("Translations: " + std::string(FILE_PATH) + " ungültig (" + why + ") — alle Texte bleiben englisch");
        return false;
    }
    german_ = std::move(rows->german);
    // Without the grammar, composed names keep their words uninflected.
    if (std::optional<std::string> grammar = data.read_text(GRAMMAR_PATH)) {
        std::string bad;
        if (std::optional<Grammar> g = parse_grammar(*grammar, &bad))
            grammar_ = std::move(*g);
        else
            log.error("Translations: " + std::string(GRAMMAR_PATH) + " ungültig (" + bad +
                      ") — zusammengesetzte Namen bleiben ungebeugt");
    } else {
        log.error("Translations: " + std::string(GRAMMAR_PATH) + " fehlt — zusammengesetzte Namen bleiben ungebeugt");
    }
    return true;
}

std::string Translations::translate(std::string_view key) const {
    if (german_on_) {
        if (auto it = german_.find(key); it != german_.end() && !it->second.empty()) return it->second;
    }
    return std::string(key);
}

// The lookup is exact, including case. parse_grammar() admits no empty gender or stem, so an empty
// result here or from stem() means the word is not in the table.
std::string Translations::gender(std::string_view noun) const {
    auto it = grammar_.genders.find(noun);
    return it != grammar_.genders.end() ? it->second : std::string();
}

std::string Translations::stem(std::string_view adjective) const {
    auto it = grammar_.stems.find(adjective);
    return it != grammar_.stems.end() ? it->second : std::string();
}

}  // namespace qv::services
