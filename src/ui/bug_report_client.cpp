/*
 * Hands out a one-time hint and saves a picture of a window as PNG from a timer callback,
 * reporting the outcome through done.
 */
#include "ui/bug_report_client.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qv::ui {

bool BugReportClient::take_session_hint() {
    if (hint_taken_) return false;
    hint_taken_ = true;
    return true;
}

void BugReportClient::capture_last_frame(QWidget* window, const std::filesystem::path& folder,
                                         std::function<void(const std::string&)> done) {
    // The window may be destroyed before the timer fires; the pointer is then null and done gets
    // an empty path.
    QPointer<QWidget> w(window);
    // A timer of 0 runs after the pending paint of this frame.
    QTimer::singleShot(0, this, [w, folder, done] {
        if (!w || folder.empty()) {
            done("");
            return;
        }
        const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::filesystem::path file = folder / LAST_IMAGE;
        done(!img.isNull() && img.save(QString::fromStdString(file.string()), "png") ? file.string() : "");
    });
}

}  // namespace qv::ui
