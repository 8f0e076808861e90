// The stand-in of the player-name dialog until the market windows are
// built (it reaches the settings through the window context), with the
// contract the start-up relies on:
//  - PlayerNameDialog::open (parent, must_choose, error code) reuses a dialog
//    that is already a child of the parent, else makes one; a required
//    dialog offers no Cancel; name_accepted fires after a valid name was
//    stored (SettingsKeys::PROFILE_PLAYER_NAME, not yet synced, written at once), then
//    the dialog closes and frees itself.
// The starter window is StarterWindow (starter_window.h).
#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QCloseEvent;

#include <string>

namespace qv::ui {

class PlayerNameDialog : public QDialog {
    Q_OBJECT

public:
    static PlayerNameDialog* open(QWidget* parent, bool must_choose = false, const std::string& error_code = "");
    bool required() const { return required_; }
    const std::string& error_code() const { return error_; }
    // Enters the name as the player would and presses OK; false when refused.
    bool accept_name(const std::string& name);
    static constexpr int NAME_LIMIT = 20;

Q_SIGNALS:
    void name_accepted(const QString& name);

private:
    explicit PlayerNameDialog(QWidget* parent);
    void build_widgets();
    void wire();
    void set_state(bool required, const std::string& error);
    void on_ok();
    void on_cancel();

    bool required_ = false;
    std::string error_;
    QLineEdit* edit_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qv::ui
