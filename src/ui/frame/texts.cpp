/*
 * Turns catalogue keys, patterns and numbers into display strings, with the language held in one
 * process-wide string. tr_fill translates the pattern first, then the text arguments, and hands
 * both to the filler. fill_as walks the pattern once and returns nullopt at the first mismatch,
 * which lets tr_fill step back from the translation to the key and at last to the bare key.
 * switch_language sets the string and the number formatting before it notifies the widgets, so
 * that their handlers already work in the new language.
 */
#include "ui/frame/texts.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <charconv>
#include <cmath>
#include <vector>

#include "services/number_format.h"
#include "ui/frame/tr.h"
#include "view/view_tr.h"

namespace qv::ui {

namespace {

std::string& current_language() {
    static std::string lang = "en";
    return lang;
}

// to_chars ignores the locale, so the mark is a point until it is swapped here. The swap begins at
// `start` so that points already in `out` stay: 2.5 with one decimal and ',' appends "2,5".
bool append_real(std::string& out, double v, int decimals, char mark = '.') {
    // The largest finite double has 309 digits before the point; with a sign, the point and nine
    // decimals it needs 320 characters.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc{}) return false;
    const size_t start = out.size();
    out.append(buf, res.ptr);
    if (mark != '.')
        for (size_t i = start; i < out.size(); ++i)
            if (out[i] == '.') out[i] = mark;
    return true;
}

// A real given for "%s" gets six decimals and a point in either language: 1.5 becomes "1.500000".
std::string plain(const TextArg& a) {
    if (const auto* i = std::get_if<int64_t>(&a)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&a)) {
        std::string s;
        if (!std::isfinite(*d) || !append_real(s, *d, 6)) return std::isnan(*d) ? "nan" : (*d < 0 ? "-inf" : "inf");
        return s;
    }
    return std::get<std::string>(a);
}

// The arguments of a pattern that are a "%s" directly followed by " %s":
// the places where a grade and a base name stand together as one name.
std::vector<bool> joined_text_pairs(std::string_view p) {
    std::vector<bool> out;
    std::size_t last_text_end = std::string_view::npos;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%' || i + 1 >= p.size()) continue;
        const std::size_t start = i;
        if (p[i + 1] == '%') {
            ++i;
            continue;
        }
        if (p[i + 1] == '.') i += 2;
        ++i;
        if (i >= p.size()) break;
        const bool text = p[i] == 's';
        // The flag belongs to the argument before, the last one pushed. "%s %s: %d" gives {true,
        // false, false}; texts parted by anything but one space stay separate.
        if (text && last_text_end != std::string_view::npos && p.substr(last_text_end, start - last_text_end) == " ")
            out.back() = true;
        out.push_back(false);
        last_text_end = text ? i + 1 : std::string_view::npos;
    }
    return out;
}

}  // namespace

std::optional<std::string> Texts::fill(std::string_view p, const TextArgs& args) { return fill_as(p, args, '.'); }

std::optional<std::string> Texts::fill_in_language(std::string_view p, const TextArgs& args) {
    return fill_as(p, args, language() == "de" ? ',' : '.');
}

