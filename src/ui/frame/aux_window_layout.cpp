/*
 * Computes where auxiliary windows go and keeps them in step with the main window's focus.
 * popup_cascaded drives an opening: it embeds the window in the mobile layout, otherwise sizes it,
 * shows it, measures its frame and places it through the pure rectangle functions. It then
 * installs the focus filters through vorne_solange_fokus for a window that is not modal, and
 * queues the first focus. Later activations and deactivations reach set_on_top,
 * drop_if_game_unfocused and alle_wieder_vorn through those filters, which share their state as
 * properties on the widgets.
 */
#include "ui/frame/aux_window_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <deque>

#include "services/window_manager.h"
#include "ui/frame/menu_style.h"

namespace qv::ui {

namespace {

// The QPointer turns null by itself when the main window is destroyed, so the cache never dangles.
QPointer<QWidget>& cached_main() {
    static QPointer<QWidget> p;
    return p;
}

// Focus handlers of the keep-in-front rule, one per window.
class VorneFilter : public QObject {
public:
    // Owned by the window it watches, so the raw pointer lives as long as the filter does.
    explicit VorneFilter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::WindowActivate) {
            AuxWindowLayout::set_on_top(window_, AuxWindowLayout::main_on_top());
        } else if (event->type() == QEvent::WindowDeactivate && AuxWindowLayout::im_baum(window_)) {
            QPointer<QWidget> guarded(window_);
            // The wait lets the focus settle: moving from one game window to another also
            // deactivates the first, and only the later check can tell that from leaving the game.
            // With the filter as context, the timer is dropped if the window dies.
            QTimer::singleShot(AuxWindowLayout::ZU_NACH_MS, this, [guarded] {
                if (guarded) AuxWindowLayout::drop_if_game_unfocused(guarded);
            });
        }
        return false;
    }

private:
    QWidget* window_;
};

// The main window's activation brings the dropped windows back.
class StreifenFilter : public QObject {
public:
    explicit StreifenFilter(QWidget* main) : QObject(main), main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == main_ && event->type() == QEvent::WindowActivate) AuxWindowLayout::alle_wieder_vorn(main_);
        return false;
    }

private:
    QWidget* main_;
};

// Fits a window placed before its window manager framed it once the frame
// is known (the first move or resize that shows one), then leaves; it also
// leaves after a second, so a later move by the player is never undone.
class FrameFit : public QObject {
public:
    FrameFit(QWidget* window, QRect work) : QObject(window), window_(window), work_(work) {
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // deleteLater() acts only once control returns to the event loop, so more events can
        // arrive before that; done_ keeps the fit from being queued twice.
        if (watched != window_ || done_) return false;
        if (event->type() != QEvent::Move && event->type() != QEvent::Resize) return false;
        // Equal rectangles mean that no frame is known yet, so the filter goes on waiting.
        if (window_->frameGeometry() == window_->geometry()) return false;
        done_ = true;
        QPointer<QWidget> guarded(window_);
        const QRect work = work_;
        // Deferred so that keep_inside does not move or resize the window from within the handling
        // of its own move or resize event.
        QTimer::singleShot(0, window_, [guarded, work] {
            if (guarded) AuxWindowLayout::keep_inside(guarded, work);
        });
        deleteLater();
        return false;
    }

private:
    QWidget* window_;
    QRect work_;
    bool done_ = false;
};

void fit_frame_when_known(QWidget* window, QRect work) {
    if (window->windowHandle() == nullptr) return;
    window->installEventFilter(new FrameFit(window, work));
}

// QCommandLinkButton derives from QPushButton, so the first cast alone would accept it too.
bool is_push_button(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) != nullptr && qobject_cast<const QCommandLinkButton*>(w) == nullptr;
}

}  // namespace

// ---- Pure rules

QSize AuxWindowLayout::size_for(QSize wanted, QSize minimum, QRect work) {
    // With a work area of 1000 x 700 the room is 976 x 652, so a wanted 1200 x 500 becomes 976 x
    // 500. The inner max keeps the upper bound from falling below the minimum, which std::clamp
    // does not allow; a minimum wider than the room therefore wins.
    const int room_w = work.width() - 2 * RAND_SEITE;
    const int room_h = work.height() - RAND_OBEN - RAND_UNTEN;
    const int w = std::clamp(wanted.width(), minimum.width(), std::max(minimum.width(), room_w));
    const int h = std::clamp(wanted.height(), minimum.height(), std::max(minimum.height(), room_h));
    return {w, h};
}

