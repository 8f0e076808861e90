// frame_probe <package root> <data folder> <picture folder>: the window frame
// on a real X server. A main window in its companion corner with a stand-in
// of the HUD's corner (a settings button and the music toggle); opens the
// settings panel above the settings button, picks "Music box" (which must be
// centred in the work area), right-clicks the music toggle (the speaker menu
// must open above it) and saves a screenshot of the screen after each step.
// Exit status 0 when every check held; each failed check prints a line.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "audio/audio.h"
#include "sim/host.h"
#include "services/settings.h"
#include "services/window_manager.h"
#include "ui/frame/window_frame_hooks.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/frame_services.h"
#include "ui/frame/main_window.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/music_window.h"
#include "ui/frame/window_context.h"
#include "view/assets.h"
#include "view/bundled_font.h"

namespace fs = std::filesystem;

namespace {

// Only ever counts up; main turns it into the exit status at the end.
int failures = 0;

// A failed check does not stop the run, so the later steps and pictures still come. Code that goes
// on to use a pointer must therefore test it again itself.
void check(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::cerr << "frame_probe: FAILED " << what << "\n";
}

// Waits with the event loop running, so that timers, repaints and the X server's replies about
// moved or newly shown windows are handled. A plain sleep would leave them all pending.
void settle(int ms) { QTest::qWait(ms); }

// Window id 0 means the whole screen, so menus that are windows of their own are in the picture
// too. The folder must exist already; main creates it.
void shoot(const fs::path& dir, const char* name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0);
    check(!shot.isNull() && shot.save(QString::fromStdString((dir / name).string())), std::string("screenshot ") + name);
}

// Meant for top-level windows, whose pos() is in screen coordinates and can be compared with
// mapToGlobal results.
QRect frame_of(QWidget* w) { return QRect(w->pos(), w->frameGeometry().size()); }

struct QuietLog final : qv::sim::LogSink {
    void info(std::string_view) override {}
    void error(std::string_view s) override { std::cerr << s << "\n"; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Closing a menu or the music box must not end the application between two steps.
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 4) {
        std::cerr << "usage: frame_probe <package root> <data folder> <picture folder>\n";
        // 2 stands for a wrong call, apart from the 1 for failed checks.
        return 2;
    }
    const fs::path root = argv[1], data = argv[2], out = argv[3];
    fs::create_directories(out);
    qv::view::Assets::set_root(root);
    qv::view::BundledFont::register_fonts(root);

    qv::sim::FakeClock clock;
    QuietLog log;
    qv::services::Settings settings(data, {}, clock, log);
    qv::audio::Audio::Deps audio_deps{settings, root};
    audio_deps.headless = true;
    qv::audio::Audio audio(audio_deps);
    qv::ui::WindowContext context;
    // The returned object is held until main ends. The context is moved away on the next line and
    // must not be used through this variable afterwards.
    const std::unique_ptr<qv::ui::MusicSource> music = qv::ui::add_frame_services(context, settings, audio, nullptr);
    qv::ui::WindowContext::set(std::move(context));

    // Declared after the settings and the audio, so it is destroyed before them.
    qv::ui::MainWindow main;
    qv::services::WindowManager::Deps deps{settings, nullptr, nullptr, &audio, nullptr, false, false, {}, {}, qv::ui::window_frame_hooks()};
    auto* wm = new qv::services::WindowManager(&main, deps);
    (void)wm;
    // The HUD's corner: its settings button and the music toggle.
    auto* corner = new QWidget(&main);
    corner->setObjectName("HudCorner");
    corner->setGeometry(0, 0, 480, 220);
    auto* settings_button = new QPushButton("⚙", corner);
    settings_button->setObjectName("SettingsButton");
    // Toggle and button stand side by side with a 4 px gap (404 + 32 = 436), inside the 480 x 220
    // corner.
    settings_button->setGeometry(440, 180, 32, 32);
    auto* toggle = new QPushButton("♪", corner);
    toggle->setObjectName("MusicToggle");
    toggle->setGeometry(404, 180, 32, 32);
    main.show();
    // The window needs its final place on the screen before button positions are turned into
    // screen coordinates.
    settle(400);
    const QRect work = qv::ui::AuxWindowLayout::work_area();
    check(!work.isEmpty(), "a work area");

