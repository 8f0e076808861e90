// The bug-report window over a bug-report client whose transport the test
// answers: the text limit with its caret, the extra image, sending and the
// status colours, one window at a time; and a picture of it in renders/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>

#include <filesystem>
#include <fstream>

#include "../../online/fake_transport.h"
#include "online/bug_report_client.h"
#include "ui/account/bug_report_window.h"
#include "../../services/temp_dir.h"

// The window's controls and state as the tests read and set them.
namespace qv::ui {
// The tests drive a BugReportWindow through typing, attaching and sending, and read its labels,
// colours and text through the probe. Rig joins a real BugReportClient to a fake transport, so a
// report stays unanswered until the test calls net.answer(), and the window can be checked before
// and after its outcome. A second open returns the window already there, so no window may outlive
// its test; Rig's destructor sees to that.
struct BugReportWindowProbe {
    static QPlainTextEdit* text(BugReportWindow* w) { return w->_text; }
    static QLabel* counter(BugReportWindow* w) { return w->_counter; }
    static QLabel* screenshot_line(BugReportWindow* w) { return w->_screenshot_line; }
    static QLabel* attachment_label(BugReportWindow* w) { return w->_attachment_label; }
    static QLabel* facts(BugReportWindow* w) { return w->_facts; }
    static QLabel* status(BugReportWindow* w) { return w->_status; }
    static QLabel* preview(BugReportWindow* w) { return w->_preview; }
    static QPushButton* send_button(BugReportWindow* w) { return w->_send_button; }
    static const std::string& screenshot(BugReportWindow* w) { return w->_screenshot; }
    static const std::string& attachment(BugReportWindow* w) { return w->_attachment; }
};
}  // namespace qv::ui

namespace {

namespace fs = std::filesystem;
using qv::online::BugReportClient;
using qv::ui::BugReportWindow;
using Probe = qv::ui::BugReportWindowProbe;

QColor colour_of(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

// Members are destroyed in reverse order, so the client goes before the transport it points to and
// before its folder.
struct Rig {
    qv::test::TempDir dir;
    release_test::FakeTransport net;
    std::unique_ptr<BugReportClient> client;
    fs::path shot;

    Rig() {
        BugReportClient::Setup s;
        s.user_dir = dir.path();
        s.version = "1.2.3";
        s.platform = "Linux";
        s.server_base = "https://market.example";
        s.network = true;
        s.transport = &net;
        client = std::make_unique<BugReportClient>(s);
        QImage img(320, 180, QImage::Format_RGB888);
        img.fill(QColor(40, 90, 60));
        shot = dir / "bug_report_last.png";
        img.save(QString::fromStdString(shot.string()));
    }
    // Runs before the members are destroyed, so a leftover window goes while its client still
    // exists. A surviving one would be handed to the next test by open().
    ~Rig() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BugReportWindow*>(w)) delete w;
    }
    BugReportWindow* open(const std::string& screenshot) { return BugReportWindow::open(nullptr, screenshot, client.get()); }
    // Writes equal bytes, so a file may be named png without being an image. The stream closes at
    // the end of its statement, so the size is final on return.
    fs::path file(const std::string& name, size_t bytes, char fill = 'x') {
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, fill);
        return dir / name;
    }
};

