/*
 * Checks a window one frame after the dock opened it and answers by callback with what became of
 * it. ensure_visible sorts the cases: a menu just closed, no window, a confirmed window to hide, a
 * good window, or a bad one. A bad window goes through _embed, which needs two more frames, and
 * _error_panel is the last resort. The list in opened_windows() decides whether a press confirms
 * or closes; it has no lock and belongs to the GUI thread like the widgets. log_click works apart
 * from this, on an answer handed to it.
 */
#include "ui/hud/dock_open_guard.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <map>
#include <system_error>

#include "services/window_manager.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"

namespace qv::ui {

namespace fs = std::filesystem;

namespace {

// The raw pointer is only a key for lookups; the weak pointer beside it tells whether the window
// still lives, as a freed address can be used again.
std::map<const QWidget*, QPointer<QWidget>>& opened_windows() {
    static std::map<const QWidget*, QPointer<QWidget>> m;
    return m;
}

// Drops entries whose window is gone or hidden.
void prune() {
    auto& m = opened_windows();
    for (auto it = m.begin(); it != m.end();) {
        if (!it->second || !it->second->isVisible())
            it = m.erase(it);
        else
            ++it;
    }
}

std::string point_text(QPoint p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %d)", p.x(), p.y());
    return buf;
}

// Tabs part the fields of a log line and a line break ends it, so neither may occur inside a
// value.
std::string flat(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Watches a remembered window: hidden or freed, it leaves the list.
class HideWatcher : public QObject {
public:
    // As a child of the window, the watcher is freed together with it.
    explicit HideWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A new parent also ends the confirmation, so _embed's move into the main window drops an
        // entry and the window must be remembered afterwards.
        if (e->type() == QEvent::Hide || e->type() == QEvent::ParentChange)
            opened_windows().erase(static_cast<QWidget*>(watched));
        return false;
    }
};

void non_blocking(QWidget* window) {
    window->setWindowModality(Qt::NonModal);
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);
}

QWidget* main_of(QWidget* host) {
    if (QWidget* main = AuxWindowLayout::main_window()) return main;
    return host ? host->window() : nullptr;
}

}  // namespace

fs::path& DockOpenGuard::user_dir() {
    static fs::path dir;
    return dir;
}

std::function<void(QObject*, std::function<void()>)>& DockOpenGuard::next_frame() {
    // Qt drops the call if the context object is destroyed before the timer fires.
    static std::function<void(QObject*, std::function<void()>)> fn = [](QObject* ctx, std::function<void()> f) {
        QTimer::singleShot(0, ctx, std::move(f));
    };
    return fn;
}

// The window must lie wholly inside: in a usable area 1920 wide, one at x 1500 and 500 wide ends
// at 2000 and fails. An empty usable area switches this test off.
std::string DockOpenGuard::validation_error(bool visible, QRect window, QRect usable) {
    if (!visible) return "not_visible";
    if (window.width() <= 0 || window.height() <= 0) return "zero_size";
    if (usable.width() > 0 && usable.height() > 0 && !usable.contains(window)) return "outside_usable_rect";
    return "";
}

QWidget* DockOpenGuard::_target_window(QWidget* target) {
    if (target == nullptr) return nullptr;
    return target->window();
}

void DockOpenGuard::_remember(QWidget* window) {
    if (window == nullptr) return;
    opened_windows()[window] = window;
    // The property marks a window that already has its watcher and its destroyed handler; without
    // it each new confirmation would add another pair.
    if (!window->property(TAG_TRACKED).toBool()) {
        window->setProperty(TAG_TRACKED, true);
        new HideWatcher(window);
        QObject::connect(window, &QObject::destroyed, [window] { opened_windows().erase(window); });
    }
}

bool DockOpenGuard::_is_remembered(const QWidget* window) {
    // Pruning first keeps a window that was hidden meanwhile from counting as open, so its next
    // press confirms it instead of closing it.
    prune();
    return opened_windows().count(window) != 0;
}

int DockOpenGuard::remembered_count() {
    prune();
    return int(opened_windows().size());
}

