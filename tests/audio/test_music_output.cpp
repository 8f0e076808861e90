// The music side's players over the engine: file names, loading, giving a
// track stopped, notes by index, and the music rules driving a real engine.
#include <gtest/gtest.h>

#include "audio/music_output.h"
#include "audio/music_player.h"
#include "audio/ogg_writer.h"
#include "audio/synth.h"
#include "audio_fixtures.h"

namespace qv::audio {
namespace {

using test::TempDir;

TEST(MusicOutput, FileNamesAndLoading) {
    TempDir dir;
    test::write_bytes(dir / "good.ogg", test::encode_ogg(test::sine(330, 0.5, 22050, 1), 22050, 1));
    test::write_bytes(dir / "bad.ogg", {'O', 'g', 'g', 'S', 0, 1, 2});
    AudioEngine engine(nullptr);
    MusicOutput out(engine, dir / "");
    struct Case { const char* name; bool exists; bool loads; };
    const Case cases[] = {
        {"good.ogg", true, true}, {"bad.ogg", true, false}, {"missing.ogg", false, false},
        {"", false, false}, {"..", false, false}, {"../good.ogg", false, false},
        {"sub/good.ogg", false, false}, {"C:good.ogg", false, false}, {"x\\good.ogg", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(out.file_exists(c.name), c.exists) << c.name;
        EXPECT_EQ(out.track_loads(c.name), c.loads) << c.name;
    }
    out.track_give("good.ogg");
    EXPECT_TRUE(engine.has_track());
    EXPECT_FALSE(out.track_playing());
    out.track_give("../good.ogg");
    EXPECT_FALSE(engine.has_track());
}

TEST(MusicOutput, NotesByIndex) {
    AudioEngine engine(nullptr);
    engine.set_output(std::make_unique<test::FrameOutput>(engine.mixer()));
    MusicOutput out(engine, "/nonexistent");
    std::vector<const MixClip*> notes;
    for (int i = 0; i < 21; ++i) notes.push_back(engine.add_clip(Synth::pluck(300 + i, 0.2, 0.99, static_cast<uint64_t>(i))));
    out.set_notes(notes, engine.add_clip(Synth::pluck(146.83, 0.3, 0.99, 7)));
    out.note_play(21, 0.5);  // past the end: nothing
    EXPECT_FALSE(engine.mixer().note_playing());
    out.note_play(20, 0.5);
    EXPECT_TRUE(engine.mixer().note_playing());
    out.notes_stop();
    engine.frame(0.01);
    EXPECT_FALSE(engine.mixer().note_playing());
    out.drone_play(0.3);
    EXPECT_TRUE(engine.mixer().note_playing());
}

// The music rules over a real engine and files: the first step plays the
// first pool track, its end moves to the next one once. The first track is
// marked to loop, yet as a catalogue track it ends, so the pool moves on.
class EngineHost final : public MusicHost {
public:
    explicit EngineHost(MusicOutput& out) : out_(out) {}
    int64_t player_level() const override { return 1; }
    bool file_exists(const std::string& ogg) const override { return out_.file_exists(ogg); }
    MusicSettings settings() const override { return {}; }
    bool track_loads(const std::string& ogg) override { return out_.track_loads(ogg); }
    void track_give(const std::string& ogg) override {
        given.push_back(ogg);
        out_.track_give(ogg);
    }
    void track_clear() override { out_.track_clear(); }
    void track_play() override { out_.track_play(); }
    void track_stop() override { out_.track_stop(); }
    bool track_playing() const override { return out_.track_playing(); }
    void track_level(double linear) override { out_.track_level(linear); }
    void note_play(std::size_t index, double level) override { out_.note_play(index, level); }
    void drone_play(double level) override { out_.drone_play(level); }
    void notes_stop() override { out_.notes_stop(); }
    std::vector<std::string> given;

private:
    MusicOutput& out_;
};

TEST(MusicOutput, RulesDriveTheEngineFromTrackToTrack) {
    TempDir dir;
    test::write_bytes(dir / "a.ogg", encode_ogg(test::sine(330, 1.0, 22050, 1), 22050, 1, 0.4F, 1234,
                                                {"LOOP=true", "LOOPSTART=0"}));
    test::write_bytes(dir / "b.ogg", test::encode_ogg(test::sine(440, 1.0, 22050, 1), 22050, 1));
    AudioEngine engine(nullptr);
    engine.set_output(std::make_unique<test::FrameOutput>(engine.mixer()));
    MusicOutput out(engine, dir / "");
    out.track_give("a.ogg");
    EXPECT_FALSE(engine.track_loops());
    EngineHost host(out);
    MusicTrack a, b;
    a.ogg = "a.ogg";
    a.context = "menu";
    b.ogg = "b.ogg";
    b.context = "menu";
    MusicPlayer music({a, b}, host, 4);
    music.refresh_music_pool();
    ASSERT_EQ(music.pool().size(), 2U);
    double clock = 0.0;
    bool started_a = false;
    for (int f = 0; f < 30 * 12; ++f) {
        music.before_clock();
        engine.frame(1.0 / 30);
        clock += 1.0 / 30;
        music.after_clock(clock);
        started_a = started_a || engine.track_playing();
    }
    EXPECT_TRUE(started_a);
    // a given at the build, b after a's end, a again after b's end (or still b).
    ASSERT_GE(host.given.size(), 2U);
    EXPECT_EQ(host.given[0], "a.ogg");
    EXPECT_EQ(host.given[1], "b.ogg");
    for (std::size_t i = 1; i < host.given.size(); ++i) EXPECT_NE(host.given[i], host.given[i - 1]);
}

}  // namespace
}  // namespace qv::audio
