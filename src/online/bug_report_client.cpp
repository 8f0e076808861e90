/*
 * Keeps a player's bug reports in a queue on disk and posts them to a server one at a time, oldest
 * first. submit builds a report and stores the queue before send may start on it. The answer
 * either removes the front report and sends the next, or sets wait_, which step counts down before
 * calling send again. in_flight_ is non-empty while a request runs and blocks a second one. The
 * constructor loads the stored queue and starts sending, so reports from an earlier run need no
 * new submit. The picture functions scale and encode screenshots and check image files before they
 * go into a report.
 */
#include "online/bug_report_client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "online/device_key.h"
#include "online/market_client.h"
#include "online/market_rules.h"
#include "platform/durable_file.h"
#include "platform/json_file.h"
#include "sim/base64.h"
#include "sim/sim_api.h"

namespace qv::online {

namespace fs = std::filesystem;
using OJ = nlohmann::ordered_json;

namespace {

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n\v\f";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

std::string lower(std::string s) {
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// True also when there was no such file, since removing a missing file is not an error.
bool remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    return !ec;
}

// Adds to the whole name instead of replacing the extension: a.json becomes a.json.bak. The result
// is in the same directory, so renames between siblings stay on one file system.
fs::path sibling(const fs::path& p, const char* ext) { return fs::path(p.string() + ext); }

}  // namespace

BugReportClient::BugReportClient(QObject* parent) : BugReportClient(Setup{}, parent) {}

BugReportClient::BugReportClient(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    setObjectName(NAME);
    while (!setup_.server_base.empty() && setup_.server_base.back() == '/') setup_.server_base.pop_back();
    if (setup_.server_base.empty()) setup_.server_base = RELEASE_SERVER_URL;
    if (setup_.user_dir.empty()) return;  // nothing to keep: the HUD tests' client
    device_id();
    read_queue();
    // A transport handed in through the setup stays the caller's; only one made here is owned,
    // through own_, with setup_.transport as a plain pointer to it.
    if (setup_.network && !setup_.transport) {
        QtHttpTransport::Options o;
        o.deadline = std::chrono::seconds(10);
        o.extra_ca_pem = setup_.extra_ca_pem;
        own_ = std::make_unique<QtHttpTransport>(o);
        setup_.transport = own_.get();
    }
    send();
}

BugReportClient::~BugReportClient() = default;

// The market's address is used only while the market is active and url_allowed accepts it once its
// trailing slashes are gone. In the other cases reports go to the release server.
std::string BugReportClient::server_base(const MarketClient* market, bool debug_build) {
    if (market && market->is_active()) {
        std::string url = market->server_url();
        while (!url.empty() && url.back() == '/') url.pop_back();
        if (!url.empty() && url_allowed(url, debug_build)) return url;
    }
    return RELEASE_SERVER_URL;
}

std::string BugReportClient::platform_name() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#else
    return "Other";
#endif
}

// Returns true once per client object. The flag is set even when there is no user directory to
// remove the hint file from.
bool BugReportClient::take_session_hint() {
    if (hint_taken_) return false;
    hint_taken_ = true;
    if (!setup_.user_dir.empty()) remove_quietly(setup_.user_dir / HINT_FILE);
    return true;
}

void BugReportClient::note_hint_pending() {
    if (hint_taken_ || setup_.user_dir.empty()) return;
    (void)platform::write_file_durably(setup_.user_dir / HINT_FILE, std::string(1, '\x01'));
}

// ---- Pictures

