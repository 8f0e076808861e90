// The launcher play-session reporter: activation, start with its retry,
// heartbeats, and the end on a close request with the quit after it, driven
// through a transport the test answers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include "fake_transport.h"
#include "online/profile_session.h"

namespace {

using J = nlohmann::json;
using qv::online::ProfileSession;
using Kind = ProfileSession::Kind;
using release_test::FakeTransport;

// Drives ProfileSession with no network and no clock: the fake transport keeps each request in
// flights until the test answers it, and time passes only through step(seconds). Rig builds the
// session, and an active one sends its start while being constructed, so most tests begin with
// that request in flight. A close request does its work only once the event loop turns, which is
// why the tests call frame_end() before looking at the end request or the quit count.
const std::string LOCAL = "http://127.0.0.1:9911";

struct Rig {
    // Declared before session, so it is destroyed after it; the session holds a pointer to it.
    FakeTransport net;
    int quits = 0;
    bool dialog_open = false;
    std::unique_ptr<ProfileSession> session;

    // The defaults make an active session: a plain http base is accepted only together with debug.
    // The callbacks keep this Rig's address, so a Rig has to stay where it was built.
    explicit Rig(std::string token = "jwt-abc", std::string base = LOCAL, bool debug = true) {
        ProfileSession::Setup s;
        s.api_url = std::move(base);
        s.access_token = std::move(token);
        s.debug_build = debug;
        s.transport = &net;
        s.quit = [this] { ++quits; };
        s.quit_dialog_open = [this] { return dialog_open; };
        session = std::make_unique<ProfileSession>(s);
    }
    // Cuts off as many characters as LOCAL has, without comparing them, so it fits only a Rig with
    // the default base. at() throws when nothing is in flight.
    std::string path(size_t i = 0) const { return net.flights.at(i).request.url.substr(LOCAL.size()); }
    J body(size_t i = 0) const { return J::parse(net.flights.at(i).request.body); }
    void start_ok(const std::string& token = "sess-1") {
        net.answer(200, J{{"data", {{"token", token}}}}.dump());
    }
    static void frame_end() {
        // Several rounds, so that events posted while others are handled get their turn too.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

TEST(ProfileSession, RequestBodies) {
    // A start leaves out even a token that is passed in, while the end keeps the field with an
    // empty string.
    EXPECT_EQ(ProfileSession::request_body(Kind::start, "ignored").dump(), R"({"game":"orvellin-arena"})");
    EXPECT_EQ(ProfileSession::request_body(Kind::heartbeat, "t").dump(), R"({"game":"orvellin-arena","token":"t"})");
    EXPECT_EQ(ProfileSession::request_body(Kind::end).dump(), R"({"game":"orvellin-arena","token":""})");
}

TEST(ProfileSession, Activation) {
    struct Case {
        const char* name;
        const char* token;
        std::string base;
        bool debug;
        bool active;
    };
    // An empty base means the default one, and a slash at its end makes no difference. In the last
    // case the text before the @ is only user name and password, so a check of how the URL begins
    // would take a foreign host for the local one.
    const Case cases[] = {
        {"no token", "", LOCAL, true, false},
        {"default base", "t", "", false, true},
        {"default base given with a slash", "t", std::string(ProfileSession::DEFAULT_API_URL) + "/", false, true},
        {"another https base, release", "t", "https://other.example/api/v1", false, false},
        {"another https base, debug", "t", "https://other.example/api/v1", true, false},
        {"local http, debug", "t", LOCAL, true, true},
        {"local http, release", "t", LOCAL, false, false},
        {"user info hiding another host", "t", "http://127.0.0.1:1@evil.example", true, false},
    };
    for (const Case& c : cases) {
        Rig rig(c.token, c.base, c.debug);
        EXPECT_EQ(rig.session->active(), c.active) << c.name;
        EXPECT_EQ(rig.net.started, c.active ? 1 : 0) << c.name;
        // 100 s is past both the 5 s retry and the 60 s heartbeat. An active session still sends
        // nothing, because its start is unanswered.
        rig.session->step(100);
        EXPECT_EQ(rig.net.started, c.active ? 1 : 0) << c.name;
    }
}

TEST(ProfileSession, StartRetryAndHeartbeats) {
    Rig rig;
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.path(), "/profile/session/start");
    EXPECT_EQ(rig.body(), J({{"game", "orvellin-arena"}}));
    rig.net.answer(500);
    rig.session->step(4.9);
    EXPECT_TRUE(rig.net.flights.empty());  // no heartbeat without a token, no start before 5 s
    // 4.9 + 0.2 = 5.1 s since the failed answer, just past the retry wait.
    rig.session->step(0.2);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.path(), "/profile/session/start");
    rig.net.answer(200, R"({"data":{}})");  // no token: started again after 5 s
    // Exactly 5.0 s is enough: the limit itself counts as reached.
    rig.session->step(5.0);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    rig.start_ok();
    EXPECT_EQ(rig.session->session_token(), "sess-1");
    rig.session->step(59);
    EXPECT_TRUE(rig.net.flights.empty());
    // 59 + 1.5 = 60.5 s since the token came, so the first heartbeat is due.
    rig.session->step(1.5);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.path(), "/profile/session/heartbeat");
    EXPECT_EQ(rig.body(), J({{"game", "orvellin-arena"}, {"token", "sess-1"}}));
    rig.net.answer(503);  // a failed heartbeat: the next one after 60 s, token kept
    EXPECT_EQ(rig.session->session_token(), "sess-1");
    rig.session->step(60);
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.path(), "/profile/session/heartbeat");
    // The access token as bearer on every request.
    for (const auto& f : rig.net.flights)
        EXPECT_EQ(f.request.headers, (std::vector<std::pair<std::string, std::string>>{
                                         {"Authorization", "Bearer jwt-abc"}, {"Content-Type", "application/json"}}));
}

