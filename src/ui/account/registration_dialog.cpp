/*
 * Builds and runs the account window, which holds one page at a time inside a lasting root layout:
 * a connect page, or a profile form once the client reports a link. Button clicks call into the
 * client, and its signals come back to handlers that swap the page, fill fields, set the status
 * line or offer a cloud save. Building a page deletes the previous one with its widgets, so the
 * field pointers are valid for the current page and profile_page_ tells which page that is. The
 * client is held as a plain pointer: it may be null, otherwise it must outlive the dialog.
 */
#include "ui/account/registration_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/menu_style.h"
#include "ui/account/registration_client.h"
#include "ui/frame/tr.h"

namespace qv::ui {

namespace {

// Centres a window over its parent's window, or on the primary screen without a parent; the 800 by
// 600 rectangle stands in when no screen is reported. Call it after show(), because until then
// frameGeometry() does not include the window frame and the result would be off by the title bar
// and borders.
void centre(QWidget* w) {
    const QWidget* over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect area = over ? over->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
    // move() places the frame; it counts for what fits.
    const QSize size = w->frameGeometry().size();
    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    // Over a small window in a corner of the screen, centred would put the
    // buttons off the screen: the dialog stays within the screen's work area.
    const QScreen* screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: on a work area from 0 to 1919, a
        // frame 560 wide may start at 1360 at most. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow; a window wider than the
        // screen then sits at the left edge.
        at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - size.height())));
    }
    w->move(at);
}

// 1.4 times the size and bold; the dialog's style gives its font in pixels,
// where the point size reads -1.
QFont heading_font(QFont f) {
    // Setting the size in the unit the font already uses keeps the scaling right: 16 pixels become
    // lround(22.4) = 22. A font that reports neither unit keeps its size and only turns bold.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * 1.4);
    else if (f.pixelSize() > 0) f.setPixelSize(int(std::lround(f.pixelSize() * 1.4)));
    f.setBold(true);
    return f;
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace

std::vector<std::pair<QString, QString>> RegistrationDialog::countries() {
    std::vector<std::pair<QString, QString>> out;
    std::set<QString> seen;
    // Walks the numeric values of Qt's territory enum, starting at 1 because 0 means any
    // territory.
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const auto territory = QLocale::Territory(t);
        const QString code = QLocale::territoryToCode(territory);
        // The enum also holds regions such as the world, whose code "001" has three characters;
        // the length test drops them. The client's own check is applied too, so the list offers no
        // code that the client would call invalid.
        if (code.size() != 2 || !RegistrationClient::valid_country(code.toStdString())) continue;
        if (!seen.insert(code).second) continue;
        out.emplace_back(code, QLocale::territoryToString(territory));
    }
    // Pairs compare by their first member, so this orders by code and not by the displayed name.
    std::sort(out.begin(), out.end());
    return out;
}

// Splits at the underscore and takes the second part: "de_at.UTF-8" gives "at.UTF-8", then "at",
// then "AT". A name without an underscore, such as "C", gives an empty string, as does a code the
// client rejects.
QString RegistrationDialog::locale_country(const QString& locale_name) {
    const QStringList parts = locale_name.split(QLatin1Char('_'));
    if (parts.size() < 2) return {};
    // "de_AT.UTF-8" or "de_AT@euro": the territory ends at "." or "@".
    QString c = parts[1].section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).toUpper();
    return RegistrationClient::valid_country(c.toStdString()) ? c : QString();
}

QString RegistrationDialog::privacy_url(const QString& language) {
    const QString root = QString::fromLatin1(PRIVACY_ROOT);
    // A prefix test, so "de" and "de_AT" both get the German page; every other language, and an
    // empty setting, gets the English one.
    return language.startsWith(QLatin1String("de")) ? root + "datenschutz.html#updates"
                                                    : root + "en/datenschutz.html#updates";
}

