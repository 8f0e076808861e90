/*
 * Decodes Ogg Vorbis files into interleaved floats piece by piece, with an optional loop, and
 * builds the whole-file 16-bit decode on the same stream. open() resets all state, the loop
 * included, so a caller reads loop_mark() and calls set_loop() after opening. read() then works
 * until the end or a failure; both are latched until the stream is closed or opened again.
 */
#include "audio/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qv::audio {
namespace {

// Streams beyond these limits are refused in open(), before callers size buffers from the channel
// count.
constexpr int MAX_CHANNELS = 8;
constexpr long MAX_RATE = 384000;

std::string ov_reason(int code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "broken link in the stream";
        case OV_EINVAL: return "invalid stream";
        case OV_HOLE: return "gap in the data";
        default: return "Vorbis error " + std::to_string(code);
    }
}

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: toupper is undefined for negative values, which bytes of
    // UTF-8 text can be.
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only, small enough for a frame count.
std::optional<int64_t> whole_number(std::string_view s) {
    s = trimmed(s);
    // Eighteen digits always fit in int64_t, and so does the sum of two such numbers, so neither
    // the loop below nor start + length can overflow.
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    return v;
}

}  // namespace

// The first value of each tag wins and later duplicates are ignored. With 100000 frames,
// LOOPSTART=20000 and LOOPLENGTH=50000 give the loop 20000 to 70000; a length of 90000 is cut to
// end at 100000.
std::optional<LoopMark> loop_mark_of(const std::vector<std::string>& comments, int64_t total_frames) {
    std::optional<std::string> start_text, length_text, loop_text;
    for (const std::string& c : comments) {
        const std::size_t eq = c.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = upper(trimmed(std::string_view(c).substr(0, eq)));
        const std::string value = c.substr(eq + 1);
        if (key == "LOOPSTART" && !start_text) start_text = value;
        else if (key == "LOOPLENGTH" && !length_text) length_text = value;
        else if (key == "LOOP" && !loop_text) loop_text = value;
    }
    if (!start_text || total_frames <= 0) return std::nullopt;
    if (loop_text) {
        const std::string v = upper(trimmed(*loop_text));
        if (v == "FALSE" || v == "0" || v == "NO") return std::nullopt;
    }
    const std::optional<int64_t> start = whole_number(*start_text);
    if (!start || *start >= total_frames) return std::nullopt;
    LoopMark mark{*start, total_frames};
    if (length_text) {
        const std::optional<int64_t> length = whole_number(*length_text);
        // A bad length drops the whole mark rather than falling back to the stream's end.
        if (!length || *length <= 0) return std::nullopt;
        mark.end = std::min(total_frames, *start + *length);
    }
    return mark;
}

// Keeps the libvorbisfile type out of the header. `open` is set only after a successful open, so
// the destructor never clears a stream that failed to open.
struct OggStream::File {
    OggVorbis_File vf{};
    bool open = false;
    ~File() {
        if (open) ov_clear(&vf);  // also closes the FILE
    }
};

OggStream::OggStream() = default;
// Defined here because unique_ptr needs the complete File type to delete it.
OggStream::~OggStream() = default;

bool OggStream::is_open() const { return file_ && file_->open; }

void OggStream::close() {
    file_.reset();
    loop_.reset();
    rate_ = 0;
    channels_ = 0;
    at_end_ = false;
    failed_ = false;
    error_.clear();
}

double OggStream::length_seconds() const {
    if (!file_) return 0.0;
    const double t = ov_time_total(&file_->vf, -1);
    // libvorbisfile returns a negative code for an unseekable stream, which becomes 0 here.
    return t > 0.0 ? t : 0.0;
}

std::vector<std::string> OggStream::comments() const {
    std::vector<std::string> out;
    if (!file_) return out;
    const vorbis_comment* vc = ov_comment(&file_->vf, -1);
    if (vc == nullptr) return out;
    for (int i = 0; i < vc->comments; ++i) {
        if (vc->user_comments[i] == nullptr || vc->comment_lengths[i] < 0) continue;
        // The stored length is used, so a comment containing a zero byte is not cut short.
        out.emplace_back(vc->user_comments[i], static_cast<std::size_t>(vc->comment_lengths[i]));
    }
    return out;
}

int64_t OggStream::total_frames() const {
    if (!file_) return 0;
    const ogg_int64_t n = ov_pcm_total(&file_->vf, -1);
    return n > 0 ? static_cast<int64_t>(n) : 0;
}

std::optional<LoopMark> OggStream::loop_mark() const { return loop_mark_of(comments(), total_frames()); }

// Needs an open file and a set loop; read() calls it only then. The seek is exact to the sample,
// so the loop resumes on its first frame. An unseekable stream fails here.
bool OggStream::seek_to_loop_start() {
    const int rc = ov_pcm_seek(&file_->vf, static_cast<ogg_int64_t>(loop_->start));
    if (rc != 0) {
        failed_ = true;
        error_ = "cannot go back to the loop start: " + ov_reason(rc);
        return false;
    }
    return true;
}

