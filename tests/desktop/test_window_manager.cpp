// The window service on the offscreen platform: restore from the settings,
// presets, maximising and minimising, drag, the mobile layout and its scaled
// canvas, focus, the close path and the session end with the real settings
// and save service.
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "ui/frame/catalogue_translator.h"
#include "app/main_loop.h"
#include "services/translations.h"
#include "ui/frame/mobile_canvas.h"
#include "desktop_support.h"

using namespace desktop_test;

namespace {

// Finds the visible dialog by its object name, or returns null when there is none. Hidden dialogs
// still waiting for deletion are skipped. More than one is recorded as a failure, but the test
// goes on with the last one found.
QMessageBox* quit_dialog() {
    QMessageBox* found = nullptr;
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "SpeichernFehlgeschlagen" && w->isVisible()) {
            found = qobject_cast<QMessageBox*>(w);
            ++n;
        }
    }
    EXPECT_LE(n, 1);
    return found;
}

// Counts without an expectation of its own, so that a test can ask for exactly 0 or 1.
int open_quit_dialogs() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "SpeichernFehlgeschlagen" && w->isVisible()) ++n;
    return n;
}

TEST(WindowManager, FirstStartIsTheSmallCompanionWindowInTheCorner) {
    Rig rig;
    rig.start();
    EXPECT_EQ(rig.wm->objectName(), "WindowManager");
    // The service is found as a child of the main window, so Qt destroys it together with that
    // window.
    EXPECT_EQ(rig.main->findChild<WindowManager*>("WindowManager"), rig.wm);
    // Without a stored position the small preset goes to the corner with its 12 px margin: 1920 -
    // 480 - 12 and 1040 - 220 - 12.
    EXPECT_EQ(rig.geometry(), QRect(1428, 808, 480, 220));
    EXPECT_EQ(rig.wm->mode(), WindowManager::Mode::COMPANION);
    EXPECT_TRUE(rig.main->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(rig.main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(rig.main->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(rig.main->minimumSize(), QSize(420, 130));
}

TEST(WindowManager, RestoreTakesPresetPositionAndAlwaysOnTopButNeverTheMode) {
    struct Case {
        const char* name;
        int64_t preset;
        std::optional<qv::services::Point2i> position;
        QRect expected;
    };
    // The far-off position lands at 1920 - 480 = 1440 and 1040 - 220 = 820. Clamping goes right up
    // to the edges, without the 12 px margin of the default corner at (1428, 808).
    const Case cases[] = {
        {"preset 7 gives small", 7, std::nullopt, QRect(1428, 808, 480, 220)},
        {"medium centred", 1, std::nullopt, QRect(550, 330, 820, 380)},
        {"stored position kept", 0, qv::services::Point2i{300, 400}, QRect(300, 400, 480, 220)},
        {"far-off position comes back inside", 0, qv::services::Point2i{40000, 40000}, QRect(1440, 820, 480, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        {
            // A separate settings object writes the file into the rig's folder before the rig
            // starts. It has to be flushed and gone by then, because the window reads its stored
            // values during the start.
            qv::sim::FakeClock clock;
            qv::sim::MemoryLogSink log;
            qv::services::Settings s(rig.dir.path(), {}, clock, log);
            s.set_value(K::WINDOW_PRESET, c.preset);
            // 1 is the number stored for WINDOWED; the start below must still come up in
            // COMPANION.
            s.set_value(K::WINDOW_MODE, int64_t{1});
            s.set_value(K::WINDOW_ALWAYS_ON_TOP, false);
            if (c.position) s.set_value(K::WINDOW_POSITION, *c.position);
            ASSERT_TRUE(s.flush());
        }
        rig.start();
        EXPECT_EQ(rig.geometry(), c.expected);
        EXPECT_EQ(rig.wm->mode(), WindowManager::Mode::COMPANION);
        EXPECT_FALSE(rig.wm->always_on_top());
        EXPECT_FALSE(rig.main->windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

TEST(WindowManager, AStoredPositionOnAScreenAtNegativeXOpensThere) {
    Rig rig;
    rig.screens = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                   {QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1000)}};
    {
        qv::sim::FakeClock clock;
        qv::sim::MemoryLogSink log;
        qv::services::Settings s(rig.dir.path(), {}, clock, log);
        // With 480 x 220 the window's centre is (-760, 610), which lies on the left screen, so
        // nothing is pulled back to the first one.
        s.set_value(K::WINDOW_POSITION, qv::services::Point2i{-1000, 500});
        ASSERT_TRUE(s.flush());
    }
    rig.start();
    EXPECT_EQ(rig.geometry(), QRect(-1000, 500, 480, 220));
}

TEST(WindowManager, FillCoversTheWorkAreaAndTheNextStartRestoresWhatWasStored) {
    Rig rig;
    rig.start();
    rig.wm->set_size_preset(SizePreset::FILL);
    EXPECT_EQ(rig.geometry(), QRect(0, 0, 1920, 1040));
    // The false applies the preset without storing it, so the settings still hold FILL from the
    // step before.
    rig.wm->set_size_preset(SizePreset::MEDIUM, false);  // not stored
    ASSERT_TRUE(rig.settings->flush());
    // Builds the window anew over the same settings, as a next start would.
    rig.make_window();
    EXPECT_EQ(rig.geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::FILL);
}

TEST(WindowManager, ResizeGripPresetsAndCycling) {
    Rig rig;
    rig.start();
    rig.wm->resize_to(QSize(100, 50));
    // The wanted 100 x 50 is raised to the minimum size. The position is stored even though it did
    // not change, and the preset stays SMALL although the window no longer has that preset's size.
    EXPECT_EQ(rig.main->size(), QSize(420, 130));
    EXPECT_EQ(rig.settings->get_point(K::WINDOW_POSITION), (qv::services::Point2i{1428, 808}));
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);

    rig.wm->cycle_size();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::MEDIUM);
    // Starting at MEDIUM, three steps give LARGE, FILL and again FILL: bigger() stops at the end,
    // while cycle_size() below wraps round to SMALL.
    rig.wm->bigger();
    rig.wm->bigger();
    rig.wm->bigger();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::FILL);
    rig.wm->cycle_size();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);
    // smaller() stops at SMALL in the same way and does not wrap to FILL.
    rig.wm->smaller();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_PRESET), 0);
}

