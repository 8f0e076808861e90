/*
 * Flows items into lines and reports the height that results. One routine, arrange(), serves both
 * the height query, where it only measures, and the real placement, so the two agree for the same
 * width. Size hints and minimum sizes are computed separately, without wrapping.
 */
#include "ui/frame/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace qv::ui {

FlowLayout::FlowLayout(QWidget* parent, int h_spacing, int v_spacing)
    : QLayout(parent), h_spacing_(h_spacing), v_spacing_(v_spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt() shortens the list each time until it returns null.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    // The widest single item: every other width wraps.
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // All items on one line.
    int w = 0;
    int h = 0;
    int n = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // The gap goes before every item but the first non-empty one: two items 40 wide with
        // spacing 6 give 86.
        w += item->sizeHint().width() + (n++ > 0 ? h_spacing_ : 0);
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Example with no margins, width 100, spacing 6 and three 40 x 20 items: the first two start at 0
// and 46, the third would end at 132 and wraps to y = 26, so the height is 46.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int line_height = 0;
    for (QLayoutItem* item : items_) {
        // Items of hidden widgets count as empty and take neither space nor a gap.
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // Wrap unless the item is the first of its line.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            x = area.x();
            y += line_height + v_spacing_;
            line_height = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + h_spacing_;
        line_height = std::max(line_height, hint.height());
    }
    // The top margin is already contained in y; taking off rect.y() makes the result a height and
    // not a position.
    return y + line_height - rect.y() + m.bottom();
}

}  // namespace qv::ui
