// The market client against its own local HTTPS test server: registration
// and recovery, signatures, the queue, the pending write, back-off and the
// server's misbehaviour.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "market_rig.h"

namespace {

using namespace market_test;

TEST(MarketClient, RegistersSignsAndSendsTheFirstRequests) {
    Rig rig;
    MarketClient& c = rig.registered();
    EXPECT_TRUE(c.is_active());
    EXPECT_EQ(c.device_id(), "dev-1");
    EXPECT_EQ(qv::platform::read_whole_file(rig.device).text, "dev-1");  // no line end
    EXPECT_EQ(c.server_url(), rig.server.url());                        // one trailing "/" removed

    // The key file and the device id: owner-only; the key PKCS#1.
    struct stat st {};
    ASSERT_EQ(::stat(rig.key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(rig.device.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(qv::platform::read_whole_file(rig.key).text.rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);

    const J records = rig.server.records();
    ASSERT_GE(records.size(), 9u);  // registration, heartbeat, six lists, wallet
    EXPECT_EQ(records[0]["path"], "/v1/devices");
    int signed_count = 0;
    for (const J& r : records) {
        if (r["path"] == "/v1/devices") continue;
        ++signed_count;
        EXPECT_EQ(r["verdict"], "ok") << r["line"];  // every signature valid by the server's own check
        // Our headers in their order, Content-Type first.
        std::vector<std::string> ours;
        for (const J& h : r["headers"]) {
            const std::string n = h[0];
            if (n == "Content-Type" || n.rfind("X-Market-", 0) == 0 || n == "Idempotency-Key") ours.push_back(n);
        }
        std::vector<std::string> want{"Content-Type", "X-Market-Device-Id", "X-Market-Timestamp", "X-Market-Nonce",
                                      "X-Market-Signature"};
        if (r["method"] != "GET") want.push_back("Idempotency-Key");
        EXPECT_EQ(ours, want) << r["line"];
        if (r["method"] == "GET") {
            EXPECT_EQ(r["body"], "");
        }
    }
    EXPECT_GE(signed_count, 8);
    const J beats = rig.server.records_of("/v1/me/heartbeat");
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0]["body"], R"({"kills":12,"waves":3})");
    EXPECT_EQ(c.heartbeat()["unlocked"], true);
    EXPECT_EQ(c.wallet()["balance"], 100);
    EXPECT_FALSE(rig.pending_exists());  // answered writes leave no pending file

    // The next heartbeat a minute later, not before.
    c.step(59.0);
    EXPECT_TRUE(rig.drain());
    EXPECT_EQ(rig.server.records_of("/v1/me/heartbeat").size(), 1u);
    c.step(1.5);
    EXPECT_TRUE(rig.drain());
    EXPECT_EQ(rig.server.records_of("/v1/me/heartbeat").size(), 2u);
}

TEST(MarketClient, KnownKeyRecoversOnceAndARefusedRecoveryIsNotRepeated) {
    Rig rig;
    rig.registered();
    rig.client.reset();
    fs::remove(rig.device);

    MarketClient& c = rig.make();
    ASSERT_TRUE(spin_until([&] { return !c.device_id().empty(); }));
    EXPECT_EQ(c.device_id(), "dev-1");  // the same device, found again by its key
    EXPECT_EQ(rig.server.records_of("/v1/devices/recover").size(), 1u);
    EXPECT_EQ(rig.server.records_of("/v1/devices/recover")[0]["verdict"], "ok");
    rig.drain();

    // With the signatures sabotaged the recovery is refused (401) and the
    // next 409 is a general failure: one recovery in the run.
    rig.client.reset();
    fs::remove(rig.device);
    rig.server.control("POST", "/clear_records");
    rig.extra_args = {"--market-signature-sabotage"};
    MarketClient& s = rig.make();
    ASSERT_TRUE(spin_until([&] { return s.backoff_left() > 0; }));
    EXPECT_EQ(s.device_id(), "");
    rig.end_backoff();  // registration again
    auto registrations = [&] {
        int n = 0;
        for (const J& r : rig.server.records()) n += r["path"] == "/v1/devices";
        return n;
    };
    ASSERT_TRUE(spin_until([&] { return s.backoff_left() > 0 && registrations() == 2; }));
    EXPECT_EQ(rig.server.records_of("/v1/devices/recover").size(), 1u);
    EXPECT_EQ(rig.server.records_of("/v1/devices/recover")[0]["verdict"], "bad_signature");
}

TEST(MarketClient, SabotagedSignaturesAreRefused) {
    Rig rig;
    rig.registered();
    rig.client.reset();
    rig.server.control("POST", "/clear_records");
    rig.extra_args = {"--market-signature-sabotage"};
    MarketClient& c = rig.make();
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    const J records = rig.server.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0]["verdict"], "bad_signature");
    EXPECT_EQ(records[0]["status"], 401);
    EXPECT_FALSE(c.is_online());
}

