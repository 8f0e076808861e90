#include "bench_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/durable_file.h"
#include "sim/sim_json.h"

namespace qv::bench {

Env::Env() : data(QV_SOURCE_DIR), env{data, log, clock} { clock.set_unix_ms(FIXTURE_UNIX_SECONDS * 1000); }

std::unique_ptr<SimCore> Env::core() const { return std::make_unique<SimCore>(env); }

std::string fixture_text() {
    platform::ReadResult r = platform::read_whole_file(QV_BENCH_FIXTURE);
    if (!r) return {};
    return std::move(r.text);
}

std::optional<StateJson> fixture_image() {
    const std::string text = fixture_text();
    if (text.empty()) return std::nullopt;
    return sim::sim_json::parse(text);
}

std::unique_ptr<SimCore> loaded_core(const Env& env) {
    const std::optional<StateJson> image = fixture_image();
    if (!image) {
        std::fprintf(stderr, "bench: fixture %s missing or unreadable\n", QV_BENCH_FIXTURE);
        return nullptr;
    }
    std::unique_ptr<SimCore> core = env.core();
    if (!core->from_save(*image)) {
        std::fprintf(stderr, "bench: fixture %s refused by the core\n", QV_BENCH_FIXTURE);
        return nullptr;
    }
    return core;
}

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos || close + 2 > text.size()) return 0.0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double resident_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

double core_percent_over(pid_t pid, double seconds) {
    const double cpu0 = cpu_seconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return wall > 0 ? 100.0 * (cpu_seconds(pid) - cpu0) / wall : 0.0;
}

}  // namespace qv::bench
