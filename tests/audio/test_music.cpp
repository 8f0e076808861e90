// The music rules: the catalogue and its failures, availability and lock
// reasons, the pool's order and vocals, contexts, the next-track rule with
// shuffle and repeat, unlocks by level, the music step and generative notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/music_player.h"

namespace qv::audio {
namespace {

// Plays the part of everything around MusicPlayer: the tests set the level, files and settings,
// and read back what the player asked for. It has no clock, so a track goes on until a test clears
// playing or the player stops or replaces it.
class FakeHost final : public MusicHost {
public:
    int64_t level = 1;
    std::set<std::string> files;
    std::set<std::string> broken;  // present but do not load
    MusicSettings s;
    bool has_toast = true;
    std::string given;
    bool playing = false;
    // Counts starts, which lets a test tell a song that played on from one that was started again.
    int plays = 0;
    // Negative, so a level that was not set cannot pass for a real one.
    double level_set = -1.0;
    std::vector<std::size_t> notes;
    int drones = 0;
    std::vector<std::pair<std::string, std::string>> toasts;

    int64_t player_level() const override { return level; }
    bool file_exists(const std::string& ogg) const override { return files.count(ogg) > 0; }
    MusicSettings settings() const override { return s; }
    bool track_loads(const std::string& ogg) override { return broken.count(ogg) == 0; }
    void track_give(const std::string& ogg) override {
        given = ogg;
        // Handing over a file ends the current playback, and sound returns only with track_play. A
        // song still playing after a pool rebuild therefore proves that no file was given in
        // between.
        playing = false;
    }
    void track_clear() override { given.clear(); }
    void track_play() override {
        // With no file given, a play request is ignored and not counted.
        if (given.empty()) return;
        playing = true;
        ++plays;
    }
    void track_stop() override { playing = false; }
    bool track_playing() const override { return playing; }
    void track_level(double linear) override { level_set = linear; }
    void note_play(std::size_t index, double) override { notes.push_back(index); }
    void drone_play(double) override { ++drones; }
    void notes_stop() override {}
    bool toast(const std::string& text, const std::string& title) override {
        if (!has_toast) return false;
        toasts.emplace_back(text, title);
        return true;
    }
};

MusicTrack track(std::string ogg, std::string context, bool frei = true, int64_t unlock = 0, bool vocals = false) {
    MusicTrack t;
    // The title must be built before ogg is moved from in the next statement.
    t.title = "T " + ogg;
    t.ogg = std::move(ogg);
    t.context = std::move(context);
    t.frei_start = frei;
    t.unlock_level = unlock;
    t.vocals = vocals;
    return t;
}

std::vector<std::string> pool_files(const MusicPlayer& m) {
    std::vector<std::string> out;
    for (const MusicTrack& t : m.pool()) out.push_back(t.ogg);
    return out;
}

// The order matters, as tests use positions: 2 is holz.ogg and 3 is silber.ogg, locked below level
// 5. song.ogg has vocals. plain.ogg is not free from the start but has unlock level 0, so it is
// open at level 1.
std::vector<MusicTrack> fixture_catalog() {
    return {track("menu.ogg", "menu"), track("song.ogg", "menu", true, 0, true), track("holz.ogg", "holz"),
            track("silber.ogg", "silber", false, 5), track("boss.ogg", "boss"), track("plain.ogg", "eisen", false)};
}

FakeHost host_with_all_files() {
    FakeHost h;
    for (const MusicTrack& t : fixture_catalog()) h.files.insert(t.ogg);
    return h;
}

TEST(MusicCatalog, BrokenCataloguesLoadEmptyWithTheError) {
    // Empty text, cut-off JSON, a wrong top-level type and a tracks value that is missing or not
    // an array all end in the same error with no tracks.
    for (const char* text : {"", "[]", "{\"tracks\": {}}", "{\"music\": []}", "{\"tracks\": [", "7", "{\"tracks\": null}"}) {
        const MusicCatalogLoad load = parse_music_catalog(text);
        EXPECT_TRUE(load.tracks.empty()) << text;
        EXPECT_EQ(load.error, "Music catalog could not be loaded") << text;
    }
}

TEST(MusicCatalog, KeepsObjectsInFileOrderWithDefaultsForBadFields) {
    const MusicCatalogLoad load = parse_music_catalog(R"({"tracks": [
        {"ogg": "a.ogg", "title": "A", "frei_start": true, "context": "menu"},
        3, "x", null,
        {"ogg": "b.ogg", "title": 9, "unlock_level": 5.0, "vocals": "yes", "context": "boss"},
        {"ogg": "c.ogg", "unlock_level": 2.5},
        {"ogg": "d.ogg", "unlock_level": 18446744073709551615}
    ]})");
    ASSERT_TRUE(load.error.empty());
    // Seven entries go in. The 3, the "x" and the null are skipped because they are not objects,
    // and the other four keep their order.
    ASSERT_EQ(load.tracks.size(), 4U);
    EXPECT_EQ(load.tracks[0].ogg, "a.ogg");
    EXPECT_TRUE(load.tracks[0].frei_start);
    EXPECT_EQ(load.tracks[1].title, "");
    // A whole number written as 5.0 is accepted. The 2.5 is not whole and the last value does not
    // fit in int64_t, so both of those fall back to 0.
    EXPECT_EQ(load.tracks[1].unlock_level, 5);
    EXPECT_FALSE(load.tracks[1].vocals);
    EXPECT_EQ(load.tracks[2].unlock_level, 0);
    EXPECT_EQ(load.tracks[3].unlock_level, 0);
}

