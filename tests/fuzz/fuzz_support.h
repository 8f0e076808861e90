// Shared pieces of the fuzz targets: a failed property aborts (libFuzzer and
// the replay driver both report an abort as a finding), and one set of
// packaged data, clock and log per process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/folder_data_source.h"
#include "sim/host.h"
#include "sim/json_writer.h"
#include "sim/sim_core.h"
#include "sim/sim_host.h"

#define QV_FUZZ_CHECK(cond, what)                                                             \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "fuzz property failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

namespace qv::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The packaged data with a fixed clock and a log that keeps nothing: the
// targets run millions of inputs, most of them refused with a log line.
struct Packaged {
    platform::FolderDataSource data{std::string(QV_SOURCE_DIR)};
    sim::NullLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env{data, log, clock};

    static Packaged& get() {
        static Packaged one;
        return one;
    }
    std::unique_ptr<sim::SimCore> core() { return std::make_unique<sim::SimCore>(env); }
};

// The save text of a core, as the save service writes it.
inline std::string save_text(sim::SimCore& core) { return sim::write_json_full_precision(core.to_save()); }

}  // namespace qv::fuzz
