/*
 * Runs the main window: its mode, size and place, the part of it that takes clicks, its closing,
 * and the stack of auxiliary windows. An event filter on the application feeds most of this,
 * catching windows as they are polished or shown, the main window's close and resize, and right
 * clicks on marked buttons. Placement goes through the window_geometry functions and is kept in
 * the settings. Focus loss, closing and session end flush those settings and turn to the save
 * game, where there is one. Headless and mobile runs skip the desktop placement.
 */
#include "services/window_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "platform/qt_input_region.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "sim/sim_api.h"

namespace qv::services {

namespace geo = window_geometry;
using K = SettingsKeys;

namespace {

// The interface's catalogue context (the frame translates through the same).
QString catalogue_text(std::string_view english) {
    // A string_view need not end in a null character, which translate() relies on, hence the copy.
    const std::string key(english);
    return QCoreApplication::translate("qv", key.c_str());
}

}  // namespace

namespace {

std::vector<ScreenArea> toolkit_screens() {
    std::vector<ScreenArea> out;
    for (QScreen* s : QGuiApplication::screens()) out.push_back({s->geometry(), s->availableGeometry()});
    return out;
}

// Any channel other than music and sfx gets the interface row.
std::string_view channel_row_id(std::string_view channel) {
    if (channel == "music") return "w2:music";
    if (channel == "sfx") return "w2:sfx";
    return "w2:ui";
}

}  // namespace

// The event filter and the application signals are connected before the headless and mobile exits,
// so focus, session and auxiliary window handling work in those runs too. The minimum size and the
// restore come before the timer, so its first tick meets a placed window.
WindowManager::WindowManager(QWidget* main_window, Deps deps)
    : QObject(main_window), main_(main_window), deps_(std::move(deps)), mobile_(deps_.mobile) {
    setObjectName("WindowManager");
    if (!deps_.screens) deps_.screens = toolkit_screens;
    // exit() leaves the event loop at once; quit() would first ask every
    // window to close, which this service's own close handling refuses.
    if (!deps_.quit) deps_.quit = [] { QCoreApplication::exit(0); };
    // Seeded with the present state, so that on_application_state compares the first change with
    // something real.
    last_state_ = QGuiApplication::applicationState();

    // Every window and button that enters the interface passes here, also
    // without a display.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &WindowManager::on_application_state);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { on_session_end(); });

    if (deps_.headless) return;

    if (mobile_) {
        setup_mobile();
        return;
    }
    main_->setMinimumSize(MIN_SIZE);
    main_->setAttribute(Qt::WA_TranslucentBackground);
    restore_from_settings();

    // The event filter refreshes the band when a group member shows or hides and when the main
    // window resizes, but not when a member merely moves. This timer picks up such changes.
    refresh_timer_ = new QTimer(this);
    refresh_timer_->setInterval(REFRESH_MS);
    connect(refresh_timer_, &QTimer::timeout, this, &WindowManager::refresh_passthrough);
    refresh_timer_->start();
}

WindowManager::~WindowManager() {
    // qApp is null once the application object has gone.
    if (qApp) qApp->removeEventFilter(this);
}

// ---- Screens

std::vector<ScreenArea> WindowManager::screens() const { return deps_.screens(); }

// Tries the window's centre, then its top-left corner, then settles for screen 0. That 0 is
// returned for an empty list as well, so a caller that indexes the list must check for emptiness
// first, as current_work does.
int WindowManager::current_screen(const std::vector<ScreenArea>& list) const {
    const QRect g(main_->pos(), main_->size());
    int index = geo::screen_index_at(g.center(), list);
    if (index < 0) index = geo::screen_index_at(g.topLeft(), list);
    return index < 0 ? 0 : index;
}

QRect WindowManager::current_work() const {
    const std::vector<ScreenArea> list = screens();
    if (list.empty()) return {};
    return list[static_cast<size_t>(current_screen(list))].work;
}

void WindowManager::place(QPoint position, QSize size) {
    main_->resize(size);
    main_->move(position);
}

// ---- Restore, mode, flags

void WindowManager::restore_from_settings() {
    Settings& s = deps_.settings;
    // Read before set_mode, whose apply_flags then sets both window flags in one go.
    always_on_top_ = s.get_bool(K::WINDOW_ALWAYS_ON_TOP);
    // Each start is in companion mode, and the stored mode is left untouched.
    set_mode(Mode::COMPANION, false);

    const Point2i stored = s.get_point(K::WINDOW_POSITION);
    // Only the pair (-1, -1) means that nothing is stored; (-1, 300) is a real place on the
    // desktop.
    const bool has_position = !(stored.x == -1 && stored.y == -1);
    const std::vector<ScreenArea> list = screens();
    if (has_position) {
        // The final size is not known yet, so the centre of a window of MIN_SIZE stands for it. A
        // stored (1900, 100) gives the probe (2110, 165), which lies on a second screen beginning
        // at x = 1920.
        const QPoint probe(stored.x + MIN_SIZE.width() / 2, stored.y + MIN_SIZE.height() / 2);
        const int index = geo::screen_index_at(probe, list);
        // The window goes to the stored screen first because set_size_preset cuts and places for
        // whichever screen it is on.
        if (index >= 0 && index != current_screen(list)) main_->move(list[static_cast<size_t>(index)].work.topLeft());
    }
    set_size_preset(geo::preset_from_number(s.get_int(K::WINDOW_PRESET)), false);
    if (has_position) {
        const QPoint wanted(stored.x, stored.y);
        // The preset has put the window at its own default place; the stored position is applied
        // now that the size to clamp with is known.
        main_->move(geo::clamp_to_screen(main_->size(), wanted, list, current_screen(list)));
    }
}

// Rebuilds the whole set of flags from mode_ and always_on_top_, so both must be up to date before
// the call. Equal flags end it early and leave the native window alone.
void WindowManager::apply_flags() {
    Qt::WindowFlags flags = Qt::Window;
    if (mode_ == Mode::COMPANION) flags |= Qt::FramelessWindowHint;
    if (always_on_top_) flags |= Qt::WindowStaysOnTopHint;
    if (main_->windowFlags() == flags) return;
    if (QWindow* handle = main_->windowHandle()) {
        // Through the native handle: setWindowFlags would hide the widget and
        // may re-create its native window.
        main_->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        main_->setWindowFlags(flags);
    }
}

void WindowManager::set_mode(Mode mode, bool persist) {
    if (mobile_ || deps_.headless) return;
    // Set first, since apply_flags and refresh_passthrough both read it.
    mode_ = mode;
    main_->setAttribute(Qt::WA_TranslucentBackground);
    main_->setAutoFillBackground(false);
    apply_flags();
    if (persist) deps_.settings.set_value(K::WINDOW_MODE, static_cast<int64_t>(mode));
    refresh_passthrough();
    Q_EMIT mode_changed(static_cast<int>(mode));
}

void WindowManager::toggle_mode() { set_mode(mode_ == Mode::COMPANION ? Mode::WINDOWED : Mode::COMPANION); }

void WindowManager::set_always_on_top(bool on) {
    if (mobile_ || deps_.headless) return;
    always_on_top_ = on;
    apply_flags();
    deps_.settings.set_value(K::WINDOW_ALWAYS_ON_TOP, on);
    Q_EMIT always_on_top_changed(on);
}

void WindowManager::toggle_always_on_top() { set_always_on_top(!always_on_top_); }

// Remembers the preset even when the window is later resized freely, so restore, bigger and
// smaller start from it. The position setting is not written here; store_position does that.
void WindowManager::set_size_preset(SizePreset preset, bool persist) {
    if (mobile_ || deps_.headless) return;
    size_preset_ = preset;
    const std::vector<ScreenArea> list = screens();
    // Without any screen the window stays where it is. FILL then keeps the present size, as it has
    // no entry in PRESET_SIZES.
    const QRect r = list.empty() ? QRect(main_->pos(), preset == SizePreset::FILL
                                                          ? main_->size()
                                                          : geo::PRESET_SIZES[static_cast<int>(preset)])
                                 : geo::place_preset(preset, list, current_screen(list));
    main_->resize(r.size());
    refresh_passthrough();
    main_->move(r.topLeft());
    if (persist) deps_.settings.set_value(K::WINDOW_PRESET, static_cast<int64_t>(preset));
    Q_EMIT size_preset_changed(static_cast<int>(preset));
}

// Wraps from FILL to SMALL, while bigger and smaller stop at the ends and apply the end preset
// again.
void WindowManager::cycle_size() {
    set_size_preset(size_preset_ == SizePreset::FILL ? SizePreset::SMALL
                                                     : static_cast<SizePreset>(static_cast<int>(size_preset_) + 1));
}

void WindowManager::bigger() {
    set_size_preset(static_cast<SizePreset>(std::min(3, static_cast<int>(size_preset_) + 1)));
}

void WindowManager::smaller() {
    set_size_preset(static_cast<SizePreset>(std::max(0, static_cast<int>(size_preset_) - 1)));
}

// A windowed window is maximised by the window system and size_preset_ stays as it was, so restore
// can return to it. In companion mode FILL takes that role.
void WindowManager::maximize() {
    if (mobile_ || deps_.headless) return;
    if (mode_ == Mode::WINDOWED) {
        main_->showMaximized();
        return;
    }
    set_size_preset(SizePreset::FILL);
}

void WindowManager::restore() {
    if (mobile_ || deps_.headless) return;
    const Qt::WindowStates special = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // Clears just these three states and keeps others, such as the active one. It must come before
    // the preset, which sets a normal size and position.
    if (main_->windowState() & special) main_->setWindowState(main_->windowState() & ~special);
    set_size_preset(size_preset_);
}

// Stores the position but not the size: the next start uses the stored preset again. With no
// screen known, resize_within gets an empty area and merely enforces MIN_SIZE.
void WindowManager::resize_to(QSize size) {
    if (mobile_ || deps_.headless) return;
    const QRect r = geo::resize_within(size, main_->pos(), current_work());
    place(r.topLeft(), r.size());
    refresh_passthrough();
    store_position();
}

QPoint WindowManager::_clamp_to_screen(QSize size, QPoint position) const {
    const std::vector<ScreenArea> list = screens();
    return geo::clamp_to_screen(size, position, list, current_screen(list));
}

void WindowManager::minimize_to_taskbar() {
    if (mobile_ || deps_.headless) return;
    // Read while the window is still in its normal place.
    store_position();
    main_->showMinimized();
}

void WindowManager::reset_position() { set_size_preset(SizePreset::SMALL); }

void WindowManager::begin_drag(QPoint mouse) {
    if (mobile_ || deps_.headless || mode_ != Mode::COMPANION) return;
    dragging_ = true;
    // Keeps the grabbed point under the pointer: grabbed at (500, 400) with the window at (450,
    // 380), the offset is (50, 20), and a pointer at (600, 400) puts the window at (550, 380). The
    // mouse position must therefore be in desktop coordinates, like pos().
    drag_offset_ = mouse - main_->pos();
}

void WindowManager::update_drag(QPoint mouse) {
    if (!dragging_) return;
    const std::vector<ScreenArea> list = screens();
    // The screen is chosen by the centre at the wanted place, so the window stops at a work area's
    // edge until its centre crosses to the next screen.
    main_->move(geo::clamp_to_screen(main_->size(), mouse - drag_offset_, list, current_screen(list)));
}

// Does nothing without a drag, which lets on_focus_lost call it at any time. The position is
// stored once here, not on every move.
void WindowManager::end_drag() {
    if (!dragging_) return;
    dragging_ = false;
    store_position();
}

void WindowManager::store_position() {
    const QPoint p = main_->pos();
    deps_.settings.set_value(K::WINDOW_POSITION, Point2i{p.x(), p.y()});
}

// Undoes what the desktop path sets up: the window is opaque, has a plain frame and fills its own
// background. The canvas hook gets the same colour as the palette.
void WindowManager::setup_mobile() {
    const QColor background = QColor::fromRgbF(0.05f, 0.05f, 0.07f);
    main_->setAttribute(Qt::WA_TranslucentBackground, false);
    main_->setWindowFlags(Qt::Window);
    QPalette palette = main_->palette();
    palette.setColor(QPalette::Window, background);
    main_->setPalette(palette);
    main_->setAutoFillBackground(true);
    if (deps_.frame.use_canvas) deps_.frame.use_canvas(main_, MOBILE_CANVAS, background);
    main_->resize(MOBILE_DESKTOP_SIZE);
}

// ---- Frame cap, focus, close

void WindowManager::set_fps_cap(int fps) {
    // Listeners hear of real changes only, so repeated focus events stay silent.
    if (fps_cap_ == fps) return;
    fps_cap_ = fps;
    Q_EMIT fps_cap_changed(fps);
}

// Reacts to entering or leaving the active state. A step between two inactive states, such as
// inactive to suspended, does nothing.
void WindowManager::on_application_state(Qt::ApplicationState state) {
    const bool was_active = last_state_ == Qt::ApplicationActive;
    last_state_ = state;
    if (state == Qt::ApplicationActive) {
        if (!was_active) on_focus_gained();
    } else if (was_active) {
        on_focus_lost();
    }
}

void WindowManager::on_focus_lost() {
    // Ends the drag before the flush, so the position it stores is written out with the other
    // settings.
    end_drag();
    set_fps_cap(FPS_HINTERGRUND);
    deps_.settings.flush();
    if (deps_.save) deps_.save->on_focus_lost();
}

void WindowManager::on_focus_gained() { set_fps_cap(FPS_VORDERGRUND); }

// Order matters: the position enters the settings before they are flushed, and the save game is
// asked last, after the replay segment. True means that quitting may go ahead, which is also the
// answer without a save game.
bool WindowManager::store_everything() {
    if (!deps_.headless) store_position();
    deps_.settings.flush();
    if (deps_.sim) deps_.sim->flush_replay_segment();
    return deps_.save == nullptr || deps_.save->on_close_requested() == SaveGame::CloseDecision::Quit;
}

void WindowManager::on_close_requested() {
    if (store_everything()) {
        deps_.quit();
        return;
    }
    frage_trotzdem_beenden();
}

// Ignores the answer of store_everything and quits even if the save game would have had the
// question asked.
void WindowManager::close_without_question() {
    store_everything();
    deps_.quit();
}

// Stores without showing a question or calling quit.
void WindowManager::on_session_end() { store_everything(); }

// Returns at once, since the box is shown rather than run in a loop of its own; the answer arrives
// through buttonClicked. A second close request gets the box already on screen instead of stacking
// another. The box deletes itself when closed, so the returned pointer must not be kept beyond
// that.
QMessageBox* WindowManager::frage_trotzdem_beenden() {
    const QString name = QString::fromUtf8(SaveGame::QUIT_DIALOG_NAME.data(),
                                           static_cast<qsizetype>(SaveGame::QUIT_DIALOG_NAME.size()));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            if (auto* box = qobject_cast<QMessageBox*>(w)) return box;
    }
    auto* box = new QMessageBox;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(catalogue_text(SaveGame::QUIT_DIALOG_TITLE));
    box->setText(catalogue_text(SaveGame::QUIT_DIALOG_TEXT));
    QPushButton* confirm = box->addButton(catalogue_text(SaveGame::QUIT_DIALOG_CONFIRM), QMessageBox::AcceptRole);
    confirm->setObjectName("Confirm");
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setText(catalogue_text("Cancel"));
    cancel->setObjectName("Cancel");
    // Both Enter and Escape lead to Cancel, so a stray key does not end the program.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        if (clicked == confirm) deps_.quit();
    });
    // Fixes the box's size, which the centring below needs.
    box->adjustSize();
    const QRect work = current_work();
    if (!work.isEmpty()) box->move(work.center() - QPoint(box->width() / 2, box->height() / 2));
    box->show();
    cancel->setFocus();
    return box;
}

