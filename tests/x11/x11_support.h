// The real program under its own Xvfb server: each test starts a server on a
// free display (Xvfb -displayfd picks it, so parallel tests never meet), a
// user data folder of its own, and the program; it looks at the windows
// through its own xcb connection and clicks with xdotool.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../services/temp_dir.h"

// The picture helpers need QtGui; they are there for the tests that link it.
#ifdef QT_GUI_LIB
#include <QImage>
#endif

namespace x11_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ceilings of the waits on the program. The waits end as soon as what they
// wait for happens; the ceilings only bound a step that never comes, and
// stand far above what the sanitizer build takes on a loaded machine.
inline constexpr int START_MS = 60000;      // a start: the first window; the end
inline constexpr int CATCH_UP_MS = 300000;  // the catch-up of eight hours of a loaded save
inline constexpr int STEP_MS = 20000;       // a step: a window shown or gone, a repaint

// Polls `ready` every 20 ms for at most `ms`.
inline bool wait_for(const std::function<bool()>& ready, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// The whole file as text; empty when it cannot be read.
inline std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A child process with its own environment additions and removals.
class Process {
public:
    Process(std::vector<std::string> argv, std::map<std::string, std::optional<std::string>> env, int keep_fd = -1,
            const fs::path& cwd = {}) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keep_fd) ::close(fd);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~Process() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        if (status_) return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            return false;
        }
        return true;
    }
    // The exit status once it ended within `ms`; nullopt while it runs.
    std::optional<int> wait(int ms) {
        wait_for([this] { return !running(); }, ms);
        if (!status_) return std::nullopt;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
    }
    void signal(int sig) { ::kill(pid_, sig); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// An Xvfb server of 1920 × 1080 on a display it picked itself, without a
// window manager, and an xcb connection to it.
class Server {
public:
    // Two servers started at the same moment can pick the same display and
    // one of them gives up ("server already running"): a few more tries.
    Server() {
        for (int attempt = 0; attempt < 5 && !try_start(); ++attempt) {
            xvfb_.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + 97 * attempt + ::getpid() % 50));
        }
    }
    ~Server() {
        if (conn_) xcb_disconnect(conn_);
        // Ended by a signal it handles, the server removes its lock file and
        // socket, so its display number is free again at once.
        if (xvfb_ && xvfb_->running()) {
            xvfb_->signal(SIGTERM);
            xvfb_->wait(3000);
        }
    }

private:
    bool try_start() {
        // QV_X11_DISPLAY=NN puts the server on display :NN instead (for a
        // machine on which each user keeps to given display numbers).
        if (const char* fixed = std::getenv("QV_X11_DISPLAY"); fixed && *fixed) {
            display_ = std::string(":") + fixed;
            xvfb_ = std::make_unique<Process>(
                std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                         "-noreset"},
                std::map<std::string, std::optional<std::string>>{});
            const std::string socket = std::string("/tmp/.X11-unix/X") + fixed;
            if (!wait_for([&] { return fs::exists(socket) || !xvfb_->running(); }, 5000) || !xvfb_->running())
                return false;
            return connect();
        }
        int fds[2];
        if (::pipe(fds) != 0) return false;
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::optional<std::string>>{}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return connect();
    }

    bool connect() {
        conn_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(conn_)) {
            xcb_disconnect(conn_);
            conn_ = nullptr;
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        return true;
    }

