/*
 * Moves the items of a window's own layout one by one into a new content widget, then puts that
 * widget back as the layout's single, scrolling entry, after loosening the window from others.
 */
#include "ui/w2_window_scroll.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace qv::ui {

bool W2WindowScroll::install(QWidget* window) {
    if (window == nullptr || window->property(INSTALLED).toBool()) return false;
    // Marked before the checks below, so a window that is not wrapped is not looked at again
    // either.
    window->setProperty(INSTALLED, true);

    if (window->windowModality() != Qt::NonModal) {
        // A shown window takes a new modality only when shown again.
        const bool shown = window->isVisible();
        if (shown) window->hide();
        window->setWindowModality(Qt::NonModal);
        if (shown) window->show();
    }
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);

    if (!window->property(OWN_WINDOW).toBool()) return false;
    auto* column = qobject_cast<QBoxLayout*>(window->layout());
    if (column == nullptr || column->direction() != QBoxLayout::TopToBottom || column->count() < 2) return false;

    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(column->contentsMargins());
    inner->setSpacing(column->spacing());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            inner->addWidget(w);  // moves it into the content, visibility kept
            // The layout item taken from the column is ours to delete; the inner layout made its
            // own for the widget.
            delete item;
        } else {
            inner->addItem(item);
        }
    }
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName("W2Scroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The margins now sit inside the scroll area; keeping them here would apply them twice.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return true;
}

}  // namespace qv::ui
