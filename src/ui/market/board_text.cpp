/*
 * Turns raw server JSON and times into the short texts of the ranking tables. JSON values first
 * pass through measure() or whole(), which reject non-numbers and hold the rest within the limit,
 * so the later integer casts and divisions stay in range. The functions keep no state between
 * calls; only stored_player_name() reaches outside, to the window context's settings.
 */
#include "ui/market/board_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_text.h"

namespace qv::ui::board_text {

namespace {

const QString DASH = QStringLiteral("—");

// A finite, non-negative number held at the limit; -1 for anything else.
double measure(const nlohmann::json& value) {
    if (!value.is_number()) return -1;
    const double v = value.get<double>();
    // Positive infinity passes this test and is cut to the limit below. As valid results are never
    // negative, callers can test for v < 0.
    if (std::isnan(v) || v < 0) return -1;
    return std::min(v, NUMBER_LIMIT);
}

}  // namespace

namespace {

// `pattern` with its "%d" and "%02d" marks filled in order; nullopt when the
// marks do not match the values.
std::optional<QString> fill_counts(const QString& pattern, const std::vector<int64_t>& values) {
    QString out;
    size_t next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        const bool padded = pattern.mid(i, 4) == QLatin1String("%02d");
        if (!padded && pattern.mid(i, 2) != QLatin1String("%d")) return std::nullopt;
        if (next >= values.size()) return std::nullopt;
        out += QString::number(values[next++]).rightJustified(padded ? 2 : 0, '0');
        // The loop's own ++i skips one more character, so "%02d" advances by 4 in all and "%d" by
        // 2.
        i += padded ? 3 : 1;
    }
    if (next != values.size()) return std::nullopt;
    return out;
}

}  // namespace

int64_t seconds_left(int64_t ends_ms, int64_t now_ms) {
    if (ends_ms <= now_ms) return 0;
    const int64_t ms = ends_ms - now_ms;  // both are clamped Unix times: no overflow
    // A started second counts as whole: 1001 ms gives 2, 1000 ms gives 1, so 0 appears only once
    // the end is reached.
    return ms / 1000 + (ms % 1000 != 0);
}

QString time_left_text(int64_t seconds) {
    static const char* const KEY = "Time left: %d d %02d:%02d:%02d";
    const int64_t s = std::max<int64_t>(0, seconds);
    // Days, then the remainders: 93784 s gives 1, 2, 3, 4, shown as "1 d 02:03:04".
    const std::vector<int64_t> parts{s / 86400, (s / 3600) % 24, (s / 60) % 60, s % 60};
    // A translation whose marks don't fit the four values is dropped in favour of the untranslated
    // pattern.
    if (auto out = fill_counts(ui::tr(KEY), parts)) return *out;
    return fill_counts(QString::fromLatin1(KEY), parts).value_or(QString());
}

std::string stored_player_name() {
    services::Settings* settings = WindowContext::get().settings;
    return settings ? settings->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME, "") : std::string();
}

int64_t whole(const nlohmann::json& value, int64_t fallback) {
    if (!value.is_number()) return fallback;
    const int64_t limit = int64_t(NUMBER_LIMIT);
    return std::clamp<int64_t>(market_text::to_whole(value, fallback), -limit, limit);
}

QString _stat_text(const nlohmann::json& value) {
    const double v = measure(value);
    if (v < 0) return DASH;
    // The largest unit is tested first; 12345 falls through to the last one and gives "12.3k",
    // while 9999.7 is cut to "9999".
    if (v >= 1e9) return QString::asprintf("%.1fB", v / 1e9);
    if (v >= 1e6) return QString::asprintf("%.1fM", v / 1e6);
    if (v >= 1e4) return QString::asprintf("%.1fk", v / 1e3);
    return QString::number(int64_t(std::floor(v)));
}

QString _playtime_text(const nlohmann::json& value) {
    const double v = measure(value);
    if (v < 0) return DASH;
    // Started minutes are dropped: 7384 s is 123 minutes, shown as "2:03".
    const int64_t minutes = int64_t(std::floor(v / 60.0));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
}

QString _format_boss_time(int64_t milliseconds) {
    const int64_t ms = std::clamp<int64_t>(milliseconds, 0, int64_t(NUMBER_LIMIT));
    // 83456 ms gives "01:23.456".
    return QString::asprintf("%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                             static_cast<long long>((ms % 60000) / 1000), static_cast<long long>(ms % 1000));
}

QString _league_stage_text(const std::string& league_name, int64_t league_index, int64_t stage) {
    // Without a blank, find() returns npos and substr() keeps the whole name.
    const std::string first = league_name.substr(0, league_name.find(' '));
    const QString league = first.empty() ? QString::number(market_text::saturating_add(league_index, 1)) : ui::tr(first);
    return QStringLiteral("%1 %2").arg(league).arg(stage);
}

QString _own_player_name(const std::string& stored_name) {
    if (stored_name.empty()) return ui::tr("You");
    return market_text::server_text(std::string_view(stored_name));
}

}  // namespace qv::ui::board_text
