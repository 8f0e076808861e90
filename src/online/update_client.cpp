/*
 * Checks a server for a newer version, downloads the package and hands it to a helper process that
 * is started before the program quits. A check fetches the manifest, then its signature, and
 * classify_manifest() decides on both; only an accepted manifest lets update_now() stream the
 * package into a part file, which on_package() verifies and renames. state_ is what the labels
 * show, mode_ tells which answer is awaited, and generation_ makes answers to superseded requests
 * fall away. Fields have to be final before state_changed() is emitted, since directly connected
 * receivers run inside the emit.
 */
#include "online/update_client.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "online/release_check.h"
#include "platform/marker_file.h"
#include "platform/process.h"
#include "platform/restart.h"
#include "sim/bounded_json.h"

namespace qv::online {

namespace fs = std::filesystem;
using J = nlohmann::json;

namespace {

// The public half of the release signing key. Its private half never leaves
// the release machine; a manifest it did not sign is never offered.
constexpr const char* RELEASE_KEY_PEM =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA/LL/H/ee1/HxaNKCRbKB\n"
    "Pv/LoXPZjhQ8+LJcJTenH/nWXS0bUElcZoP/apqjaSB37Gyry536HK2MpGLDaYAY\n"
    "dPC8QiTDa1spmnOQH6hjJksJpnk2joZjr5QuhWcghujr9RzihcPfLPmCMRU7S53W\n"
    "gZiOLbd0gWfNfa0fOIvVkMWmo1RK5QGL6UcQxidcdIEIP6oRCfJ7ELFjbJqXSS6I\n"
    "7srXnuHsrZF8+xcjj+rd8+44u6fd9naDUJPmAg8jfg7rRA98/6kouzsj456qraNF\n"
    "ux3Muzg4EK3yBTHrWUE5C3xOEzJAEW404kdSJ3vB8JDwIEaJB4FMOdJSjnI8RGAY\n"
    "swIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

// A 2048-bit RSA signature has 256 bytes, which is 344 characters of Base64, so the limit leaves
// room for longer keys and line ends.
constexpr int64_t SIGNATURE_MAX_BYTES = 4096;

// Two to four runs of decimal digits separated by single points.
bool split_version(const std::string& v, std::vector<std::string>& parts) {
    parts.clear();
    std::string cur;
    for (char c : v) {
        if (c == '.') {
            // Catches a leading or doubled point, as in ".1" or "1..2"; a trailing one is caught
            // after the loop, where cur is empty again.
            if (cur.empty()) return false;
            parts.push_back(cur);
            cur.clear();
        } else if (c >= '0' && c <= '9') {
            cur.push_back(c);
        } else {
            return false;
        }
    }
    if (cur.empty()) return false;
    parts.push_back(cur);
    // "1.4.2" gives three parts and passes, while "7" and "1.2.3.4.5" are refused for their count.
    return parts.size() >= 2 && parts.size() <= 4;
}

// Compares two digit runs as whole numbers of any length.
int compare_digits(std::string a, std::string b) {
    auto strip = [](std::string& s) {
        // Without leading zeros "007" equals "7"; a run of zeros only becomes empty, so "0" and
        // "000" are equal too.
        const size_t nz = s.find_first_not_of('0');
        s = nz == std::string::npos ? std::string() : s.substr(nz);
    };
    strip(a);
    strip(b);
    // The longer run is the larger number, so "10" beats "9", which a plain text comparison would
    // reverse. Nothing is converted to an integer, so nothing can overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Upper-case digits are refused because on_package() compares the manifest's digest as text with
// the lower-case one of sha256_file_hex().
bool lower_hex(const std::string& s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

size_t code_points(const std::string& s) {
    // Skips UTF-8 continuation bytes (binary 10xxxxxx), so "é" with its two bytes counts once.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

QString fill(const char* tmpl, const std::string& value) {
    return QString::fromUtf8(tmpl).arg(QString::fromStdString(value));
}

}  // namespace

const char* UpdateClient::release_key_pem() { return RELEASE_KEY_PEM; }

UpdateClient::UpdateClient(QObject* parent) : UpdateClient(Setup{}, parent) {}

UpdateClient::UpdateClient(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    while (!setup_.server_url.empty() && setup_.server_url.back() == '/') setup_.server_url.pop_back();
    if (setup_.public_key_pem.empty()) setup_.public_key_pem = RELEASE_KEY_PEM;
    // From here on now and pid can be called without a null test, as start_helper() does.
    if (!setup_.now) setup_.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    if (!setup_.pid) setup_.pid = [] { return platform::current_pid(); };
    // A transport passed in through the setup is used as it is; an own one is made only with the
    // network on. The two own transports differ in their deadline, one for the manifest and
    // signature, the other for the package.
    if (setup_.network && !setup_.manifest_transport) {
        online::QtHttpTransport::Options o;
        o.deadline = std::chrono::seconds(MANIFEST_TIMEOUT_SECONDS);
        o.extra_ca_pem = setup_.extra_ca_pem;
        own_manifest_ = std::make_unique<online::QtHttpTransport>(o);
        setup_.manifest_transport = own_manifest_.get();
    }
    if (setup_.network && !setup_.package_transport) {
        online::QtHttpTransport::Options o;
        o.deadline = std::chrono::seconds(DOWNLOAD_TIMEOUT_SECONDS);
        o.extra_ca_pem = setup_.extra_ca_pem;
        own_package_ = std::make_unique<online::QtHttpTransport>(o);
        setup_.package_transport = own_package_.get();
    }
}

UpdateClient::~UpdateClient() = default;

#ifndef QV_GAME_VERSION
#define QV_GAME_VERSION ""
#endif

std::string UpdateClient::build_version() { return QV_GAME_VERSION; }

// A build without a version counts as 0.0.0, so a manifest version with any non-zero part is
// newer.
std::string UpdateClient::current_version() const { return setup_.version.empty() ? "0.0.0" : setup_.version; }

std::string UpdateClient::available_version() const {
    if (!is_update_available() || !manifest_.contains("version") || !manifest_["version"].is_string()) return {};
    return manifest_["version"].get<std::string>();
}

std::string UpdateClient::anzeige(const std::string& version) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Only the third part of the version is shown: "1.4.27" gives Build 27, and "1.4" gives Build
    // 0.
    return std::string(PUBLIC_VERSION) + " · Build " + (parts.size() >= 3 ? parts[2] : std::string("0"));
}

int UpdateClient::compare_versions(const std::string& left, const std::string& right) {
    std::vector<std::string> l, r;
    // 2 means not comparable and lies outside the usual -1, 0 and 1, so a caller must test for it
    // before reading the result as an order.
    if (!split_version(left, l) || !split_version(right, r)) return 2;
    for (size_t i = 0; i < 4; ++i) {
        const int c = compare_digits(i < l.size() ? l[i] : "0", i < r.size() ? r[i] : "0");
        if (c != 0) return c;
    }
    return 0;
}

bool UpdateClient::address_allowed(const std::string& address, bool debug_addresses) {
    // Parsed, never compared by prefix: "http://127.0.0.1:1@evil.example/"
    // has the host evil.example.
    if (address.empty() || address.size() > 2048) return false;
    // Spaces and control characters are refused in the raw text, before the URL parser can
    // interpret them.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return debug_addresses && url.scheme() == QLatin1String("http") && url.port() > 0 &&
           (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost")) &&
           address.rfind("http://" + url.host().toStdString() + ":", 0) == 0;
}

UpdateClient::Classified UpdateClient::classify_manifest(bool transport_ok, int status, const std::string& body,
                                                         const std::string& running_version, bool debug_addresses,
                                                         const std::string& sim_version, const std::string& signature,
                                                         const std::string& public_pem) {
    Classified out;
    out.record = J::object();
    if (!transport_ok || status != 200) {
        out.status = "offline";
        out.record["status"] = "offline";
        return out;
    }
    // Every early return from here on reports "invalid"; only the end of the function replaces it.
    out.status = "invalid";
    out.record["status"] = "invalid";
    if (body.size() > static_cast<size_t>(MAX_MANIFEST_BYTES)) return out;
    // The signature covers the raw bytes, so it is checked before parsing, and a manifest that was
    // merely reformatted fails here.
    if (!online::signature_valid(public_pem, body, signature)) return out;
    const J m = sim::parse_bounded_or_discarded<J>(body);
    if (!m.is_object()) return out;
    for (const char* key : {"version", "build_commit", "sim_version", "url", "installer_url", "sha256", "notes"})
        if (!m.contains(key) || !m[key].is_string()) return out;
    if (!m.contains("size") || !m["size"].is_number()) return out;
    const J& size = m["size"];
    int64_t whole = 0;
    // A size written as 5e3 arrives as a floating-point number and is taken as 5000, while 5000.5
    // is refused. The range is tested before the cast, as converting a double that does not fit is
    // undefined.
    if (size.is_number_float()) {
        const double d = size.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > double(MAX_PACKAGE_BYTES)) return out;
        whole = static_cast<int64_t>(d);
    } else if (size.is_number_unsigned()) {
        // Compared while still unsigned, so that a value above the int64_t range cannot turn
        // negative in the cast.
        if (size.get<uint64_t>() > uint64_t(MAX_PACKAGE_BYTES)) return out;
        whole = static_cast<int64_t>(size.get<uint64_t>());
    } else {
        // The parser stores non-negative integers as unsigned, so a negative size lands here and
        // fails the range test that follows.
        whole = size.get<int64_t>();
    }
    if (whole < 1 || whole > MAX_PACKAGE_BYTES) return out;
    const std::string version = m["version"].get<std::string>();
    const int cmp = compare_versions(version, running_version);
    if (cmp == 2) return out;
    if (!lower_hex(m["build_commit"].get<std::string>(), 7, 64)) return out;
    if (!lower_hex(m["sim_version"].get<std::string>(), 8, 64)) return out;
    if (!lower_hex(m["sha256"].get<std::string>(), 64, 64)) return out;
    if (code_points(m["notes"].get<std::string>()) > 2000) return out;
    if (!address_allowed(m["url"].get<std::string>(), debug_addresses)) return out;
    if (!address_allowed(m["installer_url"].get<std::string>(), debug_addresses)) return out;
    // An equal version with another sim_version is offered too, unless the running sim_version is
    // unknown. An older version is not offered, whatever its sim_version.
    const bool newer = cmp == 1 || (cmp == 0 && !sim_version.empty() && m["sim_version"].get<std::string>() != sim_version);
    out.status = newer ? "available" : "current";
    out.record = m;
    // Replaces a size such as 5e3 by the integer 5000, because update_now() accepts only an
    // integer.
    out.record["size"] = whole;
    out.record["status"] = out.status;
    return out;
}

std::vector<std::string> UpdateClient::helper_arguments(const std::string& helper, const std::string& package,
                                                        const std::string& install_dir, const std::string& exe_name,
                                                        int64_t pid, const std::string& health_file,
                                                        const std::string& sha256) {
    // PowerShell passes everything after -File and its path on to the script, so its own options
    // have to come first.
    return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", helper, "-Package", package,
            "-InstallDir", install_dir, "-ExeName", exe_name, "-GamePid", std::to_string(pid),
            "-HealthFile", health_file, "-ExpectedSha256", sha256};
}

std::optional<fs::path> UpdateClient::health_marker_target(const std::string& given, const fs::path& updates_dir) {
    if (given.empty()) return std::nullopt;
    std::string slashed = given;
#ifdef _WIN32
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
#endif
    std::error_code ec;
    // Links are resolved on both sides: a link inside the folder that points
    // out of it leads out of it.
    const fs::path dir = fs::weakly_canonical(fs::absolute(updates_dir, ec), ec);
    if (ec || dir.empty()) return std::nullopt;
    // weakly_canonical() accepts a path whose last parts do not exist, which matters because the
    // marker is usually still to be written.
    const fs::path target = fs::weakly_canonical(fs::absolute(fs::path(slashed), ec), ec);
    if (ec || target.empty()) return std::nullopt;
    auto same = [](const fs::path& a, const fs::path& b) {
#ifdef _WIN32
        // Windows paths ignore case, so both sides are lower-cased before they are compared.
        std::wstring x = a.wstring(), y = b.wstring();
        std::transform(x.begin(), x.end(), x.begin(), ::towlower);
        std::transform(y.begin(), y.end(), y.begin(), ::towlower);
        return x == y;
#else
        return a == b;
#endif
    };
    // The marker must lie directly in the updates folder: a subfolder is refused, and so is a path
    // that climbs out through "..".
    if (!same(target.parent_path(), dir)) return std::nullopt;
    const std::string name = target.filename().string();
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".ok") != 0) return std::nullopt;
    return target;
}

