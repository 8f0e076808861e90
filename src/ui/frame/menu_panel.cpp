/*
 * Builds popup menus from row records, adds shared rows to settings and context menus, and handles
 * their placement, input and painting. open() wraps a panel in a scroll area inside its own
 * window, while open_inline() puts a bare panel straight into a parent. Picks go to _w2_pick first
 * and reach the caller's callback if that declines them. The closing_ flag ties the closing paths
 * together: it is set before a window is hidden, so that eventFilter does not take the hiding for
 * a loss of focus. Layout is computed in unscaled units, and scale_ converts to and from pixels.
 */
#include "ui/frame/menu_panel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/audio.h"
#include "services/settings.h"
#include "services/window_manager.h"
#include "services/settings_keys.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/frame/icons.h"
#include "view/bundled_font.h"
#include "view/qt_canvas.h"

namespace qv::ui {

// Shared by all panels: eventFilter stores the kind, anchor and time of a menu closed by losing
// focus, and the next open() compares its own request with it.
std::optional<MenuPanel::Guard> MenuPanel::_zu_durch_fokus;

namespace {

using K = services::SettingsKeys;

// The extra rows of settings and context menus, in the order they are added.
struct Extra {
    const char* id;
    const char* icon;
    const char* label;
    const char* hint;
    const char* channel;      // a sound channel, or null
    std::string_view setting; // a settings key, or empty
    bool setting_default;
    bool settings_only;       // only in settings menus
};

// A row with a channel flips that sound channel and a row with a setting flips that key. The music
// box has neither, so it gets no check mark and closes the menu when picked.
constexpr Extra EXTRAS[] = {
    {"w2:music", "sound", "Music", "Turns music on or off", "music", {}, false, true},
    {"w2:sfx", "sound", "Sound effects", "Turns combat and reward sounds on or off", "sfx", {}, false, true},
    {"w2:ui", "sound", "UI clicks", "Turns interface click sounds on or off", "ui", {}, false, false},
    {"w2:notifications", "page", "Notifications", "Shows or hides notification popups", nullptr, K::UI_NOTIFICATIONS,
     true, false},
    {"w2:performance", "glow", "Performance mode", "Reduces optional visual work", nullptr, K::UI_PERFORMANCE_MODE,
     false, false},
    {"w2:aura", "glow", "Berserker aura", "Shows the berserker combat aura", nullptr, K::UI_BERSERKER_AURA, true,
     false},
    {"w2:add_slots", "heroes", "Show add-fighter slots", "Shows empty slots for adding fighters", nullptr,
     K::UI_SHOW_ADD_SLOTS, true, false},
    {"w2:usage_stats", "page", "Anonymous usage statistics",
     "Counts installs and daily starts anonymously. No name, account or IP", nullptr, K::PRIVACY_USAGE_STATS, true,
     false},
    {"w2:vocals", "sound", "Music with vocals", "Includes vocal tracks in music rotation", nullptr,
     K::AUDIO_MUSIC_VOCALS, true, false},
    {"w2:music_box", "sound", "Music box", "Choose any unlocked track, shuffle or repeat the rotation", nullptr,
     {}, false, false},
};

const Extra* extra(const std::string& id) {
    for (const Extra& e : EXTRAS)
        if (id == e.id) return &e;
    return nullptr;
}

bool has_id(const MenuRows& rows, std::string_view id) {
    return std::any_of(rows.begin(), rows.end(), [id](const MenuRow& r) { return !r.separator && r.id == id; });
}

// Reads the check mark from the live audio or settings state, so building the row again after a
// toggle shows the new value. Without an audio service a channel row shows as off; without
// settings the row shows its default.
MenuRow extra_row(const Extra& e) {
    MenuRow r;
    r.id = e.id;
    r.icon = e.icon;
    r.label = e.label;
    r.hint = e.hint;
    const WindowContext& s = WindowContext::get();
    if (e.channel != nullptr) r.checked = s.audio != nullptr && s.audio->channel_enabled(e.channel);
    if (!e.setting.empty())
        r.checked = s.settings != nullptr ? s.settings->get_bool(e.setting, e.setting_default) : e.setting_default;
    return r;
}

// The tolerance grows with the coordinates but does not fall below 1e-6: around 2000 it is 0.002.
// This absorbs rounding while anchors that differ by a pixel stay distinct at ordinary screen
// sizes.
bool same_anchor(const QRectF& a, const QRectF& b) {
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)}); };
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

// Lists the windows made by open(), so that a later open() can find a menu already showing.
// Entries turn null when a window is deleted and are pruned at the next open().
std::vector<QPointer<QWidget>>& menu_windows() {
    static std::vector<QPointer<QWidget>> list;
    return list;
}

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

}  // namespace

// Returns a reference to the stored function, so a caller can replace the clock. The default is a
// steady clock, which keeps the reopen guard's time difference independent of changes to the
// system time.
std::function<int64_t()>& MenuPanel::clock_ms() {
    static std::function<int64_t()> clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    return clock;
}

// Replaceable like the clock. When it returns true, open() nests the content in an extra popup
// widget inside the window.
std::function<bool()>& MenuPanel::headless() {
    static std::function<bool()> h = [] { return QGuiApplication::platformName() == "minimal"; };
    return h;
}

