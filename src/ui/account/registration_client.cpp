/*
 * Handles the player's profile, account linking, cloud save and log-out on top of the market
 * client. Requests go out through deps_.market; its three signals bring the answers, which update
 * settings and files and are passed on as this class's own signals. A submitted profile is written
 * to disk first and kept in pending_ until the server confirms it, with frame() counting down to
 * the next attempt. Log-out spans several calls: log_out() queues a last upload,
 * on_request_finished() waits for it, and complete_log_out() archives files, resets settings and
 * restarts.
 */
#include "ui/account/registration_client.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

#include <QtGlobal>

#include "online/market_client.h"
#include "platform/durable_file.h"
#include "platform/json_file.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "services/settings_keys.h"
#include "sim/json_writer.h"
#include "ui/frame/tr.h"

namespace qv::ui {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using services::SettingsKeys;

namespace {

// The reverse search's base() points one past the last non-space character. For text of spaces
// only, b is the end and e the start, so the b < e test gives an empty string.
std::string trimmed(const std::string& s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), space);
    auto e = std::find_if_not(s.rbegin(), s.rend(), space).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Appends to the whole name, so "x.json" becomes "x.json.bak"; an empty suffix gives the path
// itself.
fs::path sibling(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// A pending submission as read from a file: an object with a non-empty
// name, a valid e-mail and a valid country.
std::optional<OJson> parse_pending(const OJson& j) {
    if (!j.is_object()) return std::nullopt;
    // Gives null for a missing key or a value that is not a string, so a damaged file is refused
    // without an exception.
    auto text_at = [&j](const char* key) -> const std::string* {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* name = text_at("name");
    const std::string* email = text_at("email");
    const std::string* country = text_at("country");
    if (!name || trimmed(*name).empty() || !email || !RegistrationClient::valid_email(*email) || !country ||
        !RegistrationClient::valid_country(*country))
        return std::nullopt;
    return j;
}

}  // namespace

RegistrationClient::RegistrationClient(QObject* parent) : QObject(parent) { setObjectName(NAME); }

// pending_ is read before anything is sent, and the signals are connected before the first
// request, so that no answer is missed. An account already linked gets its data requested and a
// waiting profile sent at once.
RegistrationClient::RegistrationClient(RegistrationDeps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    setObjectName(NAME);
    if (!deps_.user_dir.empty()) read_pending();
    if (online::MarketClient* m = deps_.market) {
        connect(m, &online::MarketClient::launcher_response, this, &RegistrationClient::on_launcher);
        connect(m, &online::MarketClient::account_response, this, &RegistrationClient::on_account);
        connect(m, &online::MarketClient::request_finished, this, &RegistrationClient::on_request_finished);
    }
    if (is_linked()) {
        request_account_data();
        send_pending();
    }
}

bool RegistrationClient::is_linked() const { return deps_.market && deps_.market->is_launcher_linked(); }

bool RegistrationClient::start_link() { return deps_.market && deps_.market->request_launcher_link_start(); }

bool RegistrationClient::valid_email(const std::string& raw) {
    const std::string t = trimmed(raw);
    if (t.empty()) return true;
    if (t.size() > 254) return false;
    const size_t at = t.find('@');
    if (at == std::string::npos || at == 0 || t.find('@', at + 1) != std::string::npos) return false;
    if (std::any_of(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c) != 0; })) return false;
    // A point at least two characters after the "@": one character of domain before it.
    return t.find('.', at + 2) != std::string::npos;
}

// Upper case is required here, so callers convert their text first: "de" fails, "DE" passes.
bool RegistrationClient::valid_country(const std::string& t) {
    return t.size() == 2 && t[0] >= 'A' && t[0] <= 'Z' && t[1] >= 'A' && t[1] <= 'Z';
}

std::string RegistrationClient::locale() const {
    const std::string lang = deps_.settings ? deps_.settings->get_text(SettingsKeys::LOCALE, std::string("en")) : "en";
    return lang.rfind("de", 0) == 0 ? "de" : "en";
}

// ---- Pending submission