RegistrationDialog* RegistrationDialog::open(QWidget* parent, RegistrationClient* client) {
    if (parent) {
        // The lookup goes by object name among the parent's direct children. A dialog found this
        // way keeps its page, its typed input and the client it was made with; the `client`
        // argument is then not used. Without a parent there is nothing to search, and each call
        // makes a new window.
        if (auto* d = parent->findChild<RegistrationDialog*>(QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly)) {
            d->showNormal();
            centre(d);
            d->raise();
            d->activateWindow();
            return d;
        }
    }
    auto* d = new RegistrationDialog(client, parent);
    d->show();
    centre(d);
    return d;
}

RegistrationDialog::RegistrationDialog(RegistrationClient* client, QWidget* parent)
    : QDialog(parent), client_(client) {
    // open() finds the dialog by this name; without it a second window would appear for the same
    // parent.
    setObjectName(NAME);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Connect your Orvellin account"));
    setMinimumSize(460, 440);
    setFixedSize(560, 540);
    MenuStyle::apply_to(this);
    root_ = new QVBoxLayout(this);
    wire();
    if (client_ && client_->is_linked()) build_profile_page();
    else build_connect_page();
}

void RegistrationDialog::wire() {
    // The pages are rebuilt as the link changes; each wires its own two
    // buttons (wire_page). The client's answers reach the dialog here.
    if (!client_) return;
    connect(client_, &RegistrationClient::link_changed, this, &RegistrationDialog::on_link_changed);
    connect(client_, &RegistrationClient::profile_received, this, &RegistrationDialog::on_profile_received);
    connect(client_, &RegistrationClient::profile_finished, this, &RegistrationDialog::on_profile_finished);
    connect(client_, &RegistrationClient::cloud_save_available, this, &RegistrationDialog::offer_cloud_save);
}

// The buttons belong to the page, so these connections end when the page is deleted, and a rebuilt
// page can be wired without a click firing twice.
void RegistrationDialog::wire_page(QPushButton* later, QPushButton* primary, void (RegistrationDialog::*on_primary)()) {
    connect(later, &QPushButton::clicked, this, &QDialog::close);
    connect(primary, &QPushButton::clicked, this, on_primary);
}

void RegistrationDialog::on_link_changed(bool linked, const QString& message) {
    // The page is swapped before the message is set, because the swap deletes the old status label
    // and the text would go with it. A repeated linked signal leaves the form alone and so keeps
    // what the player has typed.
    if (linked && !profile_page_) build_profile_page();
    set_status(message);
}

void RegistrationDialog::on_profile_received(const nlohmann::json& p) {
    // The fields exist only on the profile page, so an answer arriving earlier is dropped. Each
    // value is tested for presence and type first: reading a missing key from a const json object
    // is undefined, and get() throws on a wrong type.
    if (!profile_page_ || !p.is_object()) return;
    if (p.contains("email") && p["email"].is_string())
        email_->setText(QString::fromStdString(p["email"].get<std::string>()));
    if (p.contains("country") && p["country"].is_string()) {
        const int i = country_->findData(QString::fromStdString(p["country"].get<std::string>()).toUpper());
        // findData() gives -1 for a code that is not in the list; the current choice then stays.
        if (i >= 0) country_->setCurrentIndex(i);
    }
}

void RegistrationDialog::on_profile_finished(bool ok, const QString& message) {
    set_status(message);
    // A failure leaves the button enabled for another try. save_ is null on the connect page,
    // where an answer to an earlier submission can still arrive.
    if (ok && save_) save_->setEnabled(false);
}

void RegistrationDialog::on_connect_account() {
    const bool started = client_ && client_->start_link();
    set_status(started ? tr("Finish linking in the launcher.") : tr("Launcher linking is unavailable."));
}

QString RegistrationDialog::status_text() const { return status_ ? status_->text() : QString(); }

void RegistrationDialog::set_status(const QString& text) {
    // Does nothing until the first page has made its label.
    if (status_) status_->setText(text);
}

