/*
 * Shows the bug-report form, keeps its text within the limit and hands text, screenshot path and
 * attachment path to the client. open() brings back the existing window or creates one, whose
 * constructor builds the widgets, wires them and sets the first counter and button state. Send is
 * off while the text is blank and after the client has accepted a report. _sent_id carries that
 * state: it is empty until submit() returns an id, by which the client's later answer is then
 * matched.
 */
#include "ui/account/bug_report_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "online/bug_report_client.h"
#include "sim/snapshot_records.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"

namespace qv::ui {

namespace {

// Code points, as the client counts them.
int length_of(const QString& s) { return int(s.toUcs4().size()); }

// Works on UCS-4 so that the cut never splits a surrogate pair; an n beyond the end gives the
// whole text.
QString first_code_points(const QString& s, int n) {
    const QList<uint> cps = s.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), std::min<qsizetype>(n, cps.size()));
}

QString trimmed_utf8(const QString& s) { return s.trimmed(); }

}  // namespace

void BugReportWindow::_colour(QLabel* label, const char* colour) { MenuStyle::set_text_colour(label, QColor(colour)); }

// Translates the parts separately: "Iron · Wave 12" splits into "Iron" and "Wave 12", and the "12"
// goes into the translated "Wave %d". Text that does not split into exactly two pieces is looked
// up whole.
QString BugReportWindow::league_text(const std::string& league) {
    const QString whole = QString::fromStdString(league);
    const QStringList pieces = whole.split(QString::fromUtf8(" · "));
    if (pieces.size() != 2) return ui::tr(league);
    const QString second = pieces[1];
    const int space = second.indexOf(' ');
    // A second piece without a space gives an empty number, so the placeholder is removed rather
    // than shown.
    const QString number = space >= 0 ? second.mid(space + 1) : QString();
    return ui::tr(pieces[0].toStdString()) + QString::fromUtf8(" · ") + ui::tr("Wave %d").replace("%d", number);
}

// The window is created without a parent, so it is top-level: the search below can find it, and
// closing it is what frees it.
BugReportWindow* BugReportWindow::open(QWidget* parent, const std::string& screenshot, online::BugReportClient* client) {
    (void)parent;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<BugReportWindow*>(w)) {
            // show() alone would leave a minimised window minimised.
            if (open->isMinimized()) open->showNormal();
            open->show();
            open->raise();
            open->activateWindow();
            open->_text->setFocus();
            return open;
        }
    auto* window = new BugReportWindow(screenshot, client);
    if (AuxWindowLayout::main_window()) {
        AuxWindowLayout::popup_cascaded(window, QSize(620, 560), 0);
    } else {
        // No game window to place it by (tools, tests): its own size.
        window->resize(620, 560);
        window->show();
    }
    window->_text->setFocus();
    return window;
}

// The order matters: wire() connects widgets that build_widgets() creates, and the closing
// _on_text_changed() gives the counter its "0 / 4000" and switches Send off before the first key
// press.
BugReportWindow::BugReportWindow(const std::string& screenshot, online::BugReportClient* client)
    : _screenshot(screenshot), client_(client) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(KIND);
    setProperty(W2WindowScroll::KIND, QString::fromUtf8(KIND));
    setProperty("image_path", QString::fromStdString(screenshot));
    setWindowTitle(ui::tr("Report a Bug"));
    setMinimumSize(480, 500);
    MenuStyle::apply_to(this);
    build_widgets();
    wire();
    _on_text_changed();
}

