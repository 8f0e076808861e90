// The launcher account over the market client against the local test
// server: the link start and its answer checks, claim polling up to the
// linked answer or the code's expiry, the device id a claim hands out, the
// profile requests, and the cloud save's rate limit, forced uploads and
// exact round trip.
#include <gtest/gtest.h>

#include "market_rig.h"
#include "online/market_request.h"
#include "services/settings_keys.h"

namespace {

using namespace market_test;
using qv::services::SettingsKeys;

// Runs the launcher link, profile and cloud save requests of a real MarketClient against a local
// test server process. Checks cover both ends: the signals the client emits, gathered by Answers,
// and the requests the server recorded. A test takes an online client from Rig::registered(),
// attaches Answers, makes a request and drains the queue before looking at results. Client time
// moves only when a test steps it, so ten minutes of polling pass quickly. The server's behaviour
// is set through its control port before the request it should affect.
struct Answer {
    std::string kind;
    int status;
    J body;
    std::string error;
};

// The connections keep this object's address, so it must stay where it was built for as long as
// the client may emit. Create it after registered(), which makes a new client; the registration
// traffic is then not counted either.
struct Answers {
    std::vector<Answer> launcher, account;
    explicit Answers(MarketClient& c) {
        QObject::connect(&c, &MarketClient::launcher_response,
                         [this](const std::string& k, int s, const J& b, const std::string& e) {
                             launcher.push_back({k, s, b, e});
                         });
        QObject::connect(&c, &MarketClient::account_response,
                         [this](const std::string& k, int s, const J& b, const std::string& e) {
                             account.push_back({k, s, b, e});
                         });
    }
};

// Steps the client by `dt` and answers what it sent.
void tick(Rig& rig, double dt) {
    // step() sends what has become due and drain() waits for the answers, so records and signals
    // are complete when this returns.
    rig.client->step(dt);
    EXPECT_TRUE(rig.drain());
}

void link(Rig& rig) {
    // Sets the stored flag directly, which is enough for the account requests to be accepted
    // without running a link exchange.
    rig.settings->set_value(SettingsKeys::PROFILE_LAUNCHER_LINKED, true);
}

TEST(AccountLink, LinkStartAnswerShapes) {
    const J good = {{"code", "ABCD2345"}, {"url", "https://launcher.example/link"}};
    struct Case {
        const char* name;
        J body;
        bool local_http;
        bool valid;
    };
    const Case cases[] = {
        {"valid", good, false, true},
        {"a third key", {{"code", "ABCD2345"}, {"url", "https://launcher.example/"}, {"extra", 1}}, false, false},
        {"digit 0", {{"code", "ABCD2340"}, {"url", "https://launcher.example/"}}, false, false},
        {"digit 1", {{"code", "ABCD2341"}, {"url", "https://launcher.example/"}}, false, false},
        {"lower case", {{"code", "abcd2345"}, {"url", "https://launcher.example/"}}, false, false},
        {"seven characters", {{"code", "ABCD234"}, {"url", "https://launcher.example/"}}, false, false},
        {"http page in a release build", {{"code", "ABCD2345"}, {"url", "http://127.0.0.1:9/link"}}, false, false},
        {"local http page in a debug build", {{"code", "ABCD2345"}, {"url", "http://127.0.0.1:9/"}}, true, true},
        {"a page with a fragment", {{"code", "ABCD2345"}, {"url", "https://launcher.example/#x"}}, false, false},
        {"http page elsewhere, debug", {{"code", "ABCD2345"}, {"url", "http://launcher.example/"}}, true, false},
        {"a page with user info", {{"code", "ABCD2345"}, {"url", "https://127.0.0.1:1@evil.example/"}}, true, false},
        {"no url", {{"code", "ABCD2345"}}, false, false},
        {"a code that is no text", {{"code", 12345678}, {"url", "https://launcher.example/"}}, false, false},
    };
    for (const Case& k : cases) EXPECT_EQ(qv::online::link_start_valid(k.body, k.local_http), k.valid) << k.name;
}

TEST(AccountLink, LinksAfterSomePollsAndTakesTheLinkedDevice) {
    Rig rig;
    MarketClient& c = rig.registered();
    Answers a(c);
    // The third claim will be answered as linked and will carry a new device id.
    rig.server.configure({{"link_after", 3}, {"link_device", true}});
    EXPECT_FALSE(c.is_launcher_linked());
    ASSERT_TRUE(c.request_launcher_link_start());
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.launcher.size(), 1u);
    EXPECT_EQ(a.launcher[0].kind, "link_start");
    EXPECT_EQ(a.launcher[0].error, "");
    EXPECT_EQ(c.launcher_link_code(), "ABCD2345");
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0], rig.server.url() + "/link/ABCD2345");
    EXPECT_FALSE(rig.pending_exists());  // the answered link start left the pending file

    tick(rig, 0.016);  // the first claim in the next frame
    // Polling runs every 2 s: the first claim went out in the frame before, this step brings the
    // wait to 1 s, the next to 2 s and a second claim, and the 2 s step after it sends the third.
    tick(rig, 1.0);    // none before 2 s
    EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), 1u);
    tick(rig, 1.0);
    tick(rig, 2.0);
    ASSERT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), 3u);
    EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim")[0]["path"],
              "/v1/me/launcher/link-claim?code=ABCD2345");
    // One link_start answer plus three claims; the unlinked ones are reported as well.
    ASSERT_EQ(a.launcher.size(), 4u);
    EXPECT_EQ(a.launcher[1].body["linked"], false);
    EXPECT_EQ(a.launcher[3].kind, "link_claim");
    EXPECT_EQ(a.launcher[3].body["linked"], true);
    EXPECT_TRUE(c.is_launcher_linked());
    EXPECT_TRUE(c.launcher_link_code().empty());
    EXPECT_EQ(c.device_id(), "dev-linked-1");
    // The new id has to reach the device file too, not just memory.
    EXPECT_EQ(qv::platform::read_whole_file(rig.device).text, "dev-linked-1");
    // Written at once: a new settings store over the same folder reads it.
    qv::services::Settings again(rig.dir / "user", {}, rig.clock, rig.log);
    EXPECT_TRUE(again.get_bool(SettingsKeys::PROFILE_LAUNCHER_LINKED));

    // Polling has ended; the next signed request goes out under the new id.
    tick(rig, 10.0);
    // Ten seconds would be enough for further claims, so an unchanged count shows that polling
    // stopped.
    EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), 3u);
    ASSERT_TRUE(c.request_account_profile());
    ASSERT_TRUE(rig.drain());
    const J prof = rig.server.records_of("/v1/me/profile");
    ASSERT_EQ(prof.size(), 1u);
    EXPECT_EQ(header(prof[0], "X-Market-Device-Id"), "dev-linked-1");
    // The server accepted the request under the new id, so the switch did not break the signature.
    EXPECT_EQ(prof[0]["verdict"], "ok");
}