TEST(MarketClient, QueueLimitFoldingAndOrder) {
    Rig rig;
    MarketClient& c = rig.registered();
    rig.server.control("POST", "/clear_records");
    // The heartbeat in flight for a while (its answer is decided, then delayed).
    rig.server.misbehave({{"match", "^/v1/me/heartbeat"}, {"count", 1}, {"mode", "delay"}, {"seconds", 1.5}});
    c.step(60.0);
    ASSERT_TRUE(c._current());
    EXPECT_EQ(c._current()->tag, "heartbeat");
    EXPECT_EQ(rig.pending()["tag"], "heartbeat");
    struct stat st {};  // the pending write may hold a cloud save: owner-only
    ASSERT_EQ(::stat(c.pending_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Two equal listings fold into one; another price is another request.
    EXPECT_TRUE(c.list_item("item-3", 5));
    EXPECT_TRUE(c.list_item("item-3", 5));
    EXPECT_TRUE(c.list_item("item-3", 6));
    EXPECT_EQ(c._queue().size(), 2u);
    EXPECT_FALSE(c.purchase_listing("..", 5));
    EXPECT_FALSE(c.purchase_listing("", 5));
    EXPECT_FALSE(c.purchase_listing("x", 0));

    for (int i = 0; i < 16; ++i) EXPECT_TRUE(c.request_leaderboard("boss")) << i;
    EXPECT_TRUE(c.cancel_listing("a/b"));
    EXPECT_EQ(c._queue().size() + 1, size_t(MarketClient::MAX_QUEUE));
    std::string error;
    QObject::connect(&c, &MarketClient::leaderboard_received,
                     [&](const std::string&, const J&, const std::string& e) { error = e; });
    EXPECT_FALSE(c.request_leaderboard("boss"));  // 19 waiting + 1 in flight: refused
    EXPECT_EQ(error, "not_connected");
    EXPECT_FALSE(c.request_leaderboard("boss", "xp"));
    EXPECT_EQ(error, "invalid_board");

    ASSERT_TRUE(rig.drain());
    const J records = rig.server.records();
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(records[0]["path"], "/v1/me/heartbeat");  // the pending write first
    EXPECT_EQ(records[1]["body"], R"({"itemId":"item-3","price":5})");
    EXPECT_EQ(records[2]["body"], R"({"itemId":"item-3","price":6})");
    EXPECT_EQ(records[3]["line"], "GET /v1/leaderboard?board=boss HTTP/1.1");  // no sort on the boss board
    EXPECT_EQ(records[19]["line"], "POST /v1/listings/a%2Fb/cancel HTTP/1.1");  // one encoded segment
}

TEST(MarketClient, BackOffDoublesAndOneAnswerResetsIt) {
    Rig rig;
    MarketClient& c = rig.registered();
    rig.server.misbehave({{"match", "^/v1/me/heartbeat"}, {"count", 2}, {"mode", "status"}, {"status", 503}});
    c.step(60.0);
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    EXPECT_DOUBLE_EQ(c.backoff_left(), 5.0);
    EXPECT_FALSE(c.is_online());
    EXPECT_TRUE(rig.pending_exists());  // 503: the write stays pending
    const std::string key = rig.pending()["idempotency"];
    // Nothing is queued while the back-off runs.
    EXPECT_FALSE(c._enqueue("GET", "/v1/me/wallet", J(), "wallet", true));
    c.step(4.9);
    EXPECT_TRUE(rig.idle());
    c.step(0.2);  // the back-off ends: the pending write goes again, fails again
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    EXPECT_DOUBLE_EQ(c.backoff_left(), 10.0);
    rig.end_backoff();
    ASSERT_TRUE(rig.drain());
    EXPECT_TRUE(c.is_online());
    EXPECT_DOUBLE_EQ(c.next_backoff(), 5.0);
    EXPECT_FALSE(rig.pending_exists());
    const J beats = rig.server.records_of("/v1/me/heartbeat");
    ASSERT_EQ(beats.size(), 4u);  // the first, then the same write three times with the same key
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(header(beats[i], "Idempotency-Key"), key);
    EXPECT_EQ(beats[3]["verdict"], "ok");
    // The offline warning once, when the state flipped.
    EXPECT_EQ(std::count(rig.log.errors.begin(), rig.log.errors.end(), "Player trading offline"), 1);
}

TEST(MarketClient, PendingWriteIsSentFirstAtTheNextStart) {
    Rig rig;
    MarketClient& c = rig.registered();
    // The write reaches the server, the connection drops: the client cannot
    // know whether it was applied and keeps it.
    rig.server.misbehave({{"match", "^/v1/listings$"}, {"count", 1}, {"mode", "drop"}});
    EXPECT_TRUE(c.list_item("item-9", 40));
    EXPECT_TRUE(c.watch_item("blade_worn", true));  // waits behind it
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    EXPECT_TRUE(c._queue().empty());  // the second write was dropped with the failure
    const J stored = rig.pending();
    EXPECT_EQ(stored["tag"], "list");
    EXPECT_EQ(stored["body"], R"({"itemId":"item-9","price":40})");

    // The next run: the pending write goes first, with its old key and a new nonce.
    rig.client.reset();
    rig.server.control("POST", "/clear_records");
    MarketClient& next = rig.make();
    ASSERT_TRUE(rig.drain());
    const J records = rig.server.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0]["path"], "/v1/listings");
    EXPECT_EQ(header(records[0], "Idempotency-Key"), stored["idempotency"]);
    EXPECT_EQ(records[0]["verdict"], "ok");  // a fresh nonce and timestamp
    EXPECT_FALSE(rig.pending_exists());
    for (const J& r : rig.server.records_of("/v1/me/watchlist")) EXPECT_EQ(r["method"], "GET");  // the dropped write never went
    EXPECT_TRUE(next.is_online());
}

