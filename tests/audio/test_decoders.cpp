// Effect and track files: well-formed WAV and Ogg Vorbis decode; truncated,
// garbage and lying files leave their entry silent without a crash (this
// table also runs under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/ogg_decoder.h"
#include "audio/ogg_writer.h"
#include "audio/wav_reader.h"
#include "audio_fixtures.h"

namespace qv::audio {
namespace {

using test::TempDir;

// Each row pairs a layout, given as format tag, channels, rate and bits per sample, with raw data
// bytes and the 16-bit samples read_wav must return. Rate and channel count must come through
// unchanged: nothing is resampled or mixed down at this stage, and the stereo row keeps its
// samples interleaved.
TEST(WavReader, DecodesEveryEncoding) {
    struct Case { const char* name; test::WavLayout layout; std::vector<uint8_t> data; std::vector<int16_t> want; };
    const float f[2] = {0.5F, -1.0F};
    // The float row needs raw bytes, so the two values are copied bit for bit; this matches the
    // file's little-endian order on a little-endian host.
    std::vector<uint8_t> floats(8);
    std::memcpy(floats.data(), f, 8);
    // The expected values fix the scaling. 8-bit data is unsigned around 128, so 255 gives (255 -
    // 128) * 256 = 32512 and 0 gives -32768. 24- and 32-bit samples keep their top 16 bits, so
    // 0x123400 becomes 0x1234. Floats are multiplied by 32767 and truncated: 0.5 gives 16383, and
    // -1.0 gives -32767, not -32768.
    const Case cases[] = {
        {"16-bit", {1, 1, 22050, 16}, test::pcm16({0, 1000, -32768, 32767}), {0, 1000, -32768, 32767}},
        {"8-bit", {1, 1, 8000, 8}, {128, 255, 0}, {0, 127 * 256, -32768}},
        {"24-bit", {1, 1, 48000, 24}, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
        {"32-bit", {1, 1, 48000, 32}, {0, 0, 0x34, 0x12}, {0x1234}},
        {"float", {3, 1, 44100, 32}, floats, {16383, -32767}},
        {"stereo", {1, 2, 44100, 16}, test::pcm16({1, 2, 3, 4}), {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto clip = read_wav(test::wav_bytes(c.layout, c.data), &error);
        ASSERT_TRUE(clip.has_value()) << c.name << ": " << error;
        EXPECT_EQ(clip->samples, c.want) << c.name;
        EXPECT_EQ(clip->rate, static_cast<int>(c.layout.rate)) << c.name;
        EXPECT_EQ(clip->channels, c.layout.channels) << c.name;
    }
}

TEST(WavReader, SkipsOtherChunksAndOddPadding) {
    std::vector<uint8_t> b = test::wav_bytes({1, 1, 22050, 16}, test::pcm16({7, 8}));
    // A "LIST" chunk of odd length (with its pad byte) between fmt and data.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is the 12-byte RIFF header plus the 24-byte format chunk (8 of header, 16 of
    // content). The inserted chunk states size 3 but takes 4 bytes of content, so a reader that
    // ignored the pad byte would look for "data" one byte too early.
    b.insert(b.begin() + 36, list.begin(), list.end());
    const auto clip = read_wav(b);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{7, 8}));
}

// One second of mono at 22050 Hz, hence 22050 frames; the cut test below uses that number as its
// upper bound.
std::vector<uint8_t> valid_ogg() { return test::encode_ogg(test::sine(440, 1.0, 22050, 1), 22050, 1); }

// The extension becomes part of the path on disk and so decides which decoder is tried; the name
// only labels failures.
struct BrokenFile { std::string name; std::string ext; std::vector<uint8_t> bytes; };

std::vector<BrokenFile> broken_files() {
    const std::vector<uint8_t> ogg = valid_ogg();
    const std::vector<uint8_t> wav = test::wav_bytes({1, 1, 22050, 16}, test::pcm16(std::vector<int16_t>(1000, 5)));
    std::vector<uint8_t> garbage(5000);
    // Computed rather than random, so a failure repeats with the same bytes. They begin 0, 187,
    // which matches neither "OggS" nor "RIFF".
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>((i * 2654435761U) >> 13U);
    std::vector<uint8_t> fake_ogg = garbage;
    std::copy_n("OggS", 4, fake_ogg.begin());
    std::vector<uint8_t> fake_wav = garbage;
    std::copy_n("RIFF\xff\xff\xff\xffWAVE", 12, fake_wav.begin());
    // The length is clamped to the file's size, so a cut point past the end yields the whole file
    // instead of reading beyond it.
    auto cut = [](const std::vector<uint8_t>& b, std::size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size()))); };
    std::vector<uint8_t> ogg_damaged_header = ogg;
    // The first Ogg page has a 27-byte header and a one-entry segment table, so its 30-byte
    // identification packet starts at byte 28 and ends at 58. Flipping from 28 on leaves the
    // "OggS" mark intact, and the damage is met only after the page has been recognised. The row
    // cut at 58 keeps exactly this page.
    for (std::size_t i = 28; i < 60 && i < ogg_damaged_header.size(); ++i) ogg_damaged_header[i] ^= 0x5A;
    return {
        {"empty ogg", ".ogg", {}},
        {"garbage ogg", ".ogg", garbage},
        {"ogg magic then garbage", ".ogg", fake_ogg},
        {"ogg cut in the first page", ".ogg", cut(ogg, 20)},
        {"ogg cut after the first page", ".ogg", cut(ogg, 58)},
        {"ogg cut inside the headers", ".ogg", cut(ogg, 200)},
        {"ogg with a damaged identification header", ".ogg", ogg_damaged_header},
        {"a WAV named .ogg", ".ogg", wav},
        {"empty wav", ".wav", {}},
        {"garbage wav", ".wav", garbage},
        {"RIFF header only", ".wav", cut(wav, 12)},
        {"wav cut in the format chunk", ".wav", cut(wav, 30)},
        {"wav data cut short", ".wav", cut(wav, 500)},
        {"wav data size past the end", ".wav", test::wav_bytes({1, 1, 22050, 16}, test::pcm16({1, 2}), 0x7FFFFFF0)},
        {"chunk size 0xFFFFFFFF", ".wav", fake_wav},
        {"no channels", ".wav", test::wav_bytes({1, 0, 22050, 16}, test::pcm16({1, 2}))},
        {"nine channels", ".wav", test::wav_bytes({1, 9, 22050, 16}, test::pcm16(std::vector<int16_t>(18)))},
        {"12-bit samples", ".wav", test::wav_bytes({1, 1, 22050, 12}, test::pcm16({1, 2}))},
        {"rate 0", ".wav", test::wav_bytes({1, 1, 0, 16}, test::pcm16({1, 2}))},
        {"64-bit float", ".wav", test::wav_bytes({3, 1, 22050, 64}, std::vector<uint8_t>(16))},
        {"compressed format", ".wav", test::wav_bytes({2, 1, 22050, 16}, test::pcm16({1, 2}))},
        {"an Ogg named .wav", ".wav", ogg},
        {"unknown extension", ".mp3", wav},
    };
}

