// The simulation's benchmarks on the committed mid-game fixture save
// (bench/fixtures/midgame_save.json, see bench/README.md):
//
//   BM_Ticks            one simulated minute (1,200 steps) of a loaded core;
//                       items_per_second = ticks per second
//   BM_Catchup8h        the full 8-hour offline catch-up of the fixture
//                       (288,000 steps with the packaged data), one slice
//   BM_SaveBuild        to_save: the image as a JSON record
//   BM_SaveBuildPrint   to_save and the save file's full-precision text
//   BM_SaveBuildWrite   the same written to a file (sibling, fsync, rename)
//   BM_SaveRead         the file read and parsed with the exact-number reader
//   BM_SaveReadLoad     read, parse and from_save into a core
//   BM_CoreMemory       heap bytes one core holds (counters, not a time)
//
// Figures are reported only; nothing here fails a build.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "platform/durable_file.h"
#include "sim/json_writer.h"
#include "sim/sim_json.h"

// ---- Heap accounting: live and peak bytes of every operator new -----------------
// Off under AddressSanitizer, which replaces operator new itself; the heap
// counters then read 0.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_BENCH_NO_HEAP_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_BENCH_NO_HEAP_COUNT 1
#endif

namespace {
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
std::atomic<int64_t> g_allocs{0};

#ifndef QV_BENCH_NO_HEAP_COUNT
void note_alloc(void* p) {
    if (p == nullptr) return;
    const auto n = static_cast<int64_t>(malloc_usable_size(p));
    const int64_t live = g_live.fetch_add(n, std::memory_order_relaxed) + n;
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}
void note_free(void* p) {
    if (p != nullptr) g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
void* counted_alloc(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
#endif
}  // namespace

#ifndef QV_BENCH_NO_HEAP_COUNT
void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept {
    note_free(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    note_free(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }
#endif

namespace {

using qv::bench::Env;
using qv::bench::FIXTURE_UNIX_SECONDS;
using qv::bench::SimCore;
using qv::bench::StateJson;

constexpr int64_t MINUTE_TICKS = 1200;

bool require(benchmark::State& state, bool ok, const char* what) {
    if (!ok) state.SkipWithError(what);
    return ok;
}

void BM_Ticks(benchmark::State& state) {
    Env env;
    auto core = qv::bench::loaded_core(env);
    if (!require(state, core != nullptr, "fixture not loadable")) return;
    const double dt = core->tick_dt();
    int64_t allocs = 0;
    for (auto _ : state) {
        const int64_t a0 = g_allocs.load();
        for (int64_t i = 0; i < MINUTE_TICKS; ++i) core->tick(dt);
        allocs += g_allocs.load() - a0;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MINUTE_TICKS);
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() * MINUTE_TICKS);
}
BENCHMARK(BM_Ticks)->Unit(benchmark::kMillisecond);

void BM_Catchup8h(benchmark::State& state) {
    Env env;
    const auto image = qv::bench::fixture_image();
    if (!require(state, image.has_value(), "fixture not readable")) return;
    int64_t steps = 0;
    int64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.clock.set_unix_ms((FIXTURE_UNIX_SECONDS + 8 * 3600) * 1000);
        auto core = env.core();
        const bool loaded = core->from_save(*image);
        const int64_t tick0 = core->sim_tick;
        const int64_t a0 = g_allocs.load();
        state.ResumeTiming();
        const StateJson report = core->apply_offline_progress(0);
        state.PauseTiming();
        allocs += g_allocs.load() - a0;
        steps = core->sim_tick - tick0;
        if (!loaded || report.empty()) {
            state.SkipWithError("catch-up did not run");
            break;
        }
        core.reset();
        state.ResumeTiming();
    }
    state.counters["ticks"] = static_cast<double>(steps);
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (steps > 0) state.counters["allocs_per_tick"] = static_cast<double>(allocs) / static_cast<double>(steps * state.iterations());
}
BENCHMARK(BM_Catchup8h)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveBuild(benchmark::State& state) {
    Env env;
    auto core = qv::bench::loaded_core(env);
    if (!require(state, core != nullptr, "fixture not loadable")) return;
    for (auto _ : state) {
        StateJson image = core->to_save();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_SaveBuild)->Unit(benchmark::kMicrosecond);

void BM_SaveBuildPrint(benchmark::State& state) {
    Env env;
    auto core = qv::bench::loaded_core(env);
    if (!require(state, core != nullptr, "fixture not loadable")) return;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = qv::sim::write_json_full_precision(core->to_save());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveBuildPrint)->Unit(benchmark::kMicrosecond);

std::filesystem::path scratch_dir() {
    auto dir = std::filesystem::temp_directory_path() / ("qv_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Arg 1: durable (sibling, fsync, rename, folder sync), as the save service
// writes; arg 0: a plain write of the sibling without fsync.
void BM_SaveBuildWrite(benchmark::State& state) {
    Env env;
    auto core = qv::bench::loaded_core(env);
    if (!require(state, core != nullptr, "fixture not loadable")) return;
    const auto dir = scratch_dir();
    const auto target = dir / "save.json";
    const bool durable = state.range(0) != 0;
    for (auto _ : state) {
        const std::string text = qv::sim::write_json_full_precision(core->to_save());
        qv::platform::FileResult r;
        if (durable) {
            r = qv::platform::write_file_durably(target, text);
        } else {
            std::FILE* f = std::fopen(target.c_str(), "wb");
            if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) r.error = 1;
            if (f != nullptr) std::fclose(f);
        }
        if (!r) {
            state.SkipWithError("write failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveBuildWrite)->Arg(0)->Arg(1)->ArgName("durable")->Unit(benchmark::kMicrosecond);

void BM_SaveRead(benchmark::State& state) {
    for (auto _ : state) {
        auto r = qv::platform::read_whole_file(QV_BENCH_FIXTURE);
        auto image = qv::sim::sim_json::parse(r.text);
        if (!image) {
            state.SkipWithError("fixture not readable");
            break;
        }
        benchmark::DoNotOptimize(*image);
    }
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMicrosecond);

void BM_SaveReadLoad(benchmark::State& state) {
    Env env;
    auto core = env.core();
    for (auto _ : state) {
        auto r = qv::platform::read_whole_file(QV_BENCH_FIXTURE);
        auto image = qv::sim::sim_json::parse(r.text);
        if (!image || !core->from_save(*image)) {
            state.SkipWithError("fixture not loadable");
            break;
        }
    }
}
BENCHMARK(BM_SaveReadLoad)->Unit(benchmark::kMicrosecond);

// The heap one core holds: its data tables alone, with the fixture loaded,
// and at the peak of an 8-hour catch-up. One iteration; the time is
// meaningless, the counters are the figures.
void BM_CoreMemory(benchmark::State& state) {
    Env env;
    const auto image = qv::bench::fixture_image();
    if (!require(state, image.has_value(), "fixture not readable")) return;
    for (auto _ : state) {
        const int64_t base = g_live.load();
        auto core = env.core();
        const int64_t tables = g_live.load() - base;
        if (!core->from_save(*image)) {
            state.SkipWithError("fixture refused");
            break;
        }
        const int64_t loaded = g_live.load() - base;
        g_peak.store(g_live.load());
        env.clock.set_unix_ms((FIXTURE_UNIX_SECONDS + 8 * 3600) * 1000);
        core->apply_offline_progress(0);
        const int64_t peak = g_peak.load() - base;
        const int64_t after = g_live.load() - base;
        env.clock.set_unix_ms(FIXTURE_UNIX_SECONDS * 1000);
        state.counters["core_bytes_fresh"] = benchmark::Counter(static_cast<double>(tables), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        state.counters["core_bytes_loaded"] = benchmark::Counter(static_cast<double>(loaded), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        state.counters["core_bytes_after_8h"] = benchmark::Counter(static_cast<double>(after), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        state.counters["peak_bytes_8h"] = benchmark::Counter(static_cast<double>(peak), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    }
}
BENCHMARK(BM_CoreMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
