// The update client: its rules as tables (versions, manifests with their
// signature, texts, helper arguments, marker paths) and the check and the
// download driven through a transport the test answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_transport.h"
#include "online/device_key.h"
#include "online/release_check.h"
#include "platform/marker_file.h"
#include "online/update_client.h"
#include "sim/sha256.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using J = nlohmann::json;
using qv::online::UpdateClient;
using State = UpdateClient::State;
using release_test::FakeTransport;

// One key pair for the whole run: made here, never stored.
const qv::online::DeviceKey& test_key() {
    // Function-local static, so the pair is generated on the first call and the same key then
    // signs and verifies across every test. The result is dereferenced without a check, so key
    // generation has to succeed here.
    static const qv::online::DeviceKey key = *qv::online::DeviceKey::generate();
    return key;
}

// 64 lower-case hex digits, the form the manifest rules accept; the same text in upper case or
// with 63 digits is expected to be invalid.
const std::string SHA(64, 'a');

// Runs the main loop until `done` holds or 20 s passed.
bool spin_until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The clock is read only after done() was false, so a condition that already holds
        // succeeds even when the time is up.
        if (t.elapsed() > 20000) return false;
        // Socket and timer signals are delivered only while events are processed. Each pass
        // handles them for at most about 20 ms, then done() is asked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The valid baseline that tests copy and then change in one field. Its default version is newer
// than the 1.2.300 that classify() takes as the running one, so an unchanged manifest comes out as
// available.
J manifest(const std::string& version = "1.2.345") {
    return J{{"version", version},
             {"build_commit", "abc1234"},
             {"sim_version", "0123456789abcdef"},
             {"url", "https://release.example/Quorvanth.zip"},
             {"installer_url", "https://release.example/Quorvanth-Setup.exe"},
             {"sha256", SHA},
             {"notes", "Fixes"},
             {"size", 1000}};
}

UpdateClient::Classified classify(const std::string& body, const std::string& running = "1.2.300",
                                  bool debug = false, const std::string& sim = "",
                                  std::optional<std::string> signature = std::nullopt) {
    // Without an explicit signature the body is signed as it stands, so a changed manifest is
    // still properly signed and a rejection comes from the field rule under test. An empty string
    // is a given signature, not an absent one.
    const std::string sig = signature ? *signature : test_key().sign_base64(body);
    return UpdateClient::classify_manifest(true, 200, body, running, debug, sim, sig, test_key().public_pem());
}

TEST(UpdateClient, CompareVersions) {
    struct Case {
        const char* left;
        const char* right;
        // 1 means left is newer, -1 means it is older, 0 means equal, and 2 means that at least
        // one side is not a version.
        int result;
    };
    // Absent trailing parts count as zero (1.2 equals 1.2.0) and parts compare as numbers, so 1.10
    // is above 1.9. Two to four parts of digits are accepted. The last row has parts of 20 digits,
    // more than 64 bits hold, so a comparison through a built-in integer would give the wrong
    // result.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},          {"1.2.0.0", "1.2", 0},    {"1.10", "1.9", 1},       {"1.2.3", "1.2.4", -1},
        {"2.0", "1.99.99.99", 1},     {"01.2", "1.2", 0},       {"1", "1.0", 2},          {"1.2.3.4.5", "1.2", 2},
        {"1..2", "1.2", 2},           {"1.2.", "1.2", 2},       {".1.2", "1.2", 2},       {"1.2a", "1.2", 2},
        {"1.2", "", 2},               {" 1.2", "1.2", 2},       {"1.-2", "1.2", 2},
        {"99999999999999999999.1", "99999999999999999998.9", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateClient::compare_versions(c.left, c.right), c.result) << c.left << " vs " << c.right;
}

