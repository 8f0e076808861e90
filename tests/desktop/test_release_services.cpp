// The release clients of one run as the command line makes them: the debug
// test options and their checks, and silence in tool runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/release_services.h"
#include "../services/temp_dir.h"

namespace {

using qv::app::release_test_options;

TEST(ReleaseServices, TestOptionsOnlyWhenAllHold) {
    qv::test::TempDir dir;
    // The key body is a mere "x", yet the first case is accepted, so taking the options does not
    // depend on the key being usable.
    std::ofstream(dir / "key.pem") << "-----BEGIN PUBLIC KEY-----\nx\n-----END PUBLIC KEY-----\n";
    std::ofstream(dir / "ca.pem") << "CA";
    const std::string key = "--release-test-key=" + (dir / "key.pem").string();
    const std::string ca = "--market-test-ca=" + (dir / "ca.pem").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool debug;
        bool taken;
    };
    // Each later row breaks one condition of the first. In the user info row the text before the
    // "@" is not the host, so comparing just the start of the URL would wrongly accept it.
    const Case cases[] = {
        {"all given", {"--release-test-url=https://127.0.0.1:4443/", key, ca}, true, true},
        {"release build", {"--release-test-url=https://127.0.0.1:4443", key, ca}, false, false},
        {"plain http", {"--release-test-url=http://127.0.0.1:4443", key, ca}, true, false},
        {"another host", {"--release-test-url=https://release.example", key, ca}, true, false},
        {"a host behind user info", {"--release-test-url=https://127.0.0.1:1@evil.example", key, ca}, true, false},
        {"no key", {"--release-test-url=https://127.0.0.1:4443", ca}, true, false},
        {"key file missing", {"--release-test-url=https://127.0.0.1:4443", "--release-test-key=/nonexistent.pem", ca},
         true, false},
        {"no CA", {"--release-test-url=https://127.0.0.1:4443", key}, true, false},
    };
    for (const Case& c : cases) {
        const auto got = release_test_options(c.args, c.debug);
        EXPECT_EQ(got.has_value(), c.taken) << c.name;
        if (got) {
            // The accepted case passes its URL with a trailing slash, and the result comes back
            // without it.
            EXPECT_EQ(got->url, "https://127.0.0.1:4443") << c.name;
            EXPECT_EQ(got->ca_pem, "CA") << c.name;
        }
    }
}

TEST(ReleaseServices, ToolRunsSendNothing) {
    qv::test::TempDir dir;
    qv::app::ReleaseServices::Setup s;
    s.user_args = {"--balance"};
    s.tool_run = true;
    // The temporary folder takes the place of the user's folder, so a usage file written by
    // mistake would show up there.
    s.user_dir = dir.path();
    qv::app::ReleaseServices release(std::move(s));
    EXPECT_FALSE(release.update().check_for_updates());
    release.usage().begin_session();
    EXPECT_FALSE(std::filesystem::exists(dir / "usage_stats.json"));
    auto& bugs = release.add_bug_reports(nullptr, nullptr);
    // Submitting still succeeds in a tool run: it returns a non-empty result and the report stays
    // in the queue, hence the pending count of 1.
    EXPECT_FALSE(bugs.submit("kept, not sent", "").empty());
    EXPECT_EQ(bugs.pending_count(), 1);
}

}  // namespace