struct Misbehaviour {
    const char* name;
    J rule;
    bool pending_kept;
    bool goes_offline;
};

TEST(MarketClient, EachMisbehaviourEndsInOneFailureByTheRule) {
    const Misbehaviour cases[] = {
        {"503", {{"mode", "status"}, {"status", 503}, {"body", R"({"error":"busy"})"}}, true, true},
        {"404", {{"mode", "status"}, {"status", 404}, {"body", R"({"error":"gone"})"}}, false, true},
        {"409 refusal", {{"mode", "status"}, {"status", 409}, {"body", R"({"error":"nope"})"}}, false, false},
        {"malformed JSON", {{"mode", "malformed"}}, false, true},
        {"64 MiB", {{"mode", "huge"}}, true, true},
        {"delay past the deadline", {{"mode", "delay"}, {"seconds", 8.0}}, true, true},
        {"dropped connection", {{"mode", "drop"}}, true, true},
        {"redirect elsewhere", {{"mode", "redirect"}}, true, true},
    };
    for (const Misbehaviour& m : cases) {
        SCOPED_TRACE(m.name);
        Rig rig;
        rig.deadline_ms = 3000;  // the registration must pass it on a loaded machine; the delay above must not
        MarketClient& c = rig.registered();
        J rule = m.rule;
        rule["match"] = "^/v1/me/heartbeat";
        rule["count"] = 1;
        rig.server.misbehave(rule);
        rig.finished.clear();
        QString status;
        QObject::connect(&c, &MarketClient::status_changed, [&](const QString& msg, const QString& d) {
            status = QString(msg).replace(QStringLiteral("%s"), d);
        });
        c.step(60.0);
        ASSERT_TRUE(spin_until([&] { return !rig.finished.empty(); }));
        EXPECT_EQ(rig.failures(), 1);
        EXPECT_EQ(rig.pending_exists(), m.pending_kept);
        EXPECT_EQ(c.is_online(), !m.goes_offline);
        EXPECT_EQ(c.backoff_left() > 0, m.goes_offline);
        if (!m.goes_offline) {
            EXPECT_EQ(status.toStdString(), "Market request rejected: nope");
            ASSERT_TRUE(rig.drain());  // the lists are refreshed after a refused write
        }
    }
}