bool RegistrationClient::write_atomic(const fs::path& path, const std::string& text) {
    // The text is written in full to ".tmp", the old file steps aside to ".bak", and then ".tmp"
    // takes the real name. Once a file exists, an interruption between these steps leaves a
    // complete copy under one of the three names, which is why read_pending() looks at all of
    // them.
    const fs::path tmp = sibling(path, ".tmp");
    const fs::path bak = sibling(path, ".bak");
    // The e-mail and the account's save are the player's own.
    if (!platform::write_file_synced(tmp, text, platform::FileAccess::Owner)) return false;
    if (!platform::remove_file(bak)) return false;
    const bool had_file = present(path);
    // The old file is moved, not deleted, so that it can come back if the second rename fails.
    if (had_file && !platform::rename_replacing(path, bak)) return false;
    if (!platform::rename_replacing(tmp, path)) {
        if (had_file) platform::rename_replacing(bak, path);
        return false;
    }
    platform::remove_file(bak);
    return true;
}

// Takes the first copy that can be read and passes parse_pending(), in the order real name,
// ".bak", ".tmp"; a missing or unusable one just moves the search on.
void RegistrationClient::read_pending() {
    const fs::path file = queue_path();
    for (const char* suffix : {"", ".bak", ".tmp"}) {
        const fs::path p = sibling(file, suffix);
        if (!present(p)) continue;
        // A damaged submission file is set aside; its siblings are leftovers
        // of an interrupted write that the next write replaces.
        const platform::JsonFileRead<OJson> read =
            platform::read_json_file<OJson>(p, platform::READ_LIMIT_DEFAULT, *suffix == '\0');
        if (!read.problem.empty()) qWarning("RegistrationClient: %s", read.problem.c_str());
        if (!read.value) continue;
        std::optional<OJson> j = parse_pending(*read.value);
        if (!j) continue;
        pending_ = std::move(j);
        // A copy found under a suffix is written back under the real name. pending_ already holds
        // the text, so it does not matter that write_atomic() replaces ".tmp" and removes ".bak".
        if (*suffix) write_atomic(file, pending_->dump());
        return;
    }
}

void RegistrationClient::send_pending() {
    if (!pending_ || !is_linked()) return;
    Json body = Json::parse(pending_->dump());
    // Taken: the next copy in 30 s; refused: the next frame tries again.
    retry_left_ = deps_.market->request_account_profile_update(body) ? RETRY_SECONDS : 0.0;
}

// Expects dt in seconds. A profile stays pending after it is sent, so it goes out again each time
// the countdown ends, until on_account() clears it.
void RegistrationClient::frame(double dt) {
    if (!pending_ || !is_linked()) return;
    retry_left_ -= dt;
    if (retry_left_ <= 0.0) send_pending();
}

bool RegistrationClient::submit_profile(const std::string& name_in, const std::string& email_in,
                                        const std::string& country_in, bool marketing_opt_in) {
    const std::string name = trimmed(name_in);
    const std::string email = lower(trimmed(email_in));
    const std::string country = upper(trimmed(country_in));
    if (name.empty() || !valid_email(email) || !valid_country(country)) return false;
    if (deps_.settings) {
        deps_.settings->set_value(SettingsKeys::PROFILE_COUNTRY, country);
        deps_.settings->flush();
    }
    OJson profile = OJson::object();
    profile["name"] = name;
    profile["email"] = email;
    profile["country"] = country;
    profile["marketing_opt_in"] = marketing_opt_in;
    profile["marketing_text_version"] = CONSENT_VERSION;
    profile["locale"] = locale();
    // Keys in their order; the profile holds no reals.
    if (deps_.user_dir.empty() || !write_atomic(queue_path(), profile.dump())) {
        pending_.reset();
        return false;
    }
    pending_ = std::move(profile);
    if (deps_.settings) {
        deps_.settings->set_value(SettingsKeys::PROFILE_PLAYER_NAME, name);
        deps_.settings->flush();
    }
    // Goes out now if the account is linked; otherwise it waits in pending_ until a link exists.
    send_pending();
    return true;
}

// ---- Answers

void RegistrationClient::request_account_data() {
    if (!deps_.market) return;
    deps_.market->request_account_profile();
    deps_.market->request_cloud_save_download();
}