// ---- Click-through band

void WindowManager::join_click_group(QWidget* control) {
    // Marks the control for eventFilter and lists it for klickbare_oberkante. Entries of deleted
    // controls are dropped on the way; joining twice merely repeats a value in a minimum.
    if (control == nullptr) return;
    control->setProperty(KLICK_GRUPPE, true);
    std::erase_if(click_group_, [](const QPointer<QWidget>& p) { return p.isNull(); });
    click_group_.emplace_back(control);
}

int WindowManager::klickbare_oberkante() const {
    std::vector<double> tops;
    for (const QPointer<QWidget>& member : click_group_) {
        // Skips deleted and hidden members and those in another window; mapTo needs main_ to be an
        // ancestor. main_ itself would give a top of 0 and make the whole window clickable.
        if (member.isNull() || !member->isVisible() || member->window() != main_ || member == main_) continue;
        tops.push_back(member->mapTo(main_, QPoint(0, 0)).y());
    }
    return click_band::klickbare_oberkante(main_->height(), tops);
}

std::vector<QPoint> WindowManager::klick_polygon() const {
    const bool on = deps_.settings.get_bool(K::WINDOW_CLICK_THROUGH);
    return click_band::klick_polygon(on, mode_ == Mode::COMPANION, main_->size(), klickbare_oberkante());
}