// An answer nested 60,000 deep (120 KB, under the answer cap; a copy of it
// would overflow the stack) to the first request of every run: refused while
// it is read, named in the log, and the run goes on unregistered.
TEST(MarketClient, ADeeplyNestedAnswerIsRefusedWithAMessage) {
    Rig rig;
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    rig.server.misbehave({{"match", "^/v1/devices$"}, {"count", 1}, {"mode", "status"}, {"status", 201}, {"body", deep}});
    MarketClient& c = rig.make();
    ASSERT_TRUE(rig.drain());
    EXPECT_TRUE(c.device_id().empty());
    EXPECT_NE(std::find(rig.log.errors.begin(), rig.log.errors.end(),
                        "Market answer to register refused: nested deeper than 256 levels"),
              rig.log.errors.end());
}

// Prices and counts far outside the 64-bit range (1e300) go through the
// checked conversion: such a trade is no trade, such a count none.
TEST(MarketClient, PriceStatisticsRefuseNumbersOutsideTheWholeRange) {
    Rig rig;
    rig.server.configure({{"lists", {{"/v1/listings", J::array({J{{"id", "l1"}, {"itemKey", "k1"}}})}}}});
    MarketClient& c = rig.registered();
    rig.server.misbehave({{"match", "^/v1/defs/k1/trades$"}, {"count", 1}, {"mode", "status"}, {"status", 200},
                          {"body", R"({"trades":[{"price":1e300},{"price":-1e300},{"price":18446744073709551615},)"
                                   R"({"price":4},{"price":9.5}],"average":5,"count":1e300})"}});
    EXPECT_TRUE(c._enqueue("GET", "/v1/listings", J(), "listings:1:1", true));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(c.price_history()["k1"], (J{{"average", 5}, {"count", 0}, {"high", 9}, {"low", 4}}));
}

// A folder in the pending write's place: every persistent write waits, and
// the log says so once, with the path and the reason; the game goes on.
TEST(MarketClient, AFolderInPlaceOfThePendingWriteIsNamedOnce) {
    Rig rig;
    MarketClient& c = rig.registered();
    fs::create_directory(c.pending_path());
    rig.log.errors.clear();
    for (int minute = 0; minute < 3; ++minute) {
        c.step(MarketClient::HEARTBEAT_SECONDS + 0.01);
        rig.drain();
        rig.end_backoff();
    }
    const std::string line = "Market pending write cannot be used (cannot read " + c.pending_path().string() +
                             ": is a directory); market writes wait until it is removed";
    EXPECT_EQ(std::count(rig.log.errors.begin(), rig.log.errors.end(), line), 1) << ::testing::PrintToString(rig.log.errors);
    EXPECT_TRUE(fs::is_directory(c.pending_path()));
}

