// The window service on the offscreen platform: restore from the settings,
// presets, drag, the mobile layout, focus and the close path with the real
// settings and save service.
#include <QMessageBox>
#include <QPushButton>

#include "app/catalogue_translator.h"
#include "app/main_loop.h"
#include "services/translations.h"
#include "desktop_support.h"

using namespace desktop_test;

namespace {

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
    EXPECT_EQ(rig.main->findChild<WindowManager*>("WindowManager"), rig.wm);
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
            qv::sim::FakeClock clock;
            qv::sim::MemoryLogSink log;
            qv::services::Settings s(rig.dir.path(), {}, clock, log);
            s.set_value(K::WINDOW_PRESET, c.preset);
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
    rig.wm->set_size_preset(SizePreset::MEDIUM, false);  // not stored
    ASSERT_TRUE(rig.settings->flush());
    rig.make_window();
    EXPECT_EQ(rig.geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::FILL);
}

TEST(WindowManager, ResizeGripPresetsAndCycling) {
    Rig rig;
    rig.start();
    rig.wm->resize_to(QSize(100, 50));
    EXPECT_EQ(rig.main->size(), QSize(420, 130));
    EXPECT_EQ(rig.settings->get_point(K::WINDOW_POSITION), (qv::services::Point2i{1428, 808}));
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);

    rig.wm->cycle_size();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::MEDIUM);
    rig.wm->bigger();
    rig.wm->bigger();
    rig.wm->bigger();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::FILL);
    rig.wm->cycle_size();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);
    rig.wm->smaller();
    EXPECT_EQ(rig.wm->size_preset(), SizePreset::SMALL);
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_PRESET), 0);
}

TEST(WindowManager, DragMovesClampedAndOnlyInCompanionMode) {
    Rig rig;
    rig.start();
    rig.wm->update_drag(QPoint(10, 10));  // no drag: nothing
    EXPECT_EQ(rig.main->pos(), QPoint(1428, 808));

    rig.wm->begin_drag(QPoint(1500, 900));
    rig.wm->update_drag(QPoint(1000, 500));
    EXPECT_EQ(rig.main->pos(), QPoint(928, 408));
    rig.wm->update_drag(QPoint(-5000, -5000));
    EXPECT_EQ(rig.main->pos(), QPoint(0, 0));
    rig.wm->end_drag();
    EXPECT_EQ(rig.settings->get_point(K::WINDOW_POSITION), (qv::services::Point2i{0, 0}));

    rig.wm->set_mode(WindowManager::Mode::WINDOWED);
    EXPECT_FALSE(rig.main->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(rig.settings->get_int(K::WINDOW_MODE), 1);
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
    rig.wm->set_size_preset(SizePreset::LARGE);
    rig.wm->resize_to(QSize(500, 500));
    rig.wm->begin_drag(QPoint(1, 1));
    EXPECT_EQ(rig.geometry(), before);
    EXPECT_FALSE(rig.wm->dragging());
    rig.main->show();
    rig.wm->refresh_passthrough();
    EXPECT_TRUE(rig.sink.calls.empty());
}

TEST(WindowManager, FocusLossWritesSettingsAndSaveAndCapsTheFrameRate) {
    Rig rig;
    rig.start();
    qv::app::MainLoop loop(*rig.sim, *rig.settings, rig.save.get());
    QObject::connect(rig.wm, &WindowManager::fps_cap_changed, &loop, &qv::app::MainLoop::set_fps_cap);
    const fs::path save_file = rig.dir / "save.json";
    rig.settings->set_value(K::UI_FX, false);
    ASSERT_TRUE(rig.settings->is_dirty());
    ASSERT_FALSE(fs::exists(save_file));

    rig.wm->on_application_state(Qt::ApplicationActive);
    EXPECT_EQ(rig.wm->fps_cap(), 30);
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
    EXPECT_EQ(loop.interval_ms(30), 33);
    EXPECT_EQ(loop.interval_ms(20), 50);
}

TEST(WindowManager, CloseStoresThePositionFlushesAndQuitsWhenTheSaveIsWritten) {
    Rig rig;
    rig.start();
    rig.main->move(600, 500);
    rig.main->show();
    rig.main->close();  // the system's close request
    EXPECT_EQ(rig.quits, 1);
    EXPECT_TRUE(rig.main->isVisible());  // the service decides, not the toolkit
    EXPECT_TRUE(fs::exists(rig.dir / "save.json"));
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::services::Settings reread(rig.dir.path(), {}, clock, log);
    EXPECT_EQ(reread.get_point(K::WINDOW_POSITION), (qv::services::Point2i{600, 500}));
    EXPECT_EQ(open_quit_dialogs(), 0);
}

TEST(WindowManager, AFailingSaveAsksOnceCancelRunsOnQuitEnds) {
    Rig rig;
    rig.start();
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

    QPointer<QMessageBox> guarded(box);
    auto* cancel = box->findChild<QPushButton*>("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(box->defaultButton(), cancel);
    cancel->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarded.isNull() || !guarded->isVisible());
    EXPECT_EQ(rig.quits, 0);
    EXPECT_EQ(open_quit_dialogs(), 0);

    rig.wm->on_close_requested();
    box = quit_dialog();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("Confirm")->click();
    EXPECT_EQ(rig.quits, 1);
}

TEST(WindowManager, SessionEndAndTerminationSaveAndQuitWithoutTheQuestion) {
    Rig rig;
    rig.start();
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
    catalogue.set_rows({{"Quit", "Beenden"}, {"Cancel", "Abbrechen"}});
    catalogue.set_language("de");
    qv::app::CatalogueTranslator german(catalogue);
    QCoreApplication::installTranslator(&german);
    fs::create_directory(rig.dir / "save.json");
    rig.wm->on_close_requested();
    QMessageBox* box = quit_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Beenden");
    EXPECT_EQ(box->findChild<QPushButton*>("Cancel")->text(), "Abbrechen");
    // A text the catalogue lacks stays English.
    EXPECT_TRUE(box->text().startsWith("Your progress could not be saved"));
    QCoreApplication::removeTranslator(&german);
}

}  // namespace
