// The bug-report client: what a submit takes or refuses, the image checks,
// the queue file with its siblings, the device id, sending with its retry,
// and the screenshot that shrinks until it fits.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <nlohmann/json.hpp>

#include "fake_transport.h"
#include "hostile_files.h"
#include "online/bug_report_client.h"
#include "sim/snapshot_records.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using OJ = nlohmann::ordered_json;
using qv::online::BugReportClient;
using release_test::FakeTransport;

std::string png_bytes(int w = 4, int h = 3) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b.toStdString();
}

const std::string JPEG = std::string("\xff\xd8\xff\xe0", 4) + "JFIF body";
const std::string WEBP = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);

struct Rig {
    qv::test::TempDir dir;
    FakeTransport net;
    std::unique_ptr<BugReportClient> client;

    explicit Rig(bool network = true) { make(network); }
    void make(bool network = true) {
        BugReportClient::Setup s;
        s.user_dir = dir.path();
        s.version = "1.2.3";
        s.platform = "Linux";
        s.server_base = "https://market.example/";
        s.network = network;
        s.transport = &net;
        client = std::make_unique<BugReportClient>(s);
    }
    fs::path file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    OJ queue_file(const char* suffix = "") const {
        std::ifstream in(dir.path() / (std::string(BugReportClient::QUEUE_FILE) + suffix));
        return OJ::parse(std::string((std::istreambuf_iterator<char>(in)), {}), nullptr, false);
    }
};

TEST(BugReportClient, TextLimits) {
    Rig rig(false);
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    std::string umlauts;
    for (int i = 0; i < 4000; ++i) umlauts += "ü";
    const Case cases[] = {
        {"blank", "   \n\t ", false},
        {"4001", std::string(4001, 'x'), false},
        {"4001 after trimming is still 4001", "  " + std::string(4001, 'x') + "  ", false},
        {"4000 with blanks around", "  " + std::string(4000, 'x') + "\n", true},
        {"4000 two-byte characters", umlauts, true},
    };
    for (const Case& c : cases) EXPECT_EQ(!rig.client->submit(c.text, "").empty(), c.taken) << c.name;
    EXPECT_EQ(rig.client->queue().back()["text"], umlauts);
    // Five wait: a sixth is refused.
    EXPECT_FALSE(rig.client->submit("three", "").empty());
    EXPECT_FALSE(rig.client->submit("four", "").empty());
    EXPECT_FALSE(rig.client->submit("five", "").empty());
    EXPECT_EQ(rig.client->pending_count(), 5);
    EXPECT_TRUE(rig.client->submit("six", "").empty());
}

TEST(BugReportClient, ReportShapeAndKeyOrder) {
    Rig rig(false);
    const fs::path shot = rig.file("shot.png", png_bytes());
    const std::string id = rig.client->submit(" It froze ", shot.string());
    ASSERT_EQ(id.size(), 32u);
    const OJ r = rig.client->queue().at(0);
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "league", "level", "platform", "local_id", "device_id", "text",
                                              "screenshot", "attachment"}));
    EXPECT_EQ(r["version"], "1.2.3");
    EXPECT_EQ(r["league"], "Unknown · Wave 0");
    EXPECT_EQ(r["local_id"], id);
    EXPECT_EQ(r["device_id"].get<std::string>().size(), 64u);
    EXPECT_EQ(r["text"], "It froze");
    EXPECT_EQ(r["screenshot"]["mime"], "image/png");
    EXPECT_TRUE(r["attachment"].is_null());
    // The file holds the same report in the same order.
    EXPECT_EQ(rig.queue_file().dump(), OJ::array({r}).dump());

    qv::sim::WorldSnapshot world;
    world.league_name = "Bamboo Road";
    world.wave = 7;
    std::vector<qv::sim::PartySnapshot> party(3);
    party[0].slot = 0;
    party[0].level = 12;
    party[1].slot = 1;
    party[1].level = 30;
    party[2].slot = -1;  // on the bench
    party[2].level = 99;
    const OJ m = BugReportClient::metadata_of(&world, party, "", "Windows");
    EXPECT_EQ(m.dump(), R"({"version":"unknown","league":"Bamboo Road · Wave 7","level":42,"platform":"Windows"})");
}