MenuPanel::MenuPanel(double scale) : scale_(scale) {
    setObjectName("MenuPanel");
    // Without mouse tracking, move events would arrive only while a button is held, and the hover
    // row and its hint would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// ---- Rows

const char* MenuPanel::kind_name(MenuKind kind) {
    switch (kind) {
        case MenuKind::Settings: return "settings";
        case MenuKind::Context: return "context";
        case MenuKind::Menu: break;
    }
    return "menu";
}

// The first row with a telling id decides: a list with "mute" ahead of "volume:master" counts as a
// context menu. A list with neither is a plain menu and gets no extra rows.
MenuKind MenuPanel::kind_of(const MenuRows& rows) {
    for (const MenuRow& r : rows) {
        if (r.separator) continue;
        if (r.id == "volume:master") return MenuKind::Settings;
        if (r.id == "mute") return MenuKind::Context;
    }
    return MenuKind::Menu;
}

std::string MenuPanel::_w2_menu_kind(const MenuRows& rows) { return kind_name(kind_of(rows)); }

MenuRows MenuPanel::_w2_rows(const MenuRows& given) { return _w2_rows(given, kind_of(given)); }

// Returns a copy of the given rows with the shared ones added. Each group is added only if its id
// is absent, so rows that already went through here can be passed again without duplicates.
MenuRows MenuPanel::_w2_rows(const MenuRows& given, MenuKind kind) {
    MenuRows rows = given;
    const bool settings = kind == MenuKind::Settings;
    const bool context = kind == MenuKind::Context;
    if (!settings && !context) return rows;
    if (!has_id(rows, "w2:home")) {
        MenuRow home;
        home.id = "w2:home";
        home.icon = "heroes";
        home.label = "Home";
        home.hint = "Open your party overview and next steps";
        rows.insert(rows.begin(), home);
    }
    // Inserted at the front after the home row, so it ends up above it. With no title getter or an
    // empty title the row is left out.
    if (!has_id(rows, "w2:now_playing")) {
        const WindowContext& context = WindowContext::get();
        const std::string title = context.current_track_title ? context.current_track_title() : std::string();
        if (!title.empty()) {
            MenuRow now;
            now.id = "w2:now_playing";
            now.icon = "sound";
            // The row's label is looked up as it stands, so the title is
            // translated here (the catalogue holds the titles, not the row).
            now.label = "\u266A " + qv::ui::tr(title).toStdString();
            now.hint = "Now playing — click to open the music box";
            rows.insert(rows.begin(), now);
        }
    }
    // This one id stands for the whole group of extras. It can do so because the notifications row
    // is added in settings and context menus alike.
    if (has_id(rows, "w2:notifications")) return rows;
    MenuRows additions;
    for (const Extra& e : EXTRAS)
        if (settings || !e.settings_only) additions.push_back(extra_row(e));
    // The extras join the first block, ahead of the first separator, or go to the end if there is
    // none. The search has to follow the insertions above, which would invalidate an earlier
    // iterator.
    auto at = std::find_if(rows.begin(), rows.end(), [](const MenuRow& r) { return r.separator; });
    rows.insert(at, additions.begin(), additions.end());
    return rows;
}

// The sum is in unscaled units and includes the hint strip at the bottom. It has to use the same
// row and separator heights as _row_at, draw_rows and the hover bar in draw, or clicks and
// highlights would miss their rows.
double MenuPanel::height_for(const MenuRows& rows) {
    double h = 2 * PAD + HINT_H;
    for (const MenuRow& r : rows) h += r.separator ? SEPARATOR_H : ROW_H;
    return h;
}

// Returns true when the id was dealt with here, which keeps it from the caller's callback. That
// also holds when the service behind a row is absent: nothing is changed, but the pick still
// counts as handled.
bool MenuPanel::_w2_pick(const std::string& id) {
    const WindowContext& s = WindowContext::get();
    if (id == "w2:now_playing" || id == "w2:music_box") {
        // The opener may have been deleted while its menu was open; the main window then takes its
        // place.
        if (s.toggle_music_box) s.toggle_music_box(parent_ ? parent_.data() : AuxWindowLayout::main_window());
        return true;
    }
    if (id == "w2:home") {
        WindowOpeners::oeffnen("home", parent_ ? parent_.data() : AuxWindowLayout::main_window());
        return true;
    }
    const Extra* e = extra(id);
    if (e == nullptr || id == "w2:music_box") return false;
    if (e->channel != nullptr) {
        if (s.audio != nullptr) s.audio->set_channel_enabled(e->channel, !s.audio->channel_enabled(e->channel));
        return true;
    }
    if (s.settings != nullptr) {
        s.settings->set_value(e->setting, !s.settings->get_bool(e->setting, e->setting_default));
        // Written out at once, before the follow-up hooks below run. Those hooks run for both
        // directions of the toggle.
        s.settings->flush();
    }
    if (id == "w2:usage_stats" && s.begin_usage_session) s.begin_usage_session();
    if (id == "w2:vocals" && s.refresh_music_pool) s.refresh_music_pool();
    return true;
}

// ---- Opening

QPoint MenuPanel::platz(QRectF anchor, QPoint origin, QSize popup, QRect screen) {
    const int ax_right = static_cast<int>(anchor.x() + anchor.width());
    const int ay = static_cast<int>(anchor.y());
    // When the popup is larger than the screen, hi drops below lo, and std::clamp is undefined for
    // that. Testing the low bound first gives a position off the left or top edge the left or top
    // as its result.
    const auto clamp_low_first = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const int x = clamp_low_first(origin.x() + ax_right - popup.width(), screen.left(),
                                  screen.left() + screen.width() - popup.width());
    const int y = clamp_low_first(origin.y() + ay - popup.height() - 4, screen.top(),
                                  screen.top() + screen.height() - popup.height());
    return {x, y};
}

QRect MenuPanel::inside_work_area(QRect frame, QRect client, QRect work) {
    return AuxWindowLayout::inside_work_area(frame, client, work);
}

// Prefers the space above the point, then the space below, and otherwise shortens the popup to the
// larger of the two. On a screen from 0 to 800 with the point at y 300 and a height of 600, there
// are 296 pixels above and 496 below, so the popup becomes 496 high and starts at 304.
QRect MenuPanel::at_point(QPoint point, QSize popup, QRect screen) {
    if (screen.isEmpty()) return {point - QPoint(popup.width(), popup.height() + 4), popup};
    constexpr int GAP = 4;
    const int above = point.y() - GAP - screen.top();
    const int below = screen.top() + screen.height() - (point.y() + GAP);
    int h = popup.height();
    int y = 0;
    if (h <= above) {
        y = point.y() - GAP - h;
    } else if (h <= below) {
        y = point.y() + GAP;
    } else if (above >= below) {
        h = std::max(1, above);
        y = screen.top();
    } else {
        h = std::max(1, below);
        y = point.y() + GAP;
    }
    const int w = popup.width();
    int x = point.x() - w;
    // The popup opens to the left of the point, or to its right where the left side has no room.
    // The clamp below may still slide it across the point's x, but the vertical gap keeps it off
    // the pointer.
    if (x < screen.left()) x = point.x();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.left() + screen.width() - w));
    return {x, y, w, h};
}