TEST(UpdateClient, ClassifyManifestEdges) {
    struct Case {
        const char* name;
        // Edits a fresh copy of the baseline before it is signed.
        std::function<void(J&)> change;
        const char* running;
        bool debug;
        const char* sim;
        const char* status;
    };
    // Most rows break one rule; the rest sit on a limit. With equal versions the simulation
    // version decides, unless the running one is empty. Notes are counted in code points: 2000
    // times "é" is 4000 bytes in UTF-8 and passes, while 2001 ASCII letters fail. In the user info
    // row the text before the @ only looks like the host; the real host is what follows it.
    const Case cases[] = {
        {"newer", [](J&) {}, "1.2.300", false, "", "available"},
        {"older", [](J& m) { m["version"] = "1.1"; }, "1.2.300", false, "", "current"},
        {"same version, same sim", [](J&) {}, "1.2.345", false, "0123456789abcdef", "current"},
        {"same version, other sim", [](J&) {}, "1.2.345", false, "fedcba9876543210", "available"},
        {"same version, sim unknown", [](J&) {}, "1.2.345", false, "", "current"},
        {"five parts", [](J& m) { m["version"] = "1.2.3.4.5"; }, "1.2.300", false, "", "invalid"},
        {"empty part", [](J& m) { m["version"] = "1..2"; }, "1.2.300", false, "", "invalid"},
        {"running version malformed", [](J&) {}, "1.2.x", false, "", "invalid"},
        {"size 1.5", [](J& m) { m["size"] = 1.5; }, "1.2.300", false, "", "invalid"},
        {"size 0", [](J& m) { m["size"] = 0; }, "1.2.300", false, "", "invalid"},
        {"size over the cap", [](J& m) { m["size"] = 2000000001LL; }, "1.2.300", false, "", "invalid"},
        {"size at the cap", [](J& m) { m["size"] = 2000000000LL; }, "1.2.300", false, "", "available"},
        {"size as a whole real", [](J& m) { m["size"] = 1000.0; }, "1.2.300", false, "", "available"},
        {"size as text", [](J& m) { m["size"] = "1000"; }, "1.2.300", false, "", "invalid"},
        {"sha256 upper case", [](J& m) { m["sha256"] = std::string(64, 'A'); }, "1.2.300", false, "", "invalid"},
        {"sha256 short", [](J& m) { m["sha256"] = std::string(63, 'a'); }, "1.2.300", false, "", "invalid"},
        {"commit too short", [](J& m) { m["build_commit"] = "abc123"; }, "1.2.300", false, "", "invalid"},
        {"sim too short", [](J& m) { m["sim_version"] = "0123456"; }, "1.2.300", false, "", "invalid"},
        {"notes missing", [](J& m) { m.erase("notes"); }, "1.2.300", false, "", "invalid"},
        {"notes not text", [](J& m) { m["notes"] = 5; }, "1.2.300", false, "", "invalid"},
        {"notes of 2000 code points", [](J& m) { std::string n; for (int i = 0; i < 2000; ++i) n += "é"; m["notes"] = n; },
         "1.2.300", false, "", "available"},
        {"notes of 2001", [](J& m) { m["notes"] = std::string(2001, 'n'); }, "1.2.300", false, "", "invalid"},
        {"http package, release", [](J& m) { m["url"] = "http://127.0.0.1:8000/p.zip"; }, "1.2.300", false, "",
         "invalid"},
        {"localhost package, debug", [](J& m) { m["url"] = "http://localhost:8000/p.zip"; }, "1.2.300", true, "",
         "available"},
        {"localhost without port, debug", [](J& m) { m["url"] = "http://localhost/p.zip"; }, "1.2.300", true, "",
         "invalid"},
        {"user info hiding the host, debug", [](J& m) { m["installer_url"] = "http://127.0.0.1:1@evil.example/"; },
         "1.2.300", true, "", "invalid"},
        {"extra keys carried", [](J& m) { m["channel"] = "beta"; }, "1.2.300", false, "", "available"},
    };
    for (const Case& c : cases) {
        // Built anew for each case so that one row's change cannot leak into the next.
        J m = manifest();
        c.change(m);
        const auto got = classify(m.dump(), c.running, c.debug, c.sim);
        EXPECT_EQ(got.status, c.status) << c.name;
        // The record carries the status as well, and both have to agree.
        EXPECT_EQ(got.record["status"], c.status) << c.name;
    }
    const auto ok = classify(manifest().dump());
    EXPECT_TRUE(ok.record["size"].is_number_integer());
    EXPECT_EQ(ok.record["version"], "1.2.345");
}

