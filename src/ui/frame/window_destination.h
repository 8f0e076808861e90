// What a window offers to the code that opens it by destination without
// knowing its class. Implemented by the windows that have such calls (the
// placeholder implements none of them).
#pragma once

#include <QString>
#include <QWidget>

namespace qv::ui {

class WindowDestination {
public:
    virtual ~WindowDestination() = default;
    // Selects a page, tab or section by its English label ("Runes", "Leaderboard").
    virtual void _select(const QString& /*what*/) {}
    // Shows the piece with that loot index; false when it has none.
    virtual bool preview_equipment(qint64 /*index*/) { return false; }

    // The window's destination interface, or null.
    static WindowDestination* of(QWidget* window) { return dynamic_cast<WindowDestination*>(window); }
};

}  // namespace qv::ui