TEST(WindowManager, DragMovesClampedAndOnlyInCompanionMode) {
    Rig rig;
    rig.start();
    rig.wm->update_drag(QPoint(10, 10));  // no drag: nothing
    EXPECT_EQ(rig.main->pos(), QPoint(1428, 808));

    // The press is 72 px right of and 92 px below the window's corner at (1428, 808). That
    // distance is kept during the drag, so the pointer at (1000, 500) puts the corner at (928,
    // 408).
    rig.wm->begin_drag(QPoint(1500, 900));
    rig.wm->update_drag(QPoint(1000, 500));
    EXPECT_EQ(rig.main->pos(), QPoint(928, 408));
    rig.wm->update_drag(QPoint(-5000, -5000));
    EXPECT_EQ(rig.main->pos(), QPoint(0, 0));
    rig.wm->end_drag();
    // The stored position is the clamped one, not the place the pointer asked for.
    EXPECT_EQ(rig.settings->get_point(K::WINDOW_POSITION), (qv::services::Point2i{0, 0}));

    rig.wm->set_mode(WindowManager::Mode::WINDOWED);
    EXPECT_FALSE(rig.main->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_MODE), 1);
    // In windowed mode the start of a drag is ignored, so no drag state is left behind.
    rig.wm->begin_drag(QPoint(10, 10));
    EXPECT_FALSE(rig.wm->dragging());
}

