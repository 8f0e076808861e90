// The openers of the game's auxiliary windows by destination word ("roster",
// "inventory", ...): the one-instance pattern (the open window restored,
// shown and focused, else a new one placed by the cascade) and, for every
// destination whose window is not built yet, a placeholder window with its
// title, size, slot, the shared style, the header and "Not built yet". A
// built window registers its own opener with set_opener.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/frame/window_destination.h"

namespace qv::ui {

struct WindowSpec {
    const char* destination;  // "roster"
    const char* kind;         // the window-kind marker, "roster_window"
    const char* title;        // "Quorvanth — Clan"
    QSize size;
    int slot;
    const char* active;  // the header's current-view label
};

class WindowOpeners {
public:
    using Opener = std::function<QWidget*(QWidget* parent)>;

    static const std::vector<WindowSpec>& specs();
    static const WindowSpec* spec(std::string_view destination);
    static void set_opener(const std::string& destination, Opener opener);
    // The window of the destination; null for an unknown destination.
    static QWidget* oeffnen(const std::string& destination, QWidget* parent);
    // The open window carrying the kind marker, or null. A window the dock
    // hid (tagged HIDDEN_BY_DOCK) still counts: its button brings it back.
    static QWidget* find_open(const QString& kind);
    static constexpr const char* HIDDEN_BY_DOCK = "w2_dock_hidden";
    // Restored when minimised, shown, raised and focused.
    static QWidget* bring_up(QWidget* window);
};

// Stands in for a window that is not built yet.
class PlaceholderWindow : public QWidget, public WindowDestination {
public:
    explicit PlaceholderWindow(const WindowSpec& spec);
    static QWidget* oeffnen(const WindowSpec& spec, QWidget* parent);
    static constexpr const char* NOT_BUILT = "Not built yet";

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv::ui
