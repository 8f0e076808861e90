#include "ui/account/first_run_windows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"

namespace qv::ui {

namespace {
void centre_over(QWidget* w, QWidget* parent) {
    if (!parent) return;
    const QWidget* top = parent->window();
    const QPoint centre = top->mapToGlobal(top->rect().center());
    w->move(centre - QPoint(w->width() / 2, w->height() / 2));
}
}  // namespace

PlayerNameDialog::PlayerNameDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PlayerNameDialog");
    setWindowTitle(ui::tr("Player name"));
    setModal(false);
    build_widgets();
    wire();
    // A first name to start from while none is stored.
    services::Settings* settings = WindowContext::get().settings;
    if (settings && settings->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME).empty())
        edit_->setText(QStringLiteral("Ronin%1").arg(100 + (reinterpret_cast<quintptr>(this) >> 4) % 900));
}

void PlayerNameDialog::build_widgets() {
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(NAME_LIMIT);
    ok_ = new QPushButton(ui::tr("OK"), this);
    cancel_ = new QPushButton(ui::tr("Cancel"), this);
    layout->addWidget(message_);
    layout->addWidget(edit_);
    layout->addWidget(ok_);
    layout->addWidget(cancel_);
}

void PlayerNameDialog::wire() {
    connect(ok_, &QPushButton::clicked, this, &PlayerNameDialog::on_ok);
    connect(cancel_, &QPushButton::clicked, this, &PlayerNameDialog::on_cancel);
}

void PlayerNameDialog::on_ok() { accept_name(edit_->text().toStdString()); }

void PlayerNameDialog::on_cancel() { hide(); }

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
    if (services::Settings* settings = WindowContext::get().settings) {
        settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, name);
        settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false);
        settings->flush();
    }
    Q_EMIT name_accepted(QString::fromStdString(name));
    hide();
    deleteLater();
    return true;
}

}  // namespace qv::ui