TEST(WindowManager, MobileOnTheDesktopIsAFramedOpaqueWindowThatIgnoresPresets) {
    Rig rig;
    rig.args = {"--mobile"};
    rig.start(true);
    EXPECT_TRUE(rig.wm->is_mobile());
    EXPECT_EQ(rig.main->size(), QSize(1200, 540));
    EXPECT_FALSE(rig.main->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(rig.main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(rig.main->testAttribute(Qt::WA_TranslucentBackground));
    const QRect before = rig.geometry();
    // All three calls are refused without an error in the mobile layout; the geometry and the drag
    // state are compared afterwards.
    rig.wm->set_size_preset(SizePreset::LARGE);
    rig.wm->resize_to(QSize(500, 500));
    rig.wm->begin_drag(QPoint(1, 1));
    EXPECT_EQ(rig.geometry(), before);
    EXPECT_FALSE(rig.wm->dragging());
    rig.main->show();
    // Refreshing must not hand anything to the sink here, even with the window shown.
    rig.wm->refresh_passthrough();
    EXPECT_TRUE(rig.sink.calls.empty());
}

TEST(WindowManager, FocusLossWritesSettingsAndSaveAndCapsTheFrameRate) {
    Rig rig;
    rig.start();
    qv::app::MainLoop loop(*rig.sim, *rig.settings, rig.save.get());
    // The service only announces the cap; the loop learns of it through this connection, and this
    // is why both values are checked below.
    QObject::connect(rig.wm, &WindowManager::fps_cap_changed, &loop, &qv::app::MainLoop::set_fps_cap);
    const fs::path save_file = rig.dir / "save.json";
    // Makes the settings dirty and proves that no save exists yet, so the later checks can only
    // pass if the focus loss did the writing.
    rig.settings->set_value(K::UI_FX, false);
    ASSERT_TRUE(rig.settings->is_dirty());
    ASSERT_FALSE(fs::exists(save_file));

    rig.wm->on_application_state(Qt::ApplicationActive);
    EXPECT_EQ(rig.wm->fps_cap(), 30);
    // A drag is left open on purpose: the release may never arrive once the focus is gone, so
    // losing it has to end the drag.
    rig.wm->begin_drag(QPoint(1500, 900));
    rig.wm->on_application_state(Qt::ApplicationInactive);
    EXPECT_EQ(rig.wm->fps_cap(), 20);
    EXPECT_EQ(loop.fps_cap(), 20);
    EXPECT_FALSE(rig.wm->dragging());
    EXPECT_FALSE(rig.settings->is_dirty());
    EXPECT_TRUE(fs::exists(save_file));
    EXPECT_TRUE(fs::exists(rig.dir / "settings.cfg"));

    rig.wm->on_application_state(Qt::ApplicationActive);
    EXPECT_EQ(rig.wm->fps_cap(), 30);
    EXPECT_EQ(loop.fps_cap(), 30);
    // The interval is in whole milliseconds: 1000 / 30 is cut to 33, and 1000 / 20 is 50.
    EXPECT_EQ(loop.interval_ms(30), 33);
    EXPECT_EQ(loop.interval_ms(20), 50);
}

TEST(WindowManager, CloseStoresThePositionFlushesAndQuitsWhenTheSaveIsWritten) {
    Rig rig;
    rig.start();
    // Moves the widget directly, past the service, so nothing has stored this position before the
    // close request does.
    rig.main->move(600, 500);
    rig.main->show();
    rig.main->close();  // the system's close request
    EXPECT_EQ(rig.quits, 1);
    EXPECT_TRUE(rig.main->isVisible());  // the service decides, not the toolkit
    EXPECT_TRUE(fs::exists(rig.dir / "save.json"));
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    // Reads the folder with a fresh object: the rig's own settings would also return a value that
    // never reached the disk.
    qv::services::Settings reread(rig.dir.path(), {}, clock, log);
    EXPECT_EQ(reread.get_point(K::WINDOW_POSITION), (qv::services::Point2i{600, 500}));
    EXPECT_EQ(open_quit_dialogs(), 0);
}

TEST(WindowManager, AFailingSaveAsksOnceCancelRunsOnQuitEnds) {
    Rig rig;
    rig.start();
    // A folder with the save's name makes the write fail without changing any file permissions.
    fs::create_directory(rig.dir / "save.json");  // the save cannot replace a folder
    rig.main->show();

    rig.wm->on_close_requested();
    EXPECT_EQ(rig.quits, 0);
    QMessageBox* box = quit_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Quit");
    EXPECT_EQ(box->text(), "Your progress could not be saved (disk full or file locked). Quit anyway and lose "
                           "unsaved progress?");
    rig.wm->on_close_requested();  // a second close adds none
    EXPECT_EQ(open_quit_dialogs(), 1);
    EXPECT_EQ(quit_dialog(), box);

    // Cancel may delete the dialog, so the plain pointer must not be used after the click. The
    // guarded pointer turns null when that happens.
    QPointer<QMessageBox> guarded(box);
    auto* cancel = box->findChild<QPushButton*>("Cancel");
    ASSERT_NE(cancel, nullptr);
    // Cancel is the default button, so pressing Enter does not throw away progress.
    EXPECT_EQ(box->defaultButton(), cancel);
    cancel->click();
    QApplication::processEvents();
    // processEvents() alone leaves deleteLater() requests pending when no event loop is running,
    // so they are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarded.isNull() || !guarded->isVisible());
    EXPECT_EQ(rig.quits, 0);
    EXPECT_EQ(open_quit_dialogs(), 0);

    // Cancelling does not settle the matter for good: the next close request tries again and asks
    // again.
    rig.wm->on_close_requested();
    box = quit_dialog();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("Confirm")->click();
    // Confirm quits although the save still cannot be written.
    EXPECT_EQ(rig.quits, 1);
}

TEST(WindowManager, SessionEndAndTerminationSaveAndQuitWithoutTheQuestion) {
    Rig rig;
    rig.start();
    // The save fails here too, yet this path quits at once and opens no dialog.
    fs::create_directory(rig.dir / "save.json");
    rig.wm->close_without_question();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(open_quit_dialogs(), 0);
}

TEST(WindowManager, TranslatedQuitQuestionInGerman) {
    // The dialog's texts go through the installed translator.
    Rig rig;
    rig.start();
    qv::services::Translations catalogue;
    // The catalogue holds just these two rows; the long question is left out to test the fallback.
    catalogue.set_rows({{"Quit", "Beenden"}, {"Cancel", "Abbrechen"}});
    catalogue.set_language("de");
    qv::ui::CatalogueTranslator german(catalogue);
    QCoreApplication::installTranslator(&german);
    fs::create_directory(rig.dir / "save.json");
    rig.wm->on_close_requested();
    QMessageBox* box = quit_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Beenden");
    EXPECT_EQ(box->findChild<QPushButton*>("Cancel")->text(), "Abbrechen");
    // A text the catalogue lacks stays English.
    EXPECT_TRUE(box->text().startsWith("Your progress could not be saved"));
    // The application does not own an installed translator, so it is taken out before the local
    // object ends; later tests expect English texts.
    QCoreApplication::removeTranslator(&german);
}

TEST(WindowManager, MaximizeRestoreAndMinimizeFollowTheMode) {
    Rig rig;
    rig.start();
    rig.main->show();
    // Companion mode: maximising is the fill preset, stored; restore applies
    // the current preset again.
    rig.wm->maximize();
    QApplication::processEvents();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::FILL);
    EXPECT_EQ(rig.geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_PRESET), 3);
    // Filling the work area in companion mode is plain geometry, and the system's maximised state
    // stays unset.
    EXPECT_FALSE(rig.main->windowState() & Qt::WindowMaximized);

    // Windowed mode: the system's maximised state, the preset untouched;
    // restore leaves it and places the preset again.
    rig.wm->set_size_preset(SizePreset::MEDIUM);
    rig.wm->set_mode(WindowManager::Mode::WINDOWED);
    // Changing the window flags hides a Qt widget, so the window has to be shown again after the
    // mode switch.
    rig.main->show();
    rig.wm->maximize();
    QApplication::processEvents();
    EXPECT_TRUE(rig.main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::MEDIUM);
    rig.wm->restore();
    QApplication::processEvents();
    EXPECT_FALSE(rig.main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // The medium preset is centred again: (1920 - 820) / 2 = 550 and (1040 - 380) / 2 = 330.
    EXPECT_EQ(rig.geometry(), QRect(550, 330, 820, 380));

    // Minimising stores the position first; restore brings the window back.
    rig.main->move(300, 200);
    rig.wm->minimize_to_taskbar();
    QApplication::processEvents();
    EXPECT_TRUE(rig.main->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(rig.settings->get_point(K::WINDOW_POSITION), (qv::services::Point2i{300, 200}));
    rig.wm->restore();
    QApplication::processEvents();
    EXPECT_FALSE(rig.main->windowState() & Qt::WindowMinimized);
    // Restoring places the preset and not the position stored a moment ago: the window returns to
    // (550, 330) instead of (300, 200).
    EXPECT_EQ(rig.geometry(), QRect(550, 330, 820, 380));
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_PRESET), 1);
}