void RegistrationClient::on_launcher(const std::string& kind, int status, const Json& body,
                                     const std::string& error) {
    // Starting a link does not complete it, so link_changed carries false either way; the message
    // is the error or the player's next step.
    if (kind == "link_start") {
        Q_EMIT link_changed(false, error.empty() ? tr("Finish linking in the launcher.")
                                                 : QString::fromStdString(error));
        return;
    }
    if (kind != "link_claim") return;
    if (status >= 200 && status <= 299 && body.is_object() && body.value("linked", false) == true) {
        Q_EMIT link_changed(true, tr("Orvellin account connected."));
        request_account_data();
        send_pending();
        return;
    }
    // A claim that brings neither a link nor an error text is passed over in silence.
    if (!error.empty()) Q_EMIT link_changed(false, QString::fromStdString(error));
}

void RegistrationClient::on_account(const std::string& kind, int status, const Json& body,
                                    const std::string& error) {
    const bool ok = status >= 200 && status <= 299;
    if (kind == "profile_get" && ok) {
        // The profile may stand under "profile" or be the body itself.
        const Json profile = body.contains("profile") && body["profile"].is_object() ? body["profile"] : body;
        if (profile.contains("country") && profile["country"].is_string()) {
            const std::string c = upper(profile["country"].get<std::string>());
            if (valid_country(c) && deps_.settings) {
                deps_.settings->set_value(SettingsKeys::PROFILE_COUNTRY, c);
                deps_.settings->flush();
            }
        }
        Q_EMIT profile_received(profile);
        return;
    }
    if (kind == "profile_update") {
        if (ok) {
            // All three names must go: a leftover ".bak" or ".tmp" would be read as pending at the
            // next start and sent again.
            pending_.reset();
            const fs::path file = queue_path();
            for (const char* suffix : {"", ".bak", ".tmp"}) platform::remove_file(sibling(file, suffix));
            if (deps_.settings) {
                deps_.settings->set_value(SettingsKeys::PROFILE_ACCOUNT_PROFILE_COMPLETE, true);
                deps_.settings->flush();
            }
            Q_EMIT profile_finished(true, tr("Profile saved."));
            return;
        }
        // pending_ and its file stay after a failure, so the profile is still sent later. A 503
        // has its own message; other failures are reported only when they carry an error text.
        if (status == 503) {
            retry_left_ = RETRY_SECONDS;
            Q_EMIT profile_finished(false,
                                    tr("Profile service is not ready yet. Saved locally; we will try again later."));
            return;
        }
        if (!error.empty()) {
            retry_left_ = RETRY_SECONDS;
            Q_EMIT profile_finished(false, tr("Saved locally; we will try again later."));
        }
        return;
    }
    // The save is only announced here; accept_cloud_save() does the loading.
    if (kind == "save_download" && ok && body.is_object() && body.contains("save") && body["save"].is_object() &&
        body["save"].contains("data") && body["save"]["data"].is_object())
        Q_EMIT cloud_save_available(body["save"]["data"]);
}

// ---- Cloud save

bool RegistrationClient::accept_cloud_save(const sim::StateJson& image) {
    // The present state is written to the backup file before the new image is touched. An empty
    // state or an empty user folder path ends the attempt, since there would be nothing to return
    // to.
    const sim::StateJson local = deps_.to_save ? deps_.to_save() : sim::StateJson();
    if (!local.is_object() || local.empty() || deps_.user_dir.empty() ||
        !write_atomic(local_backup_path(), sim::write_json_full_precision(local))) {
        Q_EMIT cloud_save_loaded(false, tr("Your local save could not be backed up."));
        return false;
    }
    if (!image.is_object() || !deps_.load_save || !deps_.load_save(image)) {
        // A rejected image may have been taken in part: the local one goes back.
        if (deps_.load_save) deps_.load_save(local);
        Q_EMIT cloud_save_loaded(false, tr("The account save is not compatible with this version."));
        return false;
    }
    // The image is in memory but could not be stored, so the local state is loaded again.
    // load_save is set here, as the check above passed.
    if (!deps_.write_save || !deps_.write_save()) {
        deps_.load_save(local);
        Q_EMIT cloud_save_loaded(false, tr("The account save could not be stored."));
        return false;
    }
    Q_EMIT cloud_save_loaded(true, tr("Save loaded from your account."));
    return true;
}