TEST(BugReportClient, ImageChecks) {
    Rig rig(false);
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        const char* mime;  // nullptr: refused
    };
    const std::string png = png_bytes();
    std::string max_png = png + std::string(BugReportClient::MAX_IMAGE_BYTES - png.size(), '\0');
    const Case cases[] = {
        {"png", "a.png", png, "image/png"},
        {"upper-case extension", "a.PNG", png, "image/png"},
        {"jpeg as .jpg", "a.jpg", JPEG, "image/jpeg"},
        {"jpeg as .jpeg", "a.jpeg", JPEG, "image/jpeg"},
        {"webp", "a.webp", WEBP, "image/webp"},
        {"exactly 2 MiB", "max.png", max_png, "image/png"},
        {"2 MiB + 1", "big.png", max_png + "x", nullptr},
        {"empty", "empty.png", "", nullptr},
        {"gif", "a.gif", "GIF89a....", nullptr},
        {"jpeg named .png", "fake.png", JPEG, nullptr},
        {"short webp", "s.webp", "RIFF\x10\0\0\0WEB", nullptr},
        {"no extension", "png", png, nullptr},
    };
    for (const Case& c : cases) {
        const auto p = BugReportClient::image_payload(rig.file(c.file, c.bytes));
        EXPECT_EQ(p.has_value(), c.mime != nullptr) << c.name;
        if (p && c.mime) {
            EXPECT_EQ((*p)["mime"], c.mime) << c.name;
        }
    }
    EXPECT_FALSE(BugReportClient::image_payload(rig.dir / "missing.png"));
    EXPECT_FALSE(BugReportClient::image_payload(rig.dir.path()));

    // A JPEG named ".png": no screenshot, but the report goes; as an
    // attachment it refuses the report.
    const fs::path fake = rig.file("fake.png", JPEG);
    EXPECT_FALSE(rig.client->submit("text", fake.string()).empty());
    EXPECT_TRUE(rig.client->queue().back()["screenshot"].is_null());
    EXPECT_TRUE(rig.client->submit("text", "", fake.string()).empty());
    EXPECT_EQ(rig.client->pending_count(), 1);
    const fs::path jpg = rig.file("real.jpg", JPEG);
    EXPECT_FALSE(rig.client->submit("text", "", jpg.string()).empty());
    EXPECT_EQ(rig.client->queue().back()["attachment"]["mime"], "image/jpeg");
}

