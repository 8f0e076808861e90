// The release clients over real TLS against the local release server
// (test_server/release_server.py, beside the market test server): a signed
// manifest offered and a broken signature refused, downloads checked, usage
// events in order, a bug report resent until the server takes it, and the
// launcher's play session with its bearer token.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "online/bug_report_client.h"
#include "online/profile_session.h"
#include "platform/durable_file.h"
#include "online/update_client.h"
#include "services/usage_stats.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using J = nlohmann::json;
using qv::online::UpdateClient;
using State = UpdateClient::State;

// Runs the real clients against a server process on the local machine, a new one for each Rig.
// Tests set the server's answers through its control port before the client acts, then read back
// which requests arrived. The clients get their answers through the Qt event loop, so spin() keeps
// turning it until a condition holds and returns false once the time is up. Retry waits and
// heartbeats are passed with step(seconds) instead of real waiting.
bool spin(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class ReleaseServer {
public:
    explicit ReleaseServer(fs::path state) : state_(std::move(state)) {}
    ~ReleaseServer() {
        // The wait after the kill makes sure the process is gone before its state folder is
        // removed.
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(5000);
        }
    }
    // Starts the script and waits for the one READY line that names its ports and the files with
    // the CA and the public key. The ports are chosen by the server, so url(), launcher() and
    // control() are of use only after this returned true.
    bool start() {
        const fs::path script = fs::path(QV_TEST_SERVER).parent_path() / "release_server.py";
        process_.setProgram(QStringLiteral(QV_PYTHON3));
        process_.setArguments({QString::fromStdString(script.string()), "--state", QString::fromStdString(state_.string())});
        // Server errors show up in the test's own output, and standard output is left for the
        // READY line.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) return false;
        QByteArray line;
        QElapsedTimer t;
        t.start();
        // The line can arrive in pieces, so it is collected until its line break, for at most 20
        // s.
        while (!line.contains('\n') && t.elapsed() < 20000) {
            process_.waitForReadyRead(200);
            line += process_.readAllStandardOutput();
        }
        char ca[1024] = {0}, key[1024] = {0};
        // All five fields must be read, in this order. The width 1023 leaves the last of the 1024
        // bytes for the closing zero.
        if (std::sscanf(line.constData(), "READY release=%d launcher=%d control=%d ca=%1023s key=%1023s", &release_,
                        &launcher_, &control_, ca, key) != 5)
            return false;
        ca_ = qv::platform::read_whole_file(ca).text;
        key_ = qv::platform::read_whole_file(key).text;
        // Both are needed: the CA for the TLS connection, the key for the manifest's signature.
        return !ca_.empty() && !key_.empty();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(release_); }
    std::string launcher() const { return "http://127.0.0.1:" + std::to_string(launcher_); }
    const std::string& ca() const { return ca_; }
    const std::string& key() const { return key_; }

    // Sends one hand-written request and blocks until the server closes the connection;
    // "Connection: close" makes that the end of the answer, so its length need not be parsed.
    // Gives null without a connection or a complete header, and a discarded value, not an
    // exception, when the body is no JSON.
    J control(const std::string& method, const std::string& path, const J& body = J::object()) const {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(control_));
        if (!s.waitForConnected(5000)) return J();
        const std::string data = method == "GET" ? std::string() : body.dump();
        const std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                "Content-Length: " + std::to_string(data.size()) + "\r\n\r\n" + data;
        s.write(req.data(), qint64(req.size()));
        s.waitForBytesWritten(5000);
        QByteArray answer;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000)) answer += s.readAll();
        // Bytes that came in together with the disconnect are still in the buffer after the loop
        // ends.
        answer += s.readAll();
        const int split = answer.indexOf("\r\n\r\n");
        return split < 0 ? J() : J::parse(answer.mid(split + 4).toStdString(), nullptr, false);
    }
    void configure(const J& change) const { control("POST", "/config", change); }
    // Compares the whole path, so "/profile/session" does not also bring in its start and
    // heartbeat requests. The order is that of the server's list.
    J records(const std::string& path) const {
        J out = J::array();
        for (const J& r : control("GET", "/records"))
            if (r["path"] == path) out.push_back(r);
        return out;
    }

private:
    fs::path state_;
    QProcess process_;
    int release_ = 0, launcher_ = 0, control_ = 0;
    std::string ca_, key_;
};

struct Rig {
    qv::test::TempDir dir;
    // Declared after dir because its state lies in there; it is also destroyed first, which stops
    // the process before the folder goes.
    ReleaseServer server{dir / "server"};
    // ASSERT macros cannot be used in a constructor, so a failed start is noted here and the test
    // runs on into its own checks.
    Rig() { EXPECT_TRUE(server.start()); }

