// The translation catalogue: English texts are the keys, each with its German
// text, read from the packaged data/i18n.csv (a header line, then one
// "English,German" line per text; fields may be quoted with "..." and a
// doubled quote inside). The interface language picks the column: German
// shows the German text where the catalogue has one, English (and any text
// the catalogue lacks) shows the key itself.
//
// Beside it, data/i18n_grammar.csv gives the German words that are composed
// at run time (a piece's grade adjective before its base name) what the
// composition needs: each base name its gender, each grade adjective its
// stem. A header line "de,part,form", then "word,noun,m|f|n" or
// "word,adjective,stem" lines.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host.h"

namespace qv::services {

class Translations {
public:
    static constexpr std::string_view FILE_PATH = "data/i18n.csv";
    static constexpr std::string_view GRAMMAR_PATH = "data/i18n_grammar.csv";

    // The rows of a catalogue text; nullopt (with `error` set) when the text is
    // malformed: an unclosed quote, a line without exactly two fields, an
    // empty key or one key twice, or a first line that is not the header.
    struct Parse {
        std::map<std::string, std::string, std::less<>> german;
        std::string error;
    };
    static std::optional<Parse> parse(std::string_view text, std::string* error);

    // The grammar rows: German noun -> gender ("m", "f" or "n"), German
    // adjective -> stem. nullopt (with `error` set) on a malformed text: a
    // line without three fields, an unknown part or gender, an empty word or
    // stem, or one word twice in a part.
    struct Grammar {
        std::map<std::string, std::string, std::less<>> genders;
        std::map<std::string, std::string, std::less<>> stems;
    };
    static std::optional<Grammar> parse_grammar(std::string_view text, std::string* error);


    // The catalogue file's records as they stand, header first (blank lines
    // dropped, duplicates kept): the one reader behind `parse` and the
    // duplicate-key check. Nullopt (with `error` set) on an unclosed quote.
    static std::optional<std::vector<std::vector<std::string>>> records(std::string_view text, std::string* error);

    // The compiled catalogues the build makes from the catalogue file, one
    // JSON object per language (key to text; "en" maps each key to itself).
    static constexpr std::string_view COMPILED_DIR = "translations";
    static constexpr std::array<std::string_view, 2> COMPILED_LANGUAGES = {"en", "de"};
    // The compiled catalogue of a language as JSON text, from the rows.
    static std::string compile(const Parse& rows, std::string_view language);
    // Loads every compiled catalogue the package holds; the languages that
    // loaded are kept in the order of COMPILED_LANGUAGES.
    void load_compiled(const sim::DataSource& data);
    // Reads one compiled catalogue's text; false when it is no JSON object of texts.
    bool add_compiled(std::string_view language, std::string_view json_text);
    const std::vector<std::string>& loaded_languages() const { return loaded_; }
    bool has_catalogue(std::string_view language) const { return compiled_.find(language) != compiled_.end(); }
    // The text of a key in a compiled catalogue: empty when the catalogue or
    // the key is missing (never the key itself).
    std::string message(std::string_view language, std::string_view key) const;
    // The language the interface shows ("de" or "en").
    std::string language() const { return german_on_ ? "de" : "en"; }

    // Reads the packaged catalogue and its grammar file. False (logged, nothing translated) when it
    // is missing or malformed.
    bool load(const sim::DataSource& data, sim::LogSink& log);
    // Uses these rows (tests).
    void set_rows(std::map<std::string, std::string, std::less<>> german) { german_ = std::move(german); }
    void set_grammar(Grammar grammar) { grammar_ = std::move(grammar); }

    // "de" or "en"; anything else counts as English.
    void set_language(std::string_view language) { german_on_ = language == "de"; }
    bool german() const { return german_on_; }

    std::string translate(std::string_view key) const;
    size_t size() const { return german_.size(); }
    bool contains(std::string_view key) const { return german_.find(key) != german_.end(); }
    // The gender of a German noun, the stem of a German adjective; "" when
    // the grammar lacks the word.
    std::string gender(std::string_view noun) const;
    std::string stem(std::string_view adjective) const;

private:
    std::map<std::string, std::string, std::less<>> german_;
    Grammar grammar_;
    bool german_on_ = false;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> compiled_;
    std::vector<std::string> loaded_;
};

}  // namespace qv::services
