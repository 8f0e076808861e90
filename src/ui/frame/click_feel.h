// The control feel of a press: the control dips to 0.94 and pops back (to
// 1.04, then 1.0, in 0.2 s), a gold hexagon ring grows out of it and fades,
// and the interface click plays. Widgets cannot scale, so a graphics effect
// draws the control scaled about its centre and its rings, in bounds grown
// enough for a ring's 1.30 r. Each ring is a child object "ClickFeelRing"
// of the control that ends with its animation (or with the control).
//
// The animations run on one frame clock, advanced by the main loop (tests
// advance it by hand).
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "view/click_feel.h"

namespace qv::ui {

class ClickFeel : public view::ClickFeel {
public:
    static constexpr const char* TAG_ON_PRESSED = "click_feel_on_pressed";
    static constexpr const char* TAG_TWEEN = "click_feel_tween";
    static constexpr const char* RING_NAME = "ClickFeelRing";

    // Tags the button and plays the feel at each of its clicks.
    static void knopf(QAbstractButton* button);
    // Plays the feel on any control now.
    static void klick_knopf(QWidget* control);

    // The frame clock of the control feel.
    static view::Animator& animator();
    static void advance(double dt);

    // The control's scale now (1 without a feel running).
    static double scale_of(const QWidget* control);
    // Progress values of the control's live rings, oldest first.
    static std::vector<double> rings_of(const QWidget* control);
};

}  // namespace qv::ui
