// The replay upload against the local test server: segments kept in the
// queue file and uploaded oldest first, the status file of pending ids and
// its verdicts, the 5-minute hold after a rate limit, dropped segments and
// "Update required", and the files read back after a crash or found broken.
#include <gtest/gtest.h>

#include "market_rig.h"
#include "online/market_request.h"

namespace {

using namespace market_test;

const std::string CURRENT = MarketClient::replay_sim_version();

// A segment as the game hands it on, numbered by `n`, with a real that a
// rounding writer would change.
J segment(int n, const std::string& version = CURRENT) {
    return J{{"sim_version", version}, {"n", n}, {"ticks", 6000}, {"dt", 0.05}, {"real", 0.1 + 0.2},
             {"hash", std::string(64, 'a')}, {"checkpoint", J::object()}, {"inputs", J::array()}};
}

fs::path status_path(const MarketClient& c) { return c.replay_status_path(); }

J read_json(const fs::path& p) {
    auto r = qv::platform::read_whole_file(p);
    return r.ok() ? J::parse(r.text, nullptr, false) : J();
}

// The "n" of every replay upload the server received, in order.
std::vector<int> uploads(const Rig& rig) {
    std::vector<int> out;
    for (const J& r : rig.server.records_of("/v1/me/replay"))
        if (r["method"] == "POST") out.push_back(J::parse(r["body"].get<std::string>())["n"].get<int>());
    return out;
}

// An idempotency key as the client makes them: 32 hex digits.
std::string key(int i) {
    const std::string digits = std::to_string(i);
    return std::string(32 - digits.size(), '0') + digits;
}

bool logged(const Rig& rig, const std::string& line) {
    return std::find(rig.log.errors.begin(), rig.log.errors.end(), line) != rig.log.errors.end();
}

// A queue file of `count` valid entries, written the way the client writes it.
std::string queue_text(int count) {
    J q = J::array();
    for (int i = 0; i < count; ++i)
        q.push_back({{"body", qv::online::body_text(segment(i))}, {"idempotency", key(i)},
                     {"method", "POST"}, {"path", "/v1/me/replay"}, {"signed", true}, {"tag", "replay"}});
    return qv::online::body_text(q);
}

void write(const fs::path& p, const std::string& text) { ASSERT_TRUE(qv::platform::write_file_durably(p, text)); }

// One heartbeat (and with it the replay resume and the verdict poll), answered.
void heartbeat(Rig& rig) {
    rig.client->step(MarketClient::HEARTBEAT_SECONDS + 0.01);
    EXPECT_TRUE(rig.drain());
}

TEST(ReplayUpload, SegmentsGoOutInOrderExactlyAndTheirVerdictsCloseThem) {
    Rig rig;
    MarketClient& c = rig.registered();
    for (int n = 1; n <= 3; ++n) c.receive_replay_segment(segment(n));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(uploads(rig), (std::vector<int>{1, 2, 3}));
    const J first = rig.server.records_of("/v1/me/replay")[0];
    EXPECT_EQ(first["verdict"], "ok");  // signed with an idempotency key, checked by the server
    const std::string body = first["body"];
    EXPECT_NE(body.find(R"("client_version":"1.0.0")"), std::string::npos);
    EXPECT_NE(body.find(R"("real":0.30000000000000004)"), std::string::npos);  // the simulated number, not a rounded one
    EXPECT_EQ(J::parse(body).size(), segment(1).size() + 1);

    // Every answered segment has left the file; its id waits for the verdict.
    EXPECT_FALSE(fs::exists(c.replay_queue_path()));
    EXPECT_FALSE(fs::exists(c.replay_queue_path().string() + ".tmp"));
    ASSERT_EQ(c.pending_replays().size(), 3u);
    EXPECT_EQ(c.pending_replays()[0].first, "rp-1");
    const J status = read_json(status_path(c));
    EXPECT_EQ(status["pending"].size(), 3u);
    EXPECT_EQ(status["pending"]["rp-2"], CURRENT);
    EXPECT_EQ(status["update_version"], "");

    // One verdict per heartbeat, oldest first.
    heartbeat(rig);
    EXPECT_EQ(c.pending_replays().size(), 2u);
    heartbeat(rig);
    heartbeat(rig);
    EXPECT_TRUE(c.pending_replays().empty());
    EXPECT_TRUE(read_json(status_path(c))["pending"].empty());
    EXPECT_FALSE(c.update_required());
    EXPECT_EQ(rig.server.records_of("/v1/me/replay/").size(), 3u);
}

TEST(ReplayUpload, AFullFileDropsTheNewestAndStaysAsItWas) {
    Rig rig;
    MarketClient& c = rig.registered();
    // The server is away, so the head stays in the file.
    rig.server.misbehave({{"match", "^/v1/me/replay$"}, {"count", 5}, {"mode", "status"}, {"status", 503}});
    write(c.replay_queue_path(), queue_text(MarketClient::MAX_REPLAY_QUEUE));
    const std::string before = qv::platform::read_whole_file(c.replay_queue_path()).text;
    c.receive_replay_segment(segment(999));
    rig.drain();
    EXPECT_EQ(qv::platform::read_whole_file(c.replay_queue_path()).text, before);
    EXPECT_EQ(c.unsaved_replays(), 0u);  // counted as stored: dropped, not retried
    EXPECT_TRUE(logged(rig, "Replay queue is full; newest segment was not kept"));
}

TEST(ReplayUpload, ARateLimitHoldsUploadsFiveMinutesWhileOtherRequestsGoOn) {
    Rig rig;
    MarketClient& c = rig.registered();
    rig.server.misbehave({{"match", "^/v1/me/replay$"}, {"count", 1}, {"mode", "status"}, {"status", 429}});
    c.receive_replay_segment(segment(1));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(rig.finished.back(), std::make_tuple(std::string("replay"), 429, false));
    EXPECT_TRUE(c.is_online());
    EXPECT_EQ(c.backoff_left(), 0.0);
    EXPECT_EQ(c.replay_hold_until(), rig.clock.monotonic_ms() + MarketClient::REPLAY_HOLD_MSEC);

    // A purchase goes out; the segment does not, heartbeats notwithstanding.
    rig.server.configure({{"listings", {{"lst-1", {{"id", "lst-1"}, {"itemId", "item-9"}, {"price", 5}}}}}});
    EXPECT_TRUE(c.purchase_listing("lst-1", 5));
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(rig.server.records_of("/v1/listings/lst-1/purchase").size(), 1u);
    rig.clock.advance_ms(MarketClient::REPLAY_HOLD_MSEC - 1000);
    rig.server.set_clock(rig.clock.unix_seconds());
    heartbeat(rig);
    EXPECT_EQ(uploads(rig).size(), 1u);
    EXPECT_TRUE(fs::exists(c.replay_queue_path()));

    rig.clock.advance_ms(1000);
    rig.server.set_clock(rig.clock.unix_seconds());
    heartbeat(rig);
    const J posts = rig.server.records_of("/v1/me/replay");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(header(posts[0], "Idempotency-Key"), header(posts[1], "Idempotency-Key"));  // the same segment
    EXPECT_FALSE(fs::exists(c.replay_queue_path()));
    EXPECT_EQ(c.pending_replays().size(), 1u);
}

TEST(ReplayUpload, ConflictsAndStaleVerdictsFlagOnlyTheCurrentVersion) {
    struct Case {
        const char* name;
        std::string version;  // of the segment
        bool conflict;        // the upload is answered 409; else the verdict says "stale"
        bool flagged;
    };
    const Case cases[] = {
        {"409, current version", CURRENT, true, true},
        {"409, older version", "older-version", true, false},
        {"stale, current version", CURRENT, false, true},
        {"stale, older version", "older-version", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        MarketClient& c = rig.registered();
        QString last_status;
        QObject::connect(&c, &MarketClient::status_changed,
                         [&last_status](const QString& m, const QString&) { last_status = m; });
        if (k.conflict)
            rig.server.misbehave({{"match", "^/v1/me/replay$"}, {"count", 1}, {"mode", "status"}, {"status", 409},
                                  {"body", R"({"error":"stale"})"}});
        else
            rig.server.configure({{"current_sim_version", "newer-version"}});
        c.receive_replay_segment(segment(1, k.version));
        ASSERT_TRUE(rig.drain());
        EXPECT_FALSE(fs::exists(c.replay_queue_path()));  // dropped or uploaded: gone from the file
        if (k.conflict) {
            EXPECT_EQ(rig.finished.back(), std::make_tuple(std::string("replay"), 409, false));
            EXPECT_TRUE(c.is_online());
            EXPECT_TRUE(c.pending_replays().empty());
        } else {
            ASSERT_EQ(c.pending_replays().size(), 1u);
            heartbeat(rig);
            EXPECT_TRUE(c.pending_replays().empty());
        }
        EXPECT_EQ(c.update_required(), k.flagged);
        const J st = read_json(status_path(c));  // none when nothing was ever noted
        EXPECT_EQ(st.is_object() ? st["update_version"] : J(""), k.flagged ? CURRENT : "");
        if (k.flagged) {
            EXPECT_EQ(last_status, "Update required");
            c.set_status(QStringLiteral("Market request rejected: %s"), QStringLiteral("x"));
            EXPECT_EQ(c.status_message(), "Update required");  // every status reads so
        }
    }
}

// An answer the upload record refuses (an id over 128 characters, no
// "status", an empty one) is a failed answer: nothing is taken as accepted,
// the segment stays queued and goes out again with the same key.
TEST(ReplayUpload, AnAnswerOutsideTheRecordFailsTheUploadAndTheSegmentIsSentAgain) {
    const struct {
        const char* name;
        J body;
    } cases[] = {
        {"overlong id", J{{"id", std::string(129, 'x')}, {"status", "pending"}}},
        {"no status", J{{"id", "rp-9"}}},
        {"empty status", J{{"id", "rp-9"}, {"status", ""}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Rig rig;
        MarketClient& c = rig.registered();
        rig.server.misbehave({{"match", "^/v1/me/replay$"}, {"count", 1}, {"mode", "status"}, {"status", 200},
                              {"body", tc.body.dump()}});
        c.receive_replay_segment(segment(1));
        ASSERT_TRUE(rig.drain());
        EXPECT_FALSE(c.is_online());
        EXPECT_TRUE(c.pending_replays().empty());
        EXPECT_TRUE(fs::exists(c.replay_queue_path()));
        rig.end_backoff();
        ASSERT_TRUE(rig.drain());
        const J posts = rig.server.records_of("/v1/me/replay");
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(header(posts[0], "Idempotency-Key"), header(posts[1], "Idempotency-Key"));
        ASSERT_EQ(c.pending_replays().size(), 1u);
        EXPECT_EQ(c.pending_replays()[0].first, "rp-1");
        EXPECT_FALSE(fs::exists(c.replay_queue_path()));
    }
}

TEST(ReplayUpload, StatusFileAtStart) {
    const std::string tmp_status = qv::online::body_text(J{{"pending", {{"rp-tmp", CURRENT}}}, {"update_version", ""}});
    struct Case {
        const char* name;
        std::string file;  // "" for none
        std::string tmp;   // "" for none
        std::vector<std::string> pending;
        bool flagged;
        bool valid;
    };
    const Case cases[] = {
        {"older flag clears itself",
         qv::online::body_text(J{{"pending", {{"rp-a", "old"}}}, {"update_version", "old"}}), "", {"rp-a"}, false,
         true},
        {"current flag holds", qv::online::body_text(J{{"pending", J::object()}, {"update_version", CURRENT}}), "",
         {}, true, true},
        {"the .tmp of an interrupted write wins",
         qv::online::body_text(J{{"pending", {{"rp-a", CURRENT}}}, {"update_version", ""}}), tmp_status,
         {"rp-tmp"}, false, true},
        {"a broken .tmp gives way to the file",
         qv::online::body_text(J{{"pending", {{"rp-a", CURRENT}}}, {"update_version", ""}}), "{\"pend", {"rp-a"},
         false, true},
        {"an id over 128 characters", qv::online::body_text(J{{"pending", {{std::string(129, 'x'), CURRENT}}},
                                                               {"update_version", ""}}),
         "", {}, false, false},
        {"not JSON", "{", "", {}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        MarketClient& c0 = rig.registered();
        const fs::path sp = status_path(c0);
        if (!k.file.empty()) write(sp, k.file);
        if (!k.tmp.empty()) {
            ASSERT_TRUE(qv::platform::write_file_synced(sp.string() + ".tmp", k.tmp));
        }
        MarketClient& c = rig.make();
        std::vector<std::string> ids;
        for (const auto& p : c.pending_replays()) ids.push_back(p.first);
        EXPECT_EQ(ids, k.pending);
        EXPECT_EQ(c.update_required(), k.flagged);
        EXPECT_EQ(c.replay_status_valid(), k.valid);
        if (k.flagged) {
            EXPECT_EQ(c.status_message(), "Update required");
        }
        if (!k.valid) {
            EXPECT_EQ(c.status_message(), "Replay status could not be loaded");
            // Uploads stall rather than lose verdicts; the broken file stays.
            const std::string broken = qv::platform::read_whole_file(sp).text;
            ASSERT_TRUE(rig.drain());
            c.receive_replay_segment(segment(1));
            heartbeat(rig);
            EXPECT_TRUE(uploads(rig).empty());
            EXPECT_TRUE(fs::exists(c.replay_queue_path()));
            EXPECT_EQ(qv::platform::read_whole_file(sp).text, broken);
        }
    }
}

TEST(ReplayUpload, QueueFileAfterAnInterruptedWriteAndABrokenOne) {
    {
        SCOPED_TRACE("the .tmp wins");
        Rig rig;
        MarketClient& c0 = rig.registered();
        const fs::path q = c0.replay_queue_path();
        rig.client.reset();
        write(q, queue_text(1));
        ASSERT_TRUE(qv::platform::write_file_synced(q.string() + ".tmp", queue_text(3)));
        rig.make();
        ASSERT_TRUE(spin_until([&] { return uploads(rig).size() == 3; }));
        EXPECT_EQ(uploads(rig), (std::vector<int>{0, 1, 2}));
        ASSERT_TRUE(rig.drain());
        EXPECT_FALSE(fs::exists(q));
        EXPECT_FALSE(fs::exists(q.string() + ".tmp"));
    }
    {
        SCOPED_TRACE("a broken file is never overwritten");
        Rig rig;
        MarketClient& c = rig.registered();
        write(c.replay_queue_path(), "[{\"body\":1}]");
        c.receive_replay_segment(segment(1));
        EXPECT_EQ(c.unsaved_replays(), 1u);
        EXPECT_EQ(c.status_message(), "Replay segment could not be saved");
        EXPECT_EQ(qv::platform::read_whole_file(c.replay_queue_path()).text, "[{\"body\":1}]");
        EXPECT_TRUE(uploads(rig).empty());
    }
}

TEST(ReplayUpload, SegmentsWaitInMemoryWhileTheFileCannotBeWrittenThenGoOutOldestFirst) {
    Rig rig;
    MarketClient& c = rig.registered();
    // A folder where the file's ".tmp" sibling must go: no write can succeed.
    const fs::path blocker = c.replay_queue_path().string() + ".tmp";
    fs::create_directories(blocker);
    for (int n = 1; n <= 3; ++n) c.receive_replay_segment(segment(n));
    EXPECT_EQ(c.unsaved_replays(), 3u);
    EXPECT_EQ(c.status_message(), "Replay segment could not be saved");
    EXPECT_TRUE(logged(rig, "Replay segment could not be saved"));
    heartbeat(rig);
    EXPECT_TRUE(uploads(rig).empty());

    // The server goes away too; the segments reach the file and wait there.
    fs::remove(blocker);
    rig.server.kill();
    heartbeat(rig);
    EXPECT_EQ(c.unsaved_replays(), 0u);
    EXPECT_EQ(read_json(c.replay_queue_path()).size(), 3u);
    EXPECT_FALSE(c.is_online());

    ASSERT_TRUE(rig.server.start());
    rig.server.set_clock(rig.clock.unix_seconds());
    rig.end_backoff();
    ASSERT_TRUE(spin_until([&] { return c.pending_replays().size() == 3; }, 20000));
    EXPECT_EQ(uploads(rig), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(c.replay_queue_path()));
}

}  // namespace