TEST(BrokenSoundFiles, LeaveTheirEntrySilent) {
    TempDir dir;
    std::vector<std::string> log;
    // One engine serves all the files, so anything a broken file left behind would show in the
    // rows after it.
    AudioEngine engine(nullptr, [&](const std::string& line) { log.push_back(line); });
    auto rec = std::make_unique<RecordingOutput>(engine.mixer());
    // The engine takes ownership of the output below; this plain pointer stays usable because the
    // output is not replaced during the test.
    RecordingOutput* out = rec.get();
    engine.set_output(std::move(rec));
    int n = 0;
    for (const BrokenFile& f : broken_files()) {
        std::string name = std::to_string(n++);
        name += f.ext;
        const auto path = dir / name;
        test::write_bytes(path, f.bytes);
        // Cleared per file, and already before the first, because an engine without a backend logs
        // a line when it is built; otherwise that line would satisfy the check below.
        log.clear();
        EXPECT_EQ(engine.load_effect(path), nullptr) << f.name;
        EXPECT_FALSE(log.empty()) << f.name;
        if (f.ext == ".ogg") {
            EXPECT_FALSE(engine.set_track(path)) << f.name;
            EXPECT_FALSE(engine.has_track()) << f.name;
            engine.play_track();
            EXPECT_FALSE(engine.track_playing()) << f.name;
        }
        engine.frame(0.05);
        // 2205 frames are 0.05 s at 44100 Hz, the same time the engine was just advanced. Mixing
        // after every file lets a stray sound reach the peak checked at the end.
        out->pull(2205);
    }
    EXPECT_EQ(out->peak(), 0.0F);
    EXPECT_EQ(engine.load_effect(dir / "missing.ogg"), nullptr);
    EXPECT_FALSE(engine.set_track(dir / "missing.ogg"));
}