// The signature covers the exact bytes of the body, not its parsed content: one added space leaves
// the JSON equal but makes the signature wrong.
TEST(UpdateClient, ManifestCountsOnlyWithItsSignature) {
    const std::string body = manifest().dump();
    const std::string sig = test_key().sign_base64(body);
    const auto other = qv::online::DeviceKey::generate();
    struct Case {
        const char* name;
        std::string body;
        std::string signature;
        const char* status;
    };
    // The array row and the oversized row carry valid signatures, so they show that a correct
    // signature alone is not enough: the body must also be an object and stay within the size
    // limit.
    const Case cases[] = {
        {"signed", body, sig, "available"},
        {"no signature", body, "", "invalid"},
        {"signature of other bytes", body + " ", sig, "invalid"},
        {"signature by another key", body, other->sign_base64(body), "invalid"},
        {"signature not Base64", body, "%%%%", "invalid"},
        {"a signed array", "[1]", test_key().sign_base64("[1]"), "invalid"},
        {"signed but over 64 KiB", [] { J m = manifest(); m["pad"] = std::string(70000, 'p'); return m.dump(); }(), "",
         "invalid"},
    };
    for (const Case& c : cases) {
        // The oversized body is built inside its row, so its signature can only be made here. The
        // name must match the row exactly; otherwise the row runs with an empty signature and is
        // invalid for that reason instead of its size.
        const std::string s = std::string(c.name) == "signed but over 64 KiB" ? test_key().sign_base64(c.body) : c.signature;
        EXPECT_EQ(classify(c.body, "1.2.300", false, "", s).status, c.status) << c.name;
    }
    // The built-in release key does not accept a signature of the test key.
    EXPECT_EQ(UpdateClient::classify_manifest(true, 200, body, "1.2.300", false, "", sig, UpdateClient::release_key_pem())
                  .status,
              "invalid");
    // A failed transfer and an HTTP error give offline rather than invalid, even though the body
    // and signature passed along are good: the answer's status is judged before its content.
    EXPECT_EQ(UpdateClient::classify_manifest(false, 0, body, "1.2.300", false, "", sig, test_key().public_pem()).status,
              "offline");
    EXPECT_EQ(UpdateClient::classify_manifest(true, 404, body, "1.2.300", false, "", sig, test_key().public_pem()).status,
              "offline");
}

TEST(UpdateClient, Texts) {
    // The build number is the third part of the version, or 0 when there is none. The leading 1.0
    // does not follow the input, as 2.0 shows.
    EXPECT_EQ(UpdateClient::anzeige("1.2.345"), "1.0 · Build 345");
    EXPECT_EQ(UpdateClient::anzeige("2.0"), "1.0 · Build 0");
    EXPECT_EQ(UpdateClient::anzeige("1.2.3.4"), "1.0 · Build 3");

    UpdateClient::Setup s;
    s.version = "1.2.300";
    // No transport is set, because the labels depend only on state, offered version and ranking
    // flag.
    UpdateClient c(s);
    EXPECT_EQ(c.status_label().toStdString(), "");
    EXPECT_EQ(c.settings_label().toStdString(), "Check for updates");
    EXPECT_EQ(c.settings_value().toStdString(), "v1.0 · Build 300");
    c.set_ranking_update_required(true);
    EXPECT_EQ(c.status_label().toStdString(), "Please update to keep ranking");
    // Sets an offered version and the available state without any check. The offer text now wins
    // over the ranking notice, which is still switched on.
    c.offer("1.2.345");
    EXPECT_EQ(c.status_label().toStdString(), "Update available · v1.0 · Build 345 — Update now");
    EXPECT_EQ(c.settings_label().toStdString(), "Update available · v1.0 · Build 345");
    EXPECT_EQ(c.settings_value().toStdString(), "Update now");
    // The ranking notice yields only to an offer: once the state leaves available, it shows again
    // until the flag is cleared.
    c.set_state(State::downloading);
    EXPECT_EQ(c.status_label().toStdString(), "Please update to keep ranking");  // the ranking flag comes first
    c.set_ranking_update_required(false);
    EXPECT_EQ(c.status_label().toStdString(), "Downloading update…");
    EXPECT_EQ(c.settings_value().toStdString(), "Downloading…");
    c.set_state(State::checking);
    EXPECT_EQ(c.settings_value().toStdString(), "Checking…");
    EXPECT_EQ(UpdateClient(UpdateClient::Setup{}).settings_value().toStdString(), "v1.0 · Build 0");  // no version: 0.0.0
}

