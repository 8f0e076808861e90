#include "audio/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::audio {
namespace {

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

}  // namespace

struct OggStream::File {
    OggVorbis_File vf{};
    bool open = false;
    ~File() {
        if (open) ov_clear(&vf);  // also closes the FILE
    }
};

OggStream::OggStream() = default;
OggStream::~OggStream() = default;

bool OggStream::is_open() const { return file_ && file_->open; }

void OggStream::close() {
    file_.reset();
    rate_ = 0;
    channels_ = 0;
    at_end_ = false;
    failed_ = false;
    error_.clear();
}

double OggStream::length_seconds() const {
    if (!file_) return 0.0;
    const double t = ov_time_total(&file_->vf, -1);
    return t > 0.0 ? t : 0.0;
}

std::vector<std::string> OggStream::comments() const {
    std::vector<std::string> out;
    if (!file_) return out;
    const vorbis_comment* vc = ov_comment(&file_->vf, -1);
    if (vc == nullptr) return out;
    for (int i = 0; i < vc->comments; ++i) {
        if (vc->user_comments[i] == nullptr || vc->comment_lengths[i] < 0) continue;
        out.emplace_back(vc->user_comments[i], static_cast<std::size_t>(vc->comment_lengths[i]));
    }
    return out;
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
    file->open = true;
    const vorbis_info* info = ov_info(&file->vf, -1);
    if (info == nullptr || info->channels < 1 || info->channels > MAX_CHANNELS || info->rate < 1 || info->rate > MAX_RATE) {
        failed_ = true;
        error_ = path.string() + ": unsupported channels or rate";
        return false;
    }
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    file_ = std::move(file);
    return true;
}

std::size_t OggStream::read(float* out, std::size_t frames) {
    if (!is_open() || at_end_ || failed_) return 0;
    std::size_t done = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int section = 0;
        const int want = static_cast<int>(std::min<std::size_t>(frames - done, 4096));
        const long got = ov_read_float(&file_->vf, &pcm, want, &section);
        if (got == OV_HOLE) continue;  // a damaged page was skipped; go on with the next
        if (got < 0) {
            failed_ = true;
            error_ = ov_reason(static_cast<int>(got));
            break;
        }
        if (got == 0) {
            at_end_ = true;
            break;
        }
        // A chained stream may change its layout; only the opening one is played.
        const vorbis_info* info = ov_info(&file_->vf, -1);
        if (info == nullptr || info->channels != channels_) {
            failed_ = true;
            error_ = "channel count changes inside the stream";
            break;
        }
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < channels_; ++c) {
                const float v = pcm[c][i];
                out[(done + static_cast<std::size_t>(i)) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] =
                    std::isfinite(v) ? std::clamp(v, -1.0F, 1.0F) : 0.0F;
            }
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<Clip> decode_ogg_file(const std::filesystem::path& path, double max_seconds, std::string* error) {
    OggStream stream;
    if (!stream.open(path)) {
        if (error != nullptr) *error = stream.error();
        return std::nullopt;
    }
    Clip clip;
    clip.rate = stream.rate();
    clip.channels = stream.channels();
    const auto limit = static_cast<std::size_t>(max_seconds * stream.rate());
    std::vector<float> chunk(4096 * static_cast<std::size_t>(stream.channels()));
    std::size_t frames = 0;
    while (frames < limit) {
        const std::size_t got = stream.read(chunk.data(), std::min<std::size_t>(4096, limit - frames));
        if (got == 0) break;
        for (std::size_t i = 0; i < got * static_cast<std::size_t>(stream.channels()); ++i) {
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
