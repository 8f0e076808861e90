/*
 * Loads the save in stages, text to parsed image to filled core, reading the file anew on each
 * call; a failure passes up as an empty value and only the last stage prints it.
 */
#include "bench_support.h"

#include <cstdio>

#include "platform/durable_file.h"
#include "sim/sim_json.h"

namespace qv::bench {

// Members are built in declaration order, so data, log and clock must stay declared ahead of env.
Env::Env() : data(QV_SOURCE_DIR), env{data, log, clock} { clock.set_unix_ms(FIXTURE_UNIX_SECONDS * 1000); }

std::unique_ptr<SimCore> Env::core() const { return std::make_unique<SimCore>(env); }

std::string fixture_text() {
    platform::ReadResult r = platform::read_whole_file(QV_BENCH_FIXTURE);
    if (!r) return {};
    return std::move(r.text);
}

std::optional<StateJson> fixture_image() {
    const std::string text = fixture_text();
    // An empty file ends here too, just like an unreadable one.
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

}  // namespace qv::bench