    UpdateClient::Setup update_setup(bool windows) {
        UpdateClient::Setup s;
        s.server_url = server.url();
        s.public_key_pem = server.key();
        s.extra_ca_pem = server.ca();
        // Lower than the 1.2.345 that the server offers, so there is an update to find.
        s.version = "1.2.300";
        s.sim_version = "0123456789abcdef";
        s.user_dir = dir / "data";
        s.executable = dir / "game" / "quorvanth.exe";
        s.windows = windows;
        s.network = true;
        return s;
    }
};

TEST(ReleaseServer, SignedManifestOfferedBrokenSignatureNot) {
    Rig rig;
    UpdateClient client(rig.update_setup(false));
    ASSERT_TRUE(client.check_for_updates());
    // The check only begins in the call above; the state stays at checking until the answer has
    // been handled.
    ASSERT_TRUE(spin([&] { return client.state() != State::checking; }));
    EXPECT_EQ(client.state(), State::available);
    EXPECT_EQ(client.available_version(), "1.2.345");
    EXPECT_EQ(UpdateClient::anzeige(client.available_version()), "1.0 · Build 345");

    for (const char* mode : {"broken", "missing"}) {
        // The same client goes on, so a refused manifest must also take back the update offered
        // before it.
        rig.server.configure({{"signature", mode}});
        ASSERT_TRUE(client.check_for_updates());
        ASSERT_TRUE(spin([&] { return client.state() != State::checking; }));
        EXPECT_EQ(client.state(), State::idle) << mode;
        EXPECT_FALSE(client.is_update_available()) << mode;
    }
}

TEST(ReleaseServer, PackageDownloads) {
    struct Case {
        const char* mode;
        bool installed;
    };
    // A new Rig for each mode, so that no package of an earlier case is lying in the folder.
    for (const Case& c : {Case{"ok", true}, Case{"short", false}, Case{"wrong", false}, Case{"oversize", false}}) {
        Rig rig;
        rig.server.configure({{"package_mode", c.mode}});
        fs::create_directories(rig.dir / "game" / "tools");
        // The script only has to be there: start_helper is replaced below, so its content is not
        // run.
        std::ofstream(rig.dir / "game" / "tools" / "update_helper.ps1") << "#";
        auto s = rig.update_setup(true);
        std::vector<std::string> helper;
        int quits = 0;
        s.start_helper = [&](const std::vector<std::string>& a) {
            helper = a;
            return int64_t(99);
        };
        s.quit = [&] { ++quits; };
        UpdateClient client(s);
        ASSERT_TRUE(client.check_for_updates());
        ASSERT_TRUE(spin([&] { return client.state() != State::checking; }));
        ASSERT_EQ(client.state(), State::available) << c.mode;
        ASSERT_TRUE(client.update_now()) << c.mode;
        // The download ends in the hand-over (the game quits) or in failed.
        ASSERT_TRUE(spin([&] { return quits > 0 || client.state() != State::downloading; })) << c.mode;
        const fs::path updates = rig.dir / "data" / "updates";
        // The partial file must be gone in every mode; the final name may exist only after a
        // complete and correct download.
        EXPECT_FALSE(fs::exists(updates / "Quorvanth.zip.part")) << c.mode;
        EXPECT_EQ(fs::exists(updates / "Quorvanth.zip"), c.installed) << c.mode;
        EXPECT_EQ(quits, c.installed ? 1 : 0) << c.mode;
        // A successful hand-over leaves the state at downloading, which is why the wait above also
        // looks at quits.
        EXPECT_EQ(client.state(), c.installed ? State::downloading : State::failed) << c.mode;
        EXPECT_EQ(helper.empty(), !c.installed) << c.mode;
    }
}

TEST(ReleaseServer, UsageEventsInstallThenStart) {
    Rig rig;
    // The list holds a single status: the first event is answered 503, the later ones as usual.
    rig.server.configure({{"statuses", {{"/v1/stats/event", {503}}}}});
    qv::services::UsageStats::Setup s;
    s.server_url = rig.server.url();
    s.extra_ca_pem = rig.server.ca();
    s.version = "1.2.300";
    s.user_dir = rig.dir / "data";
    s.active = true;
    qv::services::UsageStats stats(s);
    stats.begin_session();
    ASSERT_TRUE(spin([&] { return rig.server.records("/v1/stats/event").size() == 1; }));
    // The record shows only that the server has the request. The pause lets its 503 travel back,
    // and the next line lets the client handle it.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    // Install and start are both waiting: after the refusal the second event was not tried.
    EXPECT_EQ(stats.pending_count(), 2);  // 503: kept
    stats.step(300);
    ASSERT_TRUE(spin([&] { return stats.pending_count() == 0; }));
    const J got = rig.server.records("/v1/stats/event");
    // The refused try, the install sent again and the start, hence the checks on entries 1 and 2.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(J::parse(got[1]["body"].get<std::string>())["type"], "install");
    EXPECT_EQ(J::parse(got[2]["body"].get<std::string>())["type"], "start");
    stats.begin_session();  // same day: nothing more
    // spin() cannot wait for something that must not happen, so a fixed pause gives an unwanted
    // event the time to show up.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.server.records("/v1/stats/event").size(), 3u);
}