// The form sits in a scroll area, while the status line and the buttons go into the outer layout
// below it and stay in view when the form scrolls.
void BugReportWindow::build_widgets() {
    const std::string& screenshot = _screenshot;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(8);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("BugReportScroll");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);

    auto* heading = new QLabel(ui::tr("Report a Bug"));
    heading->setFont(MenuStyle::title_font(24));
    column->addWidget(heading);
    auto* intro = new QLabel(ui::tr("What did you see? Describe what happened and what you expected."));
    intro->setWordWrap(true);
    column->addWidget(intro);

    if (!screenshot.empty()) {
        const QPixmap pic(QString::fromStdString(screenshot));
        // A file that does not load as an image gives no preview, and _preview stays null.
        if (!pic.isNull()) {
            _preview = new QLabel;
            _preview->setObjectName("Preview");
            _preview->setAlignment(Qt::AlignCenter);
            _preview->setFixedHeight(110);
            _preview->setPixmap(pic.scaledToHeight(110, Qt::SmoothTransformation));
            column->addWidget(_preview);
        }
    }

    _text = new QPlainTextEdit;
    _text->setObjectName("Text");
    _text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _text->setMinimumHeight(190);
    _text->setPlaceholderText(ui::tr("What did you see?"));
    column->addWidget(_text);

    _counter = new QLabel;
    _counter->setObjectName("Counter");
    _counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_counter);

    _screenshot_line = new QLabel(screenshot.empty() ? ui::tr("Automatic screenshot: unavailable")
                                                     : ui::tr("Automatic screenshot: attached"));
    _screenshot_line->setObjectName("ScreenshotLine");
    _colour(_screenshot_line, screenshot.empty() ? RED : GREEN);
    column->addWidget(_screenshot_line);

    auto* attach_row = new QHBoxLayout;
    _attach_button = new QPushButton(ui::tr("Attach another image"));
    _attach_button->setObjectName("Attach");
    _attachment_label = new QLabel(ui::tr("Optional · PNG, JPG or WebP · max 2 MB"));
    _attachment_label->setObjectName("AttachmentLabel");
    _attachment_label->setMinimumWidth(40);
    // The Ignored policy keeps a long file name from widening the form; the label takes the width
    // the button leaves, and at least 40 pixels.
    _attachment_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    attach_row->addWidget(_attach_button);
    attach_row->addWidget(_attachment_label, 1);
    column->addLayout(attach_row);

    const nlohmann::ordered_json m = client_ ? client_->metadata() : online::BugReportClient::metadata_of(nullptr, {}, "", "");
    const auto facts = Texts::fill(ui::tr("Version %s · %s · Level %d · %s").toStdString(),
                                   {m.value("version", std::string()),
                                    league_text(m.value("league", std::string())).toStdString(),
                                    m.value("level", int64_t(0)), m.value("platform", std::string())});
    _facts = new QLabel(QString::fromStdString(facts.value_or(std::string())));
    _facts->setObjectName("Facts");
    _facts->setWordWrap(true);
    _colour(_facts, "#a89c92");
    column->addWidget(_facts);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    _status = new QLabel;
    _status->setObjectName("Status");
    _status->setMinimumHeight(24);
    _status->setWordWrap(true);
    outer->addWidget(_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel_button = new QPushButton(ui::tr("Cancel"));
    _cancel_button->setObjectName("Cancel");
    _send_button = new QPushButton(ui::tr("Send report"));
    _send_button->setObjectName("Send");
    buttons->addWidget(_cancel_button);
    buttons->addWidget(_send_button);
    outer->addLayout(buttons);
}

void BugReportWindow::wire() {
    connect(_text, &QPlainTextEdit::textChanged, this, &BugReportWindow::_on_text_changed);
    connect(_attach_button, &QPushButton::clicked, this, &BugReportWindow::_choose_file);
    connect(_cancel_button, &QPushButton::clicked, this, &QWidget::close);
    connect(_send_button, &QPushButton::clicked, this, &BugReportWindow::_send);
    // The window is the receiver, so Qt drops this connection when it is destroyed, and a report
    // that finishes later calls nothing here.
    if (client_) connect(client_, &online::BugReportClient::report_finished, this, &BugReportWindow::_on_finished);
}

