// The save loading path from bytes to a restored game: the input is the save
// file of a save service, loaded into a live core the way the program starts.
// Properties: a refused load leaves the game exactly as it was; a loaded file
// holds no NUL byte; a loaded save, written again, loads again into a fresh
// core with the same state hash.
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "services/save_game.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

struct Fixture {
    fuzz::Packaged& p = fuzz::Packaged::get();
    std::unique_ptr<sim::SimCore> live = p.core();
    std::unique_ptr<sim::SimCore> echo = p.core();
    sim::StateJson fresh;
    fs::path dir;

    Fixture() {
        live->debug_reset(7);
        fresh = live->to_save();
        // A memory-backed folder when there is one: the file is rewritten for every input.
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "qv-fuzz-save-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    {
        std::ofstream out(f.dir / "save.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Any argument makes a tool run: the service loads read-only and makes no rescue copies.
    services::SaveGame service(f.dir, {"--fuzz"}, f.p.clock, f.p.log, [](int64_t) {});
    const std::string before = sim::state_hash(*f.live);
    if (!service.load_into(*f.live)) {
        QV_FUZZ_CHECK(sim::state_hash(*f.live) == before, "a refused load changed the game");
        return 0;
    }
    // A NUL byte is never part of a JSON text; a reader that stops there ignores the rest.
    QV_FUZZ_CHECK(std::memchr(data, 0, size) == nullptr, "a save with a NUL byte was loaded");
    const std::string loaded = sim::state_hash(*f.live);
    const std::optional<sim::StateJson> again = sim::sim_json::parse(fuzz::save_text(*f.live));
    QV_FUZZ_CHECK(again && again->is_object(), "the written save does not parse");
    QV_FUZZ_CHECK(f.echo->from_save(*again), "a loaded save, written again, is refused");
    QV_FUZZ_CHECK(sim::state_hash(*f.echo) == loaded, "a loaded save, written again, loads to another state");
    QV_FUZZ_CHECK(f.live->from_save(f.fresh), "the fresh game no longer loads");
    return 0;
}