TEST(ReleaseServer, BugReportResentUntilTaken) {
    Rig rig;
    rig.server.configure({{"statuses", {{"/api/bug-report", {500}}}}});
    fs::create_directories(rig.dir / "data");
    QImage shot(400, 225, QImage::Format_RGB888);
    shot.fill(QColor(20, 60, 40));
    const fs::path png = rig.dir / "data" / "bug_report_last.png";
    shot.save(QString::fromStdString(png.string()));
    qv::online::BugReportClient::Setup s;
    s.user_dir = rig.dir / "data";
    s.version = "1.2.300";
    s.server_base = rig.server.url();
    s.extra_ca_pem = rig.server.ca();
    s.network = true;
    qv::online::BugReportClient client(s);
    std::vector<std::pair<bool, std::string>> finished;
    QObject::connect(&client, &qv::online::BugReportClient::report_finished,
                     [&](const QString&, bool ok, const QString& m) { finished.push_back({ok, m.toStdString()}); });
    ASSERT_FALSE(client.submit("The boss froze", png.string()).empty());
    // Waits for the client's signal and not for the server's record, so the answer has been
    // handled when the queue is checked.
    ASSERT_TRUE(spin([&] { return finished.size() == 1; }));
    // False means not sent yet, not lost: the report stays pending, and the same one signals again
    // after the retry.
    EXPECT_EQ(finished[0], (std::pair<bool, std::string>{false, "Saved locally. It will be sent when the server is available."}));
    EXPECT_EQ(client.pending_count(), 1);
    client.step(30);
    ASSERT_TRUE(spin([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished[1], (std::pair<bool, std::string>{true, "Report sent. Thank you."}));
    EXPECT_EQ(client.pending_count(), 0);
    const J got = rig.server.records("/api/bug-report");
    ASSERT_EQ(got.size(), 2u);
    const J report = J::parse(got[1]["body"].get<std::string>());
    EXPECT_EQ(report["text"], "The boss froze");
    EXPECT_EQ(report["screenshot"]["mime"], "image/png");
    // Eight Base64 characters carry six bytes, so this compares the first six of the signature's
    // eight.
    EXPECT_EQ(report["screenshot"]["data"].get<std::string>().substr(0, 8), "iVBORw0K");  // the PNG signature
}

TEST(ReleaseServer, LauncherSessionWithItsBearer) {
    Rig rig;
    int quits = 0;
    // No transport is set, so requests really go out. The launcher's address is plain http, which
    // is accepted only with debug_build.
    auto make = [&](const std::string& jwt) {
        qv::online::ProfileSession::Setup s;
        s.api_url = rig.server.launcher();
        s.access_token = jwt;
        s.debug_build = true;
        s.quit = [&] { ++quits; };
        return std::make_unique<qv::online::ProfileSession>(s);
    };
    auto session = make("player-jwt");
    ASSERT_TRUE(spin([&] { return !session->session_token().empty(); }));
    EXPECT_EQ(session->session_token(), "launcher-session-1");
    session->step(60);
    ASSERT_TRUE(spin([&] { return rig.server.records("/profile/session/heartbeat").size() == 1; }));
    // The server records a heartbeat before the client has its answer; waiting for none keeps the
    // close from meeting an open request.
    ASSERT_TRUE(spin([&] { return session->in_flight() == qv::online::ProfileSession::Kind::none; }));
    ASSERT_TRUE(session->take_close_request());
    // The quit follows the answer to the end request, so the server's record of it can be read
    // right away.
    ASSERT_TRUE(spin([&] { return quits == 1; }));
    const J end = rig.server.records("/profile/session");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(J::parse(end[0]["body"].get<std::string>()),
              J({{"game", "orvellin-arena"}, {"token", "launcher-session-1"}}));
    for (const char* path : {"/profile/session/start", "/profile/session/heartbeat", "/profile/session"})
        for (const J& r : rig.server.records(path)) {
            // Headers are pairs of name and value; one matching pair among them is enough.
            bool bearer = false;
            for (const J& h : r["headers"]) bearer = bearer || (h[0] == "Authorization" && h[1] == "Bearer player-jwt");
            EXPECT_TRUE(bearer) << path;
        }

    // A wrong token gets no session: the start is tried again after 5 s.
    auto wrong = make("other");
    // The first session's start is still on record, so this one's makes two.
    ASSERT_TRUE(spin([&] { return rig.server.records("/profile/session/start").size() == 2; }));
    // The refusal must have been handled before step(5), because the retry wait begins only with
    // it.
    ASSERT_TRUE(spin([&] { return wrong->in_flight() == qv::online::ProfileSession::Kind::none; }));
    EXPECT_EQ(wrong->session_token(), "");
    wrong->step(5);
    ASSERT_TRUE(spin([&] { return rig.server.records("/profile/session/start").size() == 3; }));
}

}  // namespace