TEST(MarketClient, ListsPageUpToTenAndDropStaleEpochs) {
    Rig rig;
    J entries = J::array();
    for (int i = 0; i < 26; ++i) {
        // Key 0 twice: asked once.
        std::string id = "l", key = "key";
        id += std::to_string(i);
        key += std::to_string(i % 25);
        entries.push_back({{"id", id}, {"itemKey", key}});
    }
    rig.server.configure({{"lists", {{"/v1/listings", entries}}}, {"page_size", 30}});
    MarketClient& c = rig.registered();
    EXPECT_EQ(c.listings().size(), 26u);
    // The listings alone (the other lists of a refresh would fill the queue):
    // 25 distinct keys, the first 20 are asked, each once.
    rig.server.control("POST", "/clear_records");
    EXPECT_TRUE(c._enqueue("GET", "/v1/listings", J(), "listings:1:1", true));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(rig.server.records_of("/v1/defs/").size(), 20u);
    EXPECT_EQ(c.price_history().size(), 20u);
    EXPECT_EQ(c.price_history()["key0"], (J{{"average", 5}, {"count", 2}, {"high", 7}, {"low", 3}}));

    // A cursor on every page: the list stops after ten pages.
    rig.server.configure({{"page_size", 1}, {"endless", true}});
    rig.server.control("POST", "/clear_records");
    c.refresh_all();
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(rig.server.records_of("/v1/listings").size(), 10u);
    EXPECT_EQ(c.listings().size(), 10u);

    // A refresh started while page 2 of the first waits: that late page is dropped.
    rig.server.configure({{"page_size", 3}, {"endless", false}});
    rig.server.control("POST", "/clear_records");
    bool again = false;
    QObject::connect(&c, &MarketClient::request_finished, [&](const std::string& tag, int, bool) {
        if (tag.rfind("listings:1:", 0) == 0 && !again) {
            again = true;
            c.refresh_all();
        }
    });
    int changes = 0;
    QObject::connect(&c, &MarketClient::data_changed, [&] { ++changes; });
    c.refresh_all();
    ASSERT_TRUE(rig.drain());
    EXPECT_TRUE(again);
    EXPECT_EQ(c.listings().size(), 26u);  // only the second refresh's pages
    EXPECT_EQ(rig.server.records_of("/v1/listings?cursor=3").size(), 2u);  // page 2 of both refreshes went out
    EXPECT_GT(changes, 0);
}

TEST(MarketClient, FailedBindSaveIsResentAndBindsOnePiece) {
    Rig rig;
    MarketClient& c = rig.registered();
    EXPECT_TRUE(c.claim_item());
    ASSERT_TRUE(rig.drain());
    rig.game.failing_saves = 1;
    EXPECT_TRUE(c.bind_item("item-1"));
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    EXPECT_EQ(rig.pending()["tag"], "bind");  // the bind stays pending
    EXPECT_EQ(rig.game.bound.size(), 1u);
    rig.end_backoff();
    ASSERT_TRUE(rig.drain());
    EXPECT_FALSE(rig.pending_exists());
    EXPECT_EQ(rig.game.bound.size(), 1u);  // one piece, not two
    EXPECT_EQ(rig.game.saves, 2);
    const J binds = rig.server.records_of("/v1/me/items/item-1/bind");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(header(binds[0], "Idempotency-Key"), header(binds[1], "Idempotency-Key"));
    EXPECT_EQ(binds[1]["verdict"], "replayed");
}