// Hands the band to the native window when the polygon or the window has changed since the last
// time, so the frequent calls from the timer and the event filter cost little.
void WindowManager::refresh_passthrough() {
    if (deps_.headless || mobile_) return;
    const std::vector<QPoint> polygon = klick_polygon();
    // The region goes to the native window; one not created yet (or made
    // anew) gets it when it exists.
    const WId window = main_->testAttribute(Qt::WA_WState_Created) ? main_->internalWinId() : 0;
    if (polygon == _klick_polygon && window == handed_to_) return;
    // Nothing is remembered in this case, so a later call tries again once the window exists.
    if (window == 0) return;
    _klick_polygon = polygon;
    handed_to_ = window;
    if (deps_.input_region == nullptr) return;
    // Stays empty when click-through is off or the window is not in companion mode.
    std::vector<QRect> rects;
    if (!polygon.empty()) {
        const double dpr = main_->devicePixelRatioF();
        const QPoint& a = polygon[0];
        const QPoint& c = polygon[2];
        // Converts to device pixels. A QRect made from two points includes the second, hence the
        // -1: 480×220 with the edge at 88 and a ratio of 1.5 gives (0, 132) to (719, 329), which
        // is 720×198 pixels.
        rects.emplace_back(QPoint(static_cast<int>(std::lround(a.x() * dpr)), static_cast<int>(std::lround(a.y() * dpr))),
                           QPoint(static_cast<int>(std::lround(c.x() * dpr)) - 1,
                                  static_cast<int>(std::lround(c.y() * dpr)) - 1));
    }
    deps_.input_region->set_input_region(window, rects);
}

