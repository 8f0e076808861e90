// RegistrationDialog: the player's view of the launcher account, a window
// owned by the HUD (one at a time). The connect page starts the link; the
// profile page, shown once linked, takes the name, e-mail, country and the
// news consent; an account save that arrives is offered in a confirmation.
// Every action goes to the RegistrationClient, every result comes from it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv::ui {

class RegistrationClient;

class RegistrationDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* NAME = "RegistrationDialog";
    static constexpr const char* PRIVACY_ROOT = "https://release.quorvanth.invalid/";

    // The parent's open dialog shown again, or a new one for `client`.
    static RegistrationDialog* open(QWidget* parent, RegistrationClient* client);

    // Two-letter code and name of every country the locale data knows,
    // sorted by code.
    static std::vector<std::pair<QString, QString>> countries();
    // The country part of a locale name ("de_AT" gives "AT"; "" without one).
    static QString locale_country(const QString& locale_name);
    // The privacy page for an interface language.
    static QString privacy_url(const QString& language);

    bool on_profile_page() const { return profile_page_; }
    QString status_text() const;
    QPointer<QDialog> confirmation() const { return confirm_; }

private:
    RegistrationDialog(RegistrationClient* client, QWidget* parent);
    void wire();
    void wire_page(QPushButton* later, QPushButton* primary, void (RegistrationDialog::*on_primary)());
    void on_link_changed(bool linked, const QString& message);
    void on_profile_received(const nlohmann::json& profile);
    void on_profile_finished(bool ok, const QString& message);
    void on_connect_account();
    void clear_page();
    void build_connect_page();
    void build_profile_page();
    void set_status(const QString& text);
    void save_profile();
    void offer_cloud_save(const nlohmann::json& image);

    RegistrationClient* client_;
    QVBoxLayout* root_ = nullptr;
    QWidget* page_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QComboBox* country_ = nullptr;
    QCheckBox* news_ = nullptr;
    QPushButton* save_ = nullptr;
    QPointer<QDialog> confirm_;
    bool profile_page_ = false;
};

}  // namespace qv::ui