TEST(AccountLink, ALinkedClaimWithoutDeviceIdKeepsTheIdAndAnUnsafeOneIsRefused) {
    {
        Rig rig;
        MarketClient& c = rig.registered();
        ASSERT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        // With the server left unconfigured the first claim already links, and its answer names no
        // device, so the registered id stays.
        tick(rig, 0.016);
        EXPECT_TRUE(c.is_launcher_linked());
        EXPECT_EQ(c.device_id(), "dev-1");
    }
    {
        Rig rig;
        MarketClient& c = rig.registered();
        ASSERT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        // Replaces one claim answer with status 200 and a device id full of path parts. The client
        // must reject the whole answer: neither the linked flag, the id nor the device file may
        // change.
        rig.server.misbehave({{"match", "link-claim"}, {"count", 1}, {"mode", "status"}, {"status", 200},
                              {"body", R"({"linked":true,"userId":"u","deviceId":"../../etc/x"})"}});
        tick(rig, 0.016);
        EXPECT_FALSE(c.is_launcher_linked());
        EXPECT_EQ(c.device_id(), "dev-1");
        EXPECT_EQ(qv::platform::read_whole_file(rig.device).text, "dev-1");
    }
}

TEST(AccountLink, RefusedStartsAndABrokenAnswerReportUnavailable) {
    {
        SCOPED_TRACE("no web3 flavour: nothing sent");
        Rig rig;
        // Has to be set before registered(), because setup() copies the value into the client's
        // setup.
        rig.web3 = false;
        MarketClient& c = rig.registered();
        Answers a(c);
        // Registration has already left records, so only a comparison with this count shows that
        // nothing was sent.
        const size_t before = rig.server.records().size();
        EXPECT_FALSE(c.request_launcher_link_start());
        // No drain here: the refusal is reported during the call itself, with status 0 as there
        // was no HTTP answer.
        ASSERT_EQ(a.launcher.size(), 1u);
        EXPECT_EQ(a.launcher[0].status, 0);
        EXPECT_EQ(a.launcher[0].error, "Launcher linking is unavailable.");
        EXPECT_EQ(rig.server.records().size(), before);
    }
    {
        SCOPED_TRACE("a third key in the answer");
        Rig rig;
        MarketClient& c = rig.registered();
        Answers a(c);
        rig.server.misbehave({{"match", "link-start"}, {"count", 1}, {"mode", "status"}, {"status", 200},
                              {"body", R"({"code":"ABCD2345","url":"https://127.0.0.1:1/","x":1})"}});
        // True only means that the request was queued; the bad answer is reported later through
        // the signal.
        EXPECT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        ASSERT_EQ(a.launcher.size(), 1u);
        EXPECT_EQ(a.launcher[0].error, "Launcher linking is unavailable.");
        EXPECT_TRUE(c.launcher_link_code().empty());
        EXPECT_TRUE(rig.opened.empty());  // the page of a bad answer is never opened
        // A malformed answer takes the client offline, unlike the 503 for a profile further down.
        EXPECT_FALSE(c.is_online());
        EXPECT_FALSE(rig.pending_exists());  // not sent again
    }
    {
        SCOPED_TRACE("the browser fails: polling runs all the same");
        Rig rig;
        // The open_url hook reads this flag when it is called, so the failure applies whenever the
        // page is opened.
        rig.open_ok = false;
        MarketClient& c = rig.registered();
        Answers a(c);
        // With two claims needed, the first one leaves the link open.
        rig.server.configure({{"link_after", 2}});
        ASSERT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        ASSERT_EQ(a.launcher.size(), 1u);
        EXPECT_EQ(a.launcher[0].error, "Could not open the launcher page.");
        tick(rig, 0.016);
        EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), 1u);
    }
}

TEST(AccountLink, TheCodeExpiresAfterTenMinutesOrWhenTheServerSaysItIsGone) {
    {
        Rig rig;
        MarketClient& c = rig.registered();
        Answers a(c);
        // Far more claims than the test makes, so only the expiry can end the polling.
        rig.server.configure({{"link_after", 1000000}});
        ASSERT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        // 59 steps of 10 s make 590 s, just short of the ten minutes, and each sends one claim
        // because 10 s exceeds the polling interval.
        for (int i = 0; i < 59; ++i) tick(rig, 10.0);
        EXPECT_EQ(c.launcher_link_code(), "ABCD2345");
        // This step reaches 600 s. The code expires before another claim is sent, so the server's
        // count stays at 59 and the 410 reported below comes from the client itself.
        tick(rig, 10.0);
        ASSERT_FALSE(a.launcher.empty());
        EXPECT_EQ(a.launcher.back().kind, "link_claim");
        EXPECT_EQ(a.launcher.back().status, 410);
        EXPECT_EQ(a.launcher.back().error, "Link code expired.");
        EXPECT_TRUE(c.launcher_link_code().empty());
        const size_t claims = rig.server.records_of("/v1/me/launcher/link-claim").size();
        EXPECT_EQ(claims, 59u);
        tick(rig, 10.0);
        EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), claims);
        EXPECT_FALSE(c.is_launcher_linked());
    }
    {
        Rig rig;
        MarketClient& c = rig.registered();
        Answers a(c);
        ASSERT_TRUE(c.request_launcher_link_start());
        ASSERT_TRUE(rig.drain());
        // Set after the link start, so the code is issued normally and the first claim is told
        // that it is gone.
        rig.server.configure({{"link_gone", true}});
        tick(rig, 0.016);
        ASSERT_EQ(a.launcher.size(), 2u);
        EXPECT_EQ(a.launcher[1].status, 410);
        EXPECT_TRUE(c.launcher_link_code().empty());
        // A 410 is a proper answer about the code, not a connection failure.
        EXPECT_TRUE(c.is_online());
        // A full polling interval passes, yet no second claim may follow.
        tick(rig, 2.0);
        EXPECT_EQ(rig.server.records_of("/v1/me/launcher/link-claim").size(), 1u);
    }
}