DockOpenResult DockOpenGuard::_result(QWidget* what, bool fallback, const std::string& error) {
    DockOpenResult r;
    r.fallback = fallback;
    r.error = error;
    if (what == nullptr) return r;
    // For the error panel this tells that the panel shows, not the wanted window; fallback and
    // error mark the difference.
    r.opened = what->isVisible();
    r.size = what->size();
    // A native window: its screen position; an embedded window: its place in
    // the main window; a control: its global position.
    if (what->isWindow())
        r.position = what->pos();
    else if (what->parentWidget() && what->parentWidget()->isWindow() && what->parentWidget() == main_of(what))
        r.position = what->pos();
    else
        r.position = what->mapToGlobal(QPoint(0, 0));
    return r;
}

QWidget* DockOpenGuard::_error_panel(QWidget* host, const std::string& error) {
    if (host == nullptr) return nullptr;
    if (auto* old = host->findChild<QWidget*>(PANEL_NAME, Qt::FindDirectChildrenOnly)) {
        // The old panel lives on until the event loop deletes it, so it gives up its name now and
        // the next search cannot find it instead of the new one.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    auto* panel = new QFrame(host);
    panel->setObjectName(PANEL_NAME);
    panel->setStyleSheet("#DockOpenFallback { background: #18100e; border: 2px solid #d1aa62; }"
                         " QLabel { color: #f1e8d7; } QPushButton { color: #f1e8d7; background: #2e1a15;"
                         " border: 1px solid #d1aa62; padding: 1px 10px; }");
    panel->setFixedSize(PANEL_SIZE);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    auto* label = new QLabel(tr("This menu could not open. Please try again.") + "\n" + tr("Error: ") +
                                 QString::fromStdString(error),
                             panel);
    label->setObjectName("DockOpenFallbackText");
    label->setAlignment(Qt::AlignCenter);
    label->setFont(MenuStyle::font(13));
    column->addWidget(label);
    auto* close = new QPushButton(tr("Close"), panel);
    close->setObjectName("DockOpenFallbackClose");
    close->setFont(MenuStyle::font(13));
    column->addWidget(close, 0, Qt::AlignHCenter);
    QPointer<QFrame> guard(panel);
    QObject::connect(close, &QPushButton::clicked, panel, [guard] {
        if (guard) guard->deleteLater();
    });
    panel->move((host->width() - PANEL_SIZE.width()) / 2, (host->height() - PANEL_SIZE.height()) / 2);
    panel->show();
    panel->raise();
    // The panel is the timer's context, so closing it earlier also cancels the timer.
    QTimer::singleShot(int(ERROR_SECONDS * 1000), panel, [guard] {
        if (guard) guard->deleteLater();
    });
    return panel;
}

// Calls done(false) at once without a window or main window. Otherwise one frame passes for the
// main window's resize before its size is read, and another before the result is judged.
void DockOpenGuard::_embed(QWidget* window, QWidget* host, std::function<void(bool)> done) {
    QPointer<QWidget> w(window);
    QWidget* main = main_of(host);
    if (!w || !main) {
        done(false);
        return;
    }
    // 1.-2. Hidden, and the main window made large (not stored as the choice).
    w->hide();
    services::WindowManager* wm = AuxWindowLayout::window_manager();
    if (wm && !wm->mobile()) wm->set_size_preset(services::SizePreset::LARGE, false);
    QPointer<QWidget> m(main);
    next_frame()(main, [w, m, done] {
        if (!w || !m) {
            done(false);
            return;
        }
        // 4.-7. Inside the main window below a title bar's height.
        const int title = MenuStyle::TITLE_H;
        const QSize area(std::max(1, m->width() - 8), std::max(1, m->height() - title - 8));
        // A minimum size above the area would override setGeometry: 800 × 600 in an area of 700 ×
        // 500 is lowered to 700 × 500.
        w->setMinimumSize(w->minimumSize().boundedTo(area));
        // setParent() hides a widget, which is why show() has to follow.
        if (w->parentWidget() != m) w->setParent(m, Qt::Widget);
        w->setGeometry(QRect(QPoint(4, title + 4), area));
        w->show();
        w->raise();
        next_frame()(m, [w, done] { done(w && w->isVisible() && w->width() > 0 && w->height() > 0); });
    });
}

void DockOpenGuard::ensure_visible(QWidget* target, QWidget* host, Answer answer, QRect usable) {
    QPointer<QWidget> t(target);
    QPointer<QWidget> h(host);
    const bool had_target = target != nullptr;
    QObject* context = host ? static_cast<QObject*>(host) : static_cast<QObject*>(target);
    // The lambda holds weak pointers because target and host may be freed before the next frame; a
    // freed target is then handled like a missing one.
    auto check = [t, h, had_target, answer, usable] {
        // 2. The menu panel's closed marker: the press closed a menu.
        if (t && t->property(MenuPanel::TAG_CLOSED).toBool()) {
            // The default answer has no error and no fallback, so a closed menu does not read as a
            // failure.
            answer(DockOpenResult{});
            return;
        }
        // 3.-4. No window: the error panel.
        QWidget* window = (had_target && t) ? _target_window(t) : nullptr;
        if (window == nullptr) {
            answer(_result(_error_panel(h, "open_failed"), true, "open_failed"));
            return;
        }
        // 5. Never blocking the main window.
        non_blocking(window);
        // 6. A confirmed window checked again closes.
        if (_is_remembered(window)) {
            // The first press confirms the window, the second finds it here and hides it,
            // answering not opened without an error. By the third it has left the list and is
            // checked afresh.
            opened_windows().erase(window);
            window->hide();
            answer(_result(window, false, ""));
            return;
        }
        // 7.-8. The check against the usable area.
        QRect area = usable;
        QRect rect = window->geometry();
        if (area.width() <= 0 || area.height() <= 0) {
            if (window->isWindow()) {
                area = AuxWindowLayout::work_area();
            } else if (QWidget* p = window->parentWidget()) {
                area = p->rect();
            }
        }
        const std::string error = validation_error(window->isVisible(), rect, area);
        if (error.empty()) {
            _remember(window);
            answer(_result(window, false, ""));
            return;
        }
        // 10.-11. The embedded fallback, else the error panel.
        QPointer<QWidget> win(window);
        // The first error stays in the answer even when embedding works: "zero_size" with fallback
        // set means the window shows after all. If embedding fails too, it becomes
        // "zero_size:embed_failed".
        _embed(window, h, [win, h, error, answer](bool ok) {
            if (ok && win) {
                _remember(win);
                answer(_result(win, true, error));
                return;
            }
            answer(_result(_error_panel(h, error + ":embed_failed"), true, error + ":embed_failed"));
        });
    };
    // Without host and target there is no context for a timer, so the check runs at once and the
    // answer comes before this function returns.
    if (context)
        next_frame()(context, std::move(check));
    else
        check();
}

std::string DockOpenGuard::log_line(const std::string& label, QPoint mouse, const DockOpenResult& a,
                                    const QDateTime& now) {
    std::string line = now.toString("yyyy-MM-ddTHH:mm:ss").toStdString();
    line += "\ticon=" + label;
    line += "\tmouse=" + point_text(mouse);
    line += std::string("\topened=") + (a.opened ? "yes" : "no");
    line += "\tposition=" + point_text(a.position);
    line += "\tsize=" + point_text(QPoint(a.size.width(), a.size.height()));
    line += "\terror=" + flat(a.error);
    line += std::string("\tfallback=") + (a.fallback ? "yes" : "no");
    line += "\n";
    return line;
}

void DockOpenGuard::log_click(const std::string& label, QPoint mouse, const DockOpenResult& answer) {
    const fs::path dir = user_dir();
    if (dir.empty()) return;
    const std::string line = log_line(label, mouse, answer, QDateTime::currentDateTime());
    std::error_code ec;
    fs::create_directories(dir / "logs", ec);
    const fs::path log = dir / LOG_PATH;
    const fs::path rotated = dir / ROTATED_LOG_PATH;
    const auto size = fs::file_size(log, ec);
    // A log that does not exist yet makes file_size fail and counts as 0 bytes; the value returned
    // on failure is no size.
    const int64_t have = ec ? 0 : int64_t(size);
    // The limit is 204800 bytes: 204650 plus a line of 150 still fits, 204700 plus 150 rotates
    // first. One older log is kept, so the previous one is removed before the rename.
    if (have + int64_t(line.size()) > MAX_LOG_BYTES) {
        // Failures of the rotation are ignored: the line goes to whatever log opens.
        fs::remove(rotated, ec);
        fs::rename(log, rotated, ec);
    }
    QFile file(QString::fromStdString(log.string()));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        std::fprintf(stderr, "Dock click log could not be opened: %d\n", int(file.error()));
        return;
    }
    // Written as raw bytes without text mode, so the line's size counted above is what lands on
    // disk.
    file.write(line.data(), qint64(line.size()));
}

}  // namespace qv::ui
