// The interface's shared colours, written once. Hex texts without '#' (as
// view::Color::hex takes them); `qcolor` and `css` give the toolkit's forms.
#pragma once

#include <QColor>
#include <QString>

namespace qv::ui::palette {

// Gold of counters, accents and the focused frame.
inline constexpr const char* GOLD = "f5b62b";

inline QColor qcolor(const char* hex) { return QColor(QStringLiteral("#") + QString::fromLatin1(hex)); }
// "#rrggbb" for style sheets.
inline QString css(const char* hex) { return QStringLiteral("#") + QString::fromLatin1(hex); }

}  // namespace qv::ui::palette