void RegistrationDialog::clear_page() {
    if (page_) {
        root_->removeWidget(page_);
        delete page_;
    }
    page_ = new QWidget(this);
    root_->addWidget(page_);
    // These widgets were children of the deleted page, so their pointers must not survive it.
    // status_ is not reset here: both builders have to assign it before anything calls
    // set_status().
    name_ = email_ = nullptr;
    country_ = nullptr;
    news_ = nullptr;
    save_ = nullptr;
}

void RegistrationDialog::build_connect_page() {
    clear_page();
    profile_page_ = false;
    auto* v = new QVBoxLayout(page_);
    auto* heading = new QLabel(tr("Connect your Orvellin account"), page_);
    heading->setObjectName("Heading");
    heading->setFont(heading_font(heading->font()));
    v->addWidget(heading);
    v->addWidget(wrapped(tr("Use the same Orvellin Launcher account for your profile and save backup."), page_));
    v->addWidget(wrapped(tr("The game remains fully playable without an account."), page_));
    status_ = wrapped(QString(), page_);
    status_->setObjectName("Status");
    v->addWidget(status_);
    v->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* later = new QPushButton(tr("Later"), page_);
    later->setObjectName("Later");
    auto* connect_btn = new QPushButton(tr("Connect account"), page_);
    connect_btn->setObjectName("Connect");
    row->addWidget(later);
    row->addWidget(connect_btn);
    v->addLayout(row);
    wire_page(later, connect_btn, &RegistrationDialog::on_connect_account);
    // A widget added to a window already on screen starts out hidden, so a page swapped in later
    // is shown explicitly.
    page_->show();
    connect_btn->setFocus();
}

void RegistrationDialog::build_profile_page() {
    clear_page();
    profile_page_ = true;
    auto* v = new QVBoxLayout(page_);
    auto* heading = new QLabel(tr("Complete your profile"), page_);
    heading->setObjectName("Heading");
    heading->setIndent(16);
    heading->setFont(heading_font(heading->font()));
    v->addWidget(heading);
    v->addWidget(
        wrapped(tr("Your Orvellin account is connected. Add the required profile details below."), page_));

    services::Settings* st = client_ ? client_->settings() : nullptr;
    v->addWidget(new QLabel(tr("Name"), page_));
    name_ = new QLineEdit(page_);
    name_->setObjectName("Name");
    name_->setMaxLength(16);
    // The length limit is set before the text, so a longer stored name is cut to 16 characters,
    // the upper bound that save_profile() names in its message.
    if (st) name_->setText(QString::fromStdString(st->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME)));
    v->addWidget(name_);
    v->addWidget(new QLabel(tr("E-mail (optional)"), page_));
    email_ = new QLineEdit(page_);
    email_->setObjectName("Email");
    email_->setMaxLength(254);
    email_->setPlaceholderText(QStringLiteral("name@example.com"));
    v->addWidget(email_);
    v->addWidget(new QLabel(tr("Country"), page_));
    country_ = new QComboBox(page_);
    country_->setObjectName("Country");
    for (const auto& [code, name] : countries())
        country_->addItem(QStringLiteral("%1 — %2").arg(code, name), code);
    // With no usable system country findData() gives -1, which clears the first entry the combo
    // box selected by itself. The player then has to choose, and save_profile() refuses until that
    // is done.
    country_->setCurrentIndex(country_->findData(locale_country(QLocale::system().name())));
    v->addWidget(country_);
    news_ = new QCheckBox(page_);
    news_->setObjectName("News");
    // The square and its tick drawn by the style sheet, no button background.
    news_->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 22px; height: 22px; border: 2px solid #d8cfc0; background: none; }"
        "QCheckBox::indicator:checked { background: #d8cfc0; border: 5px solid #17120f; outline: 2px solid #d8cfc0; }"));
    auto* news_row = new QHBoxLayout();
    // QCheckBox does not wrap its own text, so the box stays bare and a wrapping label stands
    // beside it. It starts unchecked: consent takes a click.
    news_row->addWidget(news_, 0, Qt::AlignTop);
    auto* news_text =
        wrapped(tr("Send me updates and news about Orvellin games (all titles). Unsubscribe anytime."), page_);
    news_row->addWidget(news_text, 1);
    v->addLayout(news_row);
    const QString lang = st ? QString::fromStdString(st->get_text(services::SettingsKeys::LOCALE)) : QString();
    const QString url = privacy_url(lang);
    auto* details = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#8fc3ff\">%2</a>").arg(url.toHtmlEscaped(), tr("Details")), page_);
    details->setObjectName("Details");
    details->setToolTip(url);
    details->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links on, QLabel would open the address itself and not emit linkActivated,
    // which the handler below relies on. That handler copies `url`, since it runs long after this
    // function has returned.
    details->setOpenExternalLinks(false);
    connect(details, &QLabel::linkActivated, this, [url] { QDesktopServices::openUrl(QUrl(url)); });
    v->addWidget(details);
    status_ = wrapped(QString(), page_);
    status_->setObjectName("Status");
    v->addWidget(status_);
    v->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* later = new QPushButton(tr("Later"), page_);
    later->setObjectName("Later");
    save_ = new QPushButton(tr("Save profile"), page_);
    save_->setObjectName("SaveProfile");
    row->addWidget(later);
    row->addWidget(save_);
    v->addLayout(row);
    wire_page(later, save_, &RegistrationDialog::save_profile);
    page_->show();
    name_->setFocus();
}