TEST(BugReportWindow, OpensWithItsPartsAndOnlyOnce) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    EXPECT_EQ(w->windowTitle(), "Report a Bug");
    EXPECT_EQ(w->size(), QSize(620, 560));
    EXPECT_EQ(w->minimumSize(), QSize(480, 500));
    ASSERT_NE(Probe::preview(w), nullptr);
    EXPECT_EQ(Probe::preview(w)->height(), 110);
    EXPECT_EQ(Probe::counter(w)->text(), "0 / 4000");
    EXPECT_FALSE(Probe::send_button(w)->isEnabled());
    EXPECT_EQ(Probe::screenshot_line(w)->text(), "Automatic screenshot: attached");
    EXPECT_EQ(colour_of(Probe::screenshot_line(w)), QColor(BugReportWindow::GREEN));
    EXPECT_EQ(Probe::facts(w)->text().toStdString(), "Version 1.2.3 · Unknown · Wave 0 · Level 0 · Linux");
    // A second open raises the first and keeps its screenshot.
    EXPECT_EQ(rig.open(""), w);
    EXPECT_EQ(Probe::screenshot(w), rig.shot.string());

    // Blanks only keep "Send report" off.
    Probe::text(w)->setPlainText("   \n  ");
    EXPECT_FALSE(Probe::send_button(w)->isEnabled());
    Probe::text(w)->setPlainText(" x ");
    EXPECT_TRUE(Probe::send_button(w)->isEnabled());
}

TEST(BugReportWindow, WithoutAScreenshot) {
    Rig rig;
    BugReportWindow* w = rig.open("");
    // Without a picture there is no preview label at all, so code that uses it must expect null.
    EXPECT_EQ(Probe::preview(w), nullptr);
    EXPECT_EQ(Probe::screenshot_line(w)->text(), "Automatic screenshot: unavailable");
    EXPECT_EQ(colour_of(Probe::screenshot_line(w)), QColor(BugReportWindow::RED));
}

TEST(BugReportWindow, LongTextIsCutKeepingTheCaret) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    // 5000 pasted at once: the first 4000 stay.
    Probe::text(w)->insertPlainText(QString(5000, 'a'));
    EXPECT_EQ(Probe::text(w)->toPlainText().size(), 4000);
    EXPECT_EQ(Probe::counter(w)->text(), "4000 / 4000");
    // Typing on the second line of a full text keeps the caret on that line.
    Probe::text(w)->setPlainText(QString("first line\n") + QString(3989, 'b'));
    QTextCursor c = Probe::text(w)->textCursor();
    c.setPosition(13);  // line 1, column 2
    Probe::text(w)->setTextCursor(c);
    // The text grows to 4002 and loses two characters at its end, not the two just typed, while
    // the caret moves from column 2 to 4. Cutting with setPlainText() alone would send the caret
    // to the start.
    Probe::text(w)->insertPlainText("zz");
    EXPECT_EQ(Probe::text(w)->toPlainText().size(), 4000);
    EXPECT_EQ(Probe::text(w)->textCursor().blockNumber(), 1);
    EXPECT_EQ(Probe::text(w)->textCursor().positionInBlock(), 4);
    // Characters outside the basic plane count once, as the client counts them.
    Probe::text(w)->setPlainText(QString::fromUtf8("😀").repeated(4001));
    EXPECT_EQ(Probe::counter(w)->text(), "4000 / 4000");
    EXPECT_EQ(BugReportClient::text_length(Probe::text(w)->toPlainText().toStdString()), 4000);
}

TEST(BugReportWindow, ExtraImageChecks) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    // 3,000,000 bytes are too many whether 2 MB means 2,000,000 or 2,097,152 bytes.
    w->_attach_file(QString::fromStdString(rig.file("big.png", 3 * 1000 * 1000).string()));
    EXPECT_EQ(Probe::attachment_label(w)->text(), "Image must be 2 MB or smaller.");
    EXPECT_EQ(colour_of(Probe::attachment_label(w)), QColor(BugReportWindow::RED));
    EXPECT_TRUE(Probe::attachment(w).empty());
    w->_attach_file(QString::fromStdString(rig.file("empty.png", 0).string()));
    EXPECT_TRUE(Probe::attachment(w).empty());
    // A small text file is taken by name; the client refuses it at send.
    w->_attach_file(QString::fromStdString(rig.file("notes.txt", 20).string()));
    EXPECT_EQ(Probe::attachment_label(w)->text(), "notes.txt");
    EXPECT_NE(colour_of(Probe::attachment_label(w)), QColor(BugReportWindow::RED));
    Probe::text(w)->setPlainText("It crashed");
    // A refusal by the client is not an outcome: the text stays editable, the button stays on and
    // nothing is queued, so the report can be corrected and sent from the same window.
    w->_send();
    EXPECT_EQ(Probe::status(w)->text(), "Check the text and image sizes, then try again.");
    EXPECT_EQ(colour_of(Probe::status(w)), QColor(BugReportWindow::RED));
    EXPECT_TRUE(Probe::send_button(w)->isEnabled());
    EXPECT_FALSE(Probe::text(w)->isReadOnly());
    EXPECT_EQ(rig.client->pending_count(), 0);
}