void BugReportWindow::_on_text_changed() {
    // setPlainText() below emits textChanged again; the flag ends that nested call, and the outer
    // one goes on to update the counter.
    if (cutting_) return;
    const QString text = _text->toPlainText();
    if (length_of(text) > MAX_TEXT_LENGTH) {
        // Cut to the first 4000 and put the caret back on its line and column.
        QTextCursor c = _text->textCursor();
        // setPlainText() resets the cursor, so line and column are taken first.
        const int line = c.blockNumber();
        const int column = c.positionInBlock();
        cutting_ = true;
        _text->setPlainText(first_code_points(text, MAX_TEXT_LENGTH));
        cutting_ = false;
        QTextDocument* doc = _text->document();
        const QTextBlock block = doc->findBlockByNumber(std::min(line, doc->blockCount() - 1));
        QTextCursor back(block);
        // A block's length counts its separator, so length - 1 is its last caret position. With
        // the caret at column 50 and the line cut to 20 characters, min(50, 21 - 1) puts it at 20.
        back.setPosition(block.position() + std::min(column, block.length() - 1));
        _text->setTextCursor(back);
    }
    const QString now = _text->toPlainText();
    _counter->setText(QStringLiteral("%1 / %2").arg(length_of(now)).arg(MAX_TEXT_LENGTH));
    _send_button->setEnabled(_sent_id.empty() && !trimmed_utf8(now).isEmpty());
}

// open() returns at once; the choice arrives later through fileSelected, and a cancelled dialog
// leaves the attachment as it was.
void BugReportWindow::_choose_file() {
    auto* dialog = new QFileDialog(this, ui::tr("Attach another image"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(ui::tr("Images") + QStringLiteral(" (*.png *.jpg *.jpeg *.webp)"));
    // Qt's own dialog takes the size and position set below: a 620 × 560 window gives one of 496 ×
    // 448, centred over it.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->resize(size() * 0.8);
    dialog->move(geometry().center() - dialog->rect().center());
    connect(dialog, &QFileDialog::fileSelected, this, &BugReportWindow::_attach_file);
    dialog->open();
}

void BugReportWindow::_attach_file(const QString& path) {
    const QFileInfo info(path);
    // Sizes from 1 byte up to and including MAX_IMAGE_BYTES pass. A file that fails also drops an
    // earlier attachment, so the red message matches what would be sent.
    if (!info.isFile() || !info.isReadable() || info.size() <= 0 ||
        info.size() > online::BugReportClient::MAX_IMAGE_BYTES) {
        _attachment.clear();
        _attachment_label->setText(ui::tr("Image must be 2 MB or smaller."));
        _colour(_attachment_label, RED);
        return;
    }
    _attachment = path.toStdString();
    const QString name = info.fileName();
    // Before the label is shown its width is not laid out yet, so a huge width keeps the name
    // whole; the tooltip carries the full name either way.
    _attachment_label->setText(_attachment_label->fontMetrics().elidedText(name, Qt::ElideRight,
                                                                          _attachment_label->isVisible() ? std::max(40, _attachment_label->width()) : 100000));
    _attachment_label->setToolTip(name);
    // Clears the red that a rejected file may have left.
    _attachment_label->setPalette(QPalette());
    MenuStyle::set_text_colour(_attachment_label, palette().color(QPalette::WindowText));
}

// Does nothing once a report is accepted or when there is no client. An empty id means the client
// refused the input: _sent_id stays empty and Send stays on, so the player can correct and retry.
void BugReportWindow::_send() {
    if (!_sent_id.empty() || !client_) return;
    const std::string id = client_->submit(_text->toPlainText().toStdString(), _screenshot, _attachment);
    if (id.empty()) {
        _status->setText(ui::tr("Check the text and image sizes, then try again."));
        _colour(_status, RED);
        return;
    }
    _sent_id = id;
    _send_button->setEnabled(false);
    _status->setText(ui::tr("Saved locally. Sending now…"));
    _colour(_status, AMBER);
}

// The client may also finish reports from an earlier window, so only the id from _send() counts.
// Success or not, the text becomes read-only and Send stays off.
void BugReportWindow::_on_finished(const QString& id, bool ok, const QString& message) {
    if (_sent_id.empty() || id.toStdString() != _sent_id) return;
    _status->setText(message);
    _colour(_status, ok ? GREEN : AMBER);
    _text->setReadOnly(true);
    _send_button->setEnabled(false);
}

void BugReportWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background goes first, since the frame is painted over it.
    p.fillRect(rect(), palette().color(QPalette::Window));
    MenuStyle::frame().paint(p, QRectF(rect()));
}

}  // namespace qv::ui