bool UpdateClient::write_health_marker(const std::vector<std::string>& user_args) {
    for (const std::string& a : user_args) {
        if (a.rfind(HEALTH_ARG, 0) != 0) continue;
        const auto target = health_marker_target(a.substr(std::string(HEALTH_ARG).size()), updates_dir());
        // The first argument with the prefix decides; if its target is refused, later ones are not
        // tried.
        return target && platform::write_marker_no_follow(*target, "ok");
    }
    return false;
}

void UpdateClient::set_state_emit(State s) {
    state_ = s;
    Q_EMIT state_changed();
}

bool UpdateClient::check_for_updates(bool) {
    // A check may start while an update is on offer, but not during another check or a download,
    // whose answers its new generation would discard.
    if (state_ == State::checking || state_ == State::downloading) return false;
    if (!setup_.network || !setup_.manifest_transport) return false;
    ++checks_;
    const int gen = ++generation_;
    mode_ = Mode::manifest;
    set_state_emit(State::checking);
    online::HttpRequest r;
    r.method = "GET";
    r.url = setup_.server_url + MANIFEST_PATH;
    r.max_answer_bytes = MAX_MANIFEST_BYTES;
    // The lambda keeps its own generation number, so an answer that arrives after a newer request
    // has begun is ignored.
    const bool started = setup_.manifest_transport->start(r, [this, gen](online::HttpAnswer a) {
        if (gen == generation_) on_manifest(std::move(a));
    });
    if (!started) {
        mode_ = Mode::none;
        set_state_emit(State::idle);
        return false;
    }
    return true;
}

