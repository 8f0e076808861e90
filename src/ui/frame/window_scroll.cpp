/*
 * Puts the main column of an auxiliary window into a scroll area and keeps it the window's one
 * vertical scroller. install picks the column, moves it with its widgets into the new area and
 * starts a driver owned by the window. The driver's repeated pass turns off the bars of nested
 * plain scroll areas and makes those areas tall enough to show all their content. Its
 * application-wide event filter routes wheel turns: inner scrollers go first, the outer area takes
 * over at their ends, and unfocused combo and spin boxes are kept from changing value.
 */
#include "ui/frame/window_scroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <deque>

namespace qv::ui {

namespace {

bool is_vertical_box(const QLayout* layout) {
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    return box != nullptr &&
           (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
}

// A node of the search: a widget or a layout, with its depth.
struct Node {
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    int depth = 0;
};

void clear_modal_and_transient(QWidget* window) {
    if (window->windowModality() != Qt::NonModal) {
        // A shown window takes a new modality only when shown again.
        const bool shown = window->isVisible();
        if (shown) window->hide();
        window->setWindowModality(Qt::NonModal);
        if (shown) window->show();
    }
    // Without a transient parent the window system no longer ties this window to another one.
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);
}

}  // namespace

// Walks widgets and layouts breadth first and returns the vertical box with the best score, or
// null when there is none. Each step into a layout or a child widget adds one to the depth.
QBoxLayout* W2WindowScroll::find_column(QWidget* window) {
    QBoxLayout* best = nullptr;
    int best_score = 0;
    std::deque<Node> queue{{window, nullptr, 0}};
    while (!queue.empty()) {
        const Node node = queue.front();
        queue.pop_front();
        if (node.layout != nullptr) {
            if (is_vertical_box(node.layout)) {
                // The number of entries counts for a column and its depth against it: five entries
                // at depth 3 score 5 * SCORE_PER_CHILD - 3. On a tie the one met first stays.
                const int score = SCORE_PER_CHILD * node.layout->count() - node.depth;
                if (best == nullptr || score > best_score) {
                    best = static_cast<QBoxLayout*>(node.layout);
                    best_score = score;
                }
            }
            // A layout at the depth limit has been scored already but is not entered.
            if (node.depth >= SEARCH_DEPTH) continue;
            for (int i = 0; i < node.layout->count(); ++i) {
                QLayoutItem* item = node.layout->itemAt(i);
                if (QLayout* sub = item->layout()) queue.push_back({nullptr, sub, node.depth + 1});
                else if (QWidget* w = item->widget()) queue.push_back({w, nullptr, node.depth + 1});
            }
            continue;
        }
        QWidget* w = node.widget;
        // Scroll areas and everything below them are never visited.
        if (qobject_cast<QAbstractScrollArea*>(w) != nullptr || node.depth >= SEARCH_DEPTH) continue;
        if (w->layout() != nullptr) queue.push_back({nullptr, w->layout(), node.depth + 1});
        // Children that no layout holds.
        for (QObject* child : w->children()) {
            auto* cw = qobject_cast<QWidget*>(child);
            // A child that is a window of its own, such as a dialog, is not part of this window's
            // content.
            if (cw == nullptr || cw->isWindow()) continue;
            if (w->layout() != nullptr && w->layout()->indexOf(cw) >= 0) continue;
            bool in_nested = false;
            if (w->layout() != nullptr) {
                // Widgets of nested layouts are reached through those.
                std::deque<QLayout*> layouts{w->layout()};
                while (!layouts.empty() && !in_nested) {
                    QLayout* l = layouts.front();
                    layouts.pop_front();
                    for (int i = 0; i < l->count(); ++i) {
                        QLayoutItem* item = l->itemAt(i);
                        if (item->widget() == cw) in_nested = true;
                        if (item->layout()) layouts.push_back(item->layout());
                    }
                }
            }
            // Queued only when no layout leads to it, so that a widget is not visited twice at
            // different depths.
            if (!in_nested) queue.push_back({cw, nullptr, node.depth + 1});
        }
    }
    return best;
}

bool W2WindowScroll::install(QWidget* window) {
    if (window == nullptr || window->property(INSTALLED).toBool()) return false;
    // Comes before the kind and column checks, so it applies even to windows that end up without a
    // scroll area.
    clear_modal_and_transient(window);

    if (!window->property(KIND).toString().endsWith("_window")) return false;
    QBoxLayout* column = find_column(window);
    if (column == nullptr || column->count() < 2) return false;

    // Where the column sits: a widget's own layout, or inside a box layout.
    QWidget* host = column->parentWidget();
    // A nested layout has the layout around it as its QObject parent, while parentWidget() gives
    // the widget at the top of that chain.
    auto* parent_box = qobject_cast<QBoxLayout*>(column->parent());
    const bool top_level = host != nullptr && host->layout() == column;
    if (host == nullptr || (!top_level && parent_box == nullptr)) return false;
    // The content of a QScrollArea sits in its viewport, so the area is two parents up. Such a
    // host scrolls already and gets no second area.
    if (qobject_cast<QAbstractScrollArea*>(host) != nullptr ||
        (host->parentWidget() != nullptr && qobject_cast<QScrollArea*>(host->parentWidget()->parentWidget())))
        return false;

    auto* outer = new QScrollArea;
    outer->setObjectName("W2WindowScroll");
    outer->setWidgetResizable(true);
    outer->setFrameShape(QFrame::NoFrame);
    outer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* content = new QWidget;
    content->setObjectName("W2WindowScrollContent");
    content->setAutoFillBackground(false);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Moving widgets to a new parent hides them: note who was shown.
    std::vector<QWidget*> shown;
    // Nested layouts are walked too, as their widgets move along with the column. Widgets hidden
    // now stay off the list, so the show() calls below do not bring them out.
    std::deque<QLayout*> layouts{column};
    while (!layouts.empty()) {
        QLayout* l = layouts.front();
        layouts.pop_front();
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->layout()) layouts.push_back(item->layout());
            if (QWidget* w = item->widget(); w && !w->isHidden()) shown.push_back(w);
        }
    }

    if (top_level) {
        // The column moves into the content (with its widgets); the host
        // gets a plain layout holding the outer area.
        content->setLayout(column);
        // Must follow the setLayout above, which takes the column away from the host: a widget
        // accepts a new layout only when it has none.
        auto* holder = new QVBoxLayout(host);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->setSpacing(0);
        holder->addWidget(outer);
    } else {
        // Index and stretch are read while the column is still in the box; the scroll area then
        // takes over the same place and share of the room.
        const int index = parent_box->indexOf(column);
        const int stretch = parent_box->stretch(index);
        parent_box->takeAt(index);  // the item is the column itself: kept
        // setLayout refuses a layout that still belongs to another layout, so the column has to be
        // released first.
        column->setParent(nullptr);
        content->setLayout(column);
        parent_box->insertWidget(index, outer, stretch);
    }
    outer->setWidget(content);
    // Set again because QScrollArea::setWidget turns the background filling on; the window's own
    // background would be covered otherwise.
    content->setAutoFillBackground(false);
    outer->viewport()->setAutoFillBackground(false);
    for (QWidget* w : shown) w->show();
    if (host->isVisible()) outer->show();
    // Set only on success, so a window that had no suitable column yet can be tried again later.
    window->setProperty(INSTALLED, true);

    auto* driver = new W2WindowScrollDriver(outer, content, window);
    // Runs the first pass as soon as the event loop is back instead of after a full interval. With
    // the driver as context the call is dropped if the driver is gone by then.
    QTimer::singleShot(0, driver, [driver] { driver->_pass(); });
    return true;
}