// Adjusts a visible top-level menu to the work area, counting the window frame. Inline panels and
// menus embedded in the main window are left as placed. Moves and resizes are made only where
// something differs, because each one can queue another call through eventFilter.
void MenuPanel::fit_window() {
    QWidget* w = window_;
    if (w == nullptr || fitting_ || inline_ || !w->isVisible() || w->parentWidget() != nullptr) return;
    fitting_ = true;
    const QRect work = AuxWindowLayout::work_area();
    QRect client = w->geometry();
    // Rows taller than the window scroll: the bar gets a strip of its own, so
    // the values at the right edge stay whole.
    const int wide = static_cast<int>(WIDTH * MENU_SCALE) + (full_h_ > client.height() ? SCROLL_W : 0);
    if (client.width() != wide) client.setWidth(wide);
    const QRect frame = w->frameGeometry();
    // The frame is measured at the current size, so the wanted change of the client size is added
    // to it before fitting.
    const QRect fitted = inside_work_area(QRect(frame.topLeft(), frame.size() + (client.size() - w->size())), client,
                                          work);
    if (fitted.size() != w->size()) w->resize(fitted.size());
    // move() places the frame while geometry() describes the client area, so the offset between
    // them is taken off. With the frame at (100, 100) and the client at (108, 130), bringing the
    // client to (50, 60) means moving to (42, 30).
    if (fitted.topLeft() != w->geometry().topLeft()) w->move(fitted.topLeft() - (w->geometry().topLeft() - frame.topLeft()));
    // A shorter window may now need the bar.
    const int wide_after = static_cast<int>(WIDTH * MENU_SCALE) + (full_h_ > w->height() ? SCROLL_W : 0);
    if (w->width() != wide_after) w->resize(wide_after, w->height());
    fitting_ = false;
}

// Derives the kind from the caller's rows before they are moved into the other overload.
MenuPanel* MenuPanel::open(QWidget* parent, MenuRows rows, QRectF anchor, Pick on_pick, Adjust on_adjust) {
    const MenuKind kind = kind_of(rows);
    return open(parent, kind, std::move(rows), anchor, std::move(on_pick), std::move(on_adjust));
}

