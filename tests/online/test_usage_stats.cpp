// The usage statistics: the events of a session, their queue in the state
// file and their delivery one at a time through a transport the test answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fake_transport.h"
#include "hostile_files.h"
#include "services/settings.h"
#include "services/usage_stats.h"
#include "sim/host.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using J = nlohmann::json;
using qv::services::UsageStats;
using release_test::FakeTransport;

// Runs UsageStats through whole sessions and compares three views of one queue: the object's own
// count, the JSON state file and the requests held by the fake transport. begin_session() takes
// the time as an argument, queues what is due and starts a delivery. Answering the flight either
// lets the next event go out or leaves the queue waiting until step() has added up enough running
// time. A second make() on the same Rig plays a program restart, because folder, settings and
// transport outlive the replaced object.
constexpr int64_t DAY1 = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int64_t DAY = 86400;

// Member order matters: settings is built from dir, clock and log, and stats, which is given
// pointers to settings and net, comes last so that it is destroyed first.
struct Rig {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::NullLogSink log;
    qv::services::Settings settings{dir.path(), {}, clock, log};
    FakeTransport net;
    std::unique_ptr<UsageStats> stats;

    explicit Rig(bool active = true) { make(active); }
    // The new object is constructed before the assignment destroys the old one, so on a restart it
    // sees the state file as the last session left it.
    void make(bool active = true) {
        UsageStats::Setup s;
        s.server_url = "https://release.example/";
        s.version = "1.2.3";
        s.user_dir = dir.path();
        s.settings = &settings;
        s.active = active;
        s.transport = &net;
        // Fixed on the first day; the days the tests move through come from the begin_session()
        // argument instead.
        s.now = [] { return DAY1 + 3600; };
        stats = std::make_unique<UsageStats>(s);
    }
    // A missing or broken file gives a discarded value instead of a parse exception; indexing that
    // value still throws and fails the test.
    J file() const {
        std::ifstream in(dir / "usage_stats.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return J::parse(text, nullptr, false);
    }
    std::string sent_type(size_t i = 0) const { return J::parse(net.flights[i].request.body)["type"]; }
};

// The inputs sit on edges: the second before midnight, a leap day in a century year, and -1, which
// must round down to the day before the epoch where plain integer division by 86400 would give day
// 0.
TEST(UsageStats, DayAndSystem) {
    EXPECT_EQ(UsageStats::day_of(0), "1970-01-01");
    EXPECT_EQ(UsageStats::day_of(DAY1 - 1), "2025-12-31");
    EXPECT_EQ(UsageStats::day_of(DAY1), "2026-01-01");
    EXPECT_EQ(UsageStats::day_of(951782400), "2000-02-29");
    EXPECT_EQ(UsageStats::day_of(-1), "1969-12-31");
    EXPECT_EQ(UsageStats::os_name(), "linux");
}

TEST(UsageStats, FirstStartSendsInstallThenStartOneAtATime) {
    Rig rig;
    rig.stats->begin_session(DAY1 + 10);
    ASSERT_EQ(rig.net.flights.size(), 1u);  // one in flight
    // Refers into the flight, so it is used only before answer() below takes that flight away.
    const auto& r = rig.net.flights[0].request;
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://release.example/v1/stats/event");
    EXPECT_EQ(r.headers, (std::vector<std::pair<std::string, std::string>>{{"content-type", "application/json"}}));
    const J event = J::parse(r.body);
    EXPECT_EQ(event["type"], "install");
    EXPECT_EQ(event["version"], "1.2.3");
    EXPECT_EQ(event["os"], "linux");
    const std::string id = event["install_id"];
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(r.body, event.dump());  // compact, keys sorted
    // The event in flight still counts: it leaves the queue when it is answered, not when it is
    // sent, so a run that ends in between loses nothing.
    EXPECT_EQ(rig.file()["queue"].size(), 2u);
    EXPECT_EQ(rig.file()["last_start_day"], "2026-01-01");

    rig.net.answer(200);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.sent_type(), "start");
    EXPECT_EQ(J::parse(rig.net.flights[0].request.body)["install_id"], id);
    rig.net.answer(204);  // any 2xx is taken
    EXPECT_EQ(rig.stats->pending_count(), 0);
    EXPECT_EQ(rig.file()["queue"], J::array());
    EXPECT_EQ(rig.file()["install_id"], id);

    // Same day, later run: nothing. Next UTC day: only "start".
    rig.make();
    // 80000 s is 22:13:20 on the same UTC day, while DAY1 + 86400 is exactly the next midnight.
    rig.stats->begin_session(DAY1 + 80000);
    EXPECT_TRUE(rig.net.flights.empty());
    rig.stats->begin_session(DAY1 + DAY);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.sent_type(), "start");
    EXPECT_EQ(rig.stats->pending_count(), 1);
}

TEST(UsageStats, AnswersThatDropOrKeep) {
    struct Case {
        int status;
        bool dropped;
    };
    // A 2xx, or a 4xx other than 429, removes the event, so one the server rejects cannot block
    // those behind it. The other statuses here keep it for a later try.
    const Case cases[] = {{200, true}, {201, true}, {204, true}, {404, true}, {400, true}, {429, false},
                          {500, false}, {503, false}, {302, false}, {0, false}};
    for (const Case& c : cases) {
        Rig rig;
        rig.stats->begin_session(DAY1);
        rig.net.answer(c.status);
        if (c.dropped) {
            EXPECT_EQ(rig.stats->pending_count(), 1) << c.status;
            EXPECT_EQ(rig.sent_type(), "start") << c.status;
            continue;
        }
        EXPECT_EQ(rig.stats->pending_count(), 2) << c.status;
        EXPECT_TRUE(rig.net.flights.empty()) << c.status;
        // Running time adds up over calls: 299.0 + 1.5 = 300.5 passes the 300 s, though neither
        // step does alone. The retry sends the same event, still first in the queue.
        rig.stats->step(299.0);
        EXPECT_TRUE(rig.net.flights.empty()) << c.status;  // waits 300 s of running time
        rig.stats->step(1.5);
        ASSERT_EQ(rig.net.flights.size(), 1u) << c.status;
        EXPECT_EQ(rig.sent_type(), "install") << c.status;
    }
}