// ---- Driver

W2WindowScrollDriver::W2WindowScrollDriver(QScrollArea* outer, QWidget* content, QWidget* window)
    : QObject(window), _outer(outer), _content(content), _window(window) {
    setObjectName("W2WindowScrollDriver");
    auto* timer = new QTimer(this);
    timer->setInterval(W2WindowScroll::PASS_MS);
    connect(timer, &QTimer::timeout, this, &W2WindowScrollDriver::_pass);
    timer->start();
    // The filter sits on the application because wheel events go to whichever widget is under the
    // pointer, including ones added later.
    qApp->installEventFilter(this);
    // The focused control is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (_outer && _content && now && _content->isAncestorOf(now)) _outer->ensureWidgetVisible(now);
    });
}

W2WindowScrollDriver::~W2WindowScrollDriver() {
    // The window may be destroyed after the application object, when qApp is null.
    if (qApp) qApp->removeEventFilter(this);
}

void W2WindowScrollDriver::_pass() {
    _next_refresh = W2WindowScroll::PASS_MS / 1000.0;
    // With the area or its content gone there is nothing left to drive, so the driver and its
    // timer end here.
    if (!_outer || !_content) {
        deleteLater();
        return;
    }
    _guard_controls();
    QWidget* root = _window ? _window.data() : _content.data();
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        // The OWN_SCROLL property lets a nested area keep its bar and its height.
        if (area == _outer || area->property(W2WindowScroll::OWN_SCROLL).toBool()) continue;
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The largest of minimum, hint and height at the current width counts, plus the margins:
        // 300, 420 and 510 with margins of 1 and 1 give 512.
        int needed = 0;
        if (QWidget* inner = area->widget()) {
            needed = std::max(inner->minimumHeight(), inner->minimumSizeHint().height());
            needed = std::max(needed, inner->sizeHint().height());
            // Wrapped text takes more lines at the area's width than the
            // size hint, which assumes a wider content, counts.
            if (inner->hasHeightForWidth() && area->viewport()->width() > 0)
                needed = std::max(needed, inner->heightForWidth(area->viewport()->width()));
            const QMargins frame = area->contentsMargins();
            needed += frame.top() + frame.bottom();
        }
        // The minimum is only ever raised; content that shrinks later leaves the area at its
        // height.
        if (needed > 0 && needed > area->minimumHeight()) area->setMinimumHeight(needed);
    }
}