    // The settings panel above the settings button.
    qv::ui::MenuRow volume;
    volume.id = "volume:master";
    volume.label = "Master volume";
    volume.range = true;
    volume.number = 0.8;
    qv::ui::MenuRow quit;
    quit.id = "quit";
    quit.label = "Quit";
    // The anchor is given in the corner's coordinates, which is what geometry() yields for a child
    // of the corner. The callback does nothing, so whatever a row sets off in this run comes from
    // elsewhere.
    qv::ui::MenuPanel* panel = qv::ui::MenuPanel::open(corner, {volume, qv::ui::MenuRow::divider(), quit},
                                                       settings_button->geometry(), [](const std::string&) {});
    settle(300);
    QWidget* menu = panel->menu_window();
    check(menu && menu->isVisible(), "the settings panel is shown");
    const QPoint anchor_top = settings_button->mapToGlobal(QPoint(0, 0));
    if (menu) {
        const QRect g = frame_of(menu);
        std::cout << "settings panel at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << "\n";
        // bottom() is the last pixel row inside the rectangle (y + height - 1), so a panel that
        // just touches the button passes: y 100 and height 50 give 149, and a button top of 150 is
        // fine.
        check(g.bottom() < anchor_top.y(), "the settings panel stands above its button");
        // right() is likewise one less than the edge, hence the + 1. One pixel of difference is
        // allowed, and a panel standing at the left end of the work area need not line up with the
        // button.
        check(std::abs(g.right() + 1 - (anchor_top.x() + settings_button->width())) <= 1 || g.left() == work.left(),
              "the settings panel's right edge is on the button's right edge");
    }
    shoot(out, "xvfb_1_settings_panel.png");

    // This row is not among those handed to open; the panel adds it itself, so its place has to be
    // looked up by id.
    int music_row = -1;
    for (int i = 0; i < static_cast<int>(panel->_rows.size()); ++i)
        if (panel->_rows[i].id == "w2:music_box") music_row = i;
    check(music_row >= 0, "the settings panel has the music box row");
    // No mouse moves here, so the hover is set by hand. update() only asks for a repaint, which
    // then happens during the wait.
    panel->_hover = music_row;
    panel->update();
    settle(100);
    panel->press_row(music_row);
    settle(400);
    qv::ui::W2MusicWindow* box = qv::ui::W2MusicWindow::find_open();
    check(box != nullptr && box->isVisible(), "the music box is open");
    if (box) {
        // Whole-number division rounds an odd remainder down: a box 301 wide in a work area 1920
        // wide starts 809 from the left. The comparison below is exact, so the rounding must match
        // the window's own.
        const QPoint expected(work.x() + (work.width() - box->width()) / 2, work.y() + (work.height() - box->height()) / 2);
        std::cout << "music box at " << box->pos().x() << "," << box->pos().y() << "\n";
        check(box->pos() == expected, "the music box is centred in the work area");
    }
    shoot(out, "xvfb_2_music_box.png");

    // Right-click on the music toggle: the speaker menu above it.
    main.activateWindow();
    settle(200);
    // Only the press is sent and no release, so the menu has to open on the press.
    QTest::mousePress(toggle, Qt::RightButton);
    settle(400);
    QWidget* speaker = nullptr;
    // The menu is a top-level window and not a child of main. The visibility test leaves out a
    // hidden window of the same name, such as one left from the settings panel.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == qv::ui::MenuPanel::WINDOW_NAME && w->isVisible()) speaker = w;
    check(speaker != nullptr, "the speaker menu is open");
    if (speaker) {
        const QRect g = frame_of(speaker);
        const QPoint toggle_top = toggle->mapToGlobal(QPoint(0, 0));
        std::cout << "speaker menu at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << "\n";
        check(g.bottom() < toggle_top.y(), "the speaker menu stands above the toggle");
        auto* p = speaker->findChild<qv::ui::MenuPanel*>("MenuPanel");
        // The size is tested before the first row is read, so an empty menu fails the check and
        // does not crash the probe.
        check(p && p->_rows.size() == 3 && p->_rows[0].id == "w2:music", "the speaker menu holds the three channels");
    }
    shoot(out, "xvfb_3_speaker_menu.png");
    // Empties the shared context while the settings and the audio still exist, since both are
    // locals of main and go away on return.
    qv::ui::WindowContext::set({});
    return failures == 0 ? 0 : 1;
}