TEST(MusicCatalog, PackagedCatalogue) {
    // If the file cannot be opened, the text stays empty and the parse reports its error, so a
    // wrong path fails the test at the first assertion.
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/musik.json");
    std::stringstream text;
    text << in.rdbuf();
    const MusicCatalogLoad load = parse_music_catalog(text.str());
    ASSERT_TRUE(load.error.empty());
    std::set<std::string> files, contexts;
    bool vocals = false, level5 = false;
    for (const MusicTrack& t : load.tracks) {
        // insert reports false for a name already in the set. File names must be unique, because
        // select_track finds a track by its name alone.
        EXPECT_TRUE(files.insert(t.ogg).second) << t.ogg;
        EXPECT_FALSE(t.title.empty()) << t.ogg;
        EXPECT_NE(std::find(std::begin(MUSIC_CONTEXTS), std::end(MUSIC_CONTEXTS), t.context), std::end(MUSIC_CONTEXTS)) << t.ogg;
        contexts.insert(t.context);
        vocals = vocals || t.vocals;
        // The track must not be free from the start, since that would open it at level 1 whatever
        // its unlock level says.
        level5 = level5 || (t.unlock_level == 5 && !t.frei_start);
    }
    EXPECT_GE(contexts.size(), 3U);
    EXPECT_TRUE(vocals);
    EXPECT_TRUE(level5);
}

