// Auxiliary windows: non-modal, stacked, closed from the top with Esc; the
// speaker menu of every "MusicToggle" button.
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop_support.h"
#include "ui/frame/window_scroll.h"

using namespace desktop_test;

namespace {

// Hides itself on a close request instead of closing.
class SelfHiding : public QWidget {
protected:
    // Ignoring the event makes close() return false and stops Qt from going on with the close, so
    // a WA_DeleteOnClose window would not be deleted either. hide() then makes the window vanish,
    // leaving a live but hidden widget.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        hide();
    }
};

// Returns the event's accepted flag after delivery, which the tests read as "Esc was consumed".
// sendEvent delivers before it returns, so callers can check visibility on the next line without
// running the event loop.
bool press_esc(QWidget* target, bool repeat = false) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(target, &e);
    return e.isAccepted();
}

TEST(AuxWindows, EscClosesTheNewestFirstAndAThirdIsNotConsumed) {
    Rig rig;
    rig.start();
    rig.main->show();
    // Declared after the rig, so both windows are destroyed before it, while the window manager
    // still exists.
    QWidget a, b;
    a.show();
    b.show();
    QApplication::processEvents();
    // The stack runs from bottom to top: b, shown last, stands at the back and is the first one
    // Esc closes.
    EXPECT_EQ(rig.wm->w2_window_stack(), (std::vector<QWidget*>{&a, &b}));

    EXPECT_FALSE(press_esc(rig.main.get(), true));  // a key repeat does nothing
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(press_esc(rig.main.get()));
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(press_esc(rig.main.get()));
    EXPECT_FALSE(a.isVisible());
    // Both windows are hidden by now, so nothing is left to close and the key stays unaccepted.
    EXPECT_FALSE(press_esc(rig.main.get()));

    // Shown again: raised to the top.
    b.show();
    a.show();
    // No events are processed since the two show() calls, so the order has to change during show()
    // itself.
    EXPECT_EQ(rig.wm->w2_window_stack(), (std::vector<QWidget*>{&b, &a}));
}

TEST(AuxWindows, ASelfHidingWindowStaysStackedAndIsSkippedWhileHidden) {
    Rig rig;
    rig.start();
    QWidget below;
    SelfHiding top;
    below.show();
    top.show();
    EXPECT_TRUE(rig.wm->close_top_window());
    EXPECT_FALSE(top.isVisible());
    // The hidden window still counts, so the size stays 2. The next call must therefore pass over
    // it and reach the visible one below.
    EXPECT_EQ(rig.wm->w2_window_stack().size(), 2u);
    EXPECT_TRUE(rig.wm->close_top_window());
    EXPECT_FALSE(below.isVisible());
    EXPECT_FALSE(rig.wm->close_top_window());
}

TEST(AuxWindows, AClosedAndDeletedWindowLeavesTheStack) {
    Rig rig;
    rig.start();
    // On the heap because WA_DeleteOnClose makes Qt delete the widget; a local object would be
    // destroyed twice.
    auto* gone = new QWidget;
    gone->setAttribute(Qt::WA_DeleteOnClose);
    gone->show();
    EXPECT_TRUE(rig.wm->close_top_window());
    // Qt deletes a closed window through a deferred event. Sending it here runs the destructor
    // now, so the pointer must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.wm->w2_window_stack().empty());
}

TEST(AuxWindows, WindowsAreMadeNonModalAndFreedOfTheirParentWindow) {
    Rig rig;
    rig.start();
    rig.main->show();
    auto* dialog = new QDialog(rig.main.get());
    dialog->setModal(true);
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    // An assertion, not an expectation, because the next line dereferences the handle.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), nullptr);
    // Not one of the game's own windows: made non-modal, but not wrapped.
    EXPECT_FALSE(dialog->property(qv::ui::W2WindowScroll::INSTALLED).toBool());
}

TEST(AuxWindows, OwnWindowsGetAScrollingColumnOnce) {
    QWidget own;
    own.setProperty(qv::ui::W2WindowScroll::KIND, "roster_window");
    auto* column = new QVBoxLayout(&own);
    auto* first = new QPushButton("1");
    column->addWidget(first);
    column->addWidget(new QPushButton("2"));
    EXPECT_TRUE(qv::ui::W2WindowScroll::install(&own));
    EXPECT_NE(own.findChild<QWidget*>("W2WindowScroll"), nullptr);
    EXPECT_NE(first->parentWidget(), &own);
    // The window still carries its kind, but a second call must refuse, or the column would be
    // wrapped twice.
    EXPECT_FALSE(qv::ui::W2WindowScroll::install(&own));

    // Has the kind but only one entry in its layout, which is not enough to be wrapped.
    QWidget single;
    single.setProperty(qv::ui::W2WindowScroll::KIND, "roster_window");
    (new QVBoxLayout(&single))->addWidget(new QPushButton("only"));
    EXPECT_FALSE(qv::ui::W2WindowScroll::install(&single));

    // The opposite case: two entries, but no kind property.
    QWidget foreign;
    auto* two = new QVBoxLayout(&foreign);
    two->addWidget(new QPushButton("a"));
    two->addWidget(new QPushButton("b"));
    EXPECT_FALSE(qv::ui::W2WindowScroll::install(&foreign));
}