// The desktop session ends: everything is written at once, with no question
// even when the save fails, and the program does not quit by itself (the
// session may still be cancelled).
TEST(WindowManager, SessionEndWritesEverythingWithoutQuestionOrQuit) {
    Rig rig;
    rig.start();
    rig.main->show();
    rig.main->move(200, 300);
    rig.wm->on_session_end();
    // Unlike close_without_question(), this call leaves the quit count at 0.
    EXPECT_EQ(rig.quits, 0);
    EXPECT_EQ(open_quit_dialogs(), 0);
    EXPECT_TRUE(fs::exists(rig.dir / "settings.cfg"));
    EXPECT_TRUE(fs::is_regular_file(rig.dir / "save.json"));
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::services::Settings reread(rig.dir.path(), {}, clock, log);
    // The position was set by a direct move, so finding it in the file shows that the session end
    // both stored and flushed it.
    EXPECT_EQ(reread.get_point(K::WINDOW_POSITION), (qv::services::Point2i{200, 300}));

    // The first call left a regular file, which has to go before a folder of that name can be
    // created. The second call then runs into a failing save.
    fs::remove(rig.dir / "save.json");
    fs::create_directory(rig.dir / "save.json");
    rig.wm->on_session_end();
    EXPECT_EQ(rig.quits, 0);
    EXPECT_EQ(open_quit_dialogs(), 0);
}