// Works as a toggle for one opener: a request that matches a menu still open, or one that has just
// closed by losing focus, returns a closed marker instead of a new menu. Otherwise it adds the
// shared rows, builds the window, places and shows it, and returns the panel. The window deletes
// itself on closing and takes the panel along, so a caller that keeps the pointer needs a guarded
// one.
MenuPanel* MenuPanel::open(QWidget* parent, MenuKind menu_kind, MenuRows rows, QRectF anchor, Pick on_pick,
                           Adjust on_adjust) {
    const std::string kind = kind_name(menu_kind);
    // Gives the caller a real panel even when nothing was opened. It is hidden, has no window,
    // carries TAG_CLOSED so that it can be told apart, and is deleted after a second.
    const auto closed_marker = [parent] {
        auto* marker = new MenuPanel(MENU_SCALE);
        marker->setProperty(TAG_CLOSED, true);
        marker->setParent(parent);
        marker->hide();
        QTimer::singleShot(1000, marker, &QObject::deleteLater);
        return marker;
    };
    // A menu that just closed by losing the focus to this very press.
    if (_zu_durch_fokus && _zu_durch_fokus->kind == kind && same_anchor(_zu_durch_fokus->anchor, anchor) &&
        clock_ms()() - _zu_durch_fokus->ms < REOPEN_GUARD_MS) {
        // The guard works once: it is cleared here, so the next press opens the menu even within
        // the guard time.
        _zu_durch_fokus.reset();
        return closed_marker();
    }
    if (parent != nullptr) {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Other popups that are direct children of the opener are closed first; windows tagged
            // as menus are left to the loop below.
            if (w && w->isWindow() && w->windowType() == Qt::Popup && !w->property(TAG_MENU).toBool()) w->close();
        }
    }
    std::erase_if(menu_windows(), [](const QPointer<QWidget>& p) { return p.isNull(); });
    // Walks a copy, because closing a window can run code that changes the list.
    for (const QPointer<QWidget>& w : std::vector<QPointer<QWidget>>(menu_windows())) {
        auto* panel = w ? w->findChild<MenuPanel*>("MenuPanel") : nullptr;
        // A panel already closing does not count as open. This lets a pick open a submenu at the
        // same anchor while its own menu is still being taken down.
        if (w.isNull() || panel == nullptr || panel->parent_ != parent || panel->closing_ || !w->isVisible()) continue;
        if (panel->kind_ != kind) continue;
        if (same_anchor(panel->anchor_, anchor)) {
            // The same kind at the same anchor means the opener was pressed again, so the menu
            // just closes. At another anchor the old menu closes and the new one goes on to open.
            panel->_close();
            return closed_marker();
        }
        panel->_close();
    }

    rows = _w2_rows(rows, menu_kind);
    const double h = height_for(rows);

    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(WINDOW_NAME);
    window->setWindowTitle(QString());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setProperty(TAG_MENU, true);
    window->setProperty(TAG_KIND, QString::fromStdString(kind));
    window->setProperty(TAG_ANCHOR, anchor);
    const bool mobile = AuxWindowLayout::mobil(parent);
    QWidget* main = AuxWindowLayout::main_window();
    // The embedded mobile menu is limited by the main window's height, a desktop menu by the work
    // area. A height of zero or less counts as unknown and leaves the menu at full length.
    int usable_h = 0;
    if (mobile && main) usable_h = main->height();
    else usable_h = AuxWindowLayout::work_area().height();
    const int full_h = static_cast<int>(h * MENU_SCALE);
    const int shown_h = usable_h > 0 ? std::min(full_h, usable_h) : full_h;
    // The scroll bar's width is added only when the rows do not all fit, so the rows keep their
    // full width beside it.
    const QSize size(static_cast<int>(WIDTH * MENU_SCALE) + (shown_h < full_h ? SCROLL_W : 0), shown_h);
    window->resize(size);

    auto* panel = new MenuPanel(MENU_SCALE);
    panel->_rows = std::move(rows);
    panel->_on_adjust = std::move(on_adjust);
    // Shared rows are tried first, and ids that _w2_pick declines go to the caller.
    panel->_on_pick = [panel, caller = std::move(on_pick)](const std::string& id) {
        if (!panel->_w2_pick(id) && caller) caller(id);
    };
    panel->parent_ = parent;
    panel->kind_ = kind;
    panel->menu_kind_ = menu_kind;
    panel->anchor_ = anchor;
    // The scroll area resizes its widget to the viewport, so this minimum is what keeps the rows
    // at full height and makes them scroll instead of being squeezed.
    panel->setMinimumSize(static_cast<int>(WIDTH * MENU_SCALE), full_h);
    panel->full_h_ = full_h;

    auto* scroll = new QScrollArea;
    scroll->setObjectName("MenuPanelScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget(), which turns background filling on for the widget it is
    // given.
    panel->setAutoFillBackground(false);
    // The panel's own narrow bar in its colours, not the toolkit's.
    scroll->verticalScrollBar()->setObjectName("MenuPanelScrollBar");
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: %3px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 24px; border-radius: 3px;"
                       " margin: 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(C_BACK.name(), C_EDGE.name())
            .arg(SCROLL_W));

    QWidget* holder = window;
    if (headless()()) {
        // The scroll area goes into this nested popup instead of the window. The panel still
        // treats the outer window as its own, and closing that deletes the nest as its child.
        auto* nest = new QWidget(window, Qt::Popup);
        nest->setObjectName(HEADLESS_NAME);
        nest->setProperty(TAG_PROBE, true);
        nest->resize(size);
        holder = nest;
    }
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    panel->window_ = window;
    // From here on the panel learns of its window's deactivation, closing, moves and resizes.
    window->installEventFilter(panel);
    menu_windows().emplace_back(window);

    // Placement above the anchor.
    QPoint at(0, -(size.height() + 4));
    if (mobile && main) {
        // Reparenting hides a widget and resets its position, so it comes before the move and show
        // below. From here the window's position is relative to the main window, which is why the
        // origin is (0, 0).
        window->setParent(main, Qt::Widget);
        const QRect screen(QPoint(0, 0), main->size());
        if (!screen.isEmpty()) at = platz(anchor, QPoint(0, 0), size, screen);
    } else {
        QRectF anchor_px = anchor;
        QPoint origin(0, 0);
        if (parent != nullptr && main != nullptr) {
            origin = main->mapToGlobal(QPoint(0, 0));
            // Rewrites the anchor from the opener's coordinates to the main window's. With the
            // opener at global (300, 200), the main window at (100, 100) and the anchor at (10,
            // 20), anchor_px is at (210, 120); added to origin, that gives (310, 220) again.
            const QPointF global = QPointF(parent->mapToGlobal(QPoint(0, 0))) + anchor.topLeft();
            anchor_px.moveTopLeft(global - QPointF(origin));
        } else if (parent != nullptr) {
            origin = parent->mapToGlobal(QPoint(0, 0));
        }
        const QRect screen = AuxWindowLayout::work_area();
        if (anchor.width() == 0 && anchor.height() == 0 && !screen.isEmpty()) {
            // A point (the right-click menu) opens at the pointer, never over it.
            const QPoint point = origin + anchor_px.topLeft().toPoint();
            QRect g = at_point(point, QSize(static_cast<int>(WIDTH * MENU_SCALE), full_h), screen);
            // Passing the shortened height back in makes at_point choose the same side again,
            // since that height now fits there exactly; only x changes for the wider window.
            if (g.height() < full_h)  // shortened: placed again with its bar
                g = at_point(point, QSize(static_cast<int>(WIDTH * MENU_SCALE) + SCROLL_W, g.height()), screen);
            window->resize(g.size());
            at = g.topLeft();
        } else if (!screen.isEmpty()) {
            at = platz(anchor_px, origin, size, screen);
        }
    }
    window->move(at);
    window->show();
    // The nested popup is a window of its own and does not follow the outer one, so it is sized,
    // placed and shown separately.
    if (holder != window) {
        holder->resize(window->size());
        holder->move(at);
        holder->show();
    }
    // Has to follow show(), as fit_window ignores hidden windows.
    panel->fit_window();
    AuxWindowLayout::vorne_solange_fokus(window);
    panel->setFocus(Qt::PopupFocusReason);
    return panel;
}

