// The bug-report window: the player describes a problem, sees whether the
// automatic screenshot is attached, may add one more image and sends the
// report through the bug-report client. At most one exists; a window sends
// one report.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv::online {
class BugReportClient;
}

namespace qv::ui {

class BugReportWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* KIND = "bug_report_window";
    static constexpr int MAX_TEXT_LENGTH = 4000;
    static constexpr const char* GREEN = "#8fc79a";
    static constexpr const char* AMBER = "#edc88a";
    static constexpr const char* RED = "#ff8573";

    // Raises the open window (keeping its screenshot) or makes a new one.
    static BugReportWindow* open(QWidget* parent, const std::string& screenshot, online::BugReportClient* client);

    // The facts line's league text in the player's language.
    static QString league_text(const std::string& league);

    // The chosen file as the extra image (the file dialog ends here).
    void _attach_file(const QString& path);
    void _send();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct BugReportWindowProbe;

    BugReportWindow(const std::string& screenshot, online::BugReportClient* client);
    void build_widgets();
    void wire();
    void _on_text_changed();
    void _choose_file();
    void _on_finished(const QString& id, bool ok, const QString& message);
    static void _colour(QLabel* label, const char* colour);

    QPlainTextEdit* _text = nullptr;
    QLabel* _counter = nullptr;
    QLabel* _screenshot_line = nullptr;
    QLabel* _attachment_label = nullptr;
    QLabel* _facts = nullptr;
    QLabel* _status = nullptr;
    QLabel* _preview = nullptr;
    QPushButton* _send_button = nullptr;
    QPushButton* _attach_button = nullptr;
    QPushButton* _cancel_button = nullptr;
    std::string _screenshot;
    std::string _attachment;
    std::string _sent_id;
    online::BugReportClient* client_;
    bool cutting_ = false;
};

}  // namespace qv::ui