// ---- Log-out

bool RegistrationClient::log_out() {
    // One log-out at a time: the flag stays set from the queued upload until its answer.
    if (logging_out_ || !is_linked()) {
        Q_EMIT logout_finished(false, tr("No connected account to log out."));
        return false;
    }
    online::MarketClient& m = *deps_.market;
    auto upload = [](const online::MarketRequest& r) { return r.tag == "account_save_upload"; };
    // on_request_finished() knows an upload only by its tag, so an earlier one still running or
    // queued would be taken for the log-out's own and complete it too soon.
    if ((m._current() && upload(*m._current())) || std::any_of(m._queue().begin(), m._queue().end(), upload)) {
        Q_EMIT logout_finished(false, tr("An account save is still uploading. Please try again shortly."));
        return false;
    }
    // The save file is brought up to date first, because it goes into the archive.
    if (!deps_.write_save || !deps_.write_save()) {
        Q_EMIT logout_finished(false, tr("Your save could not be stored. Log out was cancelled."));
        return false;
    }
    // Set before queueing, so that an answer arriving during the call is not ignored; a refusal
    // takes it back.
    logging_out_ = true;
    const sim::StateJson image = deps_.to_save ? deps_.to_save() : sim::StateJson();
    if (!m.queue_cloud_save(image, true)) {
        logging_out_ = false;
        Q_EMIT logout_finished(false, tr("Your account save could not be uploaded. Log out was cancelled."));
        return false;
    }
    // The log-out has only begun; its result comes through logout_finished.
    return true;
}

// Uploads outside a log-out are ignored. On failure nothing has been archived or reset yet, so
// clearing the flag is enough.
void RegistrationClient::on_request_finished(const std::string& tag, int, bool success) {
    if (tag != "account_save_upload" || !logging_out_) return;
    logging_out_ = false;
    if (!success) {
        Q_EMIT logout_finished(false, tr("Your account save could not be uploaded. Log out was cancelled."));
        return;
    }
    complete_log_out();
}

void RegistrationClient::fail_log_out(const QString& message) { Q_EMIT logout_finished(false, message); }

// Undoes the moves in reverse order. An error is kept to its own rename, so one that fails does
// not stop the others.
void RegistrationClient::move_back(const std::vector<std::pair<fs::path, fs::path>>& moves) {
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        std::error_code ec;
        fs::rename(it->second, it->first, ec);
    }
}

// On success `moves` lists each file's old and new path, which the caller needs to undo the
// log-out later. If a rename fails, the earlier ones are undone here and the list comes back
// empty.
bool RegistrationClient::archive(std::vector<std::pair<fs::path, fs::path>>& moves, fs::path& folder) {
    const fs::path root = deps_.user_dir / "account_backups";
    const int64_t now = deps_.unix_seconds ? deps_.unix_seconds() : int64_t(std::time(nullptr));
    // A taken name grows: "account-1000", then "account-1000-1", then "account-1000-1-1".
    std::string name = "account-" + std::to_string(now);
    while (present(root / name)) name += "-1";
    folder = root / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    // The old account's save, queues and e-mail are its owner's only.
    const auto owner = fs::perms::owner_all;
    fs::permissions(root, owner, fs::perm_options::replace, ec);
    if (ec) return false;
    fs::permissions(folder, owner, fs::perm_options::replace, ec);
    if (ec) return false;

    std::vector<fs::path> sources = deps_.save_files;
    if (online::MarketClient* m = deps_.market) {
        for (const fs::path& p : {m->key_path(), m->device_path(), m->pending_path(), m->replay_queue_path(),
                                  m->replay_status_path()})
            sources.push_back(p);
    }
    sources.push_back(queue_path());
    sources.push_back(local_backup_path());
    if (!deps_.cosmetics_file.empty()) sources.push_back(deps_.cosmetics_file);
    std::vector<fs::path> all;
    for (const fs::path& s : sources) {
        // The siblings move too, or the next account could pick up old data from them, as
        // read_pending() does for the queue file.
        for (const char* suffix : {"", ".bak", ".tmp"}) {
            const fs::path p = sibling(s, suffix);
            if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
        }
    }
    moves.clear();
    for (const fs::path& from : all) {
        if (!present(from)) continue;
        const fs::path to = folder / from.filename();
        fs::rename(from, to, ec);
        if (ec) {
            move_back(moves);
            moves.clear();
            return false;
        }
        moves.emplace_back(from, to);
    }
    return true;
}

