// The one scaffold of an auxiliary window. A window's facts (kind, title,
// size, cascade slot, header label) are written once, in
// WindowOpeners::specs(); the scaffold applies them:
//
//     RosterWindow::RosterWindow(...) {
//         AuxWindow::init(this, "roster", {760, 500});
//         build_widgets();
//         wire();
//         refresh();
//     }
//     RosterWindow* RosterWindow::oeffnen(QWidget*) {
//         return AuxWindow::open_single<RosterWindow>("roster", [] { return new RosterWindow(...); });
//     }
#pragma once

#include <QSize>
#include <QWidget>

#include <string_view>
#include <utility>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"

namespace qv::ui {

class AuxWindow {
public:
    // Deleted on close, the kind as object name and scroll marker, the
    // translated title, the spec's size, `minimum` (when given) and the
    // shared style. The destination must be in the specs table.
    static const WindowSpec& init(QWidget* window, std::string_view destination, QSize minimum = {});

    // The spec of a destination of the table (a missing one is a
    // programming error: it aborts in a debug build, and a release build
    // uses an empty spec).
    static const WindowSpec& spec_of(std::string_view destination);

    // The one window of its class: the open one brought to the front (and
    // handed to `again`, when given), else `make()` (null: nothing to open)
    // placed by the cascade at the spec's size and slot.
    template <class W, class Make>
    static W* open_single(std::string_view destination, Make&& make) {
        return open_single<W>(destination, std::forward<Make>(make), [](W*) {});
    }
    template <class W, class Make, class Again>
    static W* open_single(std::string_view destination, Make&& make, Again&& again) {
        if (W* open = AuxWindowLayout::find_open<W>()) {
            AuxWindowLayout::bring_to_front(open);
            again(open);
            return open;
        }
        W* window = make();
        if (window == nullptr) return nullptr;
        const WindowSpec& s = spec_of(destination);
        AuxWindowLayout::popup_cascaded(window, s.size, s.slot);
        return window;
    }
};

}  // namespace qv::ui