TEST(MobileCanvas, TheCanvasFitsTheWindowKeepingItsProportions) {
    struct Case {
        QSize window;
        QRectF expected;
    };
    // The smaller of the two ratios sets the scale, and the spare room is split evenly. For 1200 x
    // 540 it is min(1.5, 1.35) = 1.35, giving 1080 x 540 with (1200 - 1080) / 2 = 60 on each side.
    // For 400 x 400 it is 0.5, which leaves 100 above and below. An empty window gives an empty
    // rectangle.
    const Case cases[] = {
        {QSize(1200, 540), QRectF(60, 0, 1080, 540)},  // the desktop's --mobile window
        {QSize(800, 400), QRectF(0, 0, 800, 400)},
        {QSize(400, 400), QRectF(0, 100, 400, 200)},
        {QSize(2400, 1080), QRectF(120, 0, 2160, 1080)},
        {QSize(0, 0), QRectF()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::ui::MobileCanvas::fitted(QSize(800, 400), c.window), c.expected)
            << c.window.width() << " x " << c.window.height();
    }
}

namespace {

// Content that draws a frame with a cross and remembers where it was pressed.
class ProbeContent : public QWidget {
public:
    // (-1, -1) lies outside the widget and stands for "not pressed yet".
    QPoint pressed{-1, -1};

protected:
    // The event's position is local to this widget, so it shows what is left after the view has
    // undone the scaling and the bands.
    void mousePressEvent(QMouseEvent* e) override { pressed = e->position().toPoint(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 120, 60));
        p.setPen(QPen(Qt::white, 4));
        p.drawRect(rect().adjusted(2, 2, -2, -2));
        p.drawLine(rect().topLeft(), rect().bottomRight());
        p.drawLine(rect().bottomLeft(), rect().topRight());
    }
};

}  // namespace

TEST(WindowManager, MobileContentIsLaidOutForTheCanvasAndScaledToTheWindow) {
    Rig rig;
    rig.args = {"--mobile"};
    rig.start(true);
    auto* probe = new ProbeContent;
    rig.main->set_content(probe);
    rig.main->show();
    QApplication::processEvents();
    ASSERT_EQ(rig.main->size(), QSize(1200, 540));
    EXPECT_EQ(rig.main->content(), probe);
    EXPECT_EQ(probe->size(), QSize(800, 400));  // laid out for the canvas, not the window
    qv::ui::MobileCanvas* canvas = rig.main->canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->geometry(), rig.main->rect());
    EXPECT_DOUBLE_EQ(canvas->transform().m11(), 1.35);
    EXPECT_DOUBLE_EQ(canvas->transform().m22(), 1.35);

    // Clicks reach the content in canvas coordinates.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(600, 270));
    // The band and the scale are taken out again: (600 - 60) / 1.35 = 400 and 270 / 1.35 = 200.
    EXPECT_EQ(probe->pressed, QPoint(400, 200));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(60 + 135, 135));
    // The click is 135 px into the picture on both axes, and 135 / 1.35 = 100.
    EXPECT_EQ(probe->pressed, QPoint(100, 100));

    // The picture: the canvas scaled to 1080 x 540 in the middle, bands of the
    // background colour left and right.
    const QImage shot = rig.main->grab().toImage();
    // QImage::save() does not create missing folders.
    fs::create_directories(QV_RENDER_DIR);
    shot.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / "mobile_canvas_1200x540.png").string()));
    const QRgb band = QColor::fromRgbF(0.05f, 0.05f, 0.07f).rgb();
    // The bands cover x = 0 to 59 and x = 1140 to 1199, so both sample points lie well inside
    // them.
    EXPECT_EQ(shot.pixel(30, 270), band);
    EXPECT_EQ(shot.pixel(1170, 270), band);
    // This point maps to about (178, 74) on the canvas, where the diagonal runs at y = 89. The 4
    // px line stays clear of it, so the plain fill colour is read.
    EXPECT_EQ(shot.pixel(300, 100), QColor(40, 120, 60).rgb());

    // A larger window scales the same canvas further.
    rig.main->resize(1600, 800);
    QApplication::processEvents();
    EXPECT_EQ(probe->size(), QSize(800, 400));
    // Both ratios are 2 here, 1600 / 800 and 800 / 400, while the content keeps its 800 x 400
    // layout.
    EXPECT_DOUBLE_EQ(canvas->transform().m11(), 2.0);
}


}  // namespace
