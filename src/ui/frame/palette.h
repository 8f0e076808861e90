// The interface's shared colours, written once. Hex texts without '#' (as
// view::Color::hex takes them); `qcolor` and `css` give the toolkit's forms.
#pragma once

#include <QColor>
#include <QString>

namespace qv::ui::palette {

// Gold of counters, accents and the focused frame.
inline constexpr const char* GOLD = "f5b62b";
// Grey of dimmed and disabled counters.
inline constexpr const char* DIM = "8a8880";
// The light text on the dark panels.
inline constexpr const char* INK = "f1e8d7";
// The dark fill of panels, fields and tooltips.
inline constexpr const char* PANEL = "1c1513";

inline QColor qcolor(const char* hex) { return QColor(QStringLiteral("#") + QString::fromLatin1(hex)); }
// "#rrggbb" for style sheets.
inline QString css(const char* hex) { return QStringLiteral("#") + QString::fromLatin1(hex); }

}  // namespace qv::ui::palette
