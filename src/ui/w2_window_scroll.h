// W2WindowScroll: what every auxiliary window gets once: non-modal, bound to
// no parent window, and (for the interface's own windows) its main content
// column inside a vertically scrolling area. A window counts as one of the
// interface's own when it carries the property OWN_WINDOW; the column is the
// window's top-level vertical layout.
#pragma once

class QWidget;

namespace qv::ui {

class W2WindowScroll {
public:
    static constexpr const char* OWN_WINDOW = "w2_own_window";
    static constexpr const char* INSTALLED = "w2_scroll_installed";

    // Once per window (later calls return false and change nothing). Clears
    // modality and the transient parent; wraps the column when it has at
    // least two children. Returns whether it wrapped.
    static bool install(QWidget* window);
};

}  // namespace qv::ui
