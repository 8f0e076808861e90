// The scroll wrapper (column search, wrapping once, the nested-scroll pass,
// the wheel hand-off) and the flow layout.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "frame_support.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/window_scroll.h"

using namespace frame_test;
using qv::ui::W2WindowScroll;
using qv::ui::W2WindowScrollDriver;

namespace {

// The kind is stored as a dynamic property, and install reads it from there: a window of kind
// "registration_dialog" is turned down further below although it has two entries. The widget has
// no parent, so most tests put it straight into a unique_ptr.
QWidget* own_window(const char* kind = "roster_window") {
    auto* w = new QWidget;
    w->setProperty(W2WindowScroll::KIND, kind);
    return w;
}

// Sends one wheel turn to the middle of the target. The pixel delta stays empty, so a handler has
// to work from the angle delta: 120 is one notch, a positive value is up and a negative one down.
// sendEvent returns only after the event was handled, so the tests can read the scroll bars on the
// next line.
void send_wheel(QWidget* target, int dy) {
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

TEST(W2WindowScroll, TheBestColumnIsWrappedOnce) {
    std::unique_ptr<QWidget> window(own_window());
    auto* top = new QVBoxLayout(window.get());
    top->addWidget(new QLabel("header"));
    // A nested column with more children scores higher than the top one.
    auto* inner = new QVBoxLayout;
    // Four buttons against two entries in the top column (the label and this nested layout).
    for (int i = 0; i < 4; ++i) inner->addWidget(new QPushButton(QString::number(i)));
    top->addLayout(inner);
    EXPECT_EQ(W2WindowScroll::find_column(window.get()), inner);

    EXPECT_TRUE(W2WindowScroll::install(window.get()));
    auto* outer = window->findChild<QScrollArea*>("W2WindowScroll");
    ASSERT_NE(outer, nullptr);
    // The header keeps index 0, so it stays above the scroll area and does not scroll away.
    EXPECT_EQ(top->indexOf(outer), 1);  // in the column's place
    // The layout itself moves onto the scroll area's content widget. It is not rebuilt, so a
    // pointer to it, like the one held here, stays good after install.
    EXPECT_EQ(inner->parentWidget(), outer->widget());
    EXPECT_EQ(outer->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_NE(window->findChild<W2WindowScrollDriver*>("W2WindowScrollDriver"), nullptr);
    EXPECT_TRUE(window->property(W2WindowScroll::INSTALLED).toBool());

    // A second install changes nothing.
    EXPECT_FALSE(W2WindowScroll::install(window.get()));
    // findChildren searches the whole tree, so a count of one also rules out a second wrapper
    // inside the first.
    EXPECT_EQ(window->findChildren<QScrollArea*>("W2WindowScroll").size(), 1);
}

// A false result from install means only that nothing was wrapped. The window may still have been
// changed, since its modality is reset in any case.
TEST(W2WindowScroll, WindowsThatAreDeclinedStillBecomeNonModal) {
    std::unique_ptr<QWidget> single(own_window());
    (new QVBoxLayout(single.get()))->addWidget(new QPushButton("only"));
    // Set before install, otherwise the check for NonModal would hold without install doing
    // anything.
    single->setWindowModality(Qt::ApplicationModal);
    EXPECT_FALSE(W2WindowScroll::install(single.get()));
    EXPECT_EQ(single->windowModality(), Qt::NonModal);

    // Two entries are enough for the journal window in the next test, so here the kind decides and
    // not the size of the column.
    std::unique_ptr<QWidget> dialog(own_window("registration_dialog"));
    auto* two = new QVBoxLayout(dialog.get());
    two->addWidget(new QPushButton("a"));
    two->addWidget(new QPushButton("b"));
    EXPECT_FALSE(W2WindowScroll::install(dialog.get()));

    // Columns inside a scroll area are not searched.
    std::unique_ptr<QWidget> scrolled(own_window());
    auto* area = new QScrollArea;
    auto* content = new QWidget;
    auto* deep = new QVBoxLayout(content);
    deep->addWidget(new QLabel("1"));
    deep->addWidget(new QLabel("2"));
    area->setWidget(content);
    (new QVBoxLayout(scrolled.get()))->addWidget(area);
    // A count of 1 identifies the outer column, whose single entry is the scroll area. A search
    // that went into the area would return the column with two labels.
    EXPECT_EQ(W2WindowScroll::find_column(scrolled.get())->count(), 1);
    EXPECT_FALSE(W2WindowScroll::install(scrolled.get()));
    EXPECT_FALSE(W2WindowScroll::install(nullptr));
}

// Nothing here calls install. The wrapper has to come from the running rig while processEvents
// works off the events that follow show().
TEST(W2WindowScroll, TheWindowServiceWrapsNewWindowsAtTheEndOfTheFrame) {
    Rig rig;
    rig.start();
    auto* window = own_window("journal_window");
    auto* column = new QVBoxLayout(window);
    column->addWidget(new QLabel("a"));
    column->addWidget(new QLabel("b"));
    window->show();
    QApplication::processEvents();
    EXPECT_NE(window->findChild<QScrollArea*>("W2WindowScroll"), nullptr);
}

TEST(W2WindowScroll, NestedAreasAreSwitchedOffAndOnlyGrow) {
    std::unique_ptr<QWidget> window(own_window());
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(new QLabel("top"));
    auto* nested = new QScrollArea;
    auto* tall = new QWidget;
    // The minimum height stands in for tall content, so the expected height does not depend on
    // fonts or style.
    tall->setMinimumHeight(420);
    nested->setWidget(tall);
    column->addWidget(nested);
    ASSERT_TRUE(W2WindowScroll::install(window.get()));
    auto* driver = window->findChild<W2WindowScrollDriver*>("W2WindowScrollDriver");
    // Run by hand so that the result is there at once and does not hang on the timer, which is
    // tested at the end.
    driver->_pass();
    EXPECT_EQ(nested->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const int grown = nested->minimumHeight();
    EXPECT_GE(grown, 420);

    // The window switches it back on and its content shrinks: off again, no shrink.
    nested->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A fresh measurement would now give a smaller height. The unchanged minimum below shows that
    // the pass keeps the largest height it has set; without that rule the window would jump each
    // time a list got shorter.
    tall->setMinimumHeight(100);
    driver->_pass();
    EXPECT_EQ(nested->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(nested->minimumHeight(), grown);

    // Also by its own timer within 0.1 s.
    nested->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // qWait keeps the event loop running, which a plain sleep would not, so the driver's timer can
    // fire. The extra 60 ms are slack for a late timer.
    QTest::qWait(W2WindowScroll::PASS_MS + 60);
    EXPECT_EQ(nested->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// An area marked as scrolling on its own keeps its policy and height; a
// wrapped text counts at the area's width, not at the width its size hint
// assumes (a narrow column of wrapped lines was cut at its foot).
TEST(W2WindowScroll, OwnScrollAreasAreLeftAloneAndWrappedTextCountsAtTheAreaWidth) {
    std::unique_ptr<QWidget> window(own_window());
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(new QLabel("top"));
    auto* own = new QScrollArea;
    // The mark has to be on the area before the pass runs, because the pass changes policy and
    // height.
    own->setProperty(W2WindowScroll::OWN_SCROLL, true);
    auto* own_tall = new QWidget;
    own_tall->setMinimumHeight(420);
    own->setWidget(own_tall);
    column->addWidget(own);
    auto* narrow = new QScrollArea;
    narrow->setWidgetResizable(true);
    // The fixed width forces the 600 characters of the label (20 times 30) into many short lines,
    // whatever the width of the window.
    narrow->setFixedWidth(160);
    auto* text_host = new QWidget;
    auto* text_column = new QVBoxLayout(text_host);
    auto* text = new QLabel(QString("many words in a row ").repeated(30));
    text->setWordWrap(true);
    text_column->addWidget(text);
    narrow->setWidget(text_host);
    column->addWidget(narrow);
    ASSERT_TRUE(W2WindowScroll::install(window.get()));
    window->resize(400, 300);
    window->show();
    // Lets the pending layout work run, so that the viewport has its real width when the pass
    // measures.
    QTest::qWait(1);
    auto* driver = window->findChild<W2WindowScrollDriver*>("W2WindowScrollDriver");
    driver->_pass();
    EXPECT_EQ(own->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The content is 420 high as in the test before, where an unmarked area grew to at least that.
    EXPECT_LT(own->minimumHeight(), 420);
    const int width = narrow->viewport()->width();
    ASSERT_GT(width, 0);
    EXPECT_GE(narrow->minimumHeight(), text_host->heightForWidth(width));
    // Guards the test itself: if the size hint were as tall as the wrapped text, the check above
    // would also pass for a pass that measured by the size hint.
    EXPECT_GT(text_host->heightForWidth(width), text_host->sizeHint().height());
}

TEST(W2WindowScroll, TheWheelGoesToTheWindowAtAListsEnd) {
    std::unique_ptr<QWidget> window(own_window());
    auto* column = new QVBoxLayout(window.get());
    auto* list = new QListWidget;
    for (int i = 0; i < 60; ++i) list->addItem(QString("row %1").arg(i));
    list->setFixedHeight(150);
    column->addWidget(list);
    for (int i = 0; i < 30; ++i) column->addWidget(new QPushButton(QString::number(i)));
    ASSERT_TRUE(W2WindowScroll::install(window.get()));
    window->resize(400, 300);
    window->show();
    QApplication::processEvents();
    auto* outer = window->findChild<QScrollArea*>("W2WindowScroll");
    QScrollBar* outer_bar = outer->verticalScrollBar();
    QScrollBar* list_bar = list->verticalScrollBar();
    // The range must reach beyond the values expected below (up to 160), or the bar would stop at
    // its maximum and hide a wrong step.
    ASSERT_GT(outer_bar->maximum(), 200);
    ASSERT_GT(list_bar->maximum(), 0);
    outer_bar->setValue(100);
    list_bar->setValue(list_bar->maximum());

    // One notch moves the window by 60 px: 100 + 60 = 160.
    send_wheel(list->viewport(), -120);  // down at the end: the window moves
    EXPECT_EQ(outer_bar->value(), 160);
    EXPECT_EQ(list_bar->value(), list_bar->maximum());

    // The list stands at its lower end but has room upwards, so the hand-off depends on the
    // direction of the turn and not just on being at an end.
    send_wheel(list->viewport(), 120);  // up: the list scrolls itself
    EXPECT_EQ(outer_bar->value(), 160);
    EXPECT_LT(list_bar->value(), list_bar->maximum());

    list_bar->setValue(0);
    // The step grows with the angle: 240 is two notches, so 160 - 2 * 60 = 40.
    send_wheel(list->viewport(), 240);  // up at the top, two notches
    EXPECT_EQ(outer_bar->value(), 40);
}

TEST(W2WindowScroll, ComboAndSpinBoxesTakeTheWheelOnlyWithFocus) {
    std::unique_ptr<QWidget> window(own_window("market_window"));
    auto* column = new QVBoxLayout(window.get());
    auto* other = new QPushButton("other");
    column->addWidget(other);
    for (int i = 0; i < 20; ++i) column->addWidget(new QPushButton(QString::number(i)));
    auto* combo = new QComboBox;
    combo->addItems({"All", "Common", "Ancient"});
    // A middle entry, as with 5 in the spin box's range of 0 to 10, so a stray wheel step would
    // show in either direction.
    combo->setCurrentIndex(1);
    column->addWidget(combo);
    auto* spin = new QSpinBox;
    spin->setRange(0, 10);
    spin->setValue(5);
    column->addWidget(spin);
    for (int i = 0; i < 20; ++i) column->addWidget(new QPushButton(QString::number(i)));
    ASSERT_TRUE(W2WindowScroll::install(window.get()));
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    // A widget has focus only in an active window, so without this wait the hasFocus checks below
    // could fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QApplication::processEvents();
    other->setFocus();
    // StrongFocus takes focus by Tab and click but not by wheel. With Qt's usual WheelFocus the
    // first notch over the control would hand it the focus, and the next would change its value.
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);
    QScrollBar* outer_bar = window->findChild<QScrollArea*>("W2WindowScroll")->verticalScrollBar();
    ASSERT_GT(outer_bar->maximum(), 300);

    // Without focus: the value stays and the window scrolls, also over the
    // spin box's text field.
    outer_bar->setValue(100);
    send_wheel(combo, -120);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(outer_bar->value(), 160);
    // The text field is a child widget and gets the event before the spin box does, so it has to
    // be covered too. One notch up brings the window from 160 back to 100.
    send_wheel(spin->findChild<QLineEdit*>(), 120);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(outer_bar->value(), 100);
    EXPECT_FALSE(combo->hasFocus());

    // With focus the control takes the wheel and the window stays (focus
    // itself scrolls the control into view).
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    // Read only after setFocus, as the focus may already have moved the window.
    int at = outer_bar->value();
    send_wheel(combo, -120);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(outer_bar->value(), at);
    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    at = outer_bar->value();
    send_wheel(spin, -120);
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(outer_bar->value(), at);
}

TEST(FlowLayout, ItemsWrapAtTheWidthAndTheHeightFollows) {
    QWidget host;
    // 6 is the gap between items in a row and 4 the gap between rows, as the sums below show.
    auto* flow = new qv::ui::FlowLayout(&host, 6, 4);
    std::vector<QWidget*> chips;
    for (int i = 0; i < 5; ++i) {
        auto* chip = new QWidget;
        chip->setFixedSize(100, 30);
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    // 320 px hold three chips (100 + 6 + 100 + 6 + 100 = 312).
    EXPECT_EQ(flow->heightForWidth(320), 30 + 4 + 30);
    EXPECT_EQ(flow->heightForWidth(1000), 30);
    EXPECT_EQ(flow->heightForWidth(50), 5 * 30 + 4 * 4);  // one per line, never empty lines
    flow->setGeometry(QRect(0, 0, 320, 64));
    // The third chip starts after two chips and two gaps: 2 * (100 + 6) = 212. The fourth would
    // end at 418, beyond 320, so it opens the second row at y = 30 + 4.
    EXPECT_EQ(chips[2]->geometry(), QRect(212, 0, 100, 30));
    EXPECT_EQ(chips[3]->geometry(), QRect(0, 34, 100, 30));
    EXPECT_TRUE(flow->hasHeightForWidth());
    // The largest single item, since the layout can always wrap down to one item per row.
    EXPECT_EQ(flow->minimumSize(), QSize(100, 30));
    // A hidden item takes no room.
    chips[0]->hide();
    EXPECT_EQ(flow->heightForWidth(320), 64);
    // This width tells the cases apart: two chips fit in a row (206 px), so four chips make two
    // rows (64), while five would make three (98). At 320 both four and five chips give two rows.
    // The host is never shown, so the layout cannot go by isVisible(), which is false for every
    // chip here.
    EXPECT_EQ(flow->heightForWidth(220), 64);
}

}  // namespace
