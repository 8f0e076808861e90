// BugReportClient as the HUD sees it, standing in until the online services
// send reports: it grants the beta information hint once per run and makes
// the picture of the next drawn frame of a window (bug_report_last.png in
// the user data folder).
#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace qv::ui {

class BugReportClient : public QObject {
    Q_OBJECT

public:
    static constexpr const char* NAME = "BugReportClient";
    static constexpr const char* LAST_IMAGE = "bug_report_last.png";
    explicit BugReportClient(QObject* parent = nullptr) : QObject(parent) { setObjectName(NAME); }

    // True the first time in a run, then false.
    bool take_session_hint();
    // After the window's next drawn frame: its picture written into the
    // folder; done gets the file's path, "" when none could be made.
    void capture_last_frame(QWidget* window, const std::filesystem::path& folder,
                            std::function<void(const std::string& path)> done);

private:
    bool hint_taken_ = false;
};

}  // namespace qv::ui