public:

    bool ok() const { return conn_ != nullptr; }
    const std::string& display() const { return display_; }
    xcb_connection_t* conn() const { return conn_; }
    xcb_window_t root() const { return root_; }

    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    std::string name_of(xcb_window_t w) const {
        for (xcb_atom_t prop : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                conn_, xcb_get_property(conn_, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
            std::string out;
            if (r && xcb_get_property_value_length(r) > 0)
                out.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            std::free(r);
            if (!out.empty()) return out;
        }
        return {};
    }

    Rect geometry(xcb_window_t w) const {
        Rect out;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
        if (!g) return out;
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr);
        out = Rect{t ? t->dst_x : g->x, t ? t->dst_y : g->y, g->width, g->height};
        std::free(t);
        std::free(g);
        return out;
    }

    // The viewable top-level windows with that name.
    std::vector<xcb_window_t> windows_named(const std::string& name) const {
        std::vector<xcb_window_t> out;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
        if (!tree) return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, kids[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (viewable && name_of(kids[i]) == name) out.push_back(kids[i]);
        }
        std::free(tree);
        return out;
    }

    std::vector<Rect> input_shape(xcb_window_t w) const {
        std::vector<Rect> out;
        xcb_shape_get_rectangles_reply_t* r =
            xcb_shape_get_rectangles_reply(conn_, xcb_shape_get_rectangles(conn_, w, XCB_SHAPE_SK_INPUT), nullptr);
        if (!r) return out;
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
            out.push_back(Rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height});
        std::free(r);
        return out;
    }

    // The decorations field of the window's motif hints; nullopt without hints.
    std::optional<uint32_t> motif_decorations(xcb_window_t w) const {
        const xcb_atom_t hints = atom("_MOTIF_WM_HINTS");
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, hints, hints, 0, 5), nullptr);
        std::optional<uint32_t> out;
        if (r && xcb_get_property_value_length(r) >= 12) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            if (v[0] & 2u) out = v[2];  // MWM_HINTS_DECORATIONS
        }
        std::free(r);
        return out;
    }

    // What a window manager's close button sends.
    void request_close(xcb_window_t w) const {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom("WM_PROTOCOLS");
        ev.data.data32[0] = atom("WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(conn_);
    }

    // A window over the whole screen that counts the button presses it gets.
    xcb_window_t make_catcher() const {
        const xcb_window_t w = xcb_generate_id(conn_);
        const uint32_t values[] = {0x203040u, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 1920, 1080, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(conn_, w);
        xcb_flush(conn_);
        return w;
    }

    // Button presses that reached our windows within `ms`.
    int presses_within(int ms) const {
        int n = 0;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS) ++n;
                std::free(e);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return n;
    }

    // A left click at a point of the screen.
    bool click(int x, int y) const {
        const std::string cmd = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1";
        return std::system(cmd.c_str()) == 0;
    }

    // A key press and release (an xdotool key name) to the focused window.
    bool key(const std::string& name) const {
        const std::string cmd = "DISPLAY=" + display_ + " xdotool key " + name;
        return std::system(cmd.c_str()) == 0;
    }

    // The screen's pixels in the rectangle, as 32-bit RGB (the server's
    // 24-bit depth stores one pixel in four bytes, blue first).
    std::vector<uint32_t> pixels(const Rect& r) const {
        std::vector<uint32_t> out;
        if (r.w <= 0 || r.h <= 0) return out;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            conn_, xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(r.x), int16_t(r.y), uint16_t(r.w),
                                 uint16_t(r.h), ~0u),
            nullptr);
        if (!img) return out;
        const int len = xcb_get_image_data_length(img);
        if (len >= r.w * r.h * 4) {
            out.resize(size_t(r.w) * size_t(r.h));
            std::memcpy(out.data(), xcb_get_image_data(img), out.size() * 4);
            for (uint32_t& p : out) p |= 0xff000000u;
        }
        std::free(img);
        return out;
    }

private:
    std::unique_ptr<Process> xvfb_;
    std::string display_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
};