// Archiving, resetting the settings, starting the new process and deleting the archived key follow
// in this order, so the deletion, which cannot be undone, comes when all else has worked. A
// failure after archiving runs restore() and cancels the log-out.
void RegistrationClient::complete_log_out() {
    std::vector<std::pair<fs::path, fs::path>> moves;
    fs::path folder;
    if (!archive(moves, folder)) {
        fail_log_out(tr("Your account files could not be backed up. Log out was cancelled."));
        return;
    }
    services::Settings& st = *deps_.settings;
    using Value = services::SettingValue;
    const std::pair<std::string_view, Value> resets[] = {
        {SettingsKeys::PROFILE_LAUNCHER_LINKED, false},       {SettingsKeys::PROFILE_LAUNCHER_PROMPTED, false},
        {SettingsKeys::PROFILE_PLAYER_NAME, std::string()},   {SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false},
        {SettingsKeys::PROFILE_ACCOUNT_PROFILE_COMPLETE, false}, {SettingsKeys::PROFILE_COUNTRY, std::string()},
    };
    std::vector<std::pair<std::string_view, std::optional<Value>>> before;
    // The old values are read before the first reset, so that restore() has them.
    for (const auto& [key, value] : resets) before.emplace_back(key, st.get_value(key));
    for (const auto& [key, value] : resets) st.set_value(key, value);
    st.flush();
    auto restore = [&] {
        move_back(moves);
        for (const auto& [key, value] : before)
            if (value) st.set_value(key, *value);
        st.flush();
    };

    // Only what reached the disk counts: a missing key would read as linked.
    bool stored = false;
    // The settings file is read back and parsed. A read or parse failure, a missing section or
    // key, and a value that is not a boolean all leave `stored` false; only a boolean false
    // passes.
    if (platform::ReadResult r = platform::read_whole_file(st.path()); r.ok()) {
        const services::SettingsParse parsed = services::parse_settings(r.text);
        if (parsed.ok) {
            auto sec = parsed.doc.sections.find("arena");
            if (sec != parsed.doc.sections.end()) {
                auto it = sec->second.find(SettingsKeys::PROFILE_LAUNCHER_LINKED);
                stored = it != sec->second.end() && std::holds_alternative<bool>(it->second) &&
                         !std::get<bool>(it->second);
            }
        }
    }
    if (!stored) {
        restore();
        fail_log_out(tr("Account settings could not be stored. Log out was cancelled."));
        return;
    }
    // A missing callback counts as a failure, like a negative result. The id is kept so that the
    // new process can be stopped if the key cannot be removed.
    const int64_t pid = deps_.restart ? deps_.restart() : -1;
    if (pid < 0) {
        restore();
        fail_log_out(tr("The game could not restart. Log out was cancelled."));
        return;
    }
    // The archive keeps the old account's files, never its key.
    if (online::MarketClient* m = deps_.market) {
        for (const char* suffix : {"", ".bak", ".tmp"}) {
            const fs::path copy = folder / sibling(m->key_path(), suffix).filename();
            if (platform::remove_file(copy).ok()) continue;
            // The new process is stopped before files and settings change back under it.
            if (deps_.stop_restart) deps_.stop_restart(pid);
            restore();
            fail_log_out(tr("Account credentials could not be removed. Log out was cancelled."));
            return;
        }
    }
    // Emitted before quit_now(), so that listeners hear of it while the program still runs.
    Q_EMIT logout_finished(true, tr("Account saved. Restarting for another account…"));
    // Past the window manager's close handling, which would write the
    // archived save file again.
    if (deps_.quit_now) deps_.quit_now();
}

}  // namespace qv::ui