void WindowManager::toggle_click_through() {
    Settings& s = deps_.settings;
    s.set_value(K::WINDOW_CLICK_THROUGH, !s.get_bool(K::WINDOW_CLICK_THROUGH));
    refresh_passthrough();
}

// ---- Auxiliary windows

bool WindowManager::is_aux_window(QWidget* w) const {
    // Popups, tool tips and the like are kept out, so they neither join the window stack nor get
    // closed by Escape.
    if (w == nullptr || w == main_ || !w->isWindow()) return false;
    switch (w->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::Desktop:
        case Qt::SplashScreen:
            return false;
        default:
            return true;
    }
}

// Called when a widget is polished, which is before it is first shown. Work that can wait is put
// off to the next turn of the event loop, with a QPointer in case the widget is deleted in
// between.
void WindowManager::node_added(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->objectName() == MUSIC_TOGGLE) {
        QPointer<QAbstractButton> guarded(button);
        QTimer::singleShot(0, this, [this, guarded] {
            if (guarded) wire_speaker(guarded);
        });
        return;
    }
    if (!is_aux_window(widget)) return;
    widget->setWindowModality(Qt::NonModal);
    // Frees the window from following the main window. The native handle may not exist yet at this
    // point, so eventFilter does the same again on Show.
    if (QWindow* handle = widget->windowHandle()) handle->setTransientParent(nullptr);
    raise_w2(widget);
    if (!mobile_) {
        QPointer<QWidget> guarded(widget);
        QTimer::singleShot(0, this, [this, guarded] {
            if (guarded && deps_.frame.install_scroll) deps_.frame.install_scroll(guarded);
        });
    }
}