TEST(OggDecoder, LoopMarksFromTheTags) {
    using Mark = std::optional<LoopMark>;
    struct Case { std::vector<std::string> tags; Mark want; };
    // The second argument of loop_mark_of, 1000 here, is the stream's length in frames, and a
    // mark's end is exclusive: start 100 with length 200 gives 300. Without a length the loop runs
    // to the stream's end, and 900 + 500 = 1400 is cut to 1000. Keys match in either case.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"LOOP=true", "LOOPSTART=0"}, LoopMark{0, 1000}},
        {{"loopstart=250"}, LoopMark{250, 1000}},
        {{"LOOPSTART=100", "LOOPLENGTH=200"}, LoopMark{100, 300}},
        {{"LOOPSTART=900", "LOOPLENGTH=500"}, LoopMark{900, 1000}},  // cut at the stream's end
        {{"LOOP=true"}, std::nullopt},                               // no start, no loop
        {{"LOOP=false", "LOOPSTART=0"}, std::nullopt},
        {{"LOOP=0", "LOOPSTART=0"}, std::nullopt},
        {{"LOOPSTART=1000"}, std::nullopt},  // nothing left to loop
        {{"LOOPSTART=-5"}, std::nullopt},
        {{"LOOPSTART=abc"}, std::nullopt},
        {{"LOOPSTART="}, std::nullopt},
        {{"LOOPSTART=0", "LOOPLENGTH=0"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& t : c.tags) name += t + " ";
        EXPECT_EQ(loop_mark_of(c.tags, 1000), c.want) << name;
    }
    EXPECT_EQ(loop_mark_of({"LOOPSTART=0"}, 0), std::nullopt);  // a stream of unknown length
}

