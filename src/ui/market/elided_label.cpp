/*
 * Keeps the whole text in full_ and hands QLabel only a cut copy, rebuilt from full_ when the
 * text, the size or the font changes, so a wider label gets its letters back.
 */
#include "ui/market/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>

namespace qv::ui::market {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::set_full_text(const QString& text) {
    full_ = text;
    elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    const int lines = int(full_.count(QLatin1Char('\n'))) + 1;
    return {fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.lineSpacing() * lines};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    int width = 0;
    // Measures full_ and not the shown copy, so an earlier cut does not shrink the wished width.
    const QStringList lines = full_.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    return {width + 4, fm.lineSpacing() * int(lines.size())};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() {
    const QFontMetrics fm(font());
    const int room = std::max(0, contentsRect().width());
    QStringList lines = full_.split(QLatin1Char('\n'));
    // Lines are cut one by one, so a long line leaves the others whole.
    for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, room);
    QLabel::setText(lines.join(QLatin1Char('\n')));
}

}  // namespace qv::ui::market
