/*
 * Keeps the update state, the offered version and a count of accepted checks in memory, and tells
 * listeners through state_changed when to read the state again.
 */
#include "ui/update_client.h"

#include "ui/tr.h"

namespace qv::ui {

bool UpdateClient::check_for_updates(bool) {
    if (state_ == State::checking || state_ == State::downloading) return false;
    ++checks_;
    return true;
}

void UpdateClient::open_website() {
    if (opener_) opener_(QString::fromLatin1(WEBSITE_URL));
}

void UpdateClient::set_ranking_update_required(bool on) {
    if (on == ranking_required_) return;
    ranking_required_ = on;
    Q_EMIT state_changed();
}

QString UpdateClient::settings_label() const { return tr("Updates"); }

QString UpdateClient::settings_value() const {
    // A state of available without a version still shows PUBLIC_VERSION.
    return is_update_available() ? QString::fromStdString(version_) : QString::fromLatin1(PUBLIC_VERSION);
}

void UpdateClient::offer(const std::string& version) {
    version_ = version;
    state_ = version.empty() ? State::current : State::available;
    // Sent even when nothing changed, unlike set_state(); both fields are already set by then.
    Q_EMIT state_changed();
}

void UpdateClient::set_state(State state) {
    if (state == state_) return;
    state_ = state;
    Q_EMIT state_changed();
}

}  // namespace qv::ui