TEST(MusicCatalog, AvailabilityAndLockReasons) {
    // Availability depends on the track and the level only. A missing file changes just the
    // reason, and the level comes first: at level 4 without the file the reason is still the
    // unlock text. Its %d is left unfilled.
    struct Case { MusicTrack t; int64_t level; bool present; bool available; const char* reason; };
    const Case cases[] = {
        {track("a", "menu", true), 1, true, true, ""},
        {track("a", "menu", true, 9), 1, true, true, ""},  // free from the start wins
        {track("a", "menu", true), 1, false, true, "Download required"},
        {track("a", "menu", false, 5), 4, true, false, "Unlocks at level %d"},
        {track("a", "menu", false, 5), 5, true, true, ""},
        {track("a", "menu", false, 5), 4, false, false, "Unlocks at level %d"},
        {track("a", "menu", false, 0), 1, true, true, ""},
        {track("a", "menu", false, -3), 1, true, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(track_available(c.t, c.level), c.available) << c.reason << " " << c.level;
        EXPECT_EQ(track_locked_reason(c.t, c.level, c.present), c.reason) << c.level;
    }
    FakeHost h = host_with_all_files();
    // Removing one file splits the two ideas: the track at position 2 stays available by level but
    // cannot be played.
    h.files.erase("holz.ogg");
    MusicPlayer m(fixture_catalog(), h, 1);
    const std::vector<MusicTrack> copies = m.music_tracks();
    ASSERT_EQ(copies.size(), 6U);
    EXPECT_TRUE(copies[0].playable);
    EXPECT_FALSE(copies[2].playable);
    EXPECT_TRUE(copies[2].available);
    EXPECT_EQ(copies[2].locked_reason, "Download required");
    EXPECT_FALSE(copies[3].available);
    EXPECT_EQ(copies[3].locked_reason, "Unlocks at level %d");
}

TEST(MusicCatalog, LeagueContexts) {
    // Names are matched anywhere in the id and in either letter case, with English words leading
    // to the German contexts. If an id holds two names, one wins by a fixed order: "holz-eisen"
    // gives holz. An empty or unknown id gives menu.
    struct Case { const char* id; const char* context; };
    const Case cases[] = {
        {"silber", "silber"}, {"Liga_SILBER_2", "silber"}, {"ironclad", "eisen"}, {"IRON", "eisen"},
        {"woodland", "holz"}, {"Masters", "meister"}, {"silverleaf", "silber"}, {"holz-eisen", "holz"},
        {"goldsilber", "silber"}, {"boss_hall", "boss"}, {"", "menu"}, {"abyss", "menu"},
    };
    for (const Case& c : cases) EXPECT_EQ(music_context_for_league(c.id), c.context) << c.id;
}

TEST(MusicPool, OrderVocalsMissingAndBrokenFiles) {
    FakeHost h = host_with_all_files();
    // The file is present but does not load, so this track passes the level and file checks and
    // must be dropped by the load check.
    h.broken.insert("plain.ogg");
    MusicPlayer m(fixture_catalog(), h, 1);
    int changed = 0;
    m.music_changed = [&] { ++changed; };
    m.refresh_music_pool();
    EXPECT_EQ(changed, 1);
    // Menu first; no vocals; the locked and the unloadable tracks left out.
    EXPECT_EQ(pool_files(m), (std::vector<std::string>{"menu.ogg", "holz.ogg", "boss.ogg"}));
    // A refresh hands the first track to the host but does not start it. Starting is left to the
    // music step.
    EXPECT_EQ(h.given, "menu.ogg");
    EXPECT_FALSE(h.playing);
    h.s.vocals = true;
    // The vocals setting takes effect when the pool is rebuilt. song.ogg then returns to its
    // catalogue place after menu.ogg, not to the end.
    m.refresh_music_pool();
    EXPECT_EQ(pool_files(m), (std::vector<std::string>{"menu.ogg", "song.ogg", "holz.ogg", "boss.ogg"}));
    // A boss wave puts the boss tracks first and makes the boss track the
    // next to play (not the track after the one that played).
    m.select_track("holz.ogg");
    m.on_wave_started(true, "holz");
    // The boss flag outranks the league given in the same call. In the new pool the boss track
    // moves to the front and the others keep their order.
    EXPECT_EQ(m.context(), "boss");
    EXPECT_EQ(pool_files(m), (std::vector<std::string>{"boss.ogg", "menu.ogg", "song.ogg", "holz.ogg"}));
    EXPECT_EQ(m.current_track().ogg, "boss.ogg");
    EXPECT_EQ(h.given, "boss.ogg");
    // The same context again rebuilds nothing.
    const int before = changed;
    m.set_music_context("boss");
    EXPECT_EQ(changed, before);
    // The track is in the catalogue but locked at level 1. Selection works on the pool, so it
    // reports failure.
    EXPECT_FALSE(m.select_track("silber.ogg"));
}

TEST(MusicPool, MissingCatalogueGivesGenerativeNotes) {
    FakeHost h;
    MusicPlayer m(parse_music_catalog("{}").tracks, h, 3);
    m.refresh_music_pool();
    EXPECT_TRUE(m.pool().empty());
    EXPECT_EQ(m.current_track().ogg, "");
    double clock = 0.0;
    // 300 seconds at 30 frames per second.
    for (int f = 0; f < 30 * 300; ++f) {
        clock += 1.0 / 30;
        // Each frame makes both calls in this order, with the clock moved on. before_clock follows
        // the volume of a playing track, and after_clock takes the step once it is due.
        m.before_clock();
        m.after_clock(clock);
    }
    EXPECT_EQ(h.plays, 0);
    // Notes and drones are counted together. About 100 steps are expected in 300 s, and the limit
    // of 80 leaves room for the random gaps.
    EXPECT_GT(h.notes.size() + static_cast<std::size_t>(h.drones), 80U);  // about one step every 3 s
    EXPECT_GT(h.drones, 0);
    // With three variants for each step, 21 indices make seven steps.
    for (std::size_t n : h.notes) EXPECT_LT(n, 21U);
}

TEST(MusicPool, DangerNotesAreLowerAndCloser) {
    FakeHost h;
    MusicPlayer m({}, h, 5);
    m.refresh_music_pool();
    m.set_tension(true);
    double clock = 0.0, last_step = -1.0;
    std::vector<double> gaps;
    for (int f = 0; f < 30 * 300; ++f) {
        clock += 1.0 / 30;
        // The due time has to be read before after_clock, because a step taken there moves it on
        // to the next one.
        const double due = m.next_note();
        m.after_clock(clock);
        if (clock >= due) {
            if (last_step >= 0) gaps.push_back(m.next_note() - clock);
            last_step = clock;
        }
    }
    ASSERT_GT(h.notes.size(), 50U);
    for (std::size_t n : h.notes) EXPECT_LE(n, 11U);  // steps 0 ... 3, three variants each
    for (double g : gaps) {
        // Danger shortens the usual 1.6 to 4.4 s by the factor 0.45, giving 0.72 to 1.98 s. The
        // small tolerance absorbs rounding in the subtraction.
        EXPECT_GE(g, 1.6 * 0.45 - 1e-9);
        EXPECT_LE(g, 4.4 * 0.45 + 1e-9);
    }
    // Out of danger the spacing is the usual one again.
    m.set_tension(false);
    // The clock is put exactly on the due time, so this call takes one step and draws a new gap
    // without danger.
    const double at = m.next_note();
    m.after_clock(at);
    EXPECT_GE(m.next_note() - at, 1.6);
}

// Runs frames until the track plays, then ends it once and runs on for 10 s.
void end_track_and_run(MusicPlayer& m, FakeHost& h, double& clock) {
    h.playing = false;
    for (int f = 0; f < 30 * 10; ++f) {
        clock += 1.0 / 30;
        m.before_clock();
        m.after_clock(clock);
        if (h.playing) return;
    }
}

TEST(MusicStep, FirstStepPlaysTheFirstTrackAndEachEndAdvancesOnce) {
    FakeHost h = host_with_all_files();
    MusicPlayer m(fixture_catalog(), h, 1);
    m.refresh_music_pool();
    double clock = 0.0;
    // 59 frames reach about 1.97 s, just short of the first step at 2 s.
    for (int f = 0; f < 59; ++f) {
        clock += 1.0 / 30;
        m.before_clock();
        m.after_clock(clock);
    }
    EXPECT_EQ(h.plays, 0);
    // Set outright, because adding 1/30 sixty times need not give exactly 2.
    clock = 2.0;
    m.after_clock(clock);
    EXPECT_EQ(h.plays, 1);
    EXPECT_EQ(m.position(), 0U);
    EXPECT_NEAR(h.level_set, MUSIC_GAIN, 1e-12);
    // While it plays, steps only follow the volume.
    for (int f = 0; f < 300; ++f) {
        clock += 1.0 / 30;
        m.before_clock();
        m.after_clock(clock);
    }
    EXPECT_EQ(h.plays, 1);
    EXPECT_EQ(m.position(), 0U);
    end_track_and_run(m, h, clock);
    EXPECT_EQ(h.plays, 2);
    EXPECT_EQ(m.position(), 1U);
    // song.ogg stands second in the catalogue, but vocals are off and it is not in the pool, so
    // holz.ogg follows menu.ogg.
    EXPECT_EQ(h.given, "holz.ogg");
    ASSERT_EQ(m.pool().size(), 4U);
    // From position 1 in a pool of four, three more endings go to 2, 3 and back to 0.
    for (int i = 0; i < 3; ++i) end_track_and_run(m, h, clock);
    EXPECT_EQ(m.position(), 0U);  // wrapped
    EXPECT_TRUE(h.notes.empty());
}

TEST(MusicStep, ShuffleAndRepeat) {
    FakeHost h;
    h.files = {"a.ogg", "b.ogg"};
    h.s.shuffle = true;
    MusicPlayer two({track("a.ogg", "menu"), track("b.ogg", "menu")}, h, 9);
    two.refresh_music_pool();
    double clock = 0.0;
    end_track_and_run(two, h, clock);
    std::vector<std::size_t> seen;
    for (int i = 0; i < 8; ++i) {
        end_track_and_run(two, h, clock);
        seen.push_back(two.position());
    }
    // Shuffle must not pick the track that just played, so with two tracks the positions have to
    // alternate.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);

    FakeHost one_host;
    one_host.files = {"a.ogg"};
    one_host.s.shuffle = true;
    MusicPlayer one({track("a.ogg", "menu")}, one_host, 9);
    one.refresh_music_pool();
    end_track_and_run(one, one_host, clock);
    // A pool of one has no other track to draw, so shuffle plays the same one again.
    end_track_and_run(one, one_host, clock);
    EXPECT_EQ(one_host.plays, 2);
    EXPECT_EQ(one.position(), 0U);

    FakeHost r = host_with_all_files();
    r.s.repeat = true;
    MusicPlayer rep(fixture_catalog(), r, 2);
    rep.refresh_music_pool();
    end_track_and_run(rep, r, clock);
    end_track_and_run(rep, r, clock);
    // With repeat on, the end of a track starts the same position again, which is why plays
    // reaches 2 while the position stays 0.
    EXPECT_EQ(rep.position(), 0U);
    EXPECT_EQ(r.plays, 2);
    rep.next_track();  // still advances, and leaves repeat on
    EXPECT_EQ(rep.position(), 1U);
    EXPECT_TRUE(r.s.repeat);
    // next_track starts the new song itself: no frame has run since the call.
    EXPECT_TRUE(r.playing);
    rep.previous_track();
    EXPECT_EQ(rep.position(), 0U);
    rep.previous_track();
    // Going back from position 0 wraps to the end of the pool.
    EXPECT_EQ(rep.position(), rep.pool().size() - 1);
}

TEST(MusicStep, VolumeChannelAndSwitch) {
    FakeHost h = host_with_all_files();
    MusicPlayer m(fixture_catalog(), h, 1);
    m.refresh_music_pool();
    // A single jump to 2 s is enough for the first step, as the step depends on the clock value
    // and not on the number of frames.
    m.after_clock(2.0);
    ASSERT_TRUE(h.playing);
    h.s.music_volume = 0.5;
    // The volume reaches a playing track in the next frame, without waiting for a music step.
    m.before_clock();
    EXPECT_NEAR(h.level_set, 0.5 * MUSIC_GAIN, 1e-12);
    // So small a volume counts as off: the track is stopped, not played on unheard.
    h.s.music_volume = 0.0005;
    m.before_clock();
    EXPECT_FALSE(h.playing);
    // The volume goes back up first, so that the channel alone keeps the music silent in the next
    // check. No generative notes may fill in for the track either.
    h.s.music_volume = 1.0;
    h.s.channel_on = false;
    // Together the two calls give the player a step at the chosen time, without running all the
    // frames up to it.
    m.step_now(10.0);
    m.after_clock(10.0);
    EXPECT_FALSE(h.playing);
    EXPECT_TRUE(h.notes.empty());
    h.s.channel_on = true;
    h.s.music_switch = true;
    m.step_now(11.0);
    m.after_clock(11.0);
    EXPECT_TRUE(h.playing);
}

TEST(MusicUnlock, LevelFiveUnlocksWithToast) {
    FakeHost h = host_with_all_files();
    MusicPlayer m(fixture_catalog(), h, 1);
    std::vector<std::string> unlocked;
    m.music_unlocked = [&](const std::string& title) { unlocked.push_back(title); };
    m.refresh_music_pool();
    const std::vector<std::string> locked = pool_files(m);
    EXPECT_EQ(std::count(locked.begin(), locked.end(), "silber.ogg"), 0);
    // The host's level is raised before the call, so that player_level() and the argument agree.
    h.level = 4;
    m.on_hero_leveled(4);
    EXPECT_TRUE(unlocked.empty());
    h.level = 5;
    m.on_hero_leveled(5);
    const std::vector<std::string> files = pool_files(m);
    EXPECT_EQ(std::count(files.begin(), files.end(), "silber.ogg"), 1);
    // Only the track whose unlock level was reached is announced. plain.ogg was open from level 1
    // and is not reported as new.
    EXPECT_EQ(unlocked, (std::vector<std::string>{"T silber.ogg"}));
    ASSERT_EQ(h.toasts.size(), 1U);
    EXPECT_EQ(h.toasts[0], (std::pair<std::string, std::string>{"New track unlocked", "T silber.ogg"}));
    EXPECT_EQ(m.music_tracks()[3].locked_reason, "");
    // Without notifications the signal still fires, the toast does not.
    h.s.notifications = false;
    m.on_hero_leveled(5);
    // Reporting level 5 again announces the same track again, so the player does not remember what
    // it has announced. The toast count staying at 1 is due to the setting.
    EXPECT_EQ(unlocked.size(), 2U);
    EXPECT_EQ(h.toasts.size(), 1U);
}

// A new context's pool plays its own tracks next, over many seeds, with
// shuffle on and off; a rebuild for an unlock keeps the playing track.
TEST(MusicContext, ANewContextPlaysItsOwnTrackNextAndAnUnlockKeepsThePlayingOne) {
    // Two tracks for each context give shuffle a real choice within it. gate.ogg opens at level 5
    // and belongs to holz, so the unlock changes the pool in the middle of a holz song.
    std::vector<MusicTrack> catalog = {track("menu.ogg", "menu"),   track("menu2.ogg", "menu"),
                                       track("holz.ogg", "holz"),   track("holz2.ogg", "holz"),
                                       track("boss.ogg", "boss"),   track("boss2.ogg", "boss"),
                                       track("gate.ogg", "holz", false, 5)};
    for (bool shuffle : {false, true}) {
        // The seeds are fixed, so a failing one named in the message can be run again on its own.
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            FakeHost h;
            for (const MusicTrack& t : catalog) h.files.insert(t.ogg);
            h.s.shuffle = shuffle;
            MusicPlayer m(catalog, h, seed);
            m.refresh_music_pool();
            double clock = 0.0;
            end_track_and_run(m, h, clock);
            m.on_wave_started(false, "holz_1");
            // The first call started a menu track. After the change of context, the next start
            // must come from holz, even if shuffle draws at random.
            end_track_and_run(m, h, clock);
            ASSERT_TRUE(h.playing);
            EXPECT_EQ(m.current_track().context, "holz") << seed << " shuffle " << shuffle;
            const std::string wood = h.given;

            // A level-up unlock rebuilds the pool but the song plays on.
            const int plays = h.plays;
            h.level = 5;
            m.on_hero_leveled(5);
            EXPECT_TRUE(h.playing);
            EXPECT_EQ(h.given, wood);
            // An equal count rules out a stop followed by a restart of the same file, which the
            // two checks above would not notice.
            EXPECT_EQ(h.plays, plays);
            // The rebuilt pool may hold the song at another position, so the player has to find it
            // again and not keep the old index.
            EXPECT_EQ(m.current_track().ogg, wood);

            // A boss wave during the wood song: the boss song follows.
            m.on_wave_started(true, "holz_1");
            // Unlike the unlock, a new context hands over a new file at once, which ends the holz
            // song. The step below then starts the boss track.
            EXPECT_FALSE(h.playing);
            m.step_now(clock);
            m.after_clock(clock);
            ASSERT_TRUE(h.playing);
            EXPECT_EQ(m.current_track().context, "boss") << seed << " shuffle " << shuffle;
        }
    }
}