// For 760 x 500 in a work area of 1000 x 700 at the origin, slot 0 is centred at (120, 100) and
// slot 2 lands at (192, 156). Slot 3 reaches the limit at (228, 184), and higher slots stay on
// that same spot.
QPoint AuxWindowLayout::position_for(QSize size, int slot, QRect work) {
    const int s = std::max(0, slot);
    // Halves cut toward zero, also for a window larger than the area.
    const int cx = work.x() + (work.width() - size.width()) / 2;
    const int cy = work.y() + (work.height() - size.height()) / 2;
    const int left = work.x() + RAND_SEITE;
    const int top = work.y() + RAND_OBEN;
    const int right = work.x() + work.width() - RAND_SEITE - size.width();
    const int bottom = work.y() + work.height() - RAND_UNTEN - size.height();
    const int x = std::clamp(cx + SCHRITT.x() * s, left, std::max(left, right));
    const int y = std::clamp(cy + SCHRITT.y() * s, top, std::max(top, bottom));
    return {x, y};
}

// A 300 x 100 window in a 1000 x 700 area at the origin, with margin 16 and strip 50, lands at
// (684, 542).
QPoint AuxWindowLayout::unten_rechts_pos(QSize size, QRect work, int margin, int strip_height) {
    const int x = work.x() + work.width() - size.width() - margin;
    const int y = work.y() + work.height() - strip_height - size.height() - UNTEN_ABSTAND;
    return {std::max(x, work.x()), std::max(y, work.y())};
}

// Sizes the inside against the area less the frame, but positions the outer rectangle, then steps
// in by the frame's left and top. With a frame of 4, 30, 4, 4 (left, top, right, bottom) and 1200
// x 800 wanted in 1000 x 700 at the origin, the inside becomes 968 x 618, the frame's corner (12,
// 32) and the result starts at (16, 62).
QRect AuxWindowLayout::placed(QSize wanted, QSize minimum, QMargins frame, int slot, QRect work) {
    const QSize extra(std::max(0, frame.left() + frame.right()), std::max(0, frame.top() + frame.bottom()));
    const QRect room(work.topLeft(), work.size() - extra);
    const QSize size = size_for(wanted, minimum, room);
    const QPoint frame_at = position_for(size + extra, slot, work);
    return {frame_at + QPoint(std::max(0, frame.left()), std::max(0, frame.top())), size};
}

// Uses the whole work area, without the margins of the cascade. In 1000 x 700 at the origin, a 208
// x 134 frame at (900, -10) around a 200 x 100 client at (904, 20) moves to (792, 0), which puts
// the client at (796, 30) with its size unchanged.
QRect AuxWindowLayout::inside_work_area(QRect frame, QRect client, QRect work) {
    if (work.isEmpty()) return client;
    const int extra_w = std::max(0, frame.width() - client.width());
    const int extra_h = std::max(0, frame.height() - client.height());
    const int left = client.x() - frame.x();
    const int top = client.y() - frame.y();
    QSize size = client.size();
    size.setHeight(std::max(1, std::min(size.height(), work.height() - extra_h)));
    size.setWidth(std::max(1, std::min(size.width(), work.width() - extra_w)));
    const int fw = size.width() + extra_w;
    const int fh = size.height() + extra_h;
    // left() + width() is used because QRect::right() is one less than the true edge.
    const int fx = std::clamp(frame.x(), work.left(), std::max(work.left(), work.left() + work.width() - fw));
    const int fy = std::clamp(frame.y(), work.top(), std::max(work.top(), work.top() + work.height() - fh));
    return {QPoint(fx + left, fy + top), size};
}

// ---- The running interface

std::vector<QWidget*> AuxWindowLayout::open_candidates() {
    // A window parented to the main window can turn up in both parts; find_open takes the first
    // match, so the repeat does no harm.
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) out.push_back(w);
    if (QWidget* main = main_window())
        for (QObject* c : main->children())
            if (c->isWidgetType()) out.push_back(static_cast<QWidget*>(c));
    return out;
}

bool AuxWindowLayout::closing(const QWidget* window) { return window->property("w2_closing").toBool(); }

void AuxWindowLayout::bring_to_front(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* AuxWindowLayout::main_window() {
    QPointer<QWidget>& cached = cached_main();
    // The cached window is trusted only while it still carries the service as a direct child;
    // otherwise the top-level widgets are searched again, and null is returned when none has it.
    if (cached && cached->findChild<services::WindowManager*>("WindowManager", Qt::FindDirectChildrenOnly))
        return cached;
    cached = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->findChild<services::WindowManager*>("WindowManager", Qt::FindDirectChildrenOnly)) {
            cached = w;
            break;
        }
    }
    return cached;
}