// xdotool with these arguments on the server's display; true when it succeeded.
inline bool xdo(const Server& s, const std::string& args) {
    const std::string cmd = "DISPLAY=" + s.display() + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The last viewable top-level window of that title wider than 10 px that
// shows within `ms`; 0 when none does.
inline xcb_window_t wait_window(const Server& s, const std::string& title, int ms) {
    xcb_window_t found = 0;
    wait_for(
        [&] {
            for (xcb_window_t w : s.windows_named(title))
                if (s.geometry(w).w > 10) found = w;
            return found != 0;
        },
        ms);
    return found;
}

// Waits until no viewable top-level window of that title is left.
inline bool wait_gone(const Server& s, const std::string& title, int ms = STEP_MS) {
    return wait_for([&] { return s.windows_named(title).empty(); }, ms);
}

// Waits until the keyboard focus lies in the window `w` (or a window in it).
inline bool wait_focus(const Server& s, xcb_window_t w, int ms = STEP_MS) {
    return wait_for(
        [&] {
            xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(s.conn(), xcb_get_input_focus(s.conn()), nullptr);
            xcb_window_t at = f ? f->focus : xcb_window_t(XCB_NONE);
            std::free(f);
            while (at != XCB_NONE && at != s.root() && at != w) {
                xcb_query_tree_reply_t* t = xcb_query_tree_reply(s.conn(), xcb_query_tree(s.conn(), at), nullptr);
                at = t ? t->parent : xcb_window_t(XCB_NONE);
                std::free(t);
            }
            return at == w;
        },
        ms);
}

// Waits until a window manager has taken the screen: it names its check
// window on the root window.
inline bool wait_window_manager(const Server& s, int ms = STEP_MS) {
    const xcb_atom_t check = s.atom("_NET_SUPPORTING_WM_CHECK");
    return wait_for(
        [&] {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                s.conn(), xcb_get_property(s.conn(), 0, s.root(), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool set = r && xcb_get_property_value_length(r) >= 4;
            std::free(r);
            return set;
        },
        ms);
}

// Waits until the screen's pixels in `r` differ from `before`: the program
// answered a click or a key with a repaint, or an animation moved on.
inline bool wait_changed(const Server& s, const Rect& r, const std::vector<uint32_t>& before, int ms = STEP_MS) {
    return wait_for(
        [&] {
            const std::vector<uint32_t> now = s.pixels(r);
            return !now.empty() && now != before;
        },
        ms);
}

// Waits until the screen's pixels in the rectangles have stayed the same for
// `quiet_ms`: the program is done laying out and painting there. A part with
// an animation never settles (leave it out); a program that stalls before
// its repaint looks settled, so a step whose repaint is known waits for the
// change first.
inline bool wait_settled(const Server& s, const std::vector<Rect>& parts, int quiet_ms = 500, int ms = STEP_MS) {
    const auto grab = [&] {
        std::vector<uint32_t> all;
        for (const Rect& r : parts) {
            const std::vector<uint32_t> px = s.pixels(r);
            if (px.empty()) return std::vector<uint32_t>();
            all.insert(all.end(), px.begin(), px.end());
        }
        return all;
    };
    std::vector<uint32_t> last = grab();
    Clock::time_point since = Clock::now();
    return wait_for(
        [&] {
            std::vector<uint32_t> now = grab();
            if (now.empty() || now != last) {
                last = std::move(now);
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= std::chrono::milliseconds(quiet_ms);
        },
        ms);
}

inline bool wait_settled(const Server& s, const Rect& r, int quiet_ms = 500, int ms = STEP_MS) {
    return wait_settled(s, std::vector<Rect>{r}, quiet_ms, ms);
}

// A change of the pixels in `r` from `before`, then their settling.
inline bool wait_repainted(const Server& s, const Rect& r, const std::vector<uint32_t>& before, int ms = STEP_MS) {
    return wait_changed(s, r, before, ms) && wait_settled(s, r, 500, ms);
}

// The screen above the companion window `g` (in the screen's bottom right
// corner), where its menus open.
inline Rect above(const Rect& g) { return Rect{g.x, std::max(0, g.y - 400), g.w, std::min(400, g.y)}; }

// Runs `act` (a press or keys) and waits until the screen above the
// companion window `g` changed and settled: a menu opened, changed or closed.
inline bool menu_after(const Server& s, const Rect& g, const std::function<void()>& act, int ms = STEP_MS) {
    const std::vector<uint32_t> before = s.pixels(above(g));
    act();
    return wait_repainted(s, above(g), before, ms);
}

// Waits until the program has set the window's click area: its input shape
// is no longer the whole window. The program sets it once its HUD is laid out.
inline bool wait_click_area(const Server& s, xcb_window_t w, int ms = START_MS) {
    return wait_for(
        [&] {
            const Rect g = s.geometry(w);
            const std::vector<Rect> shape = s.input_shape(w);
            return !shape.empty() && shape != std::vector<Rect>{Rect{0, 0, g.w, g.h}};
        },
        ms);
}

// Waits until the window shows a picture: its pixels are no longer all of
// one colour, as they are before its first paint. For a window with an
// animation, which never settles.
inline bool wait_painted(const Server& s, xcb_window_t w, int ms = STEP_MS) {
    return wait_for(
        [&] {
            const std::vector<uint32_t> px = s.pixels(s.geometry(w));
            return !px.empty() && std::find_if(px.begin(), px.end(), [&](uint32_t p) { return p != px[0]; }) != px.end();
        },
        ms);
}

// Waits until the file holds a match of `pattern`: a line the program
// printed into its output file, a value it wrote.
inline bool wait_text(const fs::path& file, const std::regex& pattern, int ms = STEP_MS) {
    return wait_for([&] { return std::regex_search(read_text(file), pattern); }, ms);
}

// Waits until the program's output (start_logged) shows that a loaded save
// has caught up the time it was away: the HUD's report of the catch-up logs
// its yield, "HUD: +<gold> Gold · <foes> foes". The fight and the HUD's
// presses start after it.
inline bool wait_caught_up(const fs::path& out, int ms = CATCH_UP_MS) {
    static const std::regex report("HUD: \\+[^\\n]+ Gold · [^\\n]+ foes");
    return wait_text(out, report, ms);
}

#ifdef QT_GUI_LIB
// The window's part of the screen, saved as a PNG.
inline QImage shoot(const Server& s, const Rect& g, const fs::path& file) {
    const std::vector<uint32_t> px = s.pixels(g);
    if (px.empty()) return {};
    QImage img(g.w, g.h, QImage::Format_RGB32);
    for (int y = 0; y < g.h; ++y) std::memcpy(img.scanLine(y), px.data() + size_t(y) * size_t(g.w), size_t(g.w) * 4);
    img.save(QString::fromStdString(file.string()));
    return img;
}

// A part of the screen as a picture.
inline QImage picture(const Server& s, const Rect& r) {
    const std::vector<uint32_t> px = s.pixels(r);
    if (px.empty()) return {};
    QImage img(r.w, r.h, QImage::Format_RGB32);
    for (int y = 0; y < r.h; ++y) std::memcpy(img.scanLine(y), px.data() + size_t(y) * size_t(r.w), size_t(r.w) * 4);
    return img;
}

// The whole screen of the server, read through its xcb connection (a 24-bit
// Xvfb screen holds 32-bit pixels, the layout of RGB32).
inline QImage grab_screen(const Server& server) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(server.conn())).data;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        server.conn(),
        xcb_get_image(server.conn(), XCB_IMAGE_FORMAT_Z_PIXMAP, server.root(), 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, ~0u),
        nullptr);
    QImage out;
    if (r && r->depth == 24 &&
        xcb_get_image_data_length(r) == int(screen->width_in_pixels) * screen->height_in_pixels * 4) {
        out = QImage(xcb_get_image_data(r), screen->width_in_pixels, screen->height_in_pixels,
                     screen->width_in_pixels * 4, QImage::Format_RGB32)
                  .copy();
    }
    std::free(r);
    return out;
}
#endif

