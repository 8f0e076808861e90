/*
 * Turns untrusted strings and numbers into text and integers the widgets can show. The server_text
 * overloads narrow step by step: JSON becomes a UTF-8 view, that becomes a QString, and the
 * QString version does the filtering and cutting. The other helpers stand alone and keep no state.
 */
#include "ui/market/market_text.h"

#include <QTextDocument>

#include <cmath>
#include <limits>

#include "sim/det_math.h"
#include "ui/frame/tr.h"

namespace qv::ui::market_text {

namespace {

// Control characters (C0, DEL, C1) and the marks that reorder text.
bool dropped(char32_t c) {
    // Tab and newline fall in this range too. They are removed, not replaced by a space, so "a\nb"
    // becomes "ab".
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    if (c == 0x061c || c == 0x200e || c == 0x200f) return true;
    if (c >= 0x202a && c <= 0x202e) return true;
    if (c >= 0x2066 && c <= 0x2069) return true;
    return c == 0x2028 || c == 0x2029;  // line and paragraph separators
}

}  // namespace

QString server_text(const QString& text, int limit) {
    // Keeps limit - 1 below from going negative; a limit of 0 behaves like 1.
    if (limit < 1) limit = 1;
    // Works on code points, since cutting UTF-16 could split a surrogate pair.
    const QList<uint> points = text.toUcs4();
    QList<uint> kept;
    kept.reserve(points.size());
    for (uint c : points)
        if (!dropped(char32_t(c))) kept.push_back(c);
    // Cut after filtering, so dropped characters do not count. With limit 4, "abcdef" becomes
    // "abc…", while "abcd" stays whole.
    if (kept.size() > limit) {
        kept.resize(limit - 1);
        kept.push_back(0x2026);  // "…"
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

QString server_text(std::string_view utf8, int limit) {
    return server_text(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), limit);
}

QString server_text(const nlohmann::json& value, int limit) {
    // The explicit string_view selects the overload; a bare std::string would convert to both
    // string_view and json and be ambiguous.
    if (value.is_string()) return server_text(std::string_view(value.get_ref<const std::string&>()), limit);
    if (value.is_number()) return server_text(std::string_view(value.dump()), limit);
    return {};
}

int64_t to_whole(const nlohmann::json& value, int64_t fallback) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    // Tested first because is_number_integer() is also true for unsigned values, and 2^63 read as
    // int64_t would turn negative.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        return u > uint64_t(MAX) ? MAX : int64_t(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (!value.is_number_float()) return fallback;
    const double d = value.get<double>();
    if (std::isnan(d)) return fallback;
    if (const auto whole = sim::checked_trunc_i64(d)) return *whole;
    // Reached when the value does not fit, infinities included: 1e300 gives MAX, -1e300 gives MIN.
    return d > 0 ? MAX : MIN;
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // Overflow needs both operands to have the same sign, so b alone tells the direction: MAX + 1
    // stays MAX.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

QString tooltip_text(const QString& plain) {
    // Converting an empty text could yield markup, and the widget would then show a blank tooltip.
    if (plain.isEmpty()) return {};
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

QString caption_text(const QString& plain) {
    QString out = plain;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString filled(std::string_view key, const TextArgs& args) {
    const std::string translated = tr(key).toStdString();
    if (const auto out = Texts::fill(translated, args)) return QString::fromStdString(*out);
    if (const auto out = Texts::fill(key, args)) return QString::fromStdString(*out);
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

}  // namespace qv::ui::market_text