TEST(BugReportClient, SendingAndItsAnswers) {
    struct Case {
        int status;
        bool dropped;
        bool success;
        const char* message;
    };
    const Case cases[] = {
        {200, true, true, "Report sent. Thank you."},
        {201, true, true, "Report sent. Thank you."},
        {413, true, false, "Report rejected. Please open a new report and try again."},
        {400, true, false, "Report rejected. Please open a new report and try again."},
        {422, true, false, "Report rejected. Please open a new report and try again."},
        {500, false, false, "Saved locally. It will be sent when the server is available."},
        {429, false, false, "Saved locally. It will be sent when the server is available."},
        {0, false, false, "Saved locally. It will be sent when the server is available."},
    };
    for (const Case& c : cases) {
        Rig rig;
        struct Finished {
            std::string id;
            bool ok;
            std::string message;
        };
        std::vector<Finished> spy;
        QObject::connect(rig.client.get(), &BugReportClient::report_finished,
                         [&spy](const QString& id, bool ok, const QString& m) {
                             spy.push_back({id.toStdString(), ok, m.toStdString()});
                         });
        const std::string a = rig.client->submit("first", "");
        const std::string b = rig.client->submit("second", "");
        ASSERT_EQ(rig.net.flights.size(), 1u) << c.status;  // one in flight
        const auto& r = rig.net.flights[0].request;
        EXPECT_EQ(r.url, "https://market.example/api/bug-report");
        EXPECT_EQ(r.headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
        EXPECT_EQ(r.body, rig.client->queue().front().dump());
        rig.net.answer(c.status);
        ASSERT_EQ(spy.size(), 1u) << c.status;
        EXPECT_EQ(spy[0].id, a);
        EXPECT_EQ(spy[0].ok, c.success) << c.status;
        EXPECT_EQ(spy[0].message, c.message) << c.status;
        if (c.dropped) {
            EXPECT_EQ(rig.client->pending_count(), 1) << c.status;
            ASSERT_EQ(rig.net.flights.size(), 1u) << c.status;  // the next goes at once
            EXPECT_EQ(OJ::parse(rig.net.flights[0].request.body)["local_id"], b);
            EXPECT_EQ(rig.queue_file().size(), 1u);
        } else {
            EXPECT_EQ(rig.client->pending_count(), 2) << c.status;
            EXPECT_TRUE(rig.net.flights.empty());
            rig.client->step(29.0);
            EXPECT_TRUE(rig.net.flights.empty());
            rig.client->step(1.5);
            ASSERT_EQ(rig.net.flights.size(), 1u) << c.status;
            EXPECT_EQ(OJ::parse(rig.net.flights[0].request.body)["local_id"], a);
        }
    }
}

TEST(BugReportClient, QueueFileAndItsSiblings) {
    Rig rig(false);
    rig.client->submit("one", "");
    rig.client->submit("two", "");
    ASSERT_EQ(rig.queue_file().size(), 2u);
    EXPECT_FALSE(fs::exists(rig.dir / "bug_reports_pending.json.tmp"));
    EXPECT_FALSE(fs::exists(rig.dir / "bug_reports_pending.json.bak"));

    // A damaged queue file beside an intact .bak: the .bak's reports come
    // back and are written to the queue file again.
    fs::copy_file(rig.dir / "bug_reports_pending.json", rig.dir / "bug_reports_pending.json.bak");
    std::ofstream(rig.dir / "bug_reports_pending.json") << "{\"torn";
    rig.make(false);
    EXPECT_EQ(rig.client->pending_count(), 2);
    EXPECT_EQ(rig.queue_file().size(), 2u);

    // Values that are no reports are skipped; at most five are taken.
    OJ many = OJ::array({1, "x"});
    for (int i = 0; i < 7; ++i) many.push_back(OJ{{"local_id", std::to_string(i)}, {"text", "t"}});
    std::ofstream(rig.dir / "bug_reports_pending.json") << many.dump();
    rig.make(false);
    EXPECT_EQ(rig.client->pending_count(), 5);
    EXPECT_EQ(rig.client->queue().front()["local_id"], "0");

    // An empty queue removes the file.
    rig.make(true);
    for (int i = 0; i < 5; ++i) rig.net.answer(200);
    EXPECT_EQ(rig.client->pending_count(), 0);
    EXPECT_FALSE(fs::exists(rig.dir / "bug_reports_pending.json"));

    // A queue that cannot be written refuses the submit and keeps nothing.
    fs::create_directory(rig.dir / "bug_reports_pending.json");
    fs::create_directory(rig.dir / "bug_reports_pending.json.tmp");
    EXPECT_TRUE(rig.client->submit("lost?", "").empty());
    EXPECT_EQ(rig.client->pending_count(), 0);
}

// A queue file nested 100,000 deep (its copy or the send's dump would
// overflow the stack) is set aside with its bytes kept; the start goes on
// with an empty queue and new reports are taken and sent.
TEST(BugReportClient, HostileQueueFileIsSetAside) {
    const std::string deep = "[" + qv::test::deep_records("text", 100000) + "]";
    Rig rig;
    std::ofstream(rig.dir / BugReportClient::QUEUE_FILE) << deep;
    rig.make(true);
    EXPECT_EQ(rig.client->pending_count(), 0);
    EXPECT_EQ(rig.net.started, 0);
    ASSERT_EQ(qv::test::rescue_files(rig.dir.path(), BugReportClient::QUEUE_FILE).size(), 1u);
    EXPECT_FALSE(rig.client->submit("after the damage", "").empty());
    EXPECT_EQ(rig.net.started, 1);
    EXPECT_EQ(rig.queue_file().size(), 1u);
    // The queue (texts, pictures) and the device id are the player's own.
    for (const char* name : {BugReportClient::QUEUE_FILE, BugReportClient::DEVICE_FILE})
        EXPECT_EQ(fs::status(rig.dir / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
}

#ifndef _WIN32
// A pipe in place of the device id is neither read nor written (either would
// wait for a peer for ever): the report goes with a new id.
TEST(BugReportClient, PipeInPlaceOfTheDeviceIdDoesNotBlock) {
    Rig rig(false);
    fs::remove(rig.dir / BugReportClient::DEVICE_FILE);
    ASSERT_EQ(::mkfifo((rig.dir / BugReportClient::DEVICE_FILE).c_str(), 0600), 0);
    rig.make(false);  // reads the id at the start
    EXPECT_FALSE(rig.client->submit("with a pipe", "").empty());
    EXPECT_EQ(rig.queue_file()[0]["device_id"].get<std::string>().size(), 64u);
}
#endif

TEST(BugReportClient, DeviceIdKeptOrReplaced) {
    struct Case {
        const char* name;
        std::string content;
        bool kept;
    };
    const Case cases[] = {
        {"10 characters", "0123456789", false},
        {"16 characters with a line break", "0123456789abcdef\n", true},
        {"128 characters", std::string(128, 'd'), true},
        {"129 characters", std::string(129, 'd'), false},
    };
    for (const Case& c : cases) {
        Rig rig(false);
        std::ofstream(rig.dir / BugReportClient::DEVICE_FILE) << c.content;
        rig.make(false);
        const std::string id = rig.client->device_id();
        if (c.kept) {
            EXPECT_EQ(id + (c.content.back() == '\n' ? "\n" : ""), c.content) << c.name;
        } else {
            EXPECT_EQ(id.size(), 64u) << c.name;
            std::ifstream in(rig.dir / BugReportClient::DEVICE_FILE);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), id) << c.name;
        }
    }
}

TEST(BugReportClient, SessionHintOncePerRun) {
    Rig rig(false);
    rig.client->note_hint_pending();
    std::ifstream in(rig.dir / BugReportClient::HINT_FILE, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), std::string(1, '\x01'));
    EXPECT_TRUE(rig.client->take_session_hint());
    EXPECT_FALSE(fs::exists(rig.dir / BugReportClient::HINT_FILE));
    EXPECT_FALSE(rig.client->take_session_hint());
    rig.client->note_hint_pending();  // taken: no marker
    EXPECT_FALSE(fs::exists(rig.dir / BugReportClient::HINT_FILE));
}