// The program on a server with its user data folder, its output going
// line-buffered into `out` (so lines arrive as they happen); `args` follow
// the program's path and `env` adds to or overrides its environment.
inline Process start_logged(const Server& server, const fs::path& data_home, const fs::path& out,
                            const std::vector<std::string>& args = {},
                            const std::map<std::string, std::optional<std::string>>& env = {}) {
    // Each word in single quotes for the shell (a quote inside closes,
    // escapes and reopens). Appended piece by piece: GCC 12 warns falsely
    // (-Wrestrict) about a literal added before a string.
    auto quoted = [](std::string& cmd, const std::string& v) {
        cmd += " '";
        for (char c : v) {
            if (c == '\'') cmd += "'\\''";
            else cmd += c;
        }
        cmd += '\'';
    };
    std::string cmd = "exec stdbuf -oL";
    quoted(cmd, QV_PROGRAM);
    for (const std::string& a : args) quoted(cmd, a);
    cmd += " >";
    quoted(cmd, out.string());
    cmd += " 2>&1";
    std::map<std::string, std::optional<std::string>> all{{"DISPLAY", server.display()},
                                                          {"XDG_DATA_HOME", data_home.string()},
                                                          {"QT_QPA_PLATFORM", std::nullopt},
                                                          {"WAYLAND_DISPLAY", std::nullopt},
                                                          {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                          {"LSAN_OPTIONS", "suppressions=" QV_LSAN_SUPPRESSIONS}};
    for (const auto& [k, v] : env) all[k] = v;
    return Process({"/bin/sh", "-c", cmd}, all);
}

// The program on a server, with its user data folder.
struct Game {
    static std::unique_ptr<Process> start(const Server& server, const fs::path& data_home,
                                          std::vector<std::string> args = {}) {
        std::vector<std::string> argv{QV_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Process>(argv, std::map<std::string, std::optional<std::string>>{
                                                   {"DISPLAY", server.display()},
                                                   {"XDG_DATA_HOME", data_home.string()},
                                                   {"QT_QPA_PLATFORM", std::nullopt},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"LSAN_OPTIONS", "suppressions=" QV_LSAN_SUPPRESSIONS}});
    }
};

#ifdef QV_SOURCE_DIR
// The program over a fresh copy of the mid-game save (bench/fixtures) in a
// user data folder of its own, its output line by line in `out`.
struct MidgameProgram {
    qv::test::TempDir home;
    const fs::path folder = home.path() / "quorvanth";
    const fs::path out = home.path() / "stdout.txt";
    std::unique_ptr<Process> game;

    static fs::path fixture() { return fs::path(QV_SOURCE_DIR) / "bench" / "fixtures" / "midgame_save.json"; }

    explicit MidgameProgram(const Server& server) {
        fs::create_directories(folder);
        fs::copy_file(fixture(), folder / "save.json");
        game.reset(new Process(start_logged(server, home.path(), out)));
    }
    std::string output() const { return read_text(out); }
};
#endif

}  // namespace x11_test
