#include "ui/account/first_run_windows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/save_game.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/tr.h"

namespace qv::ui {

namespace {
FirstRunServices g_services;

void centre_over(QWidget* w, QWidget* parent) {
    if (!parent) return;
    const QWidget* top = parent->window();
    const QPoint centre = top->mapToGlobal(top->rect().center());
    w->move(centre - QPoint(w->width() / 2, w->height() / 2));
}
}  // namespace

void set_first_run_services(FirstRunServices services) { g_services = services; }
const FirstRunServices& first_run_services() { return g_services; }

PlayerNameDialog::PlayerNameDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PlayerNameDialog");
    setWindowTitle(ui::tr("Player name"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(NAME_LIMIT);
    auto* ok = new QPushButton(ui::tr("OK"), this);
    cancel_ = new QPushButton(ui::tr("Cancel"), this);
    layout->addWidget(message_);
    layout->addWidget(edit_);
    layout->addWidget(ok);
    layout->addWidget(cancel_);
    connect(ok, &QPushButton::clicked, this, [this] { accept_name(edit_->text().toStdString()); });
    connect(cancel_, &QPushButton::clicked, this, [this] { hide(); });
    if (g_services.settings && g_services.settings->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME).empty())
        edit_->setText(QStringLiteral("Ronin%1").arg(100 + (reinterpret_cast<quintptr>(this) >> 4) % 900));
}

void PlayerNameDialog::set_state(bool required, const std::string& error) {
    required_ = required_ || required;
    error_ = error;
    cancel_->setVisible(!required_);
    message_->setText(error.empty() ? ui::tr("Choose the name shown in the rankings.")
                                    : ui::tr("This name cannot be used:") + " " + QString::fromStdString(error));
}

PlayerNameDialog* PlayerNameDialog::open(QWidget* parent, bool must_choose, const std::string& error_code) {
    PlayerNameDialog* dialog = parent ? parent->findChild<PlayerNameDialog*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog) dialog = new PlayerNameDialog(parent);
    dialog->set_state(must_choose, error_code);
    dialog->adjustSize();
    centre_over(dialog, parent);
    dialog->show();
    dialog->raise();
    return dialog;
}

bool PlayerNameDialog::accept_name(const std::string& raw) {
    const std::string name = QString::fromStdString(raw).trimmed().toStdString();
    if (name.empty() || QString::fromStdString(name).size() > NAME_LIMIT) return false;
    if (g_services.settings) {
        g_services.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, name);
        g_services.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false);
        g_services.settings->flush();
    }
    Q_EMIT name_accepted(QString::fromStdString(name));
    hide();
    deleteLater();
    return true;
}

}  // namespace qv::ui
