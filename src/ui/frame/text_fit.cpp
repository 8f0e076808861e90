/*
 * Keeps a button's caption within its width by lowering the font size, then cutting the text if
 * even the smallest size is too wide. An event filter repeats the fit at every resize, starting
 * from the full caption each time, so a widened button regains its size and text.
 */
#include "ui/frame/text_fit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace qv::ui {

namespace {
// Room the skin's borders take from a caption where the style does not say,
// the gap beside an icon, and a margin against rounding.
constexpr int PADDING = 24;
constexpr int ICON_GAP = 6;
constexpr int SLACK = 4;

// The width the style leaves the label of a push button.
int label_width(QAbstractButton* b) {
    auto* push = qobject_cast<QPushButton*>(b);
    if (push == nullptr) return b->width() - PADDING;
    QStyleOptionButton option;
    option.initFrom(push);
    option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    const int frame = push->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, push);
    // The smaller of the two widths wins, so a style reporting generous contents still leaves the
    // padding free.
    return std::min(contents.width() - frame, b->width() - PADDING);
}
}  // namespace

TextFit* TextFit::install(QAbstractButton* button, int largest_px, int smallest_px) {
    if (button == nullptr) return nullptr;
    return new TextFit(button, largest_px, smallest_px);
}

// Caption and tooltip are read once, here, so set both before install(). The button is the parent
// and deletes this object with itself.
TextFit::TextFit(QAbstractButton* button, int largest_px, int smallest_px)
    : QObject(button), button_(button), full_(button->text()), largest_px_(largest_px),
      smallest_px_(std::min(smallest_px, largest_px)) {
    tip_ = button->toolTip();
    button_->installEventFilter(this);
    fit();
}

// Tries each size downwards and returns the first that fits, or 0 when none does.
int TextFit::fitting_px(const QString& text, const QFont& font, int room, int largest_px, int smallest_px) {
    QFont f = font;
    for (int px = largest_px; px >= smallest_px; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= room) return px;
    }
    return 0;
}

bool TextFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
}

void TextFit::fit() {
    // Setting the font or text can resize the button and re-enter through the filter; the flag
    // stops that.
    if (fitting_ || button_->width() <= 0) return;
    fitting_ = true;
    const int icon = button_->icon().isNull() ? 0 : button_->iconSize().width() + ICON_GAP;
    // A plain button 120 wide with a 16 pixel icon leaves 96 - 22 - 4 = 70.
    const int room = std::max(0, label_width(button_) - icon - SLACK);
    QFont f = button_->font();
    const int px = fitting_px(full_, f, room, largest_px_, smallest_px_);
    f.setPixelSize(px > 0 ? px : smallest_px_);
    if (button_->font().pixelSize() != f.pixelSize()) button_->setFont(f);
    const QString shown = px > 0 ? full_ : QFontMetrics(f).elidedText(full_, Qt::ElideRight, room);
    if (button_->text() != shown) button_->setText(shown);
    // A cut caption reads whole in the tooltip, above the button's own tip.
    const QString tip = px > 0 ? tip_ : tip_.isEmpty() ? full_ : full_ + QLatin1Char('\n') + tip_;
    if (button_->toolTip() != tip) button_->setToolTip(tip);
    fitting_ = false;
}

}  // namespace qv::ui