std::optional<std::string> Texts::fill_as(std::string_view p, const TextArgs& args, char decimal_mark) {
    std::string out;
    out.reserve(p.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= p.size()) return std::nullopt;  // a lone "%" at the end
        char conv = p[i];
        int decimals = 6;
        if (conv == '.') {
            if (i + 2 >= p.size() || p[i + 1] < '0' || p[i + 1] > '9') return std::nullopt;
            decimals = p[i + 1] - '0';
            i += 2;
            conv = p[i];
            if (conv != 'f') return std::nullopt;
        }
        if (conv == '%') {
            out += '%';
            continue;
        }
        if (next >= args.size()) return std::nullopt;
        const TextArg& a = args[next++];
        switch (conv) {
        case 'd':
        case 'i':
            if (!std::holds_alternative<int64_t>(a)) return std::nullopt;
            out += std::to_string(std::get<int64_t>(a));
            break;
        case 'f': {
            // A whole number is accepted as well: 3 for "%.1f" gives "3.0".
            double v = 0;
            if (const auto* d = std::get_if<double>(&a)) v = *d;
            else if (const auto* n = std::get_if<int64_t>(&a)) v = double(*n);
            else return std::nullopt;
            // A NaN or an infinity rejects the whole pattern here, while "%s" writes it out as a
            // word.
            if (!std::isfinite(v) || !append_real(out, v, decimals, decimal_mark)) return std::nullopt;
            break;
        }
        case 's':
            out += plain(a);
            break;
        default:
            return std::nullopt;
        }
    }
    // Left-over arguments are a mismatch too, so a translation that lost a placeholder is dropped
    // in favour of the key.
    if (next != args.size()) return std::nullopt;
    return out;
}

std::string Texts::tr_fill(std::string_view key, const TextArgs& args) {
    const std::string translated = tr(key).toStdString();
    if (args.empty()) return translated;
    TextArgs filled = args;
    const std::vector<bool> joined = joined_text_pairs(translated);
    for (size_t i = 0; i < filled.size(); ++i) {
        auto* s = std::get_if<std::string>(&filled[i]);
        if (s == nullptr) continue;
        // A grade followed by a base name in "%s %s" is one piece's name:
        // composed as one.
        auto* next = i + 1 < filled.size() ? std::get_if<std::string>(&filled[i + 1]) : nullptr;
        // `joined` is counted on the translation, which may hold fewer placeholders than there are
        // arguments, hence the bound.
        if (next != nullptr && !s->empty() && i < joined.size() && joined[i]) {
            const services::PieceName name = view::piece_name(*s, *next);
            if (name.inflected) {
                *s = name.grade;
                *next = name.base;
                // Steps past the base name as well, so that its composed form is not looked up in
                // the catalogue like a key.
                ++i;
                continue;
            }
        }
        *s = tr(*s).toStdString();
    }
    if (auto out = fill_in_language(translated, filled)) return *out;
    // The key is filled with the arguments as already translated above.
    if (auto out = fill_in_language(key, filled)) return *out;
    return std::string(key);
}

QString Texts::qtr_fill(std::string_view key, const TextArgs& args) {
    return QString::fromStdString(tr_fill(key, args));
}

const std::string& Texts::language() { return current_language(); }

void Texts::switch_language(std::string_view language) {
    current_language() = language == "de" ? "de" : "en";
    view::set_number_language(current_language());
    // Without a QApplication there are no widgets to tell, but the language is already set.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A handler may rebuild its controls and free some of the listed widgets.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* w : QApplication::allWidgets()) widgets.emplace_back(w);
    for (const QPointer<QWidget>& w : widgets) {
        if (!w) continue;
        QEvent ev(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &ev);
    }
}

std::string Texts::_sep() { return std::string(services::NumberFormat::thousands_separator(language())); }

std::string Texts::tausender(int64_t n, std::string_view sep) {
    return services::NumberFormat::tausender(n, sep, language());
}

std::string Texts::compact(int64_t n) {
    if (n > -10000 && n < 10000) return tausender(n);
    return services::NumberFormat::compact(n);
}

std::string Texts::prozent(double fraction) {
    // NaN fails both comparisons below and would reach the int conversion, so it counts as 0.
    if (std::isnan(fraction)) fraction = 0;
    const double f = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    if (f >= 1) return "100%";
    // The small allowance keeps 0.29 at 29 % (0.29 * 100 is 28.999...).
    int pct = int(std::floor(f * 100 + 1e-9));
    // A fraction just below 1, such as 0.9999999999999, is lifted to 100 by the allowance and
    // brought back to 99 here.
    if (pct > 99) pct = 99;
    return std::to_string(pct) + "%";
}

}  // namespace qv::ui
