// The release clients' figures: SHA-256 of a package part file read in
// 1-MiB chunks (throughput and resident growth), the screenshot's capture
// and shrink at 3840 x 2160 (noise, the worst case for PNG) and 1200 x 700,
// five reports of about 5.7 MB written to the queue file, and the idle
// per-frame cost of the usage, bug-report and play-session services.
//
// The part file is QV_BENCH_PART_MIB MiB (default 2000, about 2 GB) in the
// system's temporary folder, removed afterwards.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "fake_transport.h"
#include "online/bug_report_client.h"
#include "online/profile_session.h"
#include "online/release_check.h"
#include "services/usage_stats.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QImage noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    std::mt19937 gen(11);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int i = 0; i < w * 3; ++i) row[i] = uchar(gen());
    }
    return img;
}

void BM_PartFileDigest(benchmark::State& state) {
    const char* env = std::getenv("QV_BENCH_PART_MIB");
    const int64_t mib = env ? std::atoll(env) : 2000;
    qv::test::TempDir dir;
    const fs::path part = dir / "Quorvanth.zip.part";
    {
        std::ofstream out(part, std::ios::binary);
        std::string chunk(1 << 20, '\0');
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 131 + 7);
        for (int64_t i = 0; i < mib; ++i) out.write(chunk.data(), std::streamsize(chunk.size()));
    }
    const double before = resident_mib();
    double growth = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::online::sha256_file_hex(part));
        growth = std::max(growth, resident_mib() - before);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * mib * (1 << 20));
    state.counters["resident_growth_MiB"] = growth;
}
BENCHMARK(BM_PartFileDigest)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CaptureAndShrink(benchmark::State& state) {
    const QImage frame = noise(int(state.range(0)), int(state.range(1)));
    int64_t bytes = 0;
    for (auto _ : state) bytes = qv::online::BugReportClient::fitting_png(frame).size();
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_CaptureAndShrink)->Args({3840, 2160})->Args({1200, 700})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFiveReports(benchmark::State& state) {
    qv::test::TempDir dir;
    // Two images just under 2 MiB each: a report of about 5.7 MB.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2 * 1024 * 1024 - 8, 'p');
    std::ofstream(dir / "a.png", std::ios::binary) << png;
    std::ofstream(dir / "b.png", std::ios::binary) << png;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(dir / qv::online::BugReportClient::QUEUE_FILE);
        qv::online::BugReportClient::Setup s;
        s.user_dir = dir.path();
        qv::online::BugReportClient client(s);
        state.ResumeTiming();
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(client.submit("report " + std::to_string(i), (dir / "a.png").string(),
                                                   (dir / "b.png").string()));
    }
}
BENCHMARK(BM_WriteFiveReports)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleFrame(benchmark::State& state) {
    qv::test::TempDir dir;
    release_test::FakeTransport net;
    qv::services::UsageStats::Setup u;
    u.user_dir = dir.path();
    u.active = true;
    u.transport = &net;
    qv::services::UsageStats usage(u);
    qv::online::BugReportClient::Setup b;
    b.user_dir = dir.path();
    b.network = true;
    b.transport = &net;
    qv::online::BugReportClient bugs(b);
    qv::online::ProfileSession::Setup p;
    p.access_token = "t";
    p.transport = &net;
    qv::online::ProfileSession session(p);
    net.answer(200, R"({"data":{"token":"s"}})");  // the session runs, waiting for its heartbeat
    for (auto _ : state) {
        usage.step(1.0 / 60);
        bugs.step(1.0 / 60);
        session.step(1e-9);
    }
}
BENCHMARK(BM_IdleFrame);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
