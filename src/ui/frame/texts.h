// The interface's texts: catalogue lookups (`tr`, tr.h), format texts filled
// safely with numbers and texts, the interface language with its change
// event, and the small number texts of the HUD.
//
// A format text is translated first and filled afterwards; text arguments are
// translated too before they go in. The filler understands "%%", "%d" and
// "%i" (a whole number), "%f" and "%.Nf" with N from 0 to 9 (a real) and "%s"
// (a text; a number given for it is written plainly). Each placeholder takes
// the next argument, which must be of its kind, and every argument must be
// used; a translation that does not fit falls back to the English key filled
// in, and a key that does not fit either is shown unfilled. Nothing goes
// through printf.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::ui {

using TextArg = std::variant<int64_t, double, std::string>;
using TextArgs = std::vector<TextArg>;

class Texts {
public:
    // The pattern filled with the arguments, or nullopt when they do not fit.
    // `fill` writes reals with a decimal point whatever the language (texts
    // that stay as they stand); `fill_in_language` with the interface
    // language's decimal mark, as the translated texts are.
    static std::optional<std::string> fill(std::string_view pattern, const TextArgs& args);
    static std::optional<std::string> fill_in_language(std::string_view pattern, const TextArgs& args);

    // The translation of `key` filled with `args` (text arguments translated
    // first; a grade and a base name filled into "%s %s" go in as one
    // piece's name, view::piece_name). No arguments: the translation
    // unchanged, placeholders included.
    static std::string tr_fill(std::string_view key, const TextArgs& args = {});
    static QString qtr_fill(std::string_view key, const TextArgs& args = {});

    // The interface language ("de" or "en") as last switched.
    static const std::string& language();
    // Sets the language and sends every widget a language-change event, so
    // that controls showing fixed texts set them anew. The catalogue itself
    // is switched by its owner before this is called.
    static void switch_language(std::string_view language);

    // "." for a German interface, else ",".
    static std::string _sep();
    // Digits of |n| in threes with the separator ("" : the interface's).
    static std::string tausender(int64_t n, std::string_view sep = "");
    // The thousands form below 10,000 in magnitude, else the compact form.
    static std::string compact(int64_t n);
    // Whole percent of the fraction clamped to 0..1, rounded down and capped
    // at 99 below 1; 1 gives "100%".
    static std::string prozent(double fraction);

private:
    static std::optional<std::string> fill_as(std::string_view pattern, const TextArgs& args, char decimal_mark);
};

}  // namespace qv::ui