MenuPanel* MenuPanel::open_inline(QWidget* parent, MenuRows rows, int hover_row) {
    const MenuKind kind = kind_of(rows);
    return open_inline(parent, kind, std::move(rows), hover_row);
}

// Places an unscaled panel at the parent's top right, or at x 2 if the parent is too narrow or
// null. It has no window, event filter or guard, and its callbacks do nothing, so even the shared
// rows have no effect when picked.
MenuPanel* MenuPanel::open_inline(QWidget* parent, MenuKind kind, MenuRows rows, int hover_row) {
    rows = _w2_rows(rows, kind);
    const double h = height_for(rows);
    auto* panel = new MenuPanel(1.0);
    panel->inline_ = true;
    panel->_rows = std::move(rows);
    panel->_hover = hover_row;
    panel->_on_pick = [](const std::string&) {};
    panel->_on_adjust = [](const std::string&, double, bool) {};
    panel->setParent(parent);
    const int pw = parent ? parent->width() : 0;
    panel->setGeometry(static_cast<int>(std::max(2.0, pw - WIDTH - 4)), 2, static_cast<int>(WIDTH),
                       static_cast<int>(h));
    panel->show();
    return panel;
}

// ---- Closing

void MenuPanel::_close() {
    if (inline_) {
        hide();
        deleteLater();
        return;
    }
    // Set before hide(), whose deactivation would otherwise be recorded as a loss of focus and
    // block the next press on the opener.
    closing_ = true;
    if (window_) {
        window_->hide();
        window_->close();
    }
}

// Watches the menu's window and returns false throughout, so the window still receives each event
// itself.
bool MenuPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowDeactivate && !closing_ && window_->isVisible()) {
        // Lost the focus while open: a press on the opener within the guard
        // time must not open it again.
        _zu_durch_fokus = Guard{kind_, anchor_, clock_ms()()};
        closing_ = true;
        QPointer<QWidget> w(window_);
        // The close waits for the event loop, so the window is not closed in the middle of its own
        // deactivation. The QPointer covers a window deleted in the meantime.
        QTimer::singleShot(0, [w] {
            if (w) w->close();
        });
    }
    if (watched == window_ && event->type() == QEvent::Close) closing_ = true;
    // The window manager adds its frame after the first show: the popup is
    // pulled back into the work area once the frame is known.
    if (watched == window_ && !closing_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        QPointer<MenuPanel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->fit_window();
        });
    }
    return false;
}

// ---- Range rows

bool MenuPanel::_is_range(int index) const {
    return index >= 0 && index < static_cast<int>(_rows.size()) && _rows[static_cast<size_t>(index)].range;
}

