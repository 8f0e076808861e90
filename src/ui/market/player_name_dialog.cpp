/*
 * Asks for a player name, checks it and passes an accepted one to the settings, the market client
 * and the listeners of name_accepted. open() finds or builds the dialog, shows an error code and
 * pops it up; Enter and the save button both end in try_name(). The accepted_ flag marks a dialog
 * that only waits for deletion: it stops a second save and keeps open() from reusing it. The
 * dialog deletes itself, so callers must not keep its pointer past acceptance or closing.
 */
#include "ui/market/player_name_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_port.h"
#include "ui/market/player_name_rules.h"

namespace qv::ui {

namespace {

using services::SettingsKeys;

// Room for pasting and for decomposed letters before they are composed;
// the 16-letter limit is applied to the composed text on each edit.
constexpr int FIELD_UNITS = 64;

// An empty code clears the line. A code not named here, name_invalid among them, gets the format
// rules as its text, so a new code needs its own branch.
QString error_text(const std::string& code) {
    if (code.empty()) return {};
    if (code == "name_taken") return ui::tr("This player name is already taken.");
    if (code == "name_blocked") return ui::tr("This player name is not allowed.");
    if (code == "name_cooldown") return ui::tr("You can change your player name once every 7 days.");
    return ui::tr("Use 3–16 letters, numbers, _ or -. Start and end with a letter or number.");
}

}  // namespace

QString PlayerNameDialog::normalize_name(const QString& text) { return player_name::normalize_name(text); }
std::string PlayerNameDialog::validate_name(const QString& text) { return player_name::validate_name(text); }

// The order matters: build_widgets() copies windowTitle() into the heading and reads required_ to
// decide on a cancel button, and wire() needs the widgets to exist.
PlayerNameDialog::PlayerNameDialog(QWidget* parent, bool required) : QDialog(parent), required_(required) {
    setObjectName("player_name_dialog");
    setWindowTitle(required_ ? ui::tr("Choose your player name") : ui::tr("Change player name"));
    setFixedSize(WIDTH, HEIGHT);
    // A required dialog keeps its parent from taking input while it is open.
    setWindowModality(required_ ? Qt::WindowModal : Qt::NonModal);
    MenuStyle::apply_to(this);
    build_widgets();
    wire();
}

void PlayerNameDialog::build_widgets() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    heading_ = new QLabel(windowTitle(), this);
    heading_->setObjectName("PlayerNameHeading");
    heading_->setFont(MenuStyle::title_font(20));
    auto* hint = new QLabel(ui::tr("Used in multiplayer, seasons and rankings."), this);
    hint->setWordWrap(true);
    input_ = new QLineEdit(this);
    input_->setObjectName("PlayerNameInput");
    input_->setPlaceholderText(ui::tr("Player name"));
    input_->setMaxLength(FIELD_UNITS);
    error_line_ = new QLabel(this);
    error_line_->setObjectName("PlayerNameError");
    error_line_->setTextFormat(Qt::PlainText);
    error_line_->setWordWrap(true);
    MenuStyle::set_text_colour(error_line_, QColor("#ff8a7a"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    if (!required_) {
        cancel_ = new QPushButton(ui::tr("Cancel"), this);
        cancel_->setObjectName("PlayerNameCancel");
        // Push buttons in a QDialog are auto-default and can take Enter; switching that off here
        // leaves Enter to the save button.
        cancel_->setAutoDefault(false);
        row->addWidget(cancel_);
    }
    save_ = new QPushButton(ui::tr("Save name"), this);
    save_->setObjectName("PlayerNameSave");
    row->addWidget(save_);
    row->addStretch(1);
    column->addWidget(heading_);
    column->addWidget(hint);
    column->addWidget(input_);
    column->addWidget(error_line_);
    column->addStretch(1);
    column->addLayout(row);

    const std::string stored = WindowContext::get().settings
                                   ? WindowContext::get().settings->get_text(SettingsKeys::PROFILE_PLAYER_NAME, "")
                                   : std::string();
    if (!stored.empty()) {
        input_->setText(QString::fromStdString(stored));
        input_->setFocus();
    } else {
        // The general generator, never the game's.
        const quint32 n = 1000 + QRandomGenerator::global()->generate() % 9000;
        // The remainder is 0 to 8999, so the number has four digits, 1000 to 9999, and the name
        // eight characters, such as Quor4821. Focus then goes to the save button, so Enter takes
        // the suggestion at once.
        input_->setText(QStringLiteral("Quor%1").arg(n));
        input_->selectAll();
        save_->setDefault(true);
        save_->setFocus();
    }
}

void PlayerNameDialog::wire() {
    // textEdited fires for user input only, so the setText() in _on_edited() does not call the
    // slot again, as textChanged would.
    connect(input_, &QLineEdit::textEdited, this, &PlayerNameDialog::_on_edited);
    connect(input_, &QLineEdit::returnPressed, this, &PlayerNameDialog::_on_save);
    connect(save_, &QPushButton::clicked, this, &PlayerNameDialog::_on_save);
    if (cancel_) connect(cancel_, &QPushButton::clicked, this, &PlayerNameDialog::close);
}

// The field holds composed letters and at most 16 of them (its own limit
// counts UTF-16 units, which would cut decomposed umlauts short).
void PlayerNameDialog::_on_edited(const QString& text) {
    const QString composed = player_name::cut_to(normalize_name(text), player_name::MAX_LENGTH);
    // Unchanged text must not be set again, because setText() clears the selection and the undo
    // history.
    if (composed == text) return;
    // setText() also moves the cursor to the end, so the old position is put back, limited to the
    // new length: 17 becomes 16 when a seventeenth letter is cut.
    const int cursor = std::min(input_->cursorPosition(), int(composed.size()));
    input_->setText(composed);
    input_->setCursorPosition(cursor);
}

void PlayerNameDialog::_on_save() { try_name(input_->text()); }

bool PlayerNameDialog::try_name(const QString& text) {
    if (accepted_) return false;  // Enter and the button in one press
    const QString name = normalize_name(text);
    const std::string error = validate_name(name);
    if (!error.empty()) {
        show_error(error);
        return false;
    }
    const std::string utf8 = name.toStdString();
    const WindowContext& ctx = WindowContext::get();
    if (services::Settings* settings = ctx.settings) {
        // The name and its cleared synced mark are flushed before the market client is told, so
        // the settings already hold it as unconfirmed by then. Without settings the name still
        // goes to the client, and without a client it is still accepted.
        settings->set_value(SettingsKeys::PROFILE_PLAYER_NAME, utf8);
        settings->set_value(SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false);
        settings->flush();
    }
    if (ctx.market) ctx.market->set_player_name(utf8);
    // Set before hide() and the signal, so a listener that calls open() already finds this dialog
    // finished. deleteLater() waits for the event loop, so the object outlives the signal and the
    // return to its caller.
    accepted_ = true;
    hide();
    Q_EMIT name_accepted(name);
    deleteLater();
    return true;
}

void PlayerNameDialog::show_error(const std::string& code) {
    error_ = code;
    error_line_->setText(error_text(code));
}

// Close rule: a required dialog stays; an optional one is freed, storing nothing.
void PlayerNameDialog::closeEvent(QCloseEvent* event) {
    if (required_ && !accepted_) {
        event->ignore();
        return;
    }
    event->accept();
    deleteLater();
}

// QDialog sends Escape here. Going through close() makes closeEvent() run, which frees the dialog.
void PlayerNameDialog::reject() {
    if (required_) return;
    close();
}

// Centred over the parent's window, then moved inside its screen's work
// area: over a small window at a screen edge the centred dialog would
// reach past the edge and cut off its buttons. Placed once shown, when the
// frame around it is known.
void PlayerNameDialog::popup_centred() {
    show();
    if (QWidget* p = parentWidget()) {
        const QWidget* top = p->window();
        const QPoint centre = top->mapToGlobal(top->rect().center());
        const QRect frame = frameGeometry();
        // move() places the outer frame, while width() and height() exclude it, so the frame's
        // offset is subtracted. With the centre at (800, 500) and an inset of (8, 31), the 430 by
        // 280 content starts at (585, 360) and the frame at (577, 329).
        const QPoint inset = geometry().topLeft() - frame.topLeft();
        move(centre - QPoint(width() / 2, height() / 2) - inset);
        if (const QScreen* screen = top->screen()) AuxWindowLayout::keep_inside(this, screen->availableGeometry());
    }
    raise();
    activateWindow();
}

PlayerNameDialog* PlayerNameDialog::open(QWidget* parent, bool must_choose, const std::string& error_code) {
    PlayerNameDialog* dialog =
        parent ? parent->findChild<PlayerNameDialog*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (dialog && !dialog->accepted_) {
        dialog->required_ = dialog->required_ || must_choose;
    } else {
        dialog = new PlayerNameDialog(parent, must_choose);
    }
    dialog->show_error(error_code);
    dialog->popup_centred();
    return dialog;
}

}  // namespace qv::ui