services::WindowManager* AuxWindowLayout::window_manager() {
    QWidget* main = main_window();
    return main ? main->findChild<services::WindowManager*>("WindowManager", Qt::FindDirectChildrenOnly) : nullptr;
}

bool AuxWindowLayout::im_baum(const QWidget* node) { return node != nullptr && main_window() != nullptr; }

bool AuxWindowLayout::mobil(const QWidget* node) {
    if (!im_baum(node)) return false;
    services::WindowManager* wm = window_manager();
    return wm != nullptr && wm->mobile();
}

// An empty answer from the service falls back to the main window's screen. With neither, the
// result is an empty rectangle, which makes keep_inside do nothing.
QRect AuxWindowLayout::work_area() {
    if (services::WindowManager* wm = window_manager()) {
        const QRect work = wm->work_area();
        if (!work.isEmpty()) return work;
    }
    if (QWidget* main = main_window())
        if (QScreen* s = main->screen()) return s->availableGeometry();
    return {};
}

bool AuxWindowLayout::main_on_top() {
    services::WindowManager* wm = window_manager();
    // Without a window service the windows count as on top.
    return wm == nullptr || wm->always_on_top();
}

// ---- Placement

void AuxWindowLayout::embed_mobile(QWidget* window, QWidget* main) {
    if (window == nullptr || main == nullptr) return;
    const int title = MenuStyle::TITLE_H;
    const QSize area(main->width(), std::max(0, main->height() - title));
    // Cut before setGeometry, since a larger minimum would keep the widget from shrinking to the
    // area.
    window->setMinimumSize(window->minimumSize().boundedTo(area));
    // setParent hides the widget, so show() has to come after it.
    if (window->parentWidget() != main) window->setParent(main, Qt::Widget);
    window->setGeometry(QRect(QPoint(0, title), area));
    window->show();
    window->raise();
}

void AuxWindowLayout::popup_cascaded(QWidget* window, QSize wanted, int slot) {
    if (!im_baum(window)) return;
    if (mobil(window)) {
        embed_mobile(window, main_window());
    } else {
        const QRect work = work_area();
        window->resize(size_for(wanted, window->minimumSize(), work));
        window->show();
        // Placed once shown, when the frame around it is known; move() takes
        // the frame's corner.
        const QRect frame = window->frameGeometry();
        // The frame is measured as the difference between the two rectangles. All four margins are
        // zero while no frame has been added, and that case is passed to fit_frame_when_known
        // below.
        const QRect client = window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        const QRect at = placed(wanted, window->minimumSize(), margins, slot, work);
        window->resize(at.size());
        window->move(at.topLeft() - QPoint(margins.left(), margins.top()));
        // A frame the window manager adds later is fitted in when it comes.
        if (margins.isNull()) fit_frame_when_known(window, work);
        // Modal windows keep their transient parent and stay out of the focus rule. The native
        // handle exists only once the window has been shown, so this cannot move above show().
        if (!window->isModal()) {
            if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);
            vorne_solange_fokus(window);
        }
    }
    focus_first_later(window);
}

void AuxWindowLayout::keep_inside(QWidget* window, QRect work) {
    // An embedded window is not a window in Qt's sense and is left alone.
    if (window == nullptr || !window->isWindow() || work.isEmpty()) return;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QRect fitted = inside_work_area(frame, client, work);
    if (fitted.size() != client.size()) window->resize(fitted.size());
    // The geometry is that of the client while move() takes the frame's corner, hence the
    // subtracted offset.
    if (fitted.topLeft() != client.topLeft()) window->move(fitted.topLeft() - (client.topLeft() - frame.topLeft()));
}

void AuxWindowLayout::unten_rechts(QWidget* window, int margin, int strip_height) {
    if (!im_baum(window) || mobil(window)) return;
    QWidget* main = main_window();
    // A strip height of 0 or less means the main window's own height.
    const int strip = strip_height > 0 ? strip_height : (main ? main->height() : 0);
    window->move(unten_rechts_pos(window->size(), work_area(), margin, strip));
}

// ---- Focus