TEST(UpdateClient, HelperArgumentsInTheirOrder) {
    // The order matters to PowerShell: what follows -File and the script path is passed to the
    // script, so the interpreter's own options must come before it. The download test reads this
    // list by index: 4 script, 6 package, 10 program name, 12 process id, 14 health file, 16
    // digest.
    const std::vector<std::string> want = {
        "-NoProfile", "-ExecutionPolicy", "Bypass", "-File", "C:/Game/tools/update_helper.ps1", "-Package",
        "C:/Data/updates/Quorvanth.zip", "-InstallDir", "C:/Game", "-ExeName", "quorvanth.exe", "-GamePid", "4242",
        "-HealthFile", "C:/Data/updates/update-health-7.ok", "-ExpectedSha256", SHA};
    EXPECT_EQ(UpdateClient::helper_arguments("C:/Game/tools/update_helper.ps1", "C:/Data/updates/Quorvanth.zip",
                                             "C:/Game", "quorvanth.exe", 4242, "C:/Data/updates/update-health-7.ok", SHA),
              want);
}

TEST(UpdateClient, HealthMarkerOnlyInsideTheUpdatesFolder) {
    qv::test::TempDir dir;
    const fs::path updates = dir / "updates";
    fs::create_directories(updates / "sub");
    fs::create_directories(dir / "outside");
    // A path through this link reads as if it were inside updates but ends up in outside, so
    // comparing path text alone would not tell the two apart.
    fs::create_symlink(dir / "outside", updates / "link");
    const std::string u = updates.string();
    struct Case {
        std::string path;
        bool allowed;
    };
    // Once dots and links are resolved, the marker must lie directly in updates and its name must
    // end in lower-case .ok. So sub/../ is accepted while a file left in sub is not. The updatesX
    // row shares the folder's leading characters, which a plain prefix comparison would take for a
    // match.
    const Case cases[] = {
        {u + "/update-health-1.ok", true},
        {u + "/./update-health-1.ok", true},
        {u + "/sub/../update-health-1.ok", true},
        {u + "/../update-health-1.ok", false},
        {u + "/../outside/update-health-1.ok", false},
        {u + "/update-health-1.OK", false},
        {u + "/update-health-1.okx", false},
        {u + "/.ok", true},  // a file named only ".ok" is still a name ending in ".ok"
        {u + "/sub/update-health-1.ok", false},
        {u + "/link/update-health-1.ok", false},
        {dir.path().string() + "/updatesX/update-health-1.ok", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateClient::health_marker_target(c.path, updates).has_value(), c.allowed) << c.path;
#ifndef _WIN32
    // The folder name is compared as it is on a case-sensitive system.
    EXPECT_FALSE(UpdateClient::health_marker_target(dir.path().string() + "/UPDATES/a.ok", updates));
#endif

    UpdateClient::Setup s;
    // The client derives the updates folder from the user folder, so this one matches the path
    // used in the table above.
    s.user_dir = dir.path();
    UpdateClient c(s);
    EXPECT_TRUE(c.write_health_marker({"--update-health-file=" + u + "/update-health-9.ok"}));
    std::ifstream in(updates / "update-health-9.ok");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "ok");
    // The path resolves to escape.ok one level above updates. Besides the false result, the next
    // line checks that no file was created there.
    EXPECT_FALSE(c.write_health_marker({"--update-health-file=" + u + "/../escape.ok"}));
    EXPECT_FALSE(fs::exists(dir / "escape.ok"));
    // A link in the marker's own place is not followed.
    std::ofstream(dir / "outside" / "victim.txt") << "keep";
    // Name and folder are both acceptable here, so the refusal has to come from the write itself.
    // Reading the target afterwards shows that it was neither overwritten nor emptied through the
    // link.
    fs::create_symlink(dir / "outside" / "victim.txt", updates / "planted.ok");
    EXPECT_FALSE(qv::platform::write_marker_no_follow(updates / "planted.ok", "ok"));
    std::ifstream v(dir / "outside" / "victim.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(v)), {}), "keep");
}

TEST(UpdateClient, HelperEnvironmentHasNoLauncherToken) {
    // Names are compared whole, up to the equals sign: the entry with one more letter, JWTX,
    // stays. The order of the remaining entries is kept.
    const auto env = qv::platform::environment_without_launcher(
        {"PATH=/bin", "ORVEL_LAUNCHER_JWT=secret", "ORVEL_LAUNCHER_API_URL=https://x", "ORVEL_LAUNCHER_JWTX=kept"});
    EXPECT_EQ(env, (std::vector<std::string>{"PATH=/bin", "ORVEL_LAUNCHER_JWTX=kept"}));
}

// A client over two fake transports, with a signed manifest ready to serve.
struct Rig {
    qv::test::TempDir dir;
    FakeTransport manifests;
    FakeTransport packages;
    std::vector<std::vector<std::string>> helpers;
    // What the fake helper start returns: nonzero stands for a started process, 0 for a failed
    // start.
    int64_t helper_pid = 77;
    int quits = 0;
    int changes = 0;
    // Declared last so that it is destroyed first, while the transports it holds pointers to still
    // exist.
    std::unique_ptr<UpdateClient> client;

    explicit Rig(bool windows) {
        UpdateClient::Setup s;
        // Ends in a slash on purpose: the request addresses checked in offer() must still contain
        // a single slash before download.
        s.server_url = "https://release.example/";
        s.public_key_pem = test_key().public_pem();
        s.version = "1.2.300";
        s.user_dir = dir / "data";
        s.executable = dir / "game" / "quorvanth.exe";
        s.windows = windows;
        s.network = true;
        s.manifest_transport = &manifests;
        s.package_transport = &packages;
        // Captures the rig, not the value, so a test may change helper_pid after construction. The
        // rig must therefore stay at its address as long as the client lives.
        s.start_helper = [this](const std::vector<std::string>& a) {
            helpers.push_back(a);
            return helper_pid;
        };
        s.quit = [this] { ++quits; };
        // A fixed clock makes the health marker's name predictable: update-health-1700000000.ok.
        s.now = [] { return int64_t(1700000000); };
        s.pid = [] { return int64_t(4242); };
        client = std::make_unique<UpdateClient>(s);
        QObject::connect(client.get(), &UpdateClient::state_changed, [this] { ++changes; });
        fs::create_directories(dir / "game" / "tools");
        // The helper script is looked up in tools beside the executable. It only has to exist,
        // since the fake start never runs it.
        std::ofstream(dir / "game" / "tools" / "update_helper.ps1") << "# helper";
    }

    // Check, then serve the manifest and its signature.
    void offer(const J& m) {
        // In a helper function a failed ASSERT leaves only this function; the calling test goes
        // on.
        ASSERT_TRUE(client->check_for_updates());
        EXPECT_EQ(manifests.last().url, "https://release.example/download/version.json");
        const std::string body = m.dump();
        // Answering the manifest makes the client request the signature at once, so last() then
        // refers to the second request. The two answers must come in this order.
        manifests.answer(200, body);
        EXPECT_EQ(manifests.last().url, "https://release.example/download/version.json.sig");
        // The signature is served with a line break at its end, as a text file would have; the
        // client has to accept that.
        manifests.answer(200, test_key().sign_base64(body) + "\n");
    }

    fs::path updates() const { return dir / "data" / "updates"; }
};

// Size and digest are taken from the given bytes, so serving exactly this content passes
// verification and anything else does not.
J package_manifest(const std::string& content) {
    J m = manifest();
    m["size"] = content.size();
    m["sha256"] = qv::sim::sha256_hex(content);
    return m;
}

TEST(UpdateClient, CheckOffersAndWithdraws) {
    Rig rig(false);
    rig.offer(manifest());
    EXPECT_EQ(rig.client->state(), State::available);
    EXPECT_EQ(rig.client->available_version(), "1.2.345");
    // Not on Windows: nothing downloads and the offer stays.
    EXPECT_FALSE(rig.client->update_now());
    EXPECT_EQ(rig.client->state(), State::available);
    EXPECT_EQ(rig.packages.started, 0);
    // A later check that cannot reach the server withdraws the offer.
    ASSERT_TRUE(rig.client->check_for_updates());
    // The refused second call leaves the first check running, which is why the answer on the next
    // line still takes effect.
    EXPECT_FALSE(rig.client->check_for_updates());  // one check at a time
    rig.manifests.answer(0);
    EXPECT_EQ(rig.client->state(), State::idle);
    EXPECT_EQ(rig.client->available_version(), "");
    // A manifest whose signature cannot be fetched offers nothing.
    ASSERT_TRUE(rig.client->check_for_updates());
    rig.manifests.answer(200, manifest().dump());
    // The second answer is the one for the signature. The manifest before it was valid, but
    // without a signature it must not lead to an offer.
    rig.manifests.answer(404);
    EXPECT_EQ(rig.client->state(), State::idle);
    // An older build is current.
    rig.offer(manifest("1.2.1"));
    EXPECT_EQ(rig.client->state(), State::current);
    // A request that cannot start ends in idle at once.
    rig.manifests.refuse = true;
    // The state was current before this call, so idle shows that the refused start resets it.
    EXPECT_FALSE(rig.client->check_for_updates());
    EXPECT_EQ(rig.client->state(), State::idle);
}

TEST(UpdateClient, DownloadVerifiedAndHandedToTheHelper) {
    Rig rig(true);
    const std::string content = "PK package bytes";
    rig.offer(package_manifest(content));
    ASSERT_TRUE(rig.client->update_now());
    EXPECT_EQ(rig.client->state(), State::downloading);
    // A check during a download is refused, since its result could replace the offer being
    // downloaded.
    EXPECT_FALSE(rig.client->check_for_updates());
    EXPECT_EQ(rig.packages.last().url, "https://release.example/Quorvanth.zip");
    // The manifest's size becomes the transport's limit, so an overlong answer can be stopped
    // while it is still arriving.
    EXPECT_EQ(rig.packages.last().max_answer_bytes, int64_t(content.size()));
    // This single answer runs the rest of the path before it returns: verify, move the part file
    // to its final name, start the helper, quit. The checks below therefore need no event loop.
    rig.packages.answer(200, content);
    EXPECT_FALSE(fs::exists(rig.updates() / "Quorvanth.zip.part"));
    ASSERT_TRUE(fs::exists(rig.updates() / "Quorvanth.zip"));
    ASSERT_EQ(rig.helpers.size(), 1u);
    const auto& a = rig.helpers[0];
    EXPECT_EQ(a[4], fs::absolute(rig.dir / "game" / "tools" / "update_helper.ps1").string());
    EXPECT_EQ(a[6], fs::absolute(rig.updates() / "Quorvanth.zip").string());
    EXPECT_EQ(a[10], "quorvanth.exe");
    EXPECT_EQ(a[12], "4242");
    EXPECT_EQ(a[14], fs::absolute(rig.updates() / "update-health-1700000000.ok").string());
    EXPECT_EQ(a[16], qv::sim::sha256_hex(content));
    // The game must exit after the hand-over, because the helper was given its process id and
    // install folder; exactly one quit is requested.
    EXPECT_EQ(rig.quits, 1);
}

TEST(UpdateClient, RejectedDownloadsLeaveNothing) {
    const std::string content = "PK package bytes";
    struct Case {
        const char* name;
        int status;
        std::string served;
        bool helper_there;
        int64_t helper_pid;
    };
    // The first row serves 15 of 16 bytes and fails on size; the second serves 16 wrong bytes, so
    // only the digest can reject it. In the last two rows the package is good and the failure lies
    // in the hand-over.
    const Case cases[] = {
        {"shorter than its size", 200, content.substr(1), true, 77},
        {"other bytes of that size", 200, std::string(content.size(), 'x'), true, 77},
        {"status 500", 500, content, true, 77},
        {"transfer failed", 0, content, true, 77},
        {"helper missing", 200, content, false, 77},
        {"helper did not start", 200, content, true, 0},
    };
    for (const Case& c : cases) {
        Rig rig(true);
        rig.helper_pid = c.helper_pid;
        // Removed before the offer, yet update_now() is still expected to return true: the absent
        // helper shows up as a failure only after the package has arrived.
        if (!c.helper_there) fs::remove(rig.dir / "game" / "tools" / "update_helper.ps1");
        rig.offer(package_manifest(content));
        ASSERT_TRUE(rig.client->update_now()) << c.name;
        rig.packages.answer(c.status, c.served);
        EXPECT_EQ(rig.client->state(), State::failed) << c.name;
        EXPECT_FALSE(rig.client->is_update_available()) << c.name;
        EXPECT_FALSE(fs::exists(rig.updates() / "Quorvanth.zip.part")) << c.name;
        // Holds for the helper rows too, where the package had already passed verification: a
        // package that was not handed over is not kept.
        EXPECT_FALSE(fs::exists(rig.updates() / "Quorvanth.zip")) << c.name;
        EXPECT_EQ(rig.quits, 0) << c.name;
        // Failed leaves with the next check.
        rig.offer(package_manifest(content));
        EXPECT_EQ(rig.client->state(), State::available) << c.name;
    }
}

TEST(UpdateClient, OfferWithoutPackageIsNotDownloaded) {
    Rig rig(true);
    // Only a version is offered, with no address, size or digest, so there is nothing to download
    // or verify against. The offer stays visible instead of turning into failed.
    rig.client->offer("1.2.400");
    EXPECT_FALSE(rig.client->update_now());
    EXPECT_EQ(rig.client->state(), State::available);
    EXPECT_EQ(rig.packages.started, 0);
}

TEST(UpdateClient, DownloadThatCannotStartFails) {
    Rig rig(true);
    rig.offer(package_manifest("abc"));
    // Set only on the package transport, so the check still works and the refusal hits the
    // download. Unlike an offer without a package, this ends in failed.
    rig.packages.refuse = true;
    EXPECT_FALSE(rig.client->update_now());
    EXPECT_EQ(rig.client->state(), State::failed);
    EXPECT_FALSE(fs::exists(rig.updates() / "Quorvanth.zip.part"));
}

TEST(UpdateClient, ToolRunsSendNothing) {
    qv::test::TempDir dir;
    UpdateClient::Setup s;
    s.user_dir = dir.path();
    // With the network off the check must return before it needs a transport; none is set here.
    s.network = false;
    UpdateClient c(s);
    EXPECT_FALSE(c.check_for_updates());
    EXPECT_EQ(c.state(), State::idle);
}

TEST(UpdateClient, FileDigestInChunks) {
    qv::test::TempDir dir;
    // The extra 17 bytes make the last read a partial one, so a digest that handles only full
    // chunks, or hashes the whole buffer at the end, comes out different.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 + 7);
    // Binary mode keeps line-feed bytes unchanged on Windows. The temporary stream closes at the
    // end of the statement, so the file is complete before it is hashed.
    std::ofstream(dir / "f", std::ios::binary) << big;
    EXPECT_EQ(qv::online::sha256_file_hex(dir / "f"), qv::sim::sha256_hex(big));
    // A file that cannot be read gives an empty text, which differs from the digest of an empty
    // file and can never equal a valid one.
    EXPECT_EQ(qv::online::sha256_file_hex(dir / "missing"), "");
}

}  // namespace