TEST(BugReportWindow, SendingAndItsOutcome) {
    struct Case {
        int status;
        const char* message;
        const char* colour;
    };
    // After 0 or 500 the report is kept for a later try; 413 rejects it. Both show amber, so the
    // message has to tell them apart.
    const Case cases[] = {
        {0, "Saved locally. It will be sent when the server is available.", BugReportWindow::AMBER},
        {500, "Saved locally. It will be sent when the server is available.", BugReportWindow::AMBER},
        {200, "Report sent. Thank you.", BugReportWindow::GREEN},
        {413, "Report rejected. Please open a new report and try again.", BugReportWindow::AMBER},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh window, since one that has sent its report takes no other.
        Rig rig;
        BugReportWindow* w = rig.open(rig.shot.string());
        Probe::text(w)->setPlainText("The boss froze");
        w->_send();
        EXPECT_EQ(Probe::status(w)->text(), "Saved locally. Sending now…");
        EXPECT_EQ(colour_of(Probe::status(w)), QColor(BugReportWindow::AMBER));
        EXPECT_FALSE(Probe::send_button(w)->isEnabled());
        ASSERT_EQ(rig.net.flights.size(), 1u);
        rig.net.answer(c.status);
        EXPECT_EQ(Probe::status(w)->text(), c.message) << c.status;
        EXPECT_EQ(colour_of(Probe::status(w)), QColor(c.colour)) << c.status;
        // The text is locked after 0 and 500 too, because the report is already saved.
        EXPECT_TRUE(Probe::text(w)->isReadOnly()) << c.status;
        // One report per window, whatever the text does next.
        Probe::text(w)->setReadOnly(false);
        // Non-blank text normally turns the button on, so this change would enable it again if the
        // window forgot that it had sent.
        Probe::text(w)->setPlainText("again");
        EXPECT_FALSE(Probe::send_button(w)->isEnabled()) << c.status;
        delete w;
    }
}

TEST(BugReportWindow, OtherReportsAreIgnored) {
    Rig rig;
    // Goes straight to the client and ahead of the window's own report, so the first answer
    // belongs to this one.
    const std::string other = rig.client->submit("from before", "");
    ASSERT_FALSE(other.empty());
    BugReportWindow* w = rig.open(rig.shot.string());
    Probe::text(w)->setPlainText("mine");
    w->_send();
    rig.net.answer(500);  // the older report's answer
    EXPECT_EQ(Probe::status(w)->text(), "Saved locally. Sending now…");
    // The window's own report has no answer yet. The lock comes with the outcome, not with
    // _send().
    EXPECT_FALSE(Probe::text(w)->isReadOnly());
}

TEST(BugReportWindow, Picture) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    Probe::text(w)->setPlainText("The third wave stopped and the boss stood still.");
    // The refused image puts the red label into the picture beside the amber status.
    w->_attach_file(QString::fromStdString(rig.file("big.png", 3 * 1000 * 1000).string()));
    w->_send();
    rig.net.answer(0);
    w->show();
    // Lets pending show and layout events run, so the controls have their places before render().
    QApplication::processEvents();
    QImage img(w->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    img.fill(Qt::black);
    w->render(&img);
    // QImage::save() does not create missing folders.
    fs::create_directories(QV_RENDER_DIR);
    EXPECT_TRUE(img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / "bug_report_window.png").string())));
}

}  // namespace