// Removing before appending keeps each window in the stack once, with the latest at the end; dead
// entries go at the same time.
void WindowManager::raise_w2(QWidget* window) {
    std::erase_if(_w2_window_stack, [window](const QPointer<QWidget>& p) { return p.isNull() || p == window; });
    _w2_window_stack.emplace_back(window);
}

std::vector<QWidget*> WindowManager::w2_window_stack() const {
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& p : _w2_window_stack)
        if (!p.isNull()) out.push_back(p);
    return out;
}

bool WindowManager::close_top_window() {
    for (auto it = _w2_window_stack.rbegin(); it != _w2_window_stack.rend(); ++it) {
        // A copy rather than a reference: close() can run handlers that change the stack or delete
        // the window. For the same reason the loop returns without touching the iterator again.
        QPointer<QWidget> window = *it;
        if (window.isNull() || !window->isVisible()) continue;
        window->close();
        // A window that refuses to close is hidden, so Escape reaches the next one the following
        // time.
        if (!window.isNull()) window->hide();
        return true;
    }
    return false;
}

bool WindowManager::handle_unhandled_key(QKeyEvent* event) {
    // Auto-repeat is left out so that holding Escape closes one window, not the whole stack.
    if (event->key() != Qt::Key_Escape || event->isAutoRepeat()) return false;
    return close_top_window();
}

