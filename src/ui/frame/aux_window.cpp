/*
 * Turns a destination's table entry into the settings of a window; init gets the entry through
 * spec_of and returns it to the caller.
 */
#include "ui/frame/aux_window.h"

#include <cassert>

#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"

namespace qv::ui {

const WindowSpec& AuxWindow::spec_of(std::string_view destination) {
    if (const WindowSpec* s = WindowOpeners::spec(destination)) return *s;
    assert(!"destination missing from WindowOpeners::specs()");
    // Static, because the returned reference must outlive the call.
    static const WindowSpec empty{"", "", "", QSize(640, 480), 0, ""};
    return empty;
}

const WindowSpec& AuxWindow::init(QWidget* window, std::string_view destination, QSize minimum) {
    const WindowSpec& s = spec_of(destination);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString::fromUtf8(s.kind));
    window->setProperty(W2WindowScroll::KIND, QString::fromUtf8(s.kind));
    window->setWindowTitle(tr(s.title));
    window->resize(s.size);
    // A default QSize is invalid (-1 x -1), so leaving out the argument keeps the widget's own
    // minimum.
    if (minimum.isValid()) window->setMinimumSize(minimum);
    MenuStyle::apply_to(window);
    return s;
}

}  // namespace qv::ui