TEST(ProfileSession, CloseEndsTheSessionThenQuits) {
    Rig rig;
    rig.start_ok();
    // True means that the session takes over the quitting; the caller must not close the window
    // itself.
    EXPECT_TRUE(rig.session->take_close_request());
    EXPECT_TRUE(rig.net.flights.empty());  // at the end of the frame
    Rig::frame_end();
    ASSERT_EQ(rig.net.flights.size(), 1u);
    EXPECT_EQ(rig.path(), "/profile/session");
    EXPECT_EQ(rig.body(), J({{"game", "orvellin-arena"}, {"token", "sess-1"}}));
    EXPECT_EQ(rig.quits, 0);
    rig.session->step(100);  // nothing more after the end was asked for
    EXPECT_EQ(rig.net.flights.size(), 1u);
    rig.net.answer(0);  // a failed end still quits
    EXPECT_EQ(rig.quits, 1);
    // The token is dropped even though the end failed.
    EXPECT_EQ(rig.session->session_token(), "");
}

TEST(ProfileSession, CloseWhileStarting) {
    // A close during the start waits for its answer. With a token the session must be ended first;
    // without one there is nothing to end, so it quits at once instead of retrying after 5 s.
    for (bool token_comes : {true, false}) {
        Rig rig;
        EXPECT_TRUE(rig.session->take_close_request());
        Rig::frame_end();
        EXPECT_EQ(rig.net.flights.size(), 1u);  // the start is still in flight
        if (token_comes) {
            rig.start_ok();
            ASSERT_EQ(rig.net.flights.size(), 1u);
            EXPECT_EQ(rig.path(), "/profile/session");
            EXPECT_EQ(rig.quits, 0);
            rig.net.answer(200);
        } else {
            rig.net.answer(500);
            EXPECT_TRUE(rig.net.flights.empty());
        }
        EXPECT_EQ(rig.quits, 1) << token_comes;
    }
}

TEST(ProfileSession, WithoutTokenTheWindowManagerQuitsAlone) {
    Rig rig("");
    EXPECT_FALSE(rig.session->take_close_request());
    Rig::frame_end();
    EXPECT_EQ(rig.quits, 0);
    EXPECT_EQ(rig.net.started, 0);
}

TEST(ProfileSession, InactiveWithTokenStillQuits) {
    // The foreign base keeps the session inactive, yet the access token is set, and that alone
    // decides that the close goes through the session.
    Rig rig("t", "https://other.example/api/v1", false);
    ASSERT_FALSE(rig.session->active());
    EXPECT_TRUE(rig.session->take_close_request());
    Rig::frame_end();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.net.started, 0);
}

TEST(ProfileSession, QuitAnywayWindowOpenDoesNothing) {
    Rig rig;
    rig.start_ok();
    rig.dialog_open = true;
    // The request is taken but has no effect: neither an end nor a quit follows, and the session
    // stays open for the next request.
    EXPECT_TRUE(rig.session->take_close_request());
    Rig::frame_end();
    EXPECT_TRUE(rig.net.flights.empty());
    EXPECT_EQ(rig.quits, 0);
    // Its "Quit" asks again once the window is gone.
    rig.dialog_open = false;
    EXPECT_TRUE(rig.session->take_close_request());
    Rig::frame_end();
    ASSERT_EQ(rig.net.flights.size(), 1u);
    // The answer arrives while the window has come up again: no quit.
    rig.dialog_open = true;
    // The window is asked about again when the answer arrives, not only when the close was
    // requested.
    rig.net.answer(200);
    EXPECT_EQ(rig.quits, 0);
}

TEST(ProfileSession, TokenLeavesTheEnvironment) {
    qputenv(ProfileSession::TOKEN_ENV, "secret-jwt");
    qputenv(ProfileSession::API_ENV, "http://127.0.0.1:1/");
    const ProfileSession::Setup s = ProfileSession::from_environment();
    EXPECT_EQ(s.access_token, "secret-jwt");
    EXPECT_EQ(s.api_url, "http://127.0.0.1:1/");
    EXPECT_FALSE(qEnvironmentVariableIsSet(ProfileSession::TOKEN_ENV));
    // The environment belongs to the whole process, so a leftover value would reach later tests.
    qunsetenv(ProfileSession::API_ENV);
}

}  // namespace
