// W2WindowScroll: puts the main column of one of the game's own windows into
// one outer vertical scroll area, keeps every nested scroll area grown to its
// whole content (so the window scrolls as one) and hands the mouse wheel to
// the outer area when an inner list has reached its end. Combo boxes and
// spin boxes in the column take the wheel only when they have focus; over an
// unfocused one the wheel scrolls the window instead of changing its value.
//
// The window service calls install for every window that enters the
// interface. Every window passing the first check is made non-modal and
// bound to no parent window; only windows whose kind marker (KIND, set by
// the window's class, e.g. "roster_window") ends in "_window" are wrapped.
#pragma once

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QEvent;
class QLayout;
class QScrollArea;
class QWidget;

namespace qv::ui {

class W2WindowScroll {
public:
    static constexpr const char* INSTALLED = "w2_scroll_installed";
    // The window-kind marker: the name of the window's source ("roster_window").
    static constexpr const char* KIND = "w2_window_kind";
    static constexpr int SEARCH_DEPTH = 5;
    static constexpr int SCORE_PER_CHILD = 20;
    static constexpr int PASS_MS = 100;
    static constexpr int WHEEL_STEP = 60;
    // A nested scroll area with this property set to true keeps scrolling on
    // its own: one inside a panel of fixed size laid over the window (an
    // inspection overlay), which the window's scrolling cannot reach.
    static constexpr const char* OWN_SCROLL = "w2_own_scroll";

    // True when it wrapped; false when it declined (then nothing but the
    // modality and the transient parent changed).
    static bool install(QWidget* window);
    // The main column: the vertical box layout with the best score (20 per
    // child less its depth) within SEARCH_DEPTH, scroll areas not entered.
    static QBoxLayout* find_column(QWidget* window);
};

// The driver of one wrapped window: the nested-scroll pass every 0.1 s and
// the wheel hand-off. A child of the window named "W2WindowScrollDriver".
class W2WindowScrollDriver : public QObject {
    Q_OBJECT

public:
    W2WindowScrollDriver(QScrollArea* outer, QWidget* content, QWidget* window);
    ~W2WindowScrollDriver() override;

    QPointer<QScrollArea> _outer;
    QPointer<QWidget> _content;
    QPointer<QWidget> _window;
    double _next_refresh = 0.0;

    // Every nested scroll area but those marked OWN_SCROLL: vertical
    // scrolling off, minimum height grown to its content (at the area's
    // width, where the content wraps its text). Removes the driver when the
    // column is gone.
    void _pass();
    // The wheel rule for one wheel event on `target`; true when consumed.
    bool _wheel(QWidget* target, QEvent* event);
    // A wheel turn over a combo box or spin box without focus: the control
    // keeps its value and the wheel scrolls what is around it. True: consumed.
    bool _wheel_over_control(QWidget* control, QEvent* event);
    // Moves the outer area by WHEEL_STEP per notch (dy > 0: up).
    void _scroll_outer(int dy);
    // Combo boxes and spin boxes in the content take focus by click or Tab
    // only, never by the wheel (Qt::StrongFocus).
    void _guard_controls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qv::ui