TEST(MarketClient, PurchaseInFlightSurvivesAServerKill) {
    Rig rig;
    MarketClient& c = rig.registered();
    EXPECT_TRUE(c.list_item("item-1", 25));
    ASSERT_TRUE(rig.drain());
    rig.server.misbehave({{"match", "/purchase$"}, {"count", 1}, {"mode", "delay"}, {"seconds", 30}});
    EXPECT_TRUE(c.purchase_listing("lst-1", 25));
    ASSERT_TRUE(spin_until([&] { return rig.server.records_of("/v1/listings/lst-1/purchase").size() == 1; }));
    const std::string key = header(rig.server.records_of("/v1/listings/lst-1/purchase")[0], "Idempotency-Key");
    rig.server.kill();
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    ASSERT_TRUE(rig.server.start());
    rig.end_backoff();
    ASSERT_TRUE(rig.drain());
    const J again = rig.server.records_of("/v1/listings/lst-1/purchase");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(header(again[0], "Idempotency-Key"), key);
    EXPECT_EQ(again[0]["verdict"], "replayed");
    EXPECT_EQ(rig.server.state()["purchases_applied"], 1);
    EXPECT_TRUE(c.is_online());
}

// The default of the setup is the build's: without the CMake option
// QV_TEST_OPTIONS (a build configured without a preset, a release preset) the
// test mode does not exist and the test arguments reach no server.
TEST(MarketClient, TheTestModeExistsOnlyInBuildsWithTheTestOptions) {
    Rig rig;
    MarketSetup s = rig.setup(rig.test_args());
    s.debug_build = MarketSetup{}.debug_build;
    MarketClient c(std::move(s));
#ifdef QV_TEST_OPTIONS
    EXPECT_TRUE(c.is_active());
#else
    EXPECT_FALSE(c.is_active());
    c.step(61.0);
    spin_until([] { return false; }, 300);
    EXPECT_TRUE(rig.server.records().empty());
#endif
}