// Turns an x in unscaled units into a value along the track. Positions beyond either end count as
// that end, so a drag may leave the track. A quarter of the way along a range from 0 to 2 gives
// 0.5, which is then rounded to the row's step.
void MenuPanel::_set_range_from_x(int index, double x, bool commit) {
    if (!_is_range(index)) return;
    const MenuRow& r = _rows[static_cast<size_t>(index)];
    const double hi = std::max(r.max, r.min);
    const double ratio = std::clamp((x - RANGE_X) / RANGE_W, 0.0, 1.0);
    _set_range_value(index, r.min + ratio * (hi - r.min), commit);
}

// Rounds to the nearest step counted from the minimum, stores the value and reports it. commit is
// false while dragging and true for a release or an arrow key.
void MenuPanel::_set_range_value(int index, double value, bool commit) {
    if (!_is_range(index)) return;
    MenuRow& r = _rows[static_cast<size_t>(index)];
    const double lo = r.min;
    const double hi = std::max(r.max, r.min);
    // The floor keeps the division below from dividing by zero when a row has no step.
    const double step = std::max(r.step, 0.0001);
    double v = std::clamp(value, lo, hi);
    v = lo + std::round((v - lo) / step) * step;
    // Rounding can pass the maximum: from 0 to 1 with a step of 0.4, the value 1 gives 2.5 steps,
    // rounds to 3 and becomes 1.2, which is brought back to 1.
    v = std::clamp(v, lo, hi);
    r.number = v;
    if (_on_adjust) _on_adjust(r.id, v, commit);
    update();
}

// Takes y in unscaled units. Each row owns its top edge but not its bottom one, so a shared edge
// belongs to the lower row. Separators are returned as well, so callers must test for them; the
// padding and the hint area give -1.
int MenuPanel::_row_at(double y) const {
    double top = PAD;
    for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
        const double h = _rows[static_cast<size_t>(i)].separator ? SEPARATOR_H : ROW_H;
        if (y >= top && y < top + h) return i;
        top += h;
    }
    return -1;
}

// ---- Picks

void MenuPanel::rebuild_after_toggle() {
    // The fresh rows come from the caller, and the shared ones are added again with their check
    // marks read anew. The stored kind is used so that the menu keeps the extras it was opened
    // with.
    if (_refresh_checks) _rows = _w2_rows(_refresh_checks(), menu_kind_);
    update();
}

// Rows with a check mark run their pick and leave the menu open; other rows close it.
void MenuPanel::press_row(int index) {
    if (index < 0 || index >= static_cast<int>(_rows.size())) return;
    // A copy, because the pick may replace the rows or delete the panel while the row is still in
    // use.
    const MenuRow row = _rows[static_cast<size_t>(index)];
    if (row.separator) return;
    if (row.range) {
        _drag_range = index;
        return;
    }
    if (row.checked.has_value()) {
        QPointer<MenuPanel> self(this);
        if (_on_pick) _on_pick(row.id);
        // The pick may have deleted the panel, so its members are touched only if it is still
        // there.
        if (self) rebuild_after_toggle();
        return;
    }
    // The menu counts as closed while the pick runs (a submenu may open at
    // the same anchor).
    QPointer<MenuPanel> self(this);
    closing_ = true;
    if (window_) window_->hide();
    // Held locally so that the function outlives the panel if the pick deletes it.
    const Pick pick = _on_pick;
    if (pick) pick(row.id);
    if (self) _close();
}

// ---- Input

double MenuPanel::units_x(const QMouseEvent* e) const { return e->position().x() / scale_; }
double MenuPanel::units_y(const QMouseEvent* e) const { return e->position().y() / scale_; }

// Moves among the rows that are not separators and wraps round. With no such row under the
// pointer, Up starts at the last row and the other step key at the first.
void MenuPanel::move_hover(int key) {
    std::vector<int> pickable;
    for (int i = 0; i < static_cast<int>(_rows.size()); ++i)
        if (!_rows[static_cast<size_t>(i)].separator) pickable.push_back(i);
    if (pickable.empty()) return;
    const auto at = std::find(pickable.begin(), pickable.end(), _hover);
    const int n = static_cast<int>(pickable.size());
    if (key == Qt::Key_Home) _hover = pickable.front();
    else if (key == Qt::Key_End) _hover = pickable.back();
    else if (at == pickable.end()) _hover = key == Qt::Key_Up ? pickable.back() : pickable.front();
    else {
        const int pos = static_cast<int>(at - pickable.begin());
        // Adding n - 1 is one step back without a negative remainder: with 4 rows, Up from
        // position 0 gives 3, and Down from position 3 gives 0.
        _hover = pickable[static_cast<size_t>((pos + (key == Qt::Key_Up ? n - 1 : 1)) % n)];
    }
    update();
}

void MenuPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Accepted up front, so that keys handled here do not travel on to a parent. This includes
    // Left and Right on rows that are not ranges; the default branch takes the acceptance back.
    event->accept();
    switch (key) {
        case Qt::Key_Escape:
            _close();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (_is_range(_hover)) {
                const MenuRow& r = _rows[static_cast<size_t>(_hover)];
                const double step = std::max(r.step, 0.0001);
                _set_range_value(_hover, r.number.value_or(r.min) + (key == Qt::Key_Left ? -step : step), true);
            }
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            move_hover(key);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A held key repeats its press, which would flip a checked row back and forth. Range
            // rows react to the arrow keys instead.
            if (event->isAutoRepeat() || _hover < 0 || _is_range(_hover)) return;
            press_row(_hover);
            return;
        default:
            event->ignore();
            QWidget::keyPressEvent(event);
    }
}