TEST(AccountRequests, OnlyALinkedDeviceAsksAndRefusalsKeepTheClientOnline) {
    Rig rig;
    MarketClient& c = rig.registered();
    Answers a(c);
    // Before linking all four requests are refused, the forced upload included: forcing skips the
    // rate limit, not the need for a link.
    EXPECT_FALSE(c.request_account_profile());
    EXPECT_FALSE(c.request_cloud_save_download());
    EXPECT_FALSE(c.request_account_profile_update({{"email", "a@b.example"}}));
    EXPECT_FALSE(c.queue_cloud_save({{"version", 3}}, true));
    EXPECT_TRUE(rig.server.records_of("/v1/me/profile").empty());

    link(rig);
    ASSERT_TRUE(c.request_account_profile_update({{"email", "a@b.example"}, {"country", "DE"}}));
    ASSERT_TRUE(rig.drain());
    // The answered update has left the pending file, so it will not be sent again.
    EXPECT_FALSE(rig.pending_exists());
    ASSERT_TRUE(c.request_account_profile());
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.account.size(), 2u);
    EXPECT_EQ(a.account[0].kind, "profile_update");
    EXPECT_EQ(a.account[1].kind, "profile_get");
    EXPECT_EQ(a.account[1].body["profile"]["country"], "DE");

    // The pattern is anchored to hit exactly the profile path, and the count of 1 limits it to the
    // next request.
    rig.server.misbehave({{"match", "^/v1/me/profile$"}, {"count", 1}, {"mode", "status"}, {"status", 503},
                          {"body", R"({"error":"unavailable"})"}});
    ASSERT_TRUE(c.request_account_profile());
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.account.size(), 3u);
    EXPECT_EQ(a.account[2].status, 503);
    // The error text is taken from the "error" member of the answer's body.
    EXPECT_EQ(a.account[2].error, "unavailable");
    EXPECT_TRUE(c.is_online());
}