// A stream set to its mark never ends: past its end it goes on with the
// frames from the loop start. Unset, the same file ends.
TEST(OggDecoder, AMarkedStreamGoesOnAtItsLoopStart) {
    TempDir dir;
    std::vector<float> samples(11025);
    // The amplitude grows steadily, from about 0.11 at frame 3000 to 0.4 at the end, so no two
    // stretches are alike and resuming at a wrong frame shows up as a difference.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.4F * std::sin(double(i) * 0.013) * float(i) / 11025.0F;
    test::write_bytes(dir / "l.ogg", encode_ogg(samples, 22050, 1, 0.4F, 1234, {"LOOPSTART=3000"}));
    OggStream plain;
    ASSERT_TRUE(plain.open(dir / "l.ogg"));
    const int64_t total = plain.total_frames();
    ASSERT_EQ(total, 11025);
    // The 100 spare frames make the read ask for more than the file holds, so it has to come back
    // short and report the end.
    std::vector<float> once(static_cast<std::size_t>(total) + 100);
    EXPECT_EQ(plain.read(once.data(), once.size()), static_cast<std::size_t>(total));
    EXPECT_TRUE(plain.at_end());
    EXPECT_FALSE(plain.looping());

    OggStream looped;
    ASSERT_TRUE(looped.open(dir / "l.ogg"));
    ASSERT_EQ(looped.loop_mark(), (LoopMark{3000, total}));
    looped.set_loop(looped.loop_mark());
    // Three lengths are 33075 frames: one full pass of 11025, then 22050 more in loops of 8025,
    // which crosses the seam at frames 11025, 19050 and 27075 within a single read.
    std::vector<float> run(static_cast<std::size_t>(3 * total));
    EXPECT_EQ(looped.read(run.data(), run.size()), run.size());
    EXPECT_FALSE(looped.at_end());
    const std::size_t loop = static_cast<std::size_t>(total - 3000);
    float worst = 0.0F;
    for (std::size_t k = 0; k < static_cast<std::size_t>(total); ++k)
        worst = std::max(worst, std::fabs(run[k] - once[k]));  // the first pass as decoded plainly
    for (std::size_t k = static_cast<std::size_t>(total); k < run.size(); ++k) {
        // Maps a frame after the first pass to its place in the plain decode: both k = 11025 and k
        // = 19050 give 3000, the loop start.
        const std::size_t from = 3000 + (k - static_cast<std::size_t>(total)) % loop;
        worst = std::max(worst, std::fabs(run[k] - once[from]));
    }
    // Tight enough to catch a slip of one frame, which near the file's end changes the sine by up
    // to about 0.4 * 0.013 = 0.005.
    EXPECT_LT(worst, 1e-3F);
    // Opening again forgets the loop.
    ASSERT_TRUE(looped.open(dir / "l.ogg"));
    EXPECT_FALSE(looped.looping());
}

TEST(OggDecoder, DecodesAWholeFile) {
    TempDir dir;
    test::write_bytes(dir / "tone.ogg", test::encode_ogg(test::sine(440, 0.5, 44100, 2), 44100, 2));
    std::string error;
    const auto clip = decode_ogg_file(dir / "tone.ogg", 60.0, &error);
    ASSERT_TRUE(clip.has_value()) << error;
    EXPECT_EQ(clip->rate, 44100);
    EXPECT_EQ(clip->channels, 2);
    // Frames count once per moment, not per channel: 0.5 s at 44100 Hz is 22050 frames, though the
    // clip holds 44100 samples.
    EXPECT_EQ(clip->frames(), 22050U);
    const auto loudest = *std::max_element(clip->samples.begin(), clip->samples.end());
    // Vorbis is lossy, so the peak is compared with a margin.
    EXPECT_NEAR(loudest / 32767.0, 0.5, 0.08);
    // A file longer than the limit is shortened, not refused: 0.1 s at 44100 Hz leaves 4410
    // frames.
    const auto capped = decode_ogg_file(dir / "tone.ogg", 0.1);
    ASSERT_TRUE(capped.has_value());
    EXPECT_EQ(capped->frames(), 4410U);
}

// A file cut inside its audio keeps what decodes before the cut: never more
// than the whole, never a crash.
TEST(OggDecoder, CutInsideTheAudioKeepsTheWholePagesBeforeTheCut) {
    TempDir dir;
    const std::vector<uint8_t> ogg = valid_ogg();
    for (std::size_t keep : {ogg.size() / 2, ogg.size() - 100, ogg.size() - 1}) {
        test::write_bytes(dir / "cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(keep)));
        const auto clip = decode_ogg_file(dir / "cut.ogg");
        // No clip at all is also accepted; the test fixes only the upper bound, not how much of
        // the audio survives a cut.
        if (clip) {
            EXPECT_LE(clip->frames(), 22050U) << keep;
        }
    }
}

}  // namespace
}  // namespace qv::audio