QWidget* AuxWindowLayout::first_focus_target(QWidget* window) {
    if (window == nullptr) return nullptr;
    QWidget* other = nullptr;
    QWidget* field = nullptr;
    // Tree order: parents before children, siblings in order.
    std::deque<QWidget*> stack;
    // Pushing the children in reverse to the front leaves the first child on top, which gives the
    // depth-first order. Nested windows are left out, as their controls belong to another focus
    // chain.
    const auto push_children = [&stack](QWidget* parent) {
        const QObjectList& kids = parent->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->isWidgetType() && !static_cast<QWidget*>(*it)->isWindow()) stack.push_front(static_cast<QWidget*>(*it));
    };
    push_children(window);
    while (!stack.empty()) {
        QWidget* w = stack.front();
        stack.pop_front();
        // Done before the tests below, so controls inside a container that takes no focus are
        // still found.
        push_children(w);
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window) || !w->isEnabled()) continue;
        // Check boxes, radio buttons and combo boxes rank equal to push buttons: the first of them
        // in the walk wins at once, even if another control was remembered earlier.
        if (is_push_button(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
            qobject_cast<QComboBox*>(w))
            return w;
        if (qobject_cast<QLineEdit*>(w)) {
            if (field == nullptr) field = w;
        } else if (other == nullptr && w->focusProxy() == nullptr) {
            // A widget with a focus proxy would pass the focus on, so it is not remembered.
            other = w;
        }
    }
    return other ? other : field;
}

void AuxWindowLayout::focus_first_later(QWidget* window) {
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(0, window, [guarded] {
        if (!guarded || !im_baum(guarded)) return;
        QWidget* focused = QApplication::focusWidget();
        // Leaves a focus that was set inside the window in the meantime, for example by its own
        // code.
        if (focused && (focused == guarded || guarded->isAncestorOf(focused))) return;
        if (QWidget* target = first_focus_target(guarded)) target->setFocus(Qt::OtherFocusReason);
    });
}

void AuxWindowLayout::set_on_top(QWidget* window, bool on) {
    if (window == nullptr || !window->isWindow()) return;
    // Skips windows already in the wanted state, which spares the native window a needless change
    // on each activation.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    if (QWindow* handle = window->windowHandle()) {
        const Qt::WindowFlags flags = on ? window->windowFlags() | Qt::WindowStaysOnTopHint
                                         : window->windowFlags() & ~Qt::WindowStaysOnTopHint;
        // Both calls are needed: the first updates only the widget's record, which the test above
        // reads next time, and the second changes the native window.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
}

void AuxWindowLayout::vorne_solange_fokus(QWidget* window) {
    if (window == nullptr) return;
    // The tags keep a window, and below it the main window, from getting a second filter when this
    // runs again.
    if (!window->property(VORNE_GEKOPPELT).toBool()) {
        window->setProperty(VORNE_GEKOPPELT, true);
        window->installEventFilter(new VorneFilter(window));
    }
    if (QWidget* main = main_window(); main && !main->property(VORNE_STREIFEN).toBool()) {
        main->setProperty(VORNE_STREIFEN, true);
        main->installEventFilter(new StreifenFilter(main));
    }
    set_on_top(window, main_on_top());
    if (window->isWindow()) window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
}

// Returns a reference to one shared function, so assigning to it changes the source for every
// later focus check.
std::function<QWidget*()>& AuxWindowLayout::active_window_source() {
    static std::function<QWidget*()> source = [] { return QApplication::activeWindow(); };
    return source;
}

bool AuxWindowLayout::spiel_hat_fokus() {
    QWidget* active = active_window_source() ? active_window_source()() : nullptr;
    // No active window means that the focus is outside this application.
    if (active == nullptr) return false;
    if (active == main_window()) return true;
    return active->isWindow() && active->isVisible();
}

// Checks the focus anew, since it may have returned during the delay.
void AuxWindowLayout::drop_if_game_unfocused(QWidget* window) {
    if (window == nullptr || !im_baum(window) || !window->isVisible()) return;
    if (spiel_hat_fokus()) return;
    set_on_top(window, false);
    if (mobil(window)) return;
    // Marks the window as minimised by this rule; alle_wieder_vorn restores only windows with this
    // tag, so one the player minimised stays down.
    window->setProperty(FOKUS_MINIMIERT, true);
    window->showMinimized();
}

void AuxWindowLayout::alle_wieder_vorn(QWidget* main) {
    (void)main;
    const bool on_top = main_on_top();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt counts a minimised window as visible, so dropped windows pass this test while hidden
        // ones are skipped.
        if (!w->property(VORNE_GEKOPPELT).toBool() || !w->isVisible()) continue;
        if (w->property(FOKUS_MINIMIERT).toBool()) {
            // An invalid QVariant removes the dynamic property.
            w->setProperty(FOKUS_MINIMIERT, QVariant());
            w->showNormal();
        }
        set_on_top(w, on_top);
    }
}

}  // namespace qv::ui
