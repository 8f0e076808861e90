// The interface's account client over the market client and the local test
// server: e-mail and country rules, the pending profile file and its
// fallbacks, submissions with their answers and the 30-s resend, the link
// messages, and loading an account save with the local image restored on
// every failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "market_rig.h"
#include "services/settings_keys.h"
#include "ui/account/registration_client.h"

namespace {

using namespace market_test;
using qv::services::SettingsKeys;
using qv::ui::RegistrationClient;
using qv::ui::RegistrationDeps;

// Stands in for the game around one client: the callbacks act on `live` and the counters, and the
// signals are collected in the lists. The callbacks keep `this` and the slots keep references to
// the lists, so an Account must stay where it is once make() has run. `client` is declared last
// and therefore destroyed first, while the lists it reports to still exist. The Rig must outlive
// the Account.
struct Account {
    Rig& rig;
    std::vector<J> loaded;  // images handed to the live game
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so an image stored with fewer digits would no
    // longer match this one.
    J live = {{"version", 3}, {"gold", 0.1 + 0.2}, {"who", "local"}};
    int writes = 0;
    bool write_ok = true;
    bool reader_ok = true;
    std::vector<std::pair<bool, QString>> link, profile, cloud;
    std::vector<J> available;
    std::vector<std::pair<bool, QString>> logout;
    int64_t restart_pid = 4242;  // -1: the restart does not start
    int restarts = 0, stops = 0, quits = 0;
    // The clock stands still, so names built from the second can be predicted: a log out archives
    // to "account-1767225600".
    int64_t now = 1767225600;
    std::unique_ptr<RegistrationClient> client;

    explicit Account(Rig& r) : rig(r) {}

