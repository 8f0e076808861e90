// How values from the market server and the game's journal reach the screen.
// A server text is data, never markup: it goes through `server_text` (control
// and bidi characters dropped, cut with "…"), labels show it as plain text,
// tooltips get it escaped (`tooltip_text`), captions get "&" doubled. A
// server number becomes a whole number only through `to_whole`, which never
// casts a NaN or a value past the 64-bit range.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ui/frame/texts.h"

namespace qv::ui::market_text {

inline constexpr int TEXT_LIMIT = 64;     // names, keys, messages
inline constexpr int DETAIL_LIMIT = 200;  // error details

// UTF-8 from the server as a safe one-line text of at most `limit` code
// points (the last one "…" when cut). Broken UTF-8 shows replacement marks.
QString server_text(std::string_view utf8, int limit = TEXT_LIMIT);
QString server_text(const QString& text, int limit = TEXT_LIMIT);
// A JSON value: a text as above, a number in its JSON form, else "".
QString server_text(const nlohmann::json& value, int limit = TEXT_LIMIT);

// A JSON number as a whole number, truncated toward zero; past the 64-bit
// range it clamps to the nearest bound; NaN, non-numbers and absent values
// give `fallback`.
int64_t to_whole(const nlohmann::json& value, int64_t fallback);
// a + b, held at the 64-bit bounds.
int64_t saturating_add(int64_t a, int64_t b);

// A tooltip that shows `plain` literally (tooltips guess rich text).
QString tooltip_text(const QString& plain);
// A button caption that shows `plain` literally ("&" would mark a shortcut).
QString caption_text(const QString& plain);

// The translation of `key` filled once with `args`, which go in as they are
// (no second lookup: they are translated or server texts already). A
// translation that does not fit falls back to the English key filled in; a
// key that does not fit either is shown unfilled.
QString filled(std::string_view key, const TextArgs& args);

}  // namespace qv::ui::market_text
