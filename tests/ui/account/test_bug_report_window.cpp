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

namespace {

namespace fs = std::filesystem;
using qv::online::BugReportClient;
using qv::ui::BugReportWindow;

QColor colour_of(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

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
    ~Rig() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BugReportWindow*>(w)) delete w;
    }
    BugReportWindow* open(const std::string& screenshot) { return BugReportWindow::open(nullptr, screenshot, client.get()); }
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
    ASSERT_NE(w->_preview, nullptr);
    EXPECT_EQ(w->_preview->height(), 110);
    EXPECT_EQ(w->_counter->text(), "0 / 4000");
    EXPECT_FALSE(w->_send_button->isEnabled());
    EXPECT_EQ(w->_screenshot_line->text(), "Automatic screenshot: attached");
    EXPECT_EQ(colour_of(w->_screenshot_line), QColor(BugReportWindow::GREEN));
    EXPECT_EQ(w->_facts->text().toStdString(), "Version 1.2.3 · Unknown · Wave 0 · Level 0 · Linux");
    // A second open raises the first and keeps its screenshot.
    EXPECT_EQ(rig.open(""), w);
    EXPECT_EQ(w->_screenshot, rig.shot.string());

    // Blanks only keep "Send report" off.
    w->_text->setPlainText("   \n  ");
    EXPECT_FALSE(w->_send_button->isEnabled());
    w->_text->setPlainText(" x ");
    EXPECT_TRUE(w->_send_button->isEnabled());
}

TEST(BugReportWindow, WithoutAScreenshot) {
    Rig rig;
    BugReportWindow* w = rig.open("");
    EXPECT_EQ(w->_preview, nullptr);
    EXPECT_EQ(w->_screenshot_line->text(), "Automatic screenshot: unavailable");
    EXPECT_EQ(colour_of(w->_screenshot_line), QColor(BugReportWindow::RED));
}

TEST(BugReportWindow, LongTextIsCutKeepingTheCaret) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    // 5000 pasted at once: the first 4000 stay.
    w->_text->insertPlainText(QString(5000, 'a'));
    EXPECT_EQ(w->_text->toPlainText().size(), 4000);
    EXPECT_EQ(w->_counter->text(), "4000 / 4000");
    // Typing on the second line of a full text keeps the caret on that line.
    w->_text->setPlainText(QString("first line\n") + QString(3989, 'b'));
    QTextCursor c = w->_text->textCursor();
    c.setPosition(13);  // line 1, column 2
    w->_text->setTextCursor(c);
    w->_text->insertPlainText("zz");
    EXPECT_EQ(w->_text->toPlainText().size(), 4000);
    EXPECT_EQ(w->_text->textCursor().blockNumber(), 1);
    EXPECT_EQ(w->_text->textCursor().positionInBlock(), 4);
    // Characters outside the basic plane count once, as the client counts them.
    w->_text->setPlainText(QString::fromUtf8("😀").repeated(4001));
    EXPECT_EQ(w->_counter->text(), "4000 / 4000");
    EXPECT_EQ(BugReportClient::text_length(w->_text->toPlainText().toStdString()), 4000);
}

TEST(BugReportWindow, ExtraImageChecks) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    w->_attach_file(QString::fromStdString(rig.file("big.png", 3 * 1000 * 1000).string()));
    EXPECT_EQ(w->_attachment_label->text(), "Image must be 2 MB or smaller.");
    EXPECT_EQ(colour_of(w->_attachment_label), QColor(BugReportWindow::RED));
    EXPECT_TRUE(w->_attachment.empty());
    w->_attach_file(QString::fromStdString(rig.file("empty.png", 0).string()));
    EXPECT_TRUE(w->_attachment.empty());
    // A small text file is taken by name; the client refuses it at send.
    w->_attach_file(QString::fromStdString(rig.file("notes.txt", 20).string()));
    EXPECT_EQ(w->_attachment_label->text(), "notes.txt");
    EXPECT_NE(colour_of(w->_attachment_label), QColor(BugReportWindow::RED));
    w->_text->setPlainText("It crashed");
    w->_send();
    EXPECT_EQ(w->_status->text(), "Check the text and image sizes, then try again.");
    EXPECT_EQ(colour_of(w->_status), QColor(BugReportWindow::RED));
    EXPECT_TRUE(w->_send_button->isEnabled());
    EXPECT_FALSE(w->_text->isReadOnly());
    EXPECT_EQ(rig.client->pending_count(), 0);
}

TEST(BugReportWindow, SendingAndItsOutcome) {
    struct Case {
        int status;
        const char* message;
        const char* colour;
    };
    const Case cases[] = {
        {0, "Saved locally. It will be sent when the server is available.", BugReportWindow::AMBER},
        {500, "Saved locally. It will be sent when the server is available.", BugReportWindow::AMBER},
        {200, "Report sent. Thank you.", BugReportWindow::GREEN},
        {413, "Report rejected. Please open a new report and try again.", BugReportWindow::AMBER},
    };
    for (const Case& c : cases) {
        Rig rig;
        BugReportWindow* w = rig.open(rig.shot.string());
        w->_text->setPlainText("The boss froze");
        w->_send();
        EXPECT_EQ(w->_status->text(), "Saved locally. Sending now…");
        EXPECT_EQ(colour_of(w->_status), QColor(BugReportWindow::AMBER));
        EXPECT_FALSE(w->_send_button->isEnabled());
        ASSERT_EQ(rig.net.flights.size(), 1u);
        rig.net.answer(c.status);
        EXPECT_EQ(w->_status->text(), c.message) << c.status;
        EXPECT_EQ(colour_of(w->_status), QColor(c.colour)) << c.status;
        EXPECT_TRUE(w->_text->isReadOnly()) << c.status;
        // One report per window, whatever the text does next.
        w->_text->setReadOnly(false);
        w->_text->setPlainText("again");
        EXPECT_FALSE(w->_send_button->isEnabled()) << c.status;
        delete w;
    }
}

TEST(BugReportWindow, OtherReportsAreIgnored) {
    Rig rig;
    const std::string other = rig.client->submit("from before", "");
    ASSERT_FALSE(other.empty());
    BugReportWindow* w = rig.open(rig.shot.string());
    w->_text->setPlainText("mine");
    w->_send();
    rig.net.answer(500);  // the older report's answer
    EXPECT_EQ(w->_status->text(), "Saved locally. Sending now…");
    EXPECT_FALSE(w->_text->isReadOnly());
}

TEST(BugReportWindow, Picture) {
    Rig rig;
    BugReportWindow* w = rig.open(rig.shot.string());
    w->_text->setPlainText("The third wave stopped and the boss stood still.");
    w->_attach_file(QString::fromStdString(rig.file("big.png", 3 * 1000 * 1000).string()));
    w->_send();
    rig.net.answer(0);
    w->show();
    QApplication::processEvents();
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w->render(&img);
    fs::create_directories(QV_RENDER_DIR);
    EXPECT_TRUE(img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / "bug_report_window.png").string())));
}

}  // namespace