void UpdateClient::on_manifest(online::HttpAnswer a) {
    // mode_ is still Mode::manifest here, which on_signature() reads as no manifest having
    // arrived.
    if (!a.answered || a.status != 200) {
        on_signature(std::move(a));  // classified as offline
        return;
    }
    // Kept byte for byte, since the signature is checked against exactly this text.
    pending_manifest_ = std::move(a.body);
    mode_ = Mode::signature;
    // No new number is drawn: both requests belong to one check and are superseded together.
    const int gen = generation_;
    online::HttpRequest r;
    r.method = "GET";
    r.url = setup_.server_url + SIGNATURE_PATH;
    r.max_answer_bytes = SIGNATURE_MAX_BYTES;
    const bool started = setup_.manifest_transport->start(r, [this, gen](online::HttpAnswer s) {
        if (gen == generation_) on_signature(std::move(s));
    });
    if (!started) {
        online::HttpAnswer none;
        on_signature(std::move(none));
    }
}

void UpdateClient::on_signature(online::HttpAnswer sig) {
    // A manifest without its signature is not one: a missing or failed
    // signature request classifies as "invalid" (the manifest arrived).
    const bool manifest_arrived = mode_ == Mode::signature;
    std::string signature;
    if (manifest_arrived && sig.answered && sig.status == 200) signature = sig.body;
    // A signature file often ends in a line break, which is not part of the Base64 text.
    while (!signature.empty() && (signature.back() == '\n' || signature.back() == '\r' || signature.back() == ' '))
        signature.pop_back();
    const Classified c = classify_manifest(manifest_arrived, manifest_arrived ? 200 : sig.status,
                                           manifest_arrived ? pending_manifest_ : std::string(), current_version(),
                                           setup_.debug_build, setup_.sim_version, signature, setup_.public_key_pem);
    pending_manifest_.clear();
    mode_ = Mode::none;
    if (c.status == "available") {
        manifest_ = c.record;
        set_state_emit(State::available);
        return;
    }
    manifest_ = J::object();
    // Offline and invalid both end in idle, and the earlier offer has been cleared.
    set_state_emit(c.status == "current" ? State::current : State::idle);
}