TEST(CloudSave, UploadsAreRateLimitedForcedOnesStoredAndTheImageReturnsExactly) {
    Rig rig;
    MarketClient& c = rig.registered();
    Answers a(c);
    link(rig);
    // Reals a rounding writer would change, a negative zero, a real that is whole.
    const J image = {{"version", 7}, {"gold", 0.1 + 0.2}, {"tiny", 5e-324}, {"zero", -0.0}, {"two", 2.0},
                     {"big", 12345678901234567LL}};
    EXPECT_TRUE(c.queue_cloud_save(image));  // the first of a run is never held back
    ASSERT_TRUE(rig.drain());
    // One millisecond short of the interval, so the next unforced upload is still too early. The
    // server's clock is moved along to keep both in step.
    rig.clock.advance_ms(MarketClient::CLOUD_SAVE_INTERVAL_MSEC - 1);
    rig.server.set_clock(rig.clock.unix_seconds());
    EXPECT_FALSE(c.queue_cloud_save(image));
    // The refused upload is dropped, not queued for later.
    EXPECT_TRUE(rig.idle());
    EXPECT_EQ(rig.server.records_of("/v1/me/save").size(), 1u);

    // Forced: sent at once and held in the pending file before any answer.
    EXPECT_TRUE(c.queue_cloud_save(image, true));
    // Must be checked before the drain, since the answer removes the file.
    ASSERT_TRUE(rig.pending_exists());
    EXPECT_EQ(rig.pending()["tag"], "account_save_upload");
    EXPECT_EQ(rig.pending()["method"], "PUT");
    ASSERT_TRUE(rig.drain());
    EXPECT_FALSE(rig.pending_exists());
    // Only the two accepted uploads were answered; the held back one emitted nothing.
    ASSERT_EQ(a.account.size(), 2u);
    EXPECT_EQ(a.account[1].kind, "save_upload");
    EXPECT_EQ(std::get<0>(rig.finished.back()), "account_save_upload");

    // Index 1 is the forced upload. The record keeps the body as text, so it is parsed here.
    const J sent = J::parse(rig.server.records_of("/v1/me/save")[1]["body"].get<std::string>());
    // The image has no saved_at; the client adds it from its clock.
    EXPECT_EQ(sent["saved_at"], rig.clock.unix_seconds());
    EXPECT_EQ(sent["version"], 7);

    ASSERT_TRUE(c.request_cloud_save_download());
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(a.account.size(), 3u);
    EXPECT_EQ(a.account[2].kind, "save_download");
    // Compared as text because JSON equality is too lenient: 2.0 equals 2 and -0.0 equals 0.0. The
    // text also shows whether 12345678901234567 went through a double, which cannot hold it and
    // would give 12345678901234568.
    EXPECT_EQ(qv::online::body_text(a.account[2].body["save"]["data"]), qv::online::body_text(image));
    EXPECT_TRUE(std::signbit(a.account[2].body["save"]["data"]["zero"].get<double>()));
    // A whole real must come back as 2.0, not as the integer 2.
    EXPECT_TRUE(a.account[2].body["save"]["data"]["two"].is_number_float());
}