bool OggStream::open(const std::filesystem::path& path) {
    close();
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (f == nullptr) {
        failed_ = true;
        error_ = "cannot open " + path.string();
        return false;
    }
    auto file = std::make_unique<File>();
    const int rc = ov_open_callbacks(f, &file->vf, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (rc < 0) {
        std::fclose(f);  // ov_open leaves the FILE to us when it fails
        failed_ = true;
        error_ = path.string() + ": " + ov_reason(rc);
        return false;
    }
    // From here on File owns the FILE, so the early return below closes it too.
    file->open = true;
    const vorbis_info* info = ov_info(&file->vf, -1);
    if (info == nullptr || info->channels < 1 || info->channels > MAX_CHANNELS || info->rate < 1 || info->rate > MAX_RATE) {
        failed_ = true;
        error_ = path.string() + ": unsupported channels or rate";
        return false;
    }
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    // Stored only once every check has passed, so a refused file leaves file_ empty.
    file_ = std::move(file);
    return true;
}

// May return fewer frames than asked for. A failure partway still returns the frames already
// written, so failed() has to be checked even after a nonzero result.
std::size_t OggStream::read(float* out, std::size_t frames) {
    if (!is_open() || at_end_ || failed_) return 0;
    std::size_t done = 0;
    // A loop whose start gives no frame ends instead of turning in place.
    bool just_sought = false;
    while (done < frames) {
        float** pcm = nullptr;
        int section = 0;
        std::size_t room = std::min<std::size_t>(frames - done, 4096);
        if (loop_) {
            const ogg_int64_t at = ov_pcm_tell(&file_->vf);
            if (at >= loop_->end && !just_sought) {
                if (!seek_to_loop_start()) break;
                just_sought = true;
                continue;
            }
            // Stops the request exactly at the loop end: at frame 69900 with the end at 70000, at
            // most 100 frames are asked for, and the next pass seeks back.
            if (at >= 0 && at < loop_->end) room = std::min<std::size_t>(room, static_cast<std::size_t>(loop_->end - at));
        }
        const int want = static_cast<int>(room);
        // The decoder owns the buffers behind pcm, one array per channel, and reuses them, so the
        // samples are copied out before the next call.
        const long got = ov_read_float(&file_->vf, &pcm, want, &section);
        if (got == OV_HOLE) continue;  // a damaged page was skipped; go on with the next
        if (got < 0) {
            failed_ = true;
            error_ = ov_reason(static_cast<int>(got));
            break;
        }
        if (got == 0) {
            // The data can run out before the marked end; the loop turns here as well, unless the
            // last seek gave no frame.
            if (loop_ && !just_sought) {
                if (!seek_to_loop_start()) break;
                just_sought = true;
                continue;
            }
            at_end_ = true;
            break;
        }
        // Frames arrived since the last seek, so the next turn of the loop is allowed.
        just_sought = false;
        // A chained stream may change its layout; only the opening one is played.
        const vorbis_info* info = ov_info(&file_->vf, -1);
        // The caller's buffer is sized for channels_, and the copy below reads that many arrays
        // from pcm.
        if (info == nullptr || info->channels != channels_) {
            failed_ = true;
            error_ = "channel count changes inside the stream";
            break;
        }
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < channels_; ++c) {
                const float v = pcm[c][i];
                // Interleaves by frame: in stereo with done = 10, i = 2 and c = 1, the sample goes
                // to 12 x 2 + 1 = 25. The finite test is needed because clamp would let a NaN
                // through.
                out[(done + static_cast<std::size_t>(i)) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] =
                    std::isfinite(v) ? std::clamp(v, -1.0F, 1.0F) : 0.0F;
            }
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Sets no loop, so a marked file is still read once to its end. A file longer than the limit is
// cut without an error, while a decoding failure discards everything read so far.
std::optional<Clip> decode_ogg_file(const std::filesystem::path& path, double max_seconds, std::string* error) {
    OggStream stream;
    if (!stream.open(path)) {
        if (error != nullptr) *error = stream.error();
        return std::nullopt;
    }
    Clip clip;
    clip.rate = stream.rate();
    clip.channels = stream.channels();
    // max_seconds must not be negative. At 44100 Hz the default of 120 seconds allows 5292000
    // frames.
    const auto limit = static_cast<std::size_t>(max_seconds * stream.rate());
    std::vector<float> chunk(4096 * static_cast<std::size_t>(stream.channels()));
    std::size_t frames = 0;
    while (frames < limit) {
        const std::size_t got = stream.read(chunk.data(), std::min<std::size_t>(4096, limit - frames));
        if (got == 0) break;
        for (std::size_t i = 0; i < got * static_cast<std::size_t>(stream.channels()); ++i) {
            // read() keeps samples in [-1, 1], so the product stays within -32767 to 32767 and
            // fits; the fraction is dropped.
            clip.samples.push_back(static_cast<int16_t>(chunk[i] * 32767.0F));
        }
        frames += got;
    }
    if (stream.failed()) {
        if (error != nullptr) *error = path.string() + ": " + stream.error();
        return std::nullopt;
    }
    return clip;
}

}  // namespace qv::audio