bool UpdateClient::update_now() {
    if (state_ != State::available || !setup_.windows || !setup_.package_transport) return false;
    // Only a classified manifest can be downloaded (an offer made for a
    // picture has no package).
    if (!manifest_.contains("size") || !manifest_["size"].is_number_integer() || !manifest_.contains("url") ||
        !manifest_["url"].is_string() || !manifest_.contains("sha256") || !manifest_["sha256"].is_string())
        return false;
    std::error_code ec;
    fs::create_directories(updates_dir(), ec);
    if (ec || !fs::is_directory(updates_dir(), ec)) {
        set_state_emit(State::failed);
        return false;
    }
    const fs::path part = updates_dir() / PART_FILE;
    // The error is ignored, since usually no part file is left over.
    fs::remove(part, ec);
    ++generation_;  // whatever was in flight is dropped
    // A failed fopen() leaves part_ null; the start below is then skipped and the download fails
    // in the ordinary way.
    part_.reset(std::fopen(part.string().c_str(), "wb"));
    const int64_t size = manifest_["size"].get<int64_t>();
    mode_ = Mode::package;
    set_state_emit(State::downloading);
    online::HttpRequest r;
    r.method = "GET";
    r.url = manifest_["url"].get<std::string>();
    // A download that grows past the announced size is cut off there.
    r.max_answer_bytes = size;
    // A short write, as on a full disk, is reported to the transport by returning false.
    r.sink = [this](std::string_view chunk) {
        return part_ && std::fwrite(chunk.data(), 1, chunk.size(), part_.get()) == chunk.size();
    };
    const int gen = generation_;
    const bool started = part_ && setup_.package_transport->start(r, [this, gen](online::HttpAnswer a) {
        if (gen == generation_) on_package(std::move(a));
    });
    if (!started) {
        fail_download();
        return false;
    }
    return true;
}