QImage BugReportClient::lanczos3(const QImage& src_any, int width, int height) {
    // Both passes below rely on exactly three bytes per pixel, so alpha and other layouts are
    // converted away first.
    const QImage src = src_any.convertToFormat(QImage::Format_RGB888);
    if (src.isNull() || width <= 0 || height <= 0) return {};
    constexpr double A = 3.0;
    auto kernel = [](double x) {
        x = std::fabs(x);
        // The formula would be 0 / 0 at the centre, where its limit is 1.
        if (x < 1e-9) return 1.0;
        if (x >= A) return 0.0;
        const double px = M_PI * x;
        return A * std::sin(px) * std::sin(px / A) / (px * px);
    };
    // Weights of one axis: for each output position, its first source index
    // and the normalised weights.
    struct Taps {
        std::vector<int> first;
        std::vector<int> count;
        std::vector<float> w;
        int span = 0;
    };
    auto taps_for = [&](int in, int out) {
        Taps t;
        const double scale = double(in) / out;
        // When shrinking, the kernel is stretched by the scale so that source pixels between the
        // output positions still count. From 1000 to 800 pixels the scale is 1.25, the support
        // 3.75 and the span 9. When enlarging, the support stays at 3.
        const double support = scale > 1 ? A * scale : A;
        const double stretch = scale > 1 ? scale : 1.0;
        t.span = int(std::ceil(support)) * 2 + 1;
        t.first.resize(out);
        t.count.resize(out);
        t.w.assign(size_t(out) * t.span, 0.f);
        for (int o = 0; o < out; ++o) {
            // Maps pixel centres, not corners: at scale 2 output pixel 0 lies at 0.5, midway
            // between source pixels 0 and 1.
            const double centre = (o + 0.5) * scale - 0.5;
            int lo = int(std::floor(centre - support)) + 1;
            int hi = int(std::floor(centre + support));
            // Taps outside the picture are cut off. At scale 1.25 the first output pixel has its
            // centre at 0.125 and would reach from -3 to 3; it keeps 0 to 3.
            lo = std::max(lo, 0);
            hi = std::min(hi, in - 1);
            double sum = 0;
            const int n = std::min(hi - lo + 1, t.span);
            // The sum is needed before the first weight is stored. Dividing by it makes the
            // weights add up to 1, so brightness holds even where taps were cut off at an edge.
            for (int k = 0; k < n; ++k) sum += kernel((lo + k - centre) / stretch);
            for (int k = 0; k < n; ++k)
                t.w[size_t(o) * t.span + k] = float(sum != 0 ? kernel((lo + k - centre) / stretch) / sum : 0);
            t.first[o] = lo;
            t.count[o] = n;
        }
        return t;
    };
    const int sw = src.width(), sh = src.height();
    const Taps tx = taps_for(sw, width), ty = taps_for(sh, height);
    // Horizontal pass into floats, then vertical pass into bytes.
    std::vector<float> mid(size_t(width) * sh * 3);
    // This pass keeps all source rows and leaves its results unrounded and unclamped, because the
    // kernel's negative lobes can push values outside 0 to 255 and the second pass still needs
    // them.
    for (int y = 0; y < sh; ++y) {
        const uchar* row = src.constScanLine(y);
        float* out = &mid[size_t(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0;
            const float* w = &tx.w[size_t(x) * tx.span];
            const uchar* p = row + size_t(tx.first[x]) * 3;
            for (int k = 0; k < tx.count[x]; ++k, p += 3) {
                r += w[k] * p[0];
                g += w[k] * p[1];
                b += w[k] * p[2];
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    QImage dst(width, height, QImage::Format_RGB888);
    std::vector<float> acc(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Each output row is the weighted sum of whole intermediate rows, so memory is read along
        // rows instead of down columns.
        std::fill(acc.begin(), acc.end(), 0.f);
        const float* w = &ty.w[size_t(y) * ty.span];
        for (int k = 0; k < ty.count[y]; ++k) {
            const float* in = &mid[size_t(ty.first[y] + k) * width * 3];
            const float wk = w[k];
            for (size_t i = 0; i < acc.size(); ++i) acc[i] += wk * in[i];
        }
        uchar* out = dst.scanLine(y);
        // Overshoot next to hard edges is cut here: -6.3 becomes 0 and 260 becomes 255.
        for (size_t i = 0; i < acc.size(); ++i) out[i] = uchar(std::clamp(std::lround(acc[i]), 0L, 255L));
    }
    return dst;
}

// Encodes the picture as PNG and, while that is too large, shrinks it to 0.8 of its size and tries
// again: 1920x1080, 1536x864, 1228x691 and so on. Returns empty when it still does not fit or
// cannot be encoded.
QByteArray BugReportClient::fitting_png(const QImage& image) {
    QImage pic = image.convertToFormat(QImage::Format_RGB888);
    if (pic.isNull()) return {};
    auto encode = [](const QImage& i) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        if (!i.save(&buf, "PNG")) return QByteArray();
        return bytes;
    };
    QByteArray png = encode(pic);
    // Shrinking ends as soon as either side is down to its minimum. A failed encode has size 0, so
    // it leaves the loop as well and is caught below.
    while (png.size() > MAX_IMAGE_BYTES && pic.width() > 320 && pic.height() > 180) {
        const int w = std::max(320, int(0.8 * pic.width()));
        const int h = std::max(180, int(0.8 * pic.height()));
        pic = lanczos3(pic, w, h);
        png = encode(pic);
    }
    if (png.isEmpty() || png.size() > MAX_IMAGE_BYTES) return {};
    return png;
}

// Returns at once; done gets the file's path later, or an empty string on failure. The timer is
// bound to this object, so if the client is destroyed first, done is not called.
void BugReportClient::capture_last_frame(std::function<QImage()> grab, std::function<void(const std::string&)> done) {
    // A timer of 0 runs after the pending paint of this frame.
    QTimer::singleShot(0, this, [this, grab = std::move(grab), done = std::move(done)] {
        const QImage img = grab ? grab() : QImage();
        if (img.isNull() || img.width() == 0 || img.height() == 0 || setup_.user_dir.empty()) {
            done("");
            return;
        }
        const QByteArray png = fitting_png(img);
        if (png.isEmpty()) {
            done("");
            return;
        }
        const fs::path file = setup_.user_dir / LAST_IMAGE;
        const auto r = platform::write_file_durably(file, std::string_view(png.constData(), size_t(png.size())));
        done(r.ok() ? file.string() : "");
    });
}

// ---- Reports

OJ BugReportClient::metadata_of(const sim::WorldSnapshot* world, const std::vector<sim::PartySnapshot>& party,
                                const std::string& version, const std::string& platform) {
    // Sums the levels of the party entries with a slot of 0 or more: levels 10 and 12 in slots 0
    // and 1 with a 30 in slot -1 give 22.
    int64_t level = 0;
    for (const auto& h : party)
        if (h.slot >= 0) level += h.level;
    const std::string league = world && !world->league_name.empty() ? world->league_name : "Unknown";
    const int64_t wave = world ? world->wave : 0;
    OJ m;
    m["version"] = version.empty() ? "unknown" : version;
    m["league"] = league + " · Wave " + std::to_string(wave);
    m["level"] = level;
    m["platform"] = platform.empty() ? platform_name() : platform;
    return m;
}

OJ BugReportClient::metadata() const {
    // Without a simulation the report still carries every field, with league "Unknown · Wave 0"
    // and level 0.
    if (!setup_.sim) return metadata_of(nullptr, {}, setup_.version, setup_.platform);
    const sim::WorldSnapshot world = setup_.sim->world();
    return metadata_of(&world, setup_.sim->party(), setup_.version, setup_.platform);
}

// The extension picks the type and the first bytes must agree with it, so a renamed file of
// another kind is refused. The size is checked before reading, to avoid loading a huge file, and
// again afterwards because the file may have changed in between.
std::optional<OJ> BugReportClient::image_payload(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size < 1 || size > uint64_t(MAX_IMAGE_BYTES)) return std::nullopt;
    const std::string ext = lower(path.extension().string());
    const char* mime = ext == ".png" ? "image/png"
                       : (ext == ".jpg" || ext == ".jpeg") ? "image/jpeg"
                       : ext == ".webp" ? "image/webp"
                                        : nullptr;
    if (!mime) return std::nullopt;
    const auto r = platform::read_whole_file(path, size_t(MAX_IMAGE_BYTES));
    if (!r.ok() || r.text.empty() || r.text.size() > size_t(MAX_IMAGE_BYTES)) return std::nullopt;
    const std::string& b = r.text;
    const std::string m = mime;
    bool ok = false;
    if (m == "image/png") ok = b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    if (m == "image/jpeg") ok = b.size() >= 3 && b.compare(0, 3, "\xff\xd8\xff") == 0;
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is skipped.
    if (m == "image/webp") ok = b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0;
    if (!ok) return std::nullopt;
    OJ p;
    p["mime"] = m;
    p["data"] = sim::base64_encode(b);
    return p;
}

// Counts UTF-8 code points by leaving out continuation bytes, which have the form 10xxxxxx. An "é"
// stored as two bytes counts as 1, so the text limit does not depend on the script.
int BugReportClient::text_length(const std::string& s) {
    return int(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string BugReportClient::device_id() {
    if (!device_id_.empty()) return device_id_;
    if (!setup_.user_dir.empty()) {
        const auto r = platform::read_whole_file(setup_.user_dir / DEVICE_FILE);
        if (r.ok()) {
            const std::string t = trim(r.text);
            // A stored id of any other length is ignored, and a new one is written over it.
            if (t.size() >= 16 && t.size() <= 128) return device_id_ = t;
        }
    }
    const std::string id = random_token() + random_token();
    // A file that cannot be written leaves a new id for each report.
    if (!setup_.user_dir.empty() && platform::write_file_synced(setup_.user_dir / DEVICE_FILE, id, platform::FileAccess::Owner).ok())
        device_id_ = id;
    return id;
}

// Returns the new report's local id, or an empty string when nothing was queued. An unusable
// screenshot is left out and the report goes on, but an unusable attachment refuses the whole
// report.
std::string BugReportClient::submit(const std::string& text_in, const std::string& screenshot_path,
                                    const std::string& attachment_path) {
    const std::string text = trim(text_in);
    if (text.empty() || text_length(text) > MAX_TEXT_LENGTH || queue_.size() >= size_t(MAX_QUEUE)) return {};
    if (setup_.user_dir.empty()) return {};
    // Starts as JSON null, so the key is present in the report even without a picture.
    OJ shot = nullptr;
    if (!screenshot_path.empty())
        if (auto p = image_payload(screenshot_path)) shot = *p;
    OJ attachment = nullptr;
    if (!attachment_path.empty()) {
        auto p = image_payload(attachment_path);
        if (!p) return {};
        attachment = *p;
    }
    const std::string local_id = random_token();
    if (local_id.empty()) return {};
    OJ report = metadata();
    report["local_id"] = local_id;
    report["device_id"] = device_id();
    report["text"] = text;
    report["screenshot"] = shot;
    report["attachment"] = attachment;
    queue_.push_back(std::move(report));
    if (!write_queue()) {
        // Taken out again so that the queue in memory matches the file; a report that could not be
        // stored is not sent either.
        queue_.pop_back();
        return {};
    }
    // Does nothing while another request runs; the report then waits for its turn in the queue.
    send();
    return local_id;
}

// Tries the queue file, then .bak, then .tmp, and takes the first that holds a JSON array. The
// siblings matter after a stop between the two renames in write_queue, when the queue file itself
// does not exist.
void BugReportClient::read_queue() {
    const fs::path q = setup_.user_dir / QUEUE_FILE;
    const fs::path tries[] = {q, sibling(q, ".bak"), sibling(q, ".tmp")};
    for (int i = 0; i < 3; ++i) {
        // Only the queue itself is set aside when damaged; its siblings are
        // leftovers of an interrupted write that the next write replaces.
        const platform::JsonFileRead<OJ> read = platform::read_json_file<OJ>(tries[i], MAX_QUEUE_FILE_BYTES, i == 0);
        if (!read.problem.empty()) qWarning("BugReportClient: %s", read.problem.c_str());
        if (!read.value || !read.value->is_array()) continue;
        for (const OJ& e : *read.value) {
            if (queue_.size() >= size_t(MAX_QUEUE)) break;
            if (e.is_object()) queue_.push_back(e);
        }
        // The queue came from a sibling, so it is written back under its proper name.
        if (i > 0) write_queue();
        return;
    }
}

// Writes the new queue to .tmp, moves the old file to .bak, then moves .tmp into place. In this
// order a complete queue exists under one of the three names at each moment, and read_queue looks
// for all of them.
bool BugReportClient::write_queue() {
    const fs::path q = setup_.user_dir / QUEUE_FILE;
    const fs::path tmp = sibling(q, ".tmp"), bak = sibling(q, ".bak");
    std::error_code ec;
    if (queue_.empty()) {
        // The siblings go before the queue file. Otherwise a stop in between could leave an old
        // copy that read_queue would bring back, and reports already dealt with would be sent
        // again.
        remove_quietly(bak);
        remove_quietly(tmp);
        fs::remove(q, ec);
        return !fs::exists(q, ec);
    }
    OJ all = OJ::array();
    for (const OJ& r : queue_) all.push_back(r);
    // Reports hold the player's texts and pictures.
    if (!platform::write_file_synced(tmp, all.dump(), platform::FileAccess::Owner).ok()) return false;
    remove_quietly(bak);
    if (fs::exists(q, ec)) {
        fs::rename(q, bak, ec);
        if (ec) return false;
    }
    if (platform::rename_replacing(tmp, q).ok()) {
        remove_quietly(bak);
        return true;
    }
    // The new file could not take its place, so the previous queue gets its name back.
    if (fs::exists(bak, ec)) fs::rename(bak, q, ec);
    return false;
}

// Starts a request for the front report, or does nothing if one is running, the queue is empty or
// the network is off. Callers can therefore call it at any time.
void BugReportClient::send() {
    if (!setup_.network || !setup_.transport || !in_flight_.empty() || queue_.empty()) return;
    // A negative wait_ means that no retry is pending, and step then leaves it alone.
    wait_ = -1;
    const OJ& report = queue_.front();
    const std::string id = report.value("local_id", std::string());
    HttpRequest r;
    r.method = "POST";
    r.url = setup_.server_base + REPORT_PATH;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = report.dump();
    // An entry without a local id is marked "-", because an empty in_flight_ means idle. This is
    // set before start, since the callback clears it and may not be overtaken by a later
    // assignment.
    in_flight_ = id.empty() ? std::string("-") : id;
    const bool started = setup_.transport->start(r, [this, id](HttpAnswer a) {
        // Cleared first, or the send calls below would return without doing anything.
        in_flight_.clear();
        auto drop = [this, &id] {
            // The front is removed only if it is still the report this answer belongs to.
            if (!queue_.empty() && queue_.front().value("local_id", std::string()) == id) {
                queue_.erase(queue_.begin());
                write_queue();
            }
        };
        const QString qid = QString::fromStdString(id);
        auto tr = [](const char* t) { return QCoreApplication::translate("qv", t); };
        if (a.answered && a.status >= 200 && a.status <= 299) {
            drop();
            Q_EMIT report_finished(qid, true, tr("Report sent. Thank you."));
            send();
        } else if (a.answered && (a.status == 400 || a.status == 413 || a.status == 415 || a.status == 422)) {
            // These statuses reject the report itself. Sending it again would bring the same
            // answer and hold up the reports behind it, so it is dropped.
            drop();
            Q_EMIT report_finished(qid, false, tr("Report rejected. Please open a new report and try again."));
            send();
        } else {
            // No answer, or another status such as 500: the report stays at the front and step
            // tries it again. Calling send here would repeat the request without a pause.
            wait_ = RETRY_SECONDS;
            Q_EMIT report_finished(qid, false, tr("Saved locally. It will be sent when the server is available."));
        }
    });
    if (!started) {
        // The request did not start, so the mark is taken back and a retry is scheduled. No signal
        // is emitted on this path.
        in_flight_.clear();
        wait_ = RETRY_SECONDS;
    }
}

// Needs regular calls with the elapsed seconds. With 1.0 left and steps of 0.25 the fourth call
// sends.
void BugReportClient::step(double dt) {
    if (!in_flight_.empty() || queue_.empty() || wait_ < 0) return;
    wait_ -= dt;
    if (wait_ <= 0) {
        // Reset before sending, so one expired wait leads to one attempt; a failure sets a new
        // wait.
        wait_ = -1;
        send();
    }
}

}  // namespace qv::online
