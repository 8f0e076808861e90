// AuxWindowLayout: how the openers of the auxiliary windows place them. A
// size that fits the work area, a cascaded position by slot, the focus on the
// first control one frame after showing, and the keep-in-front rule: on top
// (as the main window is) while the game has the focus, dropped (not on top,
// minimised) 0.2 s after the game lost it, back when the main window is
// activated. In the mobile layout a window is embedded in the main window
// below a title bar's height instead.
//
// The rules on rectangles are pure functions; the rest keeps its state in
// tags on the windows only.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

namespace qv::services {
class WindowManager;
}

namespace qv::ui {

class AuxWindowLayout {
public:
    static constexpr QPoint SCHRITT{36, 28};
    static constexpr int RAND_OBEN = 32;
    static constexpr int RAND_UNTEN = 16;
    static constexpr int RAND_SEITE = 12;
    static constexpr int ZU_NACH_MS = 200;
    // The gap between a notice placed by unten_rechts and the strip below it.
    static constexpr int UNTEN_ABSTAND = 8;

    static constexpr const char* VORNE_GEKOPPELT = "vorne_gekoppelt";
    static constexpr const char* FOKUS_MINIMIERT = "w2_fokus_minimiert";
    static constexpr const char* VORNE_STREIFEN = "vorne_streifen";

    // ---- Pure rules
    // Wanted size clamped between the minimum and the larger of the minimum
    // and the room (the work area less the margins).
    static QSize size_for(QSize wanted, QSize minimum, QRect work);
    // Centred in the work area, moved by SCHRITT per slot (negative: 0),
    // clamped inside the margins; top-left margins when the window is larger.
    static QPoint position_for(QSize size, int slot, QRect work);
    // Bottom right of the work area, `strip_height` + 8 px above its bottom
    // edge, `margin` from its right edge, never beyond its top-left corner.
    static QPoint unten_rechts_pos(QSize size, QRect work, int margin, int strip_height);
    // The window's geometry (without its frame) at the cascade slot with its
    // frame (title bar and borders, `frame`) inside the work area's margins:
    // the frame moved up and left first, the window shortened or narrowed
    // (not below its minimum) only when the frame is larger than the room.
    static QRect placed(QSize wanted, QSize minimum, QMargins frame, int slot, QRect work);
    // The window's geometry (without its frame) that keeps the whole frame
    // inside the work area: moved back when it stands out, shortened or
    // narrowed only when it is larger. `frame` and `client` are as shown.
    static QRect inside_work_area(QRect frame, QRect client, QRect work);

    // A shown window moved, and shrunk if need be, so that its frame lies in
    // the work area (inside_work_area on its own frame and geometry).
    static void keep_inside(QWidget* window, QRect work);

    // ---- The running interface
    // The main window: the top-level widget that carries the window service.
    static QWidget* main_window();
    static services::WindowManager* window_manager();
    // The window is alive and the interface runs (a main window exists).
    static bool im_baum(const QWidget* node);
    static bool mobil(const QWidget* node);
    // The work area of the screen the main window is on.
    static QRect work_area();

    // ---- Opening
    // The windows an opener looks through: the top-level ones, then the
    // children of the main window (the mobile layout embeds them there).
    static std::vector<QWidget*> open_candidates();
    // A window being closed (tagged "w2_closing") counts as gone.
    static bool closing(const QWidget* window);
    // The open window of type W; null when there is none.
    template <class W>
    static W* find_open() {
        for (QWidget* w : open_candidates())
            if (auto* found = dynamic_cast<W*>(w); found && !closing(found)) return found;
        return nullptr;
    }
    // A second opening of a window already open: shown again, raised, active.
    static void bring_to_front(QWidget* window);

    // ---- Placement
    static void popup_cascaded(QWidget* window, QSize wanted, int slot);
    // Mobile: the window becomes a child of the main window, filling it
    // below a title bar's height; its minimum size is cut to that area.
    static void embed_mobile(QWidget* window, QWidget* main);
    static void unten_rechts(QWidget* window, int margin = 16, int strip_height = 0);

    // ---- Focus
    // The first push button, else the first other focusable control, else
    // the first single-line text field; null when there is none.
    static QWidget* first_focus_target(QWidget* window);
    // One frame later: the first focus, unless something inside has it.
    static void focus_first_later(QWidget* window);
    static void vorne_solange_fokus(QWidget* window);
    static bool spiel_hat_fokus();
    static void alle_wieder_vorn(QWidget* main);
    // The drop rule, run ZU_NACH_MS after a focus loss.
    static void drop_if_game_unfocused(QWidget* window);
    // Sets the always-on-top flag on the native window: re-flagging a shown
    // widget would hide it.
    static void set_on_top(QWidget* window, bool on);
    static bool main_on_top();

    // Which window has the focus; tests inject one (the toolkit's by default).
    static std::function<QWidget*()>& active_window_source();
};

}  // namespace qv::ui