void UpdateClient::fail_download() {
    // Closed before the removal, because Windows does not delete a file that is still open this
    // way.
    part_.reset();
    std::error_code ec;
    fs::remove(updates_dir() / PART_FILE, ec);
    mode_ = Mode::none;
    set_state_emit(State::failed);
}

void UpdateClient::on_package(online::HttpAnswer a) {
    // Buffered bytes reach the disk only now, so a late write error shows up here. The file is
    // then closed before its length and digest are taken.
    const bool flushed = part_ && std::fflush(part_.get()) == 0;
    part_.reset();
    const fs::path part = updates_dir() / PART_FILE;
    std::error_code ec;
    const auto length = fs::file_size(part, ec);
    const int64_t size = manifest_["size"].get<int64_t>();
    // The digest comes last, so a file of the wrong length is never hashed. An unreadable file
    // gives "", which cannot equal the 64 digits classify_manifest() demanded.
    if (!flushed || !a.answered || a.status != 200 || ec || static_cast<int64_t>(length) != size ||
        online::sha256_file_hex(part) != manifest_["sha256"].get<std::string>()) {
        fail_download();
        return;
    }
    const fs::path package = updates_dir() / PACKAGE_FILE;
    fs::remove(package, ec);
    // The package name is given only after the checks, so a partial download never carries it.
    // rename() also resets ec, so the test below sees its result and not that of the removal.
    fs::rename(part, package, ec);
    mode_ = Mode::none;
    // If the helper does not start, the package is deleted again. On success state_ stays
    // State::downloading, which blocks another check until the program ends.
    if (ec || !start_helper()) {
        fs::remove(package, ec);
        set_state_emit(State::failed);
        return;
    }
    if (setup_.quit) setup_.quit();
}