// Finds the panel through its visible top-level window. The visibility test matters because a
// closed menu's window can outlive its closing; with none open the result is null.
qv::ui::MenuPanel* open_panel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == qv::ui::MenuPanel::WINDOW_NAME && w->isVisible())
            if (auto* p = w->findChild<qv::ui::MenuPanel*>("MenuPanel")) return p;
    return nullptr;
}

TEST(AuxWindows, TheSpeakerMenuFlipsAChannelAndItsMark) {
    Rig rig;
    rig.start();
    rig.main->show();
    auto* speaker = new QPushButton("♪", rig.main.get());
    speaker->setObjectName("MusicToggle");
    speaker->setGeometry(400, 180, 30, 30);
    speaker->show();
    QApplication::processEvents();  // wired one frame later
    EXPECT_TRUE(speaker->property(WindowManager::SPEAKER_MARK).toBool());
    EXPECT_TRUE(rig.wm->w2_window_stack().empty());  // the button is no window

    QTest::mousePress(speaker, Qt::RightButton);
    qv::ui::MenuPanel* panel = open_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->rows().size(), 3u);  // a plain menu: no extra rows
    EXPECT_EQ(panel->rows()[0].id, "w2:music");
    EXPECT_EQ(panel->rows()[1].label, "Sound effects");
    EXPECT_EQ(panel->rows()[2].hint, "Turns interface click sounds on or off");
    EXPECT_EQ(panel->rows()[0].checked, true);

    panel->press_row(0);
    EXPECT_FALSE(rig.audio->channel_enabled("music"));
    EXPECT_TRUE(rig.audio->channel_enabled("sfx"));
    EXPECT_EQ(open_panel(), panel);  // stays open
    EXPECT_EQ(panel->rows()[0].checked, false);
    // A second Settings object reads the same folder, so this checks that the flipped switch
    // reached the disk and not just the running settings.
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    EXPECT_FALSE(qv::services::Settings(rig.dir.path(), {}, clock, log).get_bool(K::AUDIO_MUSIC_ON));

    panel->press_row(0);
    EXPECT_TRUE(rig.audio->channel_enabled("music"));
    EXPECT_EQ(panel->rows()[0].checked, true);

    // A left click opens nothing.
    panel->_close();
    // The menu from the right click had to be closed first, or open_panel() would still find it.
    QTest::mousePress(speaker, Qt::LeftButton);
    EXPECT_EQ(open_panel(), nullptr);
}

TEST(AuxWindows, OpeningTheSameMenuAtTheSameAnchorClosesIt) {
    QWidget parent;
    parent.show();
    qv::ui::MenuRows rows(1);
    rows[0].id = "a";
    rows[0].label = "A";
    std::vector<std::string> picked;
    auto* panel = qv::ui::MenuPanel::open(&parent, rows, QRect(0, 0, 10, 10),
                                          [&](const std::string& id) { picked.push_back(id); });
    ASSERT_NE(panel, nullptr);
    // A QPointer turns null if closing deletes the window, so the later checks accept both a
    // deleted and a merely hidden one.
    QPointer<QWidget> window = panel->menu_window();
    EXPECT_TRUE(window->isVisible());
    // Same parent, rows and anchor as the open menu: the call closes that menu and returns a
    // hidden panel carrying TAG_CLOSED, not null. Callers must read the tag to tell the two
    // outcomes apart.
    qv::ui::MenuPanel* marker = qv::ui::MenuPanel::open(&parent, rows, QRect(0, 0, 10, 10), {});
    EXPECT_TRUE(marker->property(qv::ui::MenuPanel::TAG_CLOSED).toBool());
    EXPECT_FALSE(marker->isVisible());
    EXPECT_TRUE(window.isNull() || !window->isVisible());

    // With the menu closed, the same call opens it again.
    panel = qv::ui::MenuPanel::open(&parent, rows, QRect(0, 0, 10, 10), [&](const std::string& id) { picked.push_back(id); });
    window = panel->menu_window();
    panel->press_row(0);  // a row without a check mark closes the panel
    // Exactly one entry: neither opening nor the closing call in between reported a pick.
    EXPECT_EQ(picked, std::vector<std::string>{"a"});
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

}  // namespace