TEST(MusicRule, NextPoolPosition) {
    // Passed wherever the answer is fixed, it fails the test if a random number is asked for. That
    // covers an empty pool, plain order, repeat and a single track.
    auto never = [](int64_t) -> int64_t { ADD_FAILURE() << "no draw expected"; return 0; };
    // An empty pool has no position to return, so the result is empty and not 0.
    EXPECT_FALSE(next_pool_position(0, 0, false, false, never).has_value());
    EXPECT_EQ(next_pool_position(2, 3, false, false, never), 0U);
    // Repeat wins over shuffle: both are on, and the position stays at 1 without a draw.
    EXPECT_EQ(next_pool_position(1, 3, true, true, never), 1U);
    EXPECT_EQ(next_pool_position(0, 1, false, true, never), 0U);
    // The draw r in 0 ... n-2 maps around the current position.
    struct Case { std::size_t current; int64_t r; std::size_t want; };
    // A draw below the current position is used as it is, and one at or above it moves up by one.
    // From position 2, draws 0, 1 and 2 give 0, 1 and 3, so the current track is skipped and the
    // others stay equally likely.
    for (const Case& c : {Case{2, 0, 0}, Case{2, 1, 1}, Case{2, 2, 3}, Case{0, 0, 1}, Case{3, 2, 2}}) {
        // The bound passed to the draw is inclusive: four tracks leave three choices, 0 to 2.
        EXPECT_EQ(next_pool_position(c.current, 4, false, true, [&](int64_t hi) { EXPECT_EQ(hi, 2); return c.r; }), c.want);
    }
}

}  // namespace
}  // namespace qv::audio
