// The re-run harness: what it refuses, that a tampered segment fails, and the
// golden segment files under tests/fixtures/segments, recorded from live
// play. The golden hashes move whenever a rule changes; recording them anew
// is a step of its own, never part of this test:
//   <build>/tests/make_golden_segments   (tests/golden/make_golden_segments.cpp)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "segment_support.h"
#include "sim/rerun.h"

namespace {

using qv::sim::rerun_segment;
using qv::sim::rerun_segment_text;
using segment_test::StateJson;

namespace fs = std::filesystem;

fs::path golden_dir() { return fs::path(QV_FIXTURES_DIR) / "segments"; }

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty string and no error here, so the failure only shows up in the caller's check of the
// re-run.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Recorded once on first use and kept in a function-local static. Callers get a const reference,
// so a test that wants to alter the segment must edit a copy.
const StateJson& recorded_segment() {
    static const StateJson seg = [] {
        segment_test::Live live;
        live.sim->start();
        live.sim->debug_reset(5150);
        // Each call of 20 frames accounts for 100 of the 200 ticks expected below, so the single
        // command falls in the middle with steps to replay on both sides of it.
        live.frames(20);
        live.sim->set_boss_hold(true);
        live.frames(20);
        live.sim->flush_replay_segment();
        return live.segments.at(0);
    }();
    return seg;
}

TEST(Rerun, RecordedSegmentMatchesAndTamperingIsCaught) {
    spine_test::OverlaySource data(spine_test::packaged_data());
    const StateJson& seg = recorded_segment();
    ASSERT_EQ(seg["inputs"].size(), 1u);
    auto ok = rerun_segment(data, seg);
    EXPECT_TRUE(ok.ok) << ok.reason;
    EXPECT_EQ(ok.actual, seg["hash"]);
    EXPECT_EQ(ok.ticks, 200);

    // The first four edits leave the segment well formed, so the replay runs to its end and only
    // the final hash gives them away: 199 ticks instead of 200, for example. The other edits must
    // each be reported with a reason of their own. An all-'a' hash of 64 characters has a valid
    // form and fails in the comparison, while "ABC" is turned down for its form.
    const std::vector<std::pair<const char*, std::function<void(StateJson&)>>> cases = {
        {"hash differs", [](StateJson& s) { s["hash"] = std::string(64, 'a'); }},
        {"hash differs", [](StateJson& s) { s["ticks"] = 199; }},
        {"hash differs", [](StateJson& s) { s["inputs"] = StateJson::array(); }},
        {"hash differs", [](StateJson& s) { s["checkpoint"]["gold"] = 123456; }},
        {"command out of place", [](StateJson& s) { s["inputs"][0]["t"] = -1; }},
        {"commands left over", [](StateJson& s) { s["inputs"][0]["t"] = 1'000'000; }},
        {"command rejected: nope", [](StateJson& s) { s["inputs"][0]["c"] = "nope"; }},
        {"checkpoint refused", [](StateJson& s) { s["checkpoint"]["sim_tick"] = -5; }},
        {"other rules version", [](StateJson& s) { s["sim_version"] = "x"; }},
        {"no steps", [](StateJson& s) { s["ticks"] = 0; }},
        {"no step length", [](StateJson& s) { s["dt"] = "0.05"; }},
        {"no hash", [](StateJson& s) { s["hash"] = "ABC"; }},
        {"no checkpoint", [](StateJson& s) { s.erase("checkpoint"); }},
        {"malformed input", [](StateJson& s) { s["inputs"][0] = 4; }},
        {"malformed offline part", [](StateJson& s) { s["offline"] = StateJson::array(); }},
        {"malformed offline chunk", [](StateJson& s) { s["offline"] = {{"away", 90.0}, {"chunks", {{0}}}}; }},
    };
    // Comparing the reason as well as the failure ensures that an edit is caught by the check
    // meant for it and not by some other one.
    for (const auto& [reason, edit] : cases) {
        StateJson s = seg;
        edit(s);
        const auto r = rerun_segment(data, s);
        EXPECT_FALSE(r.ok) << reason;
        EXPECT_EQ(r.reason, reason);
    }
    EXPECT_EQ(rerun_segment_text(data, "{").reason, "not JSON");
    // The text route needs the full-precision writer, because a real rounded on its way through
    // the text could change the replayed state and with it the hash.
    EXPECT_TRUE(rerun_segment_text(data, qv::sim::write_json_full_precision(seg)).ok);
}

// The committed files, read as they are.
TEST(Rerun, GoldenSegmentFilesReRunToTheirHash) {
    spine_test::OverlaySource data(spine_test::packaged_data());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(golden_dir())) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const auto r = rerun_segment_text(data, read_file(entry.path()));
        EXPECT_TRUE(r.ok) << entry.path().filename() << ": " << r.reason
                          << " (rules changed? record anew with make_golden_segments)";
    }
    // An empty or incomplete directory would pass the loop without a complaint, so the count is
    // pinned. Adding or removing a golden file means changing this number.
    EXPECT_EQ(files, 3);
}

}  // namespace
