// PlayerNameDialog: chooses or changes the name shown on the market server.
// It checks the name by the local rules (player_name_rules.h), stores it in
// the settings (not yet confirmed, written at once) and hands it to the
// market client, which sends it when it can. A required dialog (first run,
// or a refusal while the starter choice is pending) cannot be closed; it
// ends only with an accepted name. Settings and the market port come from
// the window context.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::ui {

class PlayerNameDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int WIDTH = 430;
    static constexpr int HEIGHT = 280;

    // The dialog under `parent` (reused when one is open there), showing
    // `error_code`, popped up centred over the parent's window.
    static PlayerNameDialog* open(QWidget* parent, bool must_choose = false, const std::string& error_code = "");
    static QString normalize_name(const QString& text);
    static std::string validate_name(const QString& text);

    // "Save name" and Enter: true when the name was accepted (the dialog is
    // then hidden and freed).
    bool try_name(const QString& text);
    void show_error(const std::string& code);
    const std::string& error_code() const { return error_; }
    bool required() const { return required_; }
    void set_required(bool on) { required_ = on; }

Q_SIGNALS:
    void name_accepted(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    friend struct PlayerNameDialogProbe;
    PlayerNameDialog(QWidget* parent, bool required);
    void build_widgets();
    void wire();
    void _on_edited(const QString& text);
    void _on_save();
    void popup_centred();

    bool required_ = false;
    bool accepted_ = false;
    std::string error_;
    QLabel* heading_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* error_line_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace qv::ui