void MenuPanel::mouseMoveEvent(QMouseEvent* event) {
    // The drag keeps to the row it began on, even when the pointer wanders over others; the hover
    // row follows the pointer.
    if (_drag_range >= 0) _set_range_from_x(_drag_range, units_x(event), false);
    const int row = _row_at(units_y(event));
    if (row != _hover) {
        _hover = row;
        update();
    }
    event->accept();
}

void MenuPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int index = _row_at(units_y(event));
    if (index < 0 || _rows[static_cast<size_t>(index)].separator) return;
    if (_is_range(index)) {
        // A press on the row's label (left of the track and its knob) is no
        // slider grab: it would set the value to the minimum unseen.
        const double x = units_x(event);
        if (x < RANGE_X - KNOB_R) return;
        _drag_range = index;
        _set_range_from_x(index, x, false);
        return;
    }
    press_row(index);
}

void MenuPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || _drag_range < 0) return;
    const int index = _drag_range;
    // Cleared before the commit, so that the adjust callback already finds the drag finished.
    _drag_range = -1;
    _set_range_from_x(index, units_x(event), true);
}

void MenuPanel::leaveEvent(QEvent*) {
    // During a drag the hover row stays, and with it the hint for the slider being moved.
    if (_drag_range >= 0) return;
    _hover = -1;
    update();
}

// ---- Drawing

void MenuPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p);
}

