// MenuPanel: the game's popup menu. A narrow custom-drawn panel of MenuRow
// records (icon, label, value, toggle mark, slider) with a hint area, opened
// in a popup window of its own above an anchor and drawn at 1.6 times its
// nominal size, or inline inside another control. Settings and context menus
// get a fixed set of extra rows (home, now playing, sound channels, display
// switches, music box) whose picks the panel performs itself, through the
// window context (its settings, sound service and music hooks).
//
// All lengths are panel units (pixels before the popup's scale).
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/frame/menu_row.h"
#include "ui/frame/palette.h"
#include "view/drawn_text.h"

class QPainter;

namespace qv::ui {

// A settings menu and a context menu get the extra rows; the kind also tells
// the reopen guard which menu just closed.
enum class MenuKind { Menu, Settings, Context };

class MenuPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr double ROW_H = 21.0;
    static constexpr double SEPARATOR_H = 5.0;
    static constexpr double PAD = 8.0;
    static constexpr double WIDTH = 320.0;
    static constexpr double MENU_SCALE = 1.6;
    static constexpr double RANGE_X = 188.0;
    static constexpr double RANGE_W = 88.0;
    static constexpr double HINT_H = 36.0;
    static constexpr int MAX_HINT_LINES = 3;
    static constexpr int REOPEN_GUARD_MS = 400;
    static inline const QColor C_BACK{0x15, 0x0e, 0x0c};
    static inline const QColor C_EDGE{0xb0, 0x8a, 0x4a};
    static inline const QColor C_TEXT{0xcf, 0xcd, 0xc4};
    static inline const QColor C_DIM{0x7d, 0x7b, 0x74};
    static inline const QColor C_GOLD = palette::qcolor(palette::GOLD);
    static inline const QColor C_ACCENT{0xd9, 0xb7, 0x77};
    static inline const QColor C_HOVER = QColor::fromRgbF(0.62f, 0.12f, 0.09f, 0.38f);

    static constexpr const char* WINDOW_NAME = "W2MenuWindow";
    static constexpr const char* HEADLESS_NAME = "W2HeadlessPopupCompat";
    static constexpr const char* TAG_MENU = "w2_menu_panel";
    static constexpr const char* TAG_KIND = "w2_kind";
    static constexpr const char* TAG_ANCHOR = "w2_anchor";
    static constexpr const char* TAG_CLOSED = "w2_toggle_closed";
    static constexpr const char* TAG_PROBE = "w2_probe_compat";

    using Pick = std::function<void(const std::string& id)>;
    using Adjust = std::function<void(const std::string& id, double value, bool commit)>;

    // The millisecond clock of the reopen guard; tests inject one.
    static std::function<int64_t()>& clock_ms();
    // True when the program runs without a display (the headless nest).
    static std::function<bool()>& headless();

    // The opener says which kind of menu it opens.
    static MenuPanel* open(QWidget* parent, MenuKind kind, MenuRows rows, QRectF anchor, Pick on_pick,
                           Adjust on_adjust = {});
    static MenuPanel* open_inline(QWidget* parent, MenuKind kind, MenuRows rows, int hover_row = 3);
    // The same with the kind read from the rows (kind_of).
    static MenuPanel* open(QWidget* parent, MenuRows rows, QRectF anchor, Pick on_pick, Adjust on_adjust = {});
    static MenuPanel* open_inline(QWidget* parent, MenuRows rows, int hover_row = 3);
    static QPoint platz(QRectF anchor, QPoint origin, QSize popup, QRect screen);
    // "menu", "settings" or "context".
    static const char* kind_name(MenuKind kind);
    // The kind rows read as: the first row "volume:master" makes a settings
    // menu, the first "mute" a context menu, else a plain menu.
    static MenuKind kind_of(const MenuRows& rows);
    static std::string _w2_menu_kind(const MenuRows& rows);
    // The rows with the extra rows of the kind added (none for a plain menu).
    static MenuRows _w2_rows(const MenuRows& rows, MenuKind kind);
    static MenuRows _w2_rows(const MenuRows& rows);
    // The panel height for the rows: paddings, hint area, rows and dividers.
    static double height_for(const MenuRows& rows);

    bool _w2_pick(const std::string& id);
    void _close();
    bool _is_range(int index) const;
    void _set_range_from_x(int index, double x, bool commit);
    void _set_range_value(int index, double value, bool commit);
    int _row_at(double y) const;
    // The pick of a row as a left press in it does.
    void press_row(int index);

    MenuRows _rows;
    int _hover = -1;
    Pick _on_pick;
    Adjust _on_adjust;
    int _drag_range = -1;
    std::function<MenuRows()> _refresh_checks;
    // The texts of the last drawing pass, for the text-fit checks.
    std::vector<view::DrawnTextLine> letzte_zeilen;

    struct Guard {
        std::string kind;
        QRectF anchor;
        int64_t ms = 0;
    };
    static std::optional<Guard> _zu_durch_fokus;

    // One drawing pass onto a painter over the panel's area (its paint event).
    void draw(QPainter& painter);
    double scale() const { return scale_; }
    QWidget* menu_window() const { return window_; }
    // Kept for callers of the earlier panel.
    const MenuRows& rows() const { return _rows; }
    void pick(int index) { press_row(index); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit MenuPanel(double scale);
    void rebuild_after_toggle();
    void move_hover(int key);
    double units_x(const QMouseEvent* e) const;
    double units_y(const QMouseEvent* e) const;

    // Icons, labels, values, marks and sliders: everything but the
    // background, the hover band and the hint.
    void draw_rows(QPainter& painter, std::vector<view::DrawnTextLine>& lines);

    double scale_ = 1.0;
    QImage layer_;
    MenuRows layer_rows_;
    std::vector<view::DrawnTextLine> layer_lines_;
    bool layer_dirty_ = true;
    QPointer<QWidget> window_;   // the popup window (or the headless nest's outer window)
    QPointer<QWidget> parent_;   // the opener's parent
    std::string kind_;
    MenuKind menu_kind_ = MenuKind::Menu;
    QRectF anchor_;
    bool closing_ = false;
    bool inline_ = false;
};

}  // namespace qv::ui