bool UpdateClient::start_helper() {
    // Absolute paths are used because the helper is another process and should not depend on this
    // one's working directory.
    const fs::path exe = fs::absolute(setup_.executable);
    const fs::path helper = exe.parent_path() / HELPER;
    std::error_code ec;
    if (!fs::is_regular_file(helper, ec)) return false;
    // With a clock value of 1000 the file is "update-health-1000.ok", directly in the updates
    // folder, as health_marker_target() demands. A leftover of the same name is removed, so it
    // cannot pass for a new marker.
    const fs::path health = fs::absolute(updates_dir()) / ("update-health-" + std::to_string(setup_.now()) + ".ok");
    fs::remove(health, ec);
    const std::vector<std::string> args =
        helper_arguments(helper.string(), (fs::absolute(updates_dir()) / PACKAGE_FILE).string(),
                         exe.parent_path().string(), exe.filename().string(), setup_.pid(), health.string(),
                         manifest_["sha256"].get<std::string>());
    int64_t pid = 0;
    // A starter from the setup takes the place of PowerShell and gets the same arguments; either
    // way a process id above 0 counts as success.
    if (setup_.start_helper) {
        pid = setup_.start_helper(args);
    } else {
        // The helper gets this process's environment without the launcher's
        // access token.
        pid = platform::start_detached("powershell.exe", args, platform::current_environment_without_launcher());
    }
    return pid > 0;
}

std::string UpdateClient::website_url() const { return setup_.server_url + WEBSITE_PATH; }

void UpdateClient::open_website() {
    if (setup_.opener) setup_.opener(QString::fromStdString(website_url()));
}

void UpdateClient::set_ranking_update_required(bool on) {
    if (on == ranking_required_) return;
    ranking_required_ = on;
    Q_EMIT state_changed();
}

QString UpdateClient::status_label() const {
    // The first match wins: an offer goes before the ranking notice, and the notice goes before
    // the downloading text.
    if (ranking_required_ && !is_update_available()) return QStringLiteral("Please update to keep ranking");
    if (is_update_available()) return fill("Update available · v%1 — Update now", anzeige(available_version()));
    if (state_ == State::downloading) return QString::fromUtf8("Downloading update…");
    return {};
}

QString UpdateClient::settings_label() const {
    if (is_update_available()) return fill("Update available · v%1", anzeige(available_version()));
    return QStringLiteral("Check for updates");
}

QString UpdateClient::settings_value() const {
    if (is_update_available()) return QStringLiteral("Update now");
    if (state_ == State::checking) return QString::fromUtf8("Checking…");
    if (state_ == State::downloading) return QString::fromUtf8("Downloading…");
    // Every other state, a failed download included, shows the running version.
    return fill("v%1", anzeige(current_version()));
}

void UpdateClient::offer(const std::string& version) {
    manifest_ = J::object();
    // This record has no size, url or digest, so update_now() refuses it.
    if (!version.empty()) manifest_ = J{{"version", version}, {"status", "available"}};
    state_ = version.empty() ? State::current : State::available;
    // Emitted even if the state is unchanged, because the offered version may differ; set_state()
    // stays silent in that case.
    Q_EMIT state_changed();
}

void UpdateClient::set_state(State state) {
    if (state == state_) return;
    state_ = state;
    Q_EMIT state_changed();
}

}  // namespace qv::online