namespace {

view::Color colour_of(const QColor& c) { return {c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

// Plain texts (no outlines) through the shared text routine, which records
// each one for the text-fit checks.
struct PanelText {
    view::QtCanvas& canvas;
    view::TextRecorder& recorder;
    void operator()(double x, double baseline, const QString& s, double size, const QColor& c, double box, bool grows,
                    bool right) const {
        recorder._mitwachsend = grows;
        const std::string text = s.toStdString();
        recorder._txt(canvas, {x, baseline}, text, right ? view::TextAlign::Right : view::TextAlign::Left, box, size,
                      colour_of(c));
    }
};

}  // namespace

// Draws what does not depend on the hover row: icons, labels, sliders, values and check marks. The
// recorded text lines go out through the parameter, so draw() can reuse them while the layer stays
// cached.
void MenuPanel::draw_rows(QPainter& p, std::vector<view::DrawnTextLine>& lines) {
    p.setRenderHint(QPainter::Antialiasing);
    view::QtCanvas canvas(p);
    // Positions below are in unscaled units, including those passed directly to the painter, so
    // the drawing relies on this transform being in force.
    canvas.set_transform({{0, 0}, {scale_, scale_}});
    view::TextRecorder recorder;
    recorder.performance_mode = true;
    const PanelText txt{canvas, recorder};
    const double w = width() / scale_;

    double y = PAD;
    for (const MenuRow& r : _rows) {
        if (r.separator) {
            p.setPen(QPen(alpha(Qt::white, 0.07), 1.0));
            p.drawLine(QPointF(PAD, y + 2), QPointF(w - PAD, y + 2));
            y += SEPARATOR_H;
            continue;
        }
        const double mid = y + ROW_H / 2;
        const QColor colour = r.dim ? C_DIM_ROW : (r.accent ? C_ACCENT : C_TEXT);
        Icons::draw(canvas, r.icon, {PAD + 9, mid}, 6.5, colour_of(colour));
        const QString value = QString::fromStdString(r.value);
        // The value's width is measured first and taken from the label's box, so a long label does
        // not run into the value.
        const double vw = (!r.range && !value.isEmpty()) ? canvas.text_width(r.value, 9) + 8 : 0.0;
        const double label_w = r.range ? RANGE_X - PAD - 30 : w - 2 * PAD - 34 - vw;
        txt(PAD + 24, mid + 3.5, qv::ui::tr(r.label), 9, colour, label_w, false, false);
        if (r.range) {
            const double hi = std::max(r.max, r.min);
            const double v = std::clamp(r.number.value_or(r.min), r.min, hi);
            // The percentage shows the position within the range, not the value itself: 0.5 in a
            // range from 0 to 2 reads 25%. An empty range gives 0 and avoids a division by zero.
            const double ratio = hi > r.min ? (v - r.min) / (hi - r.min) : 0.0;
            p.fillRect(QRectF(RANGE_X, mid - 2, RANGE_W, 4), alpha(Qt::white, 0.13));
            p.fillRect(QRectF(RANGE_X, mid - 2, RANGE_W * ratio, 4), C_GOLD);
            p.setPen(Qt::NoPen);
            p.setBrush(C_GOLD);
            p.drawEllipse(QPointF(RANGE_X + RANGE_W * ratio, mid), KNOB_R, KNOB_R);
            p.setBrush(Qt::NoBrush);
            const double box_x = RANGE_X + RANGE_W + 5;
            txt(box_x, mid + 3.5, QString("%1%").arg(static_cast<int>(std::lround(ratio * 100))), 9, C_GOLD,
                w - PAD - box_x, true, true);
        } else if (!value.isEmpty()) {
            txt(w - PAD - (vw - 4), mid + 3.5, value, 9, r.dim ? C_DIM_ROW : C_GOLD, vw - 4, true, true);
        }
        if (r.checked.has_value()) {
            const QPointF c(w - PAD - 5, mid);
            if (*r.checked) {
                p.setPen(Qt::NoPen);
                p.setBrush(C_GOLD);
                p.drawEllipse(c, KNOB_R, KNOB_R);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setPen(QPen(C_DIM, 1.0));
                p.drawEllipse(c, KNOB_R, KNOB_R);
            }
        }
        y += ROW_H;
    }
    lines = std::move(recorder.letzte_zeilen);
}

// Paints from back to front: background, outlines, hover bar, the cached row layer, then the hint.
// The hover bar lies under the transparent layer, so moving the pointer repaints it without
// drawing the rows again.
void MenuPanel::draw(QPainter& p) {
    const double w = width() / scale_;
    const double h = height() / scale_;
    // The rows change only with their records, the size or the language:
    // drawn once into a layer, then copied.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize layer_px(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    // Comparing the row records catches changed values and check marks, such as a slider being
    // dragged. A language change alters no record, so changeEvent sets the dirty flag for it.
    if (layer_dirty_ || layer_.size() != layer_px || !(layer_rows_ == _rows)) {
        layer_ = QImage(layer_px, QImage::Format_ARGB32_Premultiplied);
        // Lets the layer be painted and copied in logical pixels while it holds the screen's full
        // resolution; it must be set before the painter is created.
        layer_.setDevicePixelRatio(dpr);
        layer_.fill(Qt::transparent);
        QPainter lp(&layer_);
        draw_rows(lp, layer_lines_);
        layer_rows_ = _rows;
        layer_dirty_ = false;
    }

    p.save();
    // Rectangles only: no antialiasing (an antialiased fill of the whole
    // scaled panel is its most costly step).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), C_BACK);
    p.scale(scale_, scale_);
    // The two outlines as strips: a stroked rectangle this large costs
    // more than the rest of the panel.
    const auto outline = [&p](const QRectF& r, const QColor& c) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), c);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), c);
        // The side strips leave out the corner pixels, which a translucent colour would otherwise
        // cover twice.
        p.fillRect(QRectF(r.left(), r.top() + 1, 1, r.height() - 2), c);
        p.fillRect(QRectF(r.right() - 1, r.top() + 1, 1, r.height() - 2), c);
    };
    outline(QRectF(0, 0, w, h), C_EDGE);
    outline(QRectF(3, 3, w - 6, h - 6), alpha(C_EDGE, 0.35));
    if (_hover >= 0 && _hover < static_cast<int>(_rows.size()) && !_rows[static_cast<size_t>(_hover)].separator) {
        double y = PAD;
        // Adds up the heights above the hovered row just as _row_at does, so the bar lies on the
        // row that a click would hit.
        for (int i = 0; i < _hover; ++i) y += _rows[static_cast<size_t>(i)].separator ? SEPARATOR_H : ROW_H;
        p.fillRect(QRectF(2, y, w - 4, ROW_H), C_HOVER);
        p.fillRect(QRectF(2, y, 2, ROW_H), C_GOLD);
    }
    // The layer was already drawn at full scale, so the painter's own scaling has to be undone
    // before it is copied.
    p.restore();
    p.drawImage(QPointF(0, 0), layer_);

    // The hint area.
    p.setRenderHint(QPainter::Antialiasing);
    view::QtCanvas canvas(p);
    canvas.set_transform({{0, 0}, {scale_, scale_}});
    p.setPen(QPen(alpha(Qt::white, 0.07), 1.0));
    p.drawLine(QPointF(PAD, h - HINT_H), QPointF(w - PAD, h - HINT_H));
    view::TextRecorder recorder;
    recorder.performance_mode = true;
    // Starts from the rows' recorded lines, so that letzte_zeilen covers rows and hint together
    // even when the layer was not redrawn.
    recorder.letzte_zeilen = layer_lines_;
    const PanelText txt{canvas, recorder};
    if (_hover >= 0 && _hover < static_cast<int>(_rows.size()) && !_rows[static_cast<size_t>(_hover)].separator) {
        // Hints are translated whole and then split at line breaks; empty lines are dropped, and
        // so are those beyond MAX_HINT_LINES.
        const QStringList lines = qv::ui::tr(_rows[static_cast<size_t>(_hover)].hint).split('\n', Qt::SkipEmptyParts);
        for (int k = 0; k < std::min<int>(MAX_HINT_LINES, static_cast<int>(lines.size())); ++k)
            txt(PAD, h - HINT_H + 11 + 10 * k, lines[k], 8, C_DIM, w - 2 * PAD, false, false);
    }
    letzte_zeilen = std::move(recorder.letzte_zeilen);
}

void MenuPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The cached layer holds translated text, while the rows keep the untranslated labels, so
        // the comparison in draw() would not notice the change.
        layer_dirty_ = true;
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace qv::ui