TEST(BugReportClient, NoiseFrameShrinksUntilItFits) {
    QImage noise(3840, 2160, QImage::Format_RGB888);
    std::mt19937 gen(7);
    for (int y = 0; y < noise.height(); ++y) {
        uchar* row = noise.scanLine(y);
        for (int i = 0; i < noise.width() * 3; ++i) row[i] = uchar(gen());
    }
    const QByteArray png = BugReportClient::fitting_png(noise);
    ASSERT_FALSE(png.isEmpty());
    EXPECT_LE(png.size(), BugReportClient::MAX_IMAGE_BYTES);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    // Whole steps of 0.8 per side from 3840 x 2160.
    int w = 3840, h = 2160;
    while (w > back.width()) {
        w = std::max(320, int(0.8 * w));
        h = std::max(180, int(0.8 * h));
    }
    EXPECT_EQ(back.width(), w);
    EXPECT_EQ(back.height(), h);
    EXPECT_LT(back.width(), 3840);
    // A small frame is kept as it is.
    QImage small(200, 100, QImage::Format_ARGB32);
    small.fill(QColor(10, 20, 30, 40));
    QImage s;
    ASSERT_TRUE(s.loadFromData(BugReportClient::fitting_png(small), "PNG"));
    EXPECT_EQ(s.size(), QSize(200, 100));
    EXPECT_FALSE(s.hasAlphaChannel());
}