namespace {

// Serves one endless answer without a length, 256 KiB at a time, and counts
// what it managed to write before the client hung up.
class EndlessServer {
public:
    EndlessServer() {
        // Without a port argument the system picks a free one, which port() then reports; it is 0
        // if listening failed.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                // A request may arrive in several pieces, each raising readyRead; the header must
                // be written only once.
                if (started_) return;
                started_ = true;
                // Without a Content-Length the body ends only when the connection closes, so the
                // client cannot reject the answer by its header and has to count what arrives.
                s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                pump(s);
            });
            // Keeps the stream going: each time bytes leave the buffer, pump() adds the next
            // chunk, which in turn raises this signal again.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { pump(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                closed_ = true;
                // The socket is still emitting its own signal here, so it must be deleted later
                // from the event loop and not at once.
                s->deleteLater();
            });
        });
    }
    int port() const { return server_.serverPort(); }
    int64_t sent() const { return sent_; }
    bool closed() const { return closed_; }

private:
    void pump(QTcpSocket* s) {
        // Limits memory use: a chunk is added only while at most 512 KiB wait, so no more than 768
        // KiB are queued. Past LIMIT nothing is added, which ends the stream even if the client
        // never hangs up.
        if (s->bytesToWrite() > 512 * 1024 || sent_ >= LIMIT) return;
        const QByteArray chunk(256 * 1024, 'z');
        sent_ += s->write(chunk);
    }
    // The LL suffix makes the product 64-bit; 4 GiB does not fit a 32-bit int.
    static constexpr int64_t LIMIT = 4LL * 1024 * 1024 * 1024;
    QTcpServer server_;
    bool started_ = false;
    bool closed_ = false;
    int64_t sent_ = 0;
};