TEST(UsageStats, QueueKeepsTheNewestTwenty) {
    Rig rig;
    rig.net.refuse = true;  // offline: nothing starts
    for (int day = 0; day < 24; ++day) rig.stats->begin_session(DAY1 + day * DAY);
    // install + 24 starts = 25 events: the 5 oldest are gone.
    EXPECT_EQ(rig.stats->pending_count(), 20);
    const J q = rig.file()["queue"];
    ASSERT_EQ(q.size(), 20u);
    // Install and the starts of days 0 to 3 were dropped, so the front is the start of day 4.
    EXPECT_EQ(q[0]["type"], "start");
    // The queue survives a restart and goes out oldest first.
    rig.net.refuse = false;
    rig.make();
    // Day 23 already has its start, so this adds nothing and only resumes delivery from the stored
    // queue.
    rig.stats->begin_session(DAY1 + 23 * DAY);
    EXPECT_EQ(rig.stats->pending_count(), 20);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.net.flights[0].request.body, q[0].dump());
}

TEST(UsageStats, SwitchingOffForgetsSwitchingOnStartsAnew) {
    Rig rig;
    rig.net.refuse = true;
    rig.stats->begin_session(DAY1);
    const std::string first = rig.stats->install_id();
    ASSERT_TRUE(fs::exists(rig.dir / "usage_stats.json"));
    rig.settings.set_value(UsageStats::KEY, false);
    // With the setting off, an active session deletes the file and clears the id and queue held in
    // memory.
    rig.stats->begin_session(DAY1);
    EXPECT_FALSE(fs::exists(rig.dir / "usage_stats.json"));
    EXPECT_EQ(rig.stats->pending_count(), 0);
    EXPECT_EQ(rig.stats->install_id(), "");
    rig.settings.set_value(UsageStats::KEY, true);
    // The day is the same as before, yet a start is queued again: the last start day was forgotten
    // along with the id.
    rig.stats->begin_session(DAY1);
    EXPECT_NE(rig.stats->install_id(), first);
    ASSERT_EQ(rig.stats->pending_count(), 2);
    EXPECT_EQ(rig.stats->queue()[0]["type"], "install");
    EXPECT_EQ(rig.stats->queue()[1]["type"], "start");
}

TEST(UsageStats, ToolRunsTouchNothing) {
    Rig rig(false);
    // In an active session the empty day would make a start due and the file would be rewritten;
    // here it must stay as it is, even with the setting off.
    std::ofstream(rig.dir / "usage_stats.json") << R"({"install_id":"x","install_queued":true,"last_start_day":"","queue":[]})";
    rig.stats->begin_session(DAY1);
    EXPECT_EQ(rig.net.started, 0);
    EXPECT_EQ(rig.file()["last_start_day"], "");
    rig.settings.set_value(UsageStats::KEY, false);
    rig.stats->begin_session(DAY1);
    EXPECT_TRUE(fs::exists(rig.dir / "usage_stats.json"));
}

TEST(UsageStats, DamagedFileLeavesTheStateInMemory) {
    Rig rig;
    rig.net.refuse = true;
    rig.stats->begin_session(DAY1);
    const std::string id = rig.stats->install_id();
    // The temporary stream closes at the end of the statement, so the broken text is on disk
    // before the next session begins.
    std::ofstream(rig.dir / "usage_stats.json") << "[1,2";
    rig.stats->begin_session(DAY1);
    EXPECT_EQ(rig.stats->install_id(), id);
    EXPECT_EQ(rig.stats->pending_count(), 2);  // nothing queued again
    EXPECT_EQ(rig.file()["install_id"], id);   // and the file written whole again
}

// A state file nested 100,000 deep (its copy and the next write would
// overflow the stack) is set aside under its rescue name, bytes kept, and the
// session starts as a first one; a device in the file's place is refused
// without being read and then replaced by the new state.
TEST(UsageStats, HostileStateFileIsRefusedAndTheSessionGoesOn) {
    Rig rig;
    rig.net.refuse = true;
    const std::string deep = "{\"install_id\":\"x\",\"queue\":" + qv::test::deep_records("queue", 100000) + "}";
    std::ofstream(rig.dir / "usage_stats.json") << deep;
    rig.stats->begin_session(DAY1);
    const auto rescued = qv::test::rescue_files(rig.dir.path(), "usage_stats.json");
    ASSERT_EQ(rescued.size(), 1u);
    std::ifstream in(rescued[0]);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), deep);
    EXPECT_EQ(rig.stats->pending_count(), 2);  // install and start, as on a first run
    EXPECT_EQ(rig.file()["queue"].size(), 2u);
    EXPECT_EQ(fs::status(rig.dir / "usage_stats.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);  // the install id is the player's own

    // create_symlink() fails on a name that exists, so the file written above has to go first.
    fs::remove(rig.dir / "usage_stats.json");
    fs::create_symlink("/dev/zero", rig.dir / "usage_stats.json");
    rig.make();
    rig.stats->begin_session(DAY1 + DAY);
    // is_symlink() looks at the link itself, so this shows that the link was replaced and not
    // written through.
    EXPECT_FALSE(fs::is_symlink(rig.dir / "usage_stats.json"));
    EXPECT_EQ(rig.file()["last_start_day"], "2026-01-02");
}

}  // namespace