TEST(MarketClient, InactiveRunsSendNothing) {
    struct Run {
        const char* name;
        std::function<void(Rig&, MarketSetup&)> change;
    };
    const Run runs[] = {
        {"tool run", [](Rig&, MarketSetup& s) { s.user_args = {"--balance"}; }},
        {"headless", [](Rig&, MarketSetup& s) {
             s.user_args.clear();
             s.headless = true;
         }},
        {"release build ignores the test mode", [](Rig&, MarketSetup& s) { s.debug_build = false; }},
        {"key outside the test folder",
         [](Rig& r, MarketSetup& s) {
             for (auto& a : s.user_args)
                 if (a.rfind("--market-key-path=", 0) == 0) a = "--market-key-path=" + (r.dir / "key").string();
         }},
        {"key path leaving the test folder",
         [](Rig& r, MarketSetup& s) {
             for (auto& a : s.user_args)
                 if (a.rfind("--market-key-path=", 0) == 0)
                     a = "--market-key-path=" + (r.root / ".." / "key").string();
         }},
        {"server not on 127.0.0.1",
         [](Rig& r, MarketSetup& s) {
             for (auto& a : s.user_args)
                 if (a.rfind("--market-server-url=", 0) == 0)
                     a = "--market-server-url=https://127.0.0.1:" + std::to_string(r.server.port()) + "@evil.example";
         }},
        {"https without the test CA",
         [](Rig&, MarketSetup& s) {
             std::erase_if(s.user_args, [](const std::string& a) { return a.rfind("--market-test-ca=", 0) == 0; });
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Rig rig;
        MarketSetup s = rig.setup(rig.test_args());
        run.change(rig, s);
        MarketClient c(std::move(s));
        EXPECT_FALSE(c.is_active());
        c.step(61.0);
        spin_until([] { return false; }, 300);
        EXPECT_TRUE(rig.server.records().empty());
        EXPECT_FALSE(fs::exists(rig.key));
        EXPECT_TRUE(rig.log.errors.empty());  // nothing logged
    }
}

TEST(MarketClient, AKeyThatDoesNotLoadSendsNothingSigned) {
    Rig rig;
    qv::platform::write_file_synced(rig.key, "-----BEGIN RSA PRIVATE KEY-----\nbroken\n-----END RSA PRIVATE KEY-----\n");
    qv::platform::write_file_synced(rig.device, "dev-7\n");
    MarketClient& c = rig.make();
    EXPECT_TRUE(c.is_active());
    EXPECT_EQ(c.device_id(), "dev-7");
    c.step(61.0);
    spin_until([] { return false; }, 300);
    EXPECT_TRUE(rig.server.records().empty());
    EXPECT_EQ(rig.log.errors.size(), 1u);
    // The broken file is left as it is, never replaced.
    EXPECT_NE(qv::platform::read_whole_file(rig.key).text.find("broken"), std::string::npos);
}

// A key file others can read (an older install, a copy) is kept, made
// owner-only and named once in the log; the client goes on with it.
TEST(MarketClient, AKeyReadableByOthersIsMadeOwnerOnly) {
    Rig rig;
    rig.registered();
    ASSERT_EQ(::chmod(rig.key.c_str(), 0644), 0);
    rig.log.errors.clear();
    MarketClient& c = rig.make();
    EXPECT_TRUE(c.is_active());
    struct stat st {};
    ASSERT_EQ(::stat(rig.key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(rig.log.errors.size(), 1u);
    EXPECT_NE(rig.log.errors[0].find("was readable by others; it is now owner-only"), std::string::npos)
        << rig.log.errors[0];
    EXPECT_EQ(c.device_id(), "dev-1");
}

TEST(MarketClient, ServerDeviceIdWithLineBreaksIsMalformed) {
    Rig rig;
    qv::platform::write_file_synced(rig.device, "dev\r\nX-Injected: 1");
    MarketClient& c = rig.make();
    ASSERT_TRUE(spin_until([&] { return !c.device_id().empty(); }));
    EXPECT_EQ(c.device_id(), "dev-1");  // the file's id was refused: registered anew
    rig.drain();
    for (const J& r : rig.server.records()) EXPECT_EQ(header(r, "X-Injected"), "");
}

TEST(MarketClient, NameSyncRefusalAndLogWithoutSecrets) {
    Rig rig;
    rig.server.configure({{"taken_names", {"Taken"}}});
    MarketClient& c = rig.registered();
    std::vector<std::string> errors;
    QObject::connect(&c, &MarketClient::name_response,
                     [&](int, const J&, const std::string& e) { errors.push_back(e); });
    EXPECT_TRUE(c.set_player_name("Taken"));
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(errors, std::vector<std::string>{"name_taken"});
    EXPECT_FALSE(c.sync_player_name());  // held until the name is set again
    EXPECT_TRUE(c.set_player_name("Akira"));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(errors.back(), "");
    EXPECT_EQ(rig.settings->get_text("profile/player_name"), "Akira");
    EXPECT_TRUE(rig.settings->get_bool("profile/player_name_synced"));

    // Nothing secret in the log: no PEM, no signature, nonce, key or body.
    rig.server.misbehave({{"match", "heartbeat"}, {"count", 1}, {"mode", "drop"}});
    c.step(60.0);
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    std::set<std::string> secrets;
    for (const J& r : rig.server.records()) {
        for (const char* h : {"X-Market-Signature", "X-Market-Nonce", "Idempotency-Key"})
            if (!header(r, h).empty()) secrets.insert(header(r, h));
        if (r["body"].get<std::string>().size() > 2) secrets.insert(r["body"].get<std::string>());
    }
    ASSERT_FALSE(secrets.empty());
    std::vector<std::string> lines = rig.log.errors;
    lines.insert(lines.end(), rig.log.infos.begin(), rig.log.infos.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("BEGIN"), std::string::npos) << line;
        for (const std::string& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
    }
}

TEST(MarketClient, ForcedWriteTakesTheSlotOverAStoredHeartbeat) {
    Rig rig;
    MarketClient& c = rig.registered();
    rig.server.misbehave({{"match", "heartbeat"}, {"count", 1}, {"mode", "status"}, {"status", 503}});
    c.step(60.0);
    ASSERT_TRUE(spin_until([&] { return c.backoff_left() > 0; }));
    ASSERT_EQ(rig.pending()["tag"], "heartbeat");
    qv::online::MarketRequest upload{"POST", "/v1/me/save", R"({"save":{}})", "account_save_upload", true,
                                     std::string(32, 'b')};
    EXPECT_TRUE(c.hold_forced_write(upload));
    EXPECT_EQ(rig.pending()["tag"], "account_save_upload");
    // Another write does not take a forced write's slot.
    qv::online::MarketRequest other = upload;
    other.idempotency = std::string(32, 'c');
    EXPECT_FALSE(c.hold_forced_write(other));
    EXPECT_EQ(rig.pending()["idempotency"], std::string(32, 'b'));
}

}  // namespace

namespace {

using namespace market_test;

// Holds every request; nothing is answered.
class HoldingTransport final : public qv::online::HttpTransport {
public:
    explicit HoldingTransport(std::vector<std::string>* urls) : urls_(urls) {}
    bool start(const qv::online::HttpRequest& r, Done) override {
        urls_->push_back(r.url);
        return true;
    }

private:
    std::vector<std::string>* urls_;
};

class OneFile final : public qv::sim::DataSource {
public:
    explicit OneFile(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> read_text(std::string_view) const override { return text_; }
    std::optional<std::vector<std::string>> list_dir(std::string_view) const override { return std::nullopt; }

private:
    std::string text_;
};

TEST(MarketClient, ServerAddressFromTheBalanceFile) {
    struct Case {
        const char* name;
        const char* balance;
        bool debug_build;
        bool market_release;
        bool active;
        const char* url;
    };
    const Case cases[] = {
        {"https, trailing slash removed", R"({"market":{"server_url":"https://market.example/"}})", false, false, true,
         "https://market.example"},
        {"http in a release build", R"({"market":{"server_url":"http://market.example"}})", false, false, false,
         "http://market.example"},
        {"local http in a debug build", R"({"market":{"server_url":"http://127.0.0.1:8787"}})", true, false, true,
         "http://127.0.0.1:8787"},
        {"release server whatever the file says", R"({"market":{"server_url":"http://market.example"}})", false, true,
         true, MarketClient::RELEASE_SERVER_URL},
        {"no market section keeps the start value", R"({})", false, false, false, "http://127.0.0.1:8787"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::TempDir dir;
        qv::sim::FakeClock clock;
        qv::sim::MemoryLogSink log;
        OneFile data(c.balance);
        std::vector<std::string> urls;
        MarketSetup s;
        s.debug_build = c.debug_build;
        s.market_release = c.market_release;
        s.user_dir = dir.path();
        s.data = &data;
        s.clock = &clock;
        s.log = &log;
        s.make_transport = [&urls](const std::string&) { return std::make_unique<HoldingTransport>(&urls); };
        MarketClient client(std::move(s));
        EXPECT_EQ(client.is_active(), c.active);
        EXPECT_EQ(client.server_url(), c.url);
        if (c.active) {
            ASSERT_EQ(urls.size(), 1u);  // the registration
            EXPECT_EQ(urls[0], std::string(c.url) + "/v1/devices");
            EXPECT_TRUE(log.errors.empty());
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_EQ(log.errors, std::vector<std::string>{"Market server URL is not https; player trading stays offline"});
        }
    }
}

TEST(MarketClient, RegistrationAnsweredWithoutCreatedStaysUnregistered) {
    Rig rig;
    rig.server.misbehave({{"match", "^/v1/devices$"}, {"count", 1}, {"mode", "status"}, {"status", 200},
                          {"body", R"({"deviceId":"dev-9"})"}});
    MarketClient& c = rig.make();
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(c.device_id(), "");
    EXPECT_FALSE(fs::exists(rig.device));
    c.step(61.0);
    spin_until([] { return false; }, 200);
    EXPECT_EQ(rig.server.records().size(), 1u);  // idle for the rest of the run
}

}  // namespace