TEST(CloudSave, VersionIsKeptWithinOneToAThousand) {
    // Numbers are clamped, so 5000 becomes 1000 and -3 becomes 1. A missing version and the text
    // "7" both become 1; the text is not converted.
    const std::pair<J, int> cases[] = {{0, 1}, {5000, 1000}, {-3, 1}, {1000, 1000}, {42, 42}, {J(), 1}, {"7", 1}};
    Rig rig;
    MarketClient& c = rig.registered();
    link(rig);
    for (const auto& [given, sent] : cases) {
        J image = {{"gold", 1}};
        // J() stands for an image without a version, so the key is left out rather than set to
        // null.
        if (!given.is_null()) image["version"] = given;
        // Forced, because the clock does not move between rows and the rate limit would hold back
        // every upload after the first.
        ASSERT_TRUE(c.queue_cloud_save(image, true)) << given;
        ASSERT_TRUE(rig.drain());
        const J records = rig.server.records_of("/v1/me/save");
        // The records pile up over the loop, so the last one belongs to this row.
        EXPECT_EQ(J::parse(records.back()["body"].get<std::string>())["version"], sent) << given;
    }
}

}  // namespace

namespace {

TEST(CloudSave, AnAccountSaveOverTheUsualAnswerLimitArrives) {
    Rig rig;
    MarketClient& c = rig.registered();
    Answers a(c);
    link(rig);
    // 5 MiB: over the 2 MiB other answers may have, under the 16 MiB of a save.
    const J image = {{"version", 3}, {"blob", std::string(5 * 1024 * 1024, 'x')}};
    // The save is placed straight into the server, so the size is tested on the download alone.
    rig.server.configure({{"save", image}});
    ASSERT_TRUE(c.request_cloud_save_download());
    // Allows 30 s without a finished request instead of the usual 60.
    ASSERT_TRUE(rig.drain(30000));
    ASSERT_EQ(a.account.size(), 1u);
    EXPECT_EQ(a.account[0].status, 200);
    EXPECT_EQ(a.account[0].body["save"]["data"], image);
    // A large save must not be taken for a broken answer, which would put the client offline.
    EXPECT_TRUE(c.is_online());
}

}  // namespace