TEST(BugReportClient, LanczosKeepsFlatAreasAndEdges) {
    QImage img(100, 50, QImage::Format_RGB888);
    img.fill(QColor(200, 100, 50));
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x) img.setPixelColor(x, y, QColor(0, 0, 0));
    const QImage out = BugReportClient::lanczos3(img, 80, 40);
    ASSERT_EQ(out.size(), QSize(80, 40));
    EXPECT_EQ(out.pixelColor(5, 20), QColor(200, 100, 50));
    EXPECT_EQ(out.pixelColor(75, 20), QColor(0, 0, 0));
    // The two pixels at the edge are filtered, not picked: neither keeps its
    // pure colour (nearest-neighbour would).
    EXPECT_LT(out.pixelColor(39, 20).red(), 200);
    EXPECT_GT(out.pixelColor(39, 20).red(), 100);
    EXPECT_GT(out.pixelColor(40, 20).red(), 0);
    EXPECT_LT(out.pixelColor(40, 20).red(), 100);
}

TEST(BugReportClient, CaptureWritesThePicture) {
    Rig rig(false);
    std::string path = "unset";
    QImage frame(640, 360, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    rig.client->capture_last_frame([&] { return frame; }, [&](const std::string& p) { path = p; });
    EXPECT_EQ(path, "unset");  // after the next frame, not at once
    for (int i = 0; i < 50 && path == "unset"; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(path, (rig.dir / BugReportClient::LAST_IMAGE).string());
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(640, 360));
    std::string none = "unset";
    rig.client->capture_last_frame([] { return QImage(); }, [&](const std::string& p) { none = p; });
    for (int i = 0; i < 50 && none == "unset"; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(none, "");
}

}  // namespace

#include "online/market_client.h"
#include "sim/host.h"

namespace {

// Only the market client's data file, as the market tests read it.
class BalanceOnly final : public qv::sim::DataSource {
public:
    explicit BalanceOnly(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> read_text(std::string_view) const override { return text_; }
    std::optional<std::vector<std::string>> list_dir(std::string_view) const override { return std::nullopt; }

private:
    std::string text_;
};

// A transport that never answers.
class Silent final : public qv::online::HttpTransport {
public:
    bool start(const qv::online::HttpRequest&, Done) override { return true; }
};

TEST(BugReportClient, ServerIsTheMarketOnlyWhileThatClientIsActive) {
    EXPECT_EQ(BugReportClient::server_base(nullptr, true), BugReportClient::RELEASE_SERVER_URL);
    struct Case {
        const char* name;
        const char* balance;
        bool debug;
        const char* base;
    };
    const Case cases[] = {
        {"active https market", R"({"market":{"server_url":"https://market.example/"}})", false,
         "https://market.example"},
        // The start value "http://127.0.0.1:8787" counts only where that client
        // runs with it (a debug build), not as the address of an inactive one.
        {"no market section, release build", R"({})", false, BugReportClient::RELEASE_SERVER_URL},
        {"no market section, debug build", R"({})", true, "http://127.0.0.1:8787"},
        {"http market refused by the client", R"({"market":{"server_url":"http://market.example"}})", false,
         BugReportClient::RELEASE_SERVER_URL},
    };
    for (const Case& c : cases) {
        qv::test::TempDir dir;
        qv::sim::FakeClock clock;
        qv::sim::MemoryLogSink log;
        BalanceOnly data(c.balance);
        qv::online::MarketSetup s;
        s.debug_build = c.debug;
        s.user_dir = dir.path();
        s.data = &data;
        s.clock = &clock;
        s.log = &log;
        s.make_transport = [](const std::string&) { return std::make_unique<Silent>(); };
        qv::online::MarketClient market(std::move(s));
        EXPECT_EQ(BugReportClient::server_base(&market, c.debug), c.base) << c.name;
    }
}

}  // namespace