namespace {

// The vertical bar a wheel over `w` would move, if `w` is a scroller that
// scrolls by itself (nested plain scroll areas are switched off by the pass).
QScrollBar* own_bar(QWidget* w) {
    QScrollBar* bar = nullptr;
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) bar = area->verticalScrollBar();
    } else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w)) {
        bar = scroller->verticalScrollBar();
    }
    // A hidden bar counts as none, so the search for a scroller goes on further up.
    return bar != nullptr && bar->isVisible() ? bar : nullptr;
}

// A combo box or spin box at or above `target` (below `outer`): the controls
// whose value a stray wheel turn would change.
QWidget* wheel_control(QWidget* target, const QWidget* outer) {
    for (QWidget* w = target; w != nullptr && w != outer; w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr) return w;
    return nullptr;
}

bool has_focus_within(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in an inner widget, such as the line edit of a spin box.
    return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

}  // namespace

void W2WindowScrollDriver::_scroll_outer(int dy) {
    if (!_outer || dy == 0) return;
    // One notch is 120 units: 240 moves two steps, while a fine turn of 30 still moves a whole
    // step. A positive delta means up and lowers the bar's value, which setValue keeps in range.
    const double factor = std::max(1.0, std::abs(dy) / 120.0);
    const int step = static_cast<int>(std::lround(W2WindowScroll::WHEEL_STEP * factor));
    QScrollBar* outer_bar = _outer->verticalScrollBar();
    outer_bar->setValue(outer_bar->value() + (dy > 0 ? -step : step));
}

// Called on every pass, so controls added after the installation are covered too.
void W2WindowScrollDriver::_guard_controls() {
    if (!_content) return;
    for (QWidget* w : _content->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(w) == nullptr && qobject_cast<QAbstractSpinBox*>(w) == nullptr) continue;
        // Without the wheel part of the policy a wheel turn does not focus the control.
        if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    }
}

// The nearest scroller above the pointer decides. With a range of 0 to 80 and the bar at 80, a
// turn down moves the window and is used up; a turn up returns false and reaches the list as
// usual. With no scroller on the way the event also takes its normal course.
bool W2WindowScrollDriver::_wheel(QWidget* target, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int dy = wheel->angleDelta().y();
    if (dy == 0 || !_outer || !_window) return false;
    const bool up = dy > 0;
    for (QWidget* w = target; w != nullptr && w != _outer; w = w->parentWidget()) {
        QScrollBar* bar = own_bar(w);
        if (bar == nullptr) continue;
        // The toolkit's maximum already excludes the page.
        const bool at_edge = up ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
        if (!at_edge) return false;
        _scroll_outer(dy);
        event->accept();
        return true;
    }
    return false;
}

bool W2WindowScrollDriver::_wheel_over_control(QWidget* control, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The wheel goes on to whatever scrolls around the control: an inner
    // list that is not at its end scrolls itself, else the window moves.
    for (QWidget* w = control->parentWidget(); w != nullptr && w != _outer; w = w->parentWidget()) {
        QScrollBar* bar = own_bar(w);
        if (bar == nullptr) continue;
        const bool up = wheel->angleDelta().y() > 0;
        const bool at_edge = up ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
        if (!at_edge) {
            // Sent to the bar rather than the control, whose value would change. The new event
            // passes this driver's filter again, where _wheel finds the same scroller short of its
            // end and lets it through.
            QWheelEvent passed(QPointF(), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(bar, &passed);
            event->accept();
            return true;
        }
        // Only the nearest scroller is asked; once it is at its end the window moves, not a
        // scroller further out.
        break;
    }
    _scroll_outer(wheel->angleDelta().y());
    // Accepting and returning true keeps the event from the control, even when a purely horizontal
    // turn moved nothing.
    event->accept();
    return true;
}

bool W2WindowScrollDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType() || !_window) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Other windows are left alone, among them the popup list of a combo box, which is a window of
    // its own.
    if (target->window() != _window) return false;
    if (_content && _content->isAncestorOf(target)) {
        // A control that has the focus is not bypassed; its turn goes through _wheel like any
        // other.
        if (QWidget* control = wheel_control(target, _outer); control != nullptr && !has_focus_within(control)) {
            // A control added since the last pass may still take focus from the wheel, so its
            // policy is changed here without waiting for the next one.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return _wheel_over_control(control, event);
        }
    }
    return _wheel(target, event);
}

}  // namespace qv::ui