void RegistrationDialog::save_profile() {
    // Wired to the profile page's button alone, so the field pointers are set here. The checks
    // stop at the first failure and show its message; spaces at the ends do not count, so "ab "
    // has two characters and is refused.
    const QString name = name_->text().trimmed();
    if (name.size() < 3) return set_status(tr("Name needs 3-16 characters."));
    if (!RegistrationClient::valid_email(email_->text().toStdString()))
        return set_status(tr("Enter a valid e-mail address."));
    if (country_->currentIndex() < 0) return set_status(tr("Country is required."));
    const std::string code = country_->currentData().toString().toStdString();
    if (!client_ || !client_->submit_profile(name_->text().toStdString(), email_->text().toStdString(), code,
                                             news_->isChecked()))
        return set_status(tr("Profile could not be saved. Please try again."));
    // The server's answer replaces this when it comes.
    set_status(tr("Saved locally; we will try again later."));
}

void RegistrationDialog::offer_cloud_save(const nlohmann::json& image) {
    // A newer offer replaces the one still open, so there is one question at a time and it holds
    // the latest image. confirm_ is a QPointer and turns null when the box deletes itself on
    // closing, which makes this test valid afterwards.
    if (confirm_) confirm_->close();
    auto* box = new QMessageBox(QMessageBox::Question, tr("Account save found"),
                                tr("Load save from your account? Your current local save will be kept as a backup."),
                                QMessageBox::NoButton, this);
    box->setObjectName("AccountSaveFound");
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Its own window takes the dialog's colours, or its text stays dark on
    // the dark background it inherits.
    MenuStyle::apply_to(box);
    QPushButton* load = box->addButton(tr("Load account save"), QMessageBox::AcceptRole);
    load->setObjectName("LoadAccountSave");
    box->addButton(QMessageBox::Cancel);
    box->resize(480, 220);
    // The image is captured by value because the signal's reference is gone by the time the player
    // clicks. Cancel has no handler: the box closes and nothing is loaded.
    connect(load, &QPushButton::clicked, this, [this, image] {
        if (client_) client_->accept_cloud_save(image);
    });
    confirm_ = box;
    // show() returns at once, where exec() would hold the caller until the player answers.
    box->show();
    centre(box);
}

}  // namespace qv::ui