    // Flags such as `write_ok` are read when a callback runs, so a test may change them after this
    // call. Files and settings that the client has to find at its start must be in place before
    // it.
    RegistrationClient& make() {
        RegistrationDeps d;
        d.market = rig.client.get();
        d.settings = rig.settings.get();
        d.user_dir = rig.dir / "user";
        d.to_save = [this] { return live; };
        d.load_save = [this](const J& image) {
            loaded.push_back(image);
            // With `reader_ok` off, an image is refused unless it equals the live one. The account
            // image fails, yet putting the unchanged local image back still succeeds, as it would
            // with a real reader.
            if (!reader_ok && image != live) return false;
            live = image;
            return true;
        };
        d.write_save = [this] {
            ++writes;
            return write_ok;
        };
        d.save_files = {rig.dir / "user" / "save.json", rig.dir / "user" / "save.bak.json"};
        d.cosmetics_file = rig.dir / "user" / "kosmetik.cfg";
        d.restart = [this] {
            ++restarts;
            return restart_pid;
        };
        d.stop_restart = [this](int64_t) { ++stops; };
        d.quit_now = [this] { ++quits; };
        d.unix_seconds = [this] { return now; };
        client = std::make_unique<RegistrationClient>(std::move(d), nullptr);
        // Makes a slot that appends (ok, message) to the given list. The list is held by
        // reference, so it has to be a member and not a local of make().
        auto keep = [](auto& list) {
            return [&list](bool ok, const QString& m) { list.emplace_back(ok, m); };
        };
        QObject::connect(client.get(), &RegistrationClient::link_changed, keep(link));
        QObject::connect(client.get(), &RegistrationClient::profile_finished, keep(profile));
        QObject::connect(client.get(), &RegistrationClient::cloud_save_loaded, keep(cloud));
        QObject::connect(client.get(), &RegistrationClient::logout_finished, keep(logout));
        QObject::connect(client.get(), &RegistrationClient::cloud_save_available,
                         [this](const J& image) { available.push_back(image); });
        return *client;
    }
    // Needs make() first, since `client` is null until then.
    fs::path queue() const { return client->queue_path(); }
};

// Sets the stored flag directly, which spares a test the link exchange with the server. The log
// out tests need it, because log_out() refuses without a linked account.
void linked(Rig& rig) { rig.settings->set_value(SettingsKeys::PROFILE_LAUNCHER_LINKED, true); }

TEST(RegistrationRules, EmailAndCountry) {
    const std::pair<std::string, bool> emails[] = {
        {"", true},
        {"   ", true},
        {"a@b.c", true},
        {" a@b.c ", true},
        {"a@.bc", false},      // a point straight after the "@"
        {"a@bc", false},       // no point after the "@"
        {"@b.c", false},       // nothing before it
        {"a b@c.d", false},    // a blank
        {"a@b@c.d", false},    // a second "@"
        {"a@b.c" + std::string(249, 'x'), true},   // 254 characters
        {"a@b.c" + std::string(250, 'x'), false},  // 255
    };
    for (const auto& [text, ok] : emails) EXPECT_EQ(RegistrationClient::valid_email(text), ok) << '"' << text << '"';
    // Exactly two capital letters pass. The check does not change case itself: submit_profile()
    // trims and capitalises first, which is why " at " is accepted there while "de" fails here.
    const std::pair<std::string, bool> countries[] = {{"DE", true}, {"AT", true}, {"de", false}, {"D1", false},
                                                      {"DEU", false}, {"", false}, {"D", false}};
    for (const auto& [text, ok] : countries) EXPECT_EQ(RegistrationClient::valid_country(text), ok) << text;
}

TEST(RegistrationPending, FileFallbacksAtStart) {
    const std::string good = R"({"name":"Kai","email":"","country":"DE","marketing_opt_in":false,)"
                             R"("marketing_text_version":"2026-11-08","locale":"en"})";
    const std::string lower_country = R"({"name":"Kai","email":"","country":"de"})";
    struct Case {
        const char* name;
        // An empty text makes put() write no file at all, which is not the same case as an empty
        // file.
        std::string file, bak, tmp;  // "" for none
        bool pending;
        // Only a true value is checked. In the first case the main file is already good, so there
        // is nothing to compare.
        bool written_back;
    };
    // The files are tried in the order main, .bak, .tmp. In the last case "[]" and "{}" are valid
    // JSON but hold no profile, and "x" is not JSON, so each source is rejected for its own
    // reason.
    const Case cases[] = {
        {"the file", good, "", "", true, false},
        {"a lower-case country is passed over", lower_country, "", "", false, false},
        {"an intact .bak beside a damaged file", "{\"name\":", good, "", true, true},
        {"the .tmp last", "", "", good, true, true},
        {"nothing valid", "[]", "{}", "x", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        Account a(rig);
        const fs::path q = rig.dir / "user" / RegistrationClient::QUEUE_PATH;
        // The ASSERT leaves only this lambda when it fails, not the test. It also needs a function
        // returning void, which holds here as nothing is returned.
        auto put = [](const fs::path& p, const std::string& t) {
            if (!t.empty()) {
                ASSERT_TRUE(qv::platform::write_file_synced(p, t));
            }
        };
        put(q, k.file);
        put(q.string() + ".bak", k.bak);
        put(q.string() + ".tmp", k.tmp);
        // The client reads the pending files while it is being built, so all three must have been
        // written by now.
        RegistrationClient& c = a.make();
        EXPECT_EQ(c.has_pending(), k.pending);
        if (k.pending) {
            EXPECT_EQ((*c.pending())["name"], "Kai");
        }
        if (k.written_back) {
            // A profile found in a fallback is put back under the main name, so the next start
            // finds it there.
            EXPECT_EQ(qv::platform::read_whole_file(q).text, good);
        }
    }
}

// A pending file with a million levels in "name" (its copy would overflow
// the stack at every start): set aside under its rescue name with its bytes,
// the intact .bak taken instead, and the start goes on.
TEST(RegistrationPending, ADeeplyNestedFileIsSetAsideAndTheBackupTaken) {
    const std::string good = R"({"name":"Kai","email":"","country":"DE"})";
    // The brackets balance, so the text is well-formed JSON of about two million bytes. It has to
    // be turned down for its depth, not for a syntax error.
    const std::string deep = "{\"name\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
    Rig rig;
    Account a(rig);
    const fs::path q = rig.dir / "user" / RegistrationClient::QUEUE_PATH;
    ASSERT_TRUE(qv::platform::write_file_synced(q, deep));
    ASSERT_TRUE(qv::platform::write_file_synced(q.string() + ".bak", good));
    RegistrationClient& c = a.make();
    ASSERT_TRUE(c.has_pending());
    EXPECT_EQ((*c.pending())["name"], "Kai");
    EXPECT_EQ(qv::platform::read_whole_file(q).text, good);
    std::vector<fs::path> rescued;
    // The rescue name is the queue file's name plus ".unladbar-" and an ending the test does not
    // fix, so the folder is searched by prefix. rfind(…, 0) == 0 means "starts with".
    for (const auto& e : fs::directory_iterator(q.parent_path()))
        if (e.path().filename().string().rfind(q.filename().string() + ".unladbar-", 0) == 0) rescued.push_back(e.path());
    // Exactly one rescue file is expected, and the assertion also guards the index on the next
    // line.
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(qv::platform::read_whole_file(rescued[0]).text, deep);
}

TEST(RegistrationPending, SubmissionIsKeptUntilTakenAndSentAgainEveryThirtySeconds) {
    Rig rig;
    MarketClient& m = rig.registered();
    linked(rig);
    rig.settings->set_value(SettingsKeys::LOCALE, std::string("de"));
    Account a(rig);
    RegistrationClient& c = a.make();
    // Lets requests from the start finish first, so that they cannot mix with the PATCH requests
    // counted below.
    ASSERT_TRUE(rig.drain());

    // A blank name, a bad address and a bad country are each refused before anything is written,
    // so no queue file appears.
    EXPECT_FALSE(c.submit_profile("  ", "", "DE", false));
    EXPECT_FALSE(c.submit_profile("Kai", "not-mail", "DE", false));
    EXPECT_FALSE(c.submit_profile("Kai", "", "D1", false));
    EXPECT_FALSE(fs::exists(a.queue()));

    // With a count of 1 only the first PATCH gets the 503. The resend reaches the server's normal
    // answer.
    rig.server.misbehave({{"match", "^/v1/me/profile$"}, {"method", "PATCH"}, {"count", 1}, {"mode", "status"},
                          {"status", 503}, {"body", R"({"error":"not_ready"})"}});
    // All three texts need tidying: the name is trimmed, the address trimmed and put in lower
    // case, the country trimmed and capitalised.
    ASSERT_TRUE(c.submit_profile(" Kai ", " Kai@Example.ORG ", " at ", true));
    // Read before the queue is drained: the profile is on disk before any answer arrives, so a
    // crash in between would not lose it.
    const std::string body = qv::platform::read_whole_file(a.queue()).text;
    EXPECT_EQ(body, R"({"name":"Kai","email":"kai@example.org","country":"AT","marketing_opt_in":true,)"
                    R"("marketing_text_version":"2026-11-08","locale":"de"})");
    struct stat st {};
    ASSERT_EQ(::stat(a.queue().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the e-mail is the player's own
    // The settings take the tidied values at submission, without waiting for the server to accept
    // them.
    EXPECT_EQ(rig.settings->get_text(SettingsKeys::PROFILE_COUNTRY), "AT");
    EXPECT_EQ(rig.settings->get_text(SettingsKeys::PROFILE_PLAYER_NAME), "Kai");

    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.profile.size(), 1u);
    EXPECT_FALSE(a.profile[0].first);
    EXPECT_EQ(a.profile[0].second, "Profile service is not ready yet. Saved locally; we will try again later.");
    EXPECT_TRUE(c.has_pending());
    EXPECT_TRUE(fs::exists(a.queue()));
    // A 503 for the profile alone does not put the market client offline.
    EXPECT_TRUE(m.is_online());

    // Keeps only the PATCH records, since other methods may use the same path.
    auto patches = [&rig] {
        J out = J::array();
        for (const J& r : rig.server.records_of("/v1/me/profile"))
            if (r["method"] == "PATCH") out.push_back(r);
        return out;
    };
    // 29.0 s is short of the 30-s wait, so the count stays at one. The next 1.5 s bring the sum to
    // 30.5 s and send the profile again.
    c.frame(29.0);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(patches().size(), 1u);
    c.frame(1.5);
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(patches().size(), 2u);
    EXPECT_EQ(J::parse(patches()[1]["body"].get<std::string>())["email"], "kai@example.org");
    ASSERT_EQ(a.profile.size(), 2u);
    EXPECT_TRUE(a.profile[1].first);
    EXPECT_EQ(a.profile[1].second, "Profile saved.");
    // Only the accepted answer drops the pending profile, both in memory and on disk. The 503
    // above left both in place.
    EXPECT_FALSE(c.has_pending());
    EXPECT_FALSE(fs::exists(a.queue()));
    EXPECT_TRUE(rig.settings->get_bool(SettingsKeys::PROFILE_ACCOUNT_PROFILE_COMPLETE));
}

TEST(RegistrationLink, MessagesAndTheAccountDataOnceLinked) {
    Rig rig;
    rig.registered();
    // Set before linking, as the client fetches the account's profile and save once the link is
    // made. The country is in lower case on purpose, to show that it is converted.
    rig.server.configure({{"profile", {{"country", "at"}}}, {"save", {{"version", 9}, {"who", "account"}}}});
    Account a(rig);
    RegistrationClient& c = a.make();
    EXPECT_FALSE(c.is_linked());
    ASSERT_TRUE(c.start_link());
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.link.size(), 1u);
    EXPECT_EQ(a.link[0], std::make_pair(false, QString("Finish linking in the launcher.")));
    // One more step of the market client asks for the link state again, and this time the account
    // is connected.
    rig.client->step(0.016);
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.link.size(), 2u);
    EXPECT_EQ(a.link[1], std::make_pair(true, QString("Orvellin account connected.")));
    EXPECT_TRUE(c.is_linked());
    // The profile's country in capitals, and the account save offered.
    EXPECT_EQ(rig.settings->get_text(SettingsKeys::PROFILE_COUNTRY), "AT");
    ASSERT_EQ(a.available.size(), 1u);
    EXPECT_EQ(a.available[0]["who"], "account");
}

// The steps run in a fixed order: back up the local image, hand the account image to the game,
// write the save. Each failing case stops at one of them, and after the first step a failure
// reloads the local image.
TEST(RegistrationCloudSave, LoadsTheAccountSaveAndRestoresTheLocalOneOnEveryFailure) {
    const J account = {{"version", 9}, {"who", "account"}};
    struct Case {
        const char* name;
        bool backup_blocked, reader_ok, write_ok;
        bool success;
        const char* message;
    };
    const Case cases[] = {
        {"loaded", false, true, true, true, "Save loaded from your account."},
        {"no backup", true, true, true, false, "Your local save could not be backed up."},
        {"the reader refuses", false, false, true, false, "The account save is not compatible with this version."},
        {"the save cannot be written", false, true, false, false, "The account save could not be stored."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        Account a(rig);
        a.reader_ok = k.reader_ok;
        a.write_ok = k.write_ok;
        RegistrationClient& c = a.make();
        // Copied now, because a successful load replaces `a.live`.
        const J local = a.live;
        // A folder where the backup's ".tmp" sibling goes: the backup cannot be written.
        if (k.backup_blocked) fs::create_directories(c.local_backup_path().string() + ".tmp");
        // Runs to its end within the call, so the signal is checked without draining the rig.
        EXPECT_EQ(c.accept_cloud_save(account), k.success);
        ASSERT_EQ(a.cloud.size(), 1u);
        EXPECT_EQ(a.cloud[0], std::make_pair(k.success, QString(k.message)));
        // In the last case the game really takes the account image: `live` becomes the account
        // save, the write fails, and a second load brings the local image back.
        EXPECT_EQ(a.live, k.success ? account : local);
        // The backup file remains after a success as well as after the two later failures.
        if (!k.backup_blocked) {
            // The local image as it was, kept on disk in full precision.
            EXPECT_EQ(qv::platform::read_whole_file(c.local_backup_path()).text,
                      qv::online::body_text(local));
        } else {
            EXPECT_TRUE(a.loaded.empty());  // nothing touched the live game
        }
    }
}

// The files of an account that has played, with their contents.
std::map<fs::path, std::string> account_files(Rig& rig) {
    // Returns path and text of each file, so a test can later check byte for byte whether it was
    // moved, deleted or left alone.
    const fs::path u = rig.dir / "user";
    std::map<fs::path, std::string> files = {
        {u / "save.json", "{\"gold\":1}"}, {u / "save.bak.json", "{\"gold\":0}"},
        {u / "kosmetik.cfg", "skin=a"},      {u / "save.pre_account.json", "{}"},
        {rig.client->replay_status_path(), "{\"pending\":{},\"update_version\":\"\"}"},
    };
    for (auto& [p, text] : files) EXPECT_TRUE(qv::platform::write_file_durably(p, text));
    // The key and the device file belong to the rig's client, so their present bytes are recorded
    // and not overwritten.
    for (const fs::path& p : {rig.key, rig.device}) files[p] = qv::platform::read_whole_file(p).text;
    return files;
}

TEST(RegistrationLogOut, UploadsArchivesResetsAndRestarts) {
    Rig rig;
    rig.registered();
    linked(rig);
    rig.settings->set_value(SettingsKeys::PROFILE_PLAYER_NAME, std::string("Kai"));
    rig.settings->set_value(SettingsKeys::PROFILE_COUNTRY, std::string("AT"));
    rig.settings->set_value(SettingsKeys::PROFILE_ACCOUNT_PROFILE_COMPLETE, true);
    // A setting that is not part of the account, changed to show that the reset leaves it alone.
    rig.settings->set_value(SettingsKeys::UI_NOTIFICATIONS, false);
    rig.settings->flush();
    Account a(rig);
    a.make();
    ASSERT_TRUE(rig.drain());
    const auto files = account_files(rig);
    // A folder of this second exists already: the archive takes "-1".
    const fs::path backups = rig.dir / "user" / "account_backups";
    fs::create_directories(backups / "account-1767225600");

    // True means only that the log out has begun. The result comes through logout_finished once
    // the upload has been answered.
    ASSERT_TRUE(a.client->log_out());
    EXPECT_TRUE(a.client->logging_out());
    // The local save is written within the call, before the upload is answered. The callback only
    // counts, so save.json keeps the text from account_files() and can be compared in the archive.
    EXPECT_EQ(a.writes, 1);
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.logout.size(), 1u);
    EXPECT_EQ(a.logout[0], std::make_pair(true, QString("Account saved. Restarting for another account…")));
    EXPECT_EQ(a.restarts, 1);
    EXPECT_EQ(a.quits, 1);
    // The uploaded save is the live one.
    EXPECT_EQ(J::parse(rig.server.records_of("/v1/me/save").back()["body"].get<std::string>())["save"], a.live);

    const fs::path archive = backups / "account-1767225600-1";
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The test made this folder itself with default rights, so 0700 here shows that an existing
    // folder is tightened too.
    ASSERT_EQ(::stat(backups.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Every file must be gone from its old place. The key is deleted without a copy, while the
    // device file is archived like the rest.
    for (const auto& [p, text] : files) {
        EXPECT_FALSE(fs::exists(p)) << p;
        if (p == rig.key) {
            EXPECT_FALSE(fs::exists(archive / p.filename()));  // never the key
        } else {
            EXPECT_EQ(qv::platform::read_whole_file(archive / p.filename()).text, text) << p;
        }
    }
    // The settings on disk: the six keys reset, the rest as it was.
    qv::services::Settings again(rig.dir / "user", {}, rig.clock, rig.log);
    EXPECT_FALSE(again.get_bool(SettingsKeys::PROFILE_LAUNCHER_LINKED));
    EXPECT_EQ(again.get_text(SettingsKeys::PROFILE_PLAYER_NAME), "");
    EXPECT_EQ(again.get_text(SettingsKeys::PROFILE_COUNTRY), "");
    EXPECT_FALSE(again.get_bool(SettingsKeys::PROFILE_ACCOUNT_PROFILE_COMPLETE));
    EXPECT_FALSE(again.get_bool(SettingsKeys::UI_NOTIFICATIONS));
}

// Both failures come after a successful upload, when files have already been moved. The files, the
// settings and the logging-out state must all return to what they were.
TEST(RegistrationLogOut, FailuresAfterTheUploadPutEverythingBack) {
    struct Case {
        const char* name;
        bool settings_blocked;
        int64_t restart_pid;
        const char* message;
    };
    const Case cases[] = {
        {"the settings cannot be written", true, 4242, "Account settings could not be stored. Log out was cancelled."},
        {"the restart does not start", false, -1, "The game could not restart. Log out was cancelled."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        rig.registered();
        linked(rig);
        rig.settings->set_value(SettingsKeys::PROFILE_PLAYER_NAME, std::string("Kai"));
        rig.settings->flush();
        Account a(rig);
        a.restart_pid = k.restart_pid;
        a.make();
        ASSERT_TRUE(rig.drain());
        const auto files = account_files(rig);
        // A folder at the path of the temporary file makes the settings write fail. It is created
        // after the flush above, so the linked state is already on disk.
        if (k.settings_blocked) fs::create_directories(rig.settings->tmp_path());
        // Still true, because the step that fails is reached only after the upload.
        ASSERT_TRUE(a.client->log_out());
        ASSERT_TRUE(rig.drain());
        ASSERT_EQ(a.logout.size(), 1u);
        EXPECT_EQ(a.logout[0], std::make_pair(false, QString(k.message)));
        EXPECT_EQ(a.quits, 0);
        // This covers the key as well: it must be back with its old bytes, or the device would
        // lose its registration.
        for (const auto& [p, text] : files) EXPECT_EQ(qv::platform::read_whole_file(p).text, text) << p;
        EXPECT_TRUE(rig.settings->get_bool(SettingsKeys::PROFILE_LAUNCHER_LINKED));
        EXPECT_EQ(rig.settings->get_text(SettingsKeys::PROFILE_PLAYER_NAME), "Kai");
        // The folder has to go before the flush can write. The fresh Settings object then shows
        // that the values put back in memory are also the ones that reach the disk.
        if (k.settings_blocked) fs::remove(rig.settings->tmp_path());
        rig.settings->flush();
        qv::services::Settings again(rig.dir / "user", {}, rig.clock, rig.log);
        EXPECT_TRUE(again.get_bool(SettingsKeys::PROFILE_LAUNCHER_LINKED));
        // The archive folder stays behind, empty.
        const fs::path archive = rig.dir / "user" / "account_backups" / "account-1767225600";
        // No folder of this second existed beforehand, so the name carries no "-1".
        EXPECT_TRUE(fs::is_directory(archive));
        EXPECT_TRUE(fs::is_empty(archive));
        EXPECT_FALSE(a.client->logging_out());
    }
}

TEST(RegistrationLogOut, RefusedWhileAnUploadWaitsOrTheSaveFails) {
    Rig rig;
    MarketClient& m = rig.registered();
    linked(rig);
    Account a(rig);
    a.make();
    ASSERT_TRUE(rig.drain());
    // An upload waiting behind a slow request.
    rig.server.misbehave({{"match", "^/v1/me/wallet"}, {"count", 1}, {"mode", "delay"}, {"seconds", 1.0}});
    // The delayed wallet request occupies the queue for a second, so the save queued next is still
    // waiting when log_out() is called.
    ASSERT_TRUE(m._enqueue("GET", "/v1/me/wallet", J(), "wallet", true));
    ASSERT_TRUE(m.queue_cloud_save({{"gold", 1}}, false));
    const auto files = account_files(rig);
    EXPECT_FALSE(a.client->log_out());
    ASSERT_EQ(a.logout.size(), 1u);
    EXPECT_EQ(a.logout[0].second, "An account save is still uploading. Please try again shortly.");
    // The check for a waiting upload comes before the local save, so nothing has been written yet.
    EXPECT_EQ(a.writes, 0);
    // Lets the waiting upload finish. Otherwise the second attempt would be refused for the same
    // reason as the first and never reach the failing write.
    ASSERT_TRUE(rig.drain());
    a.write_ok = false;
    EXPECT_FALSE(a.client->log_out());
    EXPECT_EQ(a.logout.back().second, "Your save could not be stored. Log out was cancelled.");
    for (const auto& [p, text] : files) EXPECT_EQ(qv::platform::read_whole_file(p).text, text) << p;
    // Both refusals come before the archive step, so not even the parent folder is created.
    EXPECT_FALSE(fs::exists(rig.dir / "user" / "account_backups"));
}

TEST(RegistrationLogOut, RefusedWithoutALinkedAccount) {
    Rig rig;
    Account a(rig);
    RegistrationClient& c = a.make();
    std::vector<QString> messages;
    QObject::connect(&c, &RegistrationClient::logout_finished,
                     [&messages](bool, const QString& m) { messages.push_back(m); });
    // The refusal is reported within the call itself, so the message is there without draining the
    // rig.
    EXPECT_FALSE(c.log_out());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No connected account to log out.");
}

}  // namespace