std::vector<WindowManager::SpeakerRow> WindowManager::speaker_rows() const {
    struct Row {
        std::string_view channel, label, hint;
    };
    static constexpr Row kRows[] = {
        {"music", "Music", "Turns music on or off"},
        {"sfx", "Sound effects", "Turns combat and reward sounds on or off"},
        {"ui", "UI clicks", "Turns interface click sounds on or off"},
    };
    std::vector<SpeakerRow> rows;
    for (const Row& r : kRows) {
        SpeakerRow row;
        row.id = channel_row_id(r.channel);
        row.label = r.label;
        row.hint = r.hint;
        // Read from the audio service at each call; without one, every row is unchecked.
        row.checked = deps_.audio != nullptr && deps_.audio->channel_enabled(r.channel);
        rows.push_back(std::move(row));
    }
    return rows;
}

void WindowManager::wire_speaker(QAbstractButton* button) {
    // A widget can be polished more than once, so the mark is set a single time. eventFilter looks
    // for it on a right click.
    if (button->property(SPEAKER_MARK).toBool()) return;
    button->setProperty(SPEAKER_MARK, true);
}

void WindowManager::open_speaker_menu(QAbstractButton* button) {
    if (button->parentWidget() == nullptr || !deps_.frame.open_speaker_menu) return;
    // Passes a function instead of a finished list, so the menu can ask for the channels' present
    // state whenever it needs the rows.
    deps_.frame.open_speaker_menu(button, [this] { return speaker_rows(); });
}

// Sees the events of every object in the application, not just widgets, hence the isWidgetType()
// checks before each cast. Returning true stops an event from reaching its target; the other cases
// only observe and pass it on.
bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Polish:
            if (watched->isWidgetType()) node_added(static_cast<QWidget*>(watched));
            break;
        case QEvent::Hide:
            if (watched->isWidgetType() && watched->property(KLICK_GRUPPE).toBool()) refresh_passthrough();
            break;
        case QEvent::Show:
            if (watched->isWidgetType()) {
                auto* w = static_cast<QWidget*>(watched);
                // A group member that shows or hides moves the band at once.
                if (w->property(KLICK_GRUPPE).toBool()) refresh_passthrough();
                if (w == main_) {
                    // Put off until the show has finished, when the native window can take its
                    // region.
                    QTimer::singleShot(0, this, &WindowManager::refresh_passthrough);
                } else if (is_aux_window(w)) {
                    // Showing a window again brings it back to the top of the stack.
                    raise_w2(w);
                    if (QWindow* handle = w->windowHandle()) handle->setTransientParent(nullptr);
                }
            }
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && watched->isWidgetType() &&
                watched->property(SPEAKER_MARK).toBool()) {
                if (auto* button = qobject_cast<QAbstractButton*>(watched)) open_speaker_menu(button);
                // The press is consumed, so the button does not handle the right click as well.
                return true;
            }
            break;
        case QEvent::Close:
            if (watched == main_ && !deps_.headless) {
                // Refuses the close and returns true, so the window stays open while the save game
                // is asked. Ending the program is left to deps_.quit. A headless run lets the
                // close through.
                event->ignore();
                on_close_requested();
                return true;
            }
            break;
        case QEvent::Resize:
            if (watched == main_) refresh_passthrough();
            break;
        case QEvent::WinIdChange:
            if (watched == main_) {
                // A new native window knows nothing of the last region.
                _klick_polygon = {QPoint(-1, -1)};
                handed_to_ = 0;
                QTimer::singleShot(0, this, &WindowManager::refresh_passthrough);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qv::services
