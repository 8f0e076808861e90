// UpdateClient as the HUD sees it, standing in until the online services
// exist: no release server is asked, so no update is ever offered unless a
// caller offers one (offer(), for tests and captures). update_now never
// downloads (false), and open_website hands the address to the opener.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "online/market_client.h"
#include "ui/registration_client.h"

namespace qv::ui {

class UpdateClient : public QObject {
    Q_OBJECT

public:
    enum class State { idle, checking, current, available, downloading, failed };
    static constexpr const char* PUBLIC_VERSION = "1.0";
    static constexpr const char* WEBSITE_URL = "https://release.quorvanth.invalid/download/";

    explicit UpdateClient(QObject* parent = nullptr) : QObject(parent) {}

    // Asks for the release manifest; false while a check or download runs.
    bool check_for_updates(bool manual = true);
    int checks() const { return checks_; }
    bool is_update_available() const { return state_ == State::available && !version_.empty(); }
    std::string available_version() const { return is_update_available() ? version_ : std::string(); }
    // Starts the download of the offered package: never here.
    bool update_now() { return false; }
    // Opens WEBSITE_URL through the opener (the desktop's browser).
    void open_website();
    void set_opener(std::function<void(const QString& url)> opener) { opener_ = std::move(opener); }
    void set_ranking_update_required(bool on);
    bool ranking_update_required() const { return ranking_required_; }
    State state() const { return state_; }
    QString settings_label() const;
    QString settings_value() const;

    // A newer version is offered (empty: none); sends state_changed.
    void offer(const std::string& version);
    void set_state(State state);

Q_SIGNALS:
    void state_changed();

private:
    State state_ = State::idle;
    std::string version_;
    bool ranking_required_ = false;
    int checks_ = 0;
    std::function<void(const QString&)> opener_;
};

// The market client's status line and account state are the market
// client's own (src/online).
using MarketClient = online::MarketClient;

}  // namespace qv::ui