TEST(UpdateClient, DownloadPastItsSizeIsCutOff) {
    EndlessServer server;
    ASSERT_GT(server.port(), 0);
    qv::test::TempDir dir;
    FakeTransport manifests;
    // A real transport, because the cut-off has to happen on a live connection. It is declared
    // before the client, so it outlives it.
    qv::online::QtHttpTransport packages({std::chrono::seconds(30), {}, {}});
    UpdateClient::Setup s;
    s.public_key_pem = test_key().public_pem();
    s.version = "1.2.300";
    s.user_dir = dir / "data";
    s.executable = dir / "quorvanth.exe";
    s.windows = true;
    s.network = true;
    // Plain http to a loopback address with a port is accepted only in a debug build; otherwise
    // the manifest below would be invalid.
    s.debug_build = true;
    s.manifest_transport = &manifests;
    s.package_transport = &packages;
    s.start_helper = [](const std::vector<std::string>&) { return int64_t(1); };
    UpdateClient client(s);
    // Promises 100000 bytes, less than the server's first chunk of 262144, so the limit is crossed
    // almost at once.
    J m = package_manifest(std::string(100000, 'z'));
    m["url"] = "http://127.0.0.1:" + std::to_string(server.port()) + "/Quorvanth.zip";
    ASSERT_TRUE(client.check_for_updates());
    manifests.answer(200, m.dump());
    // dump() gives the same bytes for an unchanged object, so this signature fits the body served
    // one line earlier.
    manifests.answer(200, test_key().sign_base64(m.dump()));
    ASSERT_EQ(client.state(), State::available);
    ASSERT_TRUE(client.update_now());
    ASSERT_TRUE(spin_until([&] { return client.state() != State::downloading; }));
    EXPECT_EQ(client.state(), State::failed);
    EXPECT_FALSE(fs::exists(dir / "data" / "updates" / "Quorvanth.zip.part"));
    // The client hung up long before the endless answer's 4 GiB (the local
    // socket buffers take some hundred MiB before the abort lands).
    EXPECT_TRUE(spin_until([&] { return server.closed(); }));
    EXPECT_LT(server.sent(), 1024LL * 1024 * 1024);
}

}  // namespace
