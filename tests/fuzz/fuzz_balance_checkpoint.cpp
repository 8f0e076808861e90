// The checkpoint file of a resumed balance run (--weiter). Properties: a file
// that reads holds no NUL byte; a refused checkpoint leaves the game as it
// was; a restored one, written again, restores into a fresh core to the same
// state hash.
#include <cstring>

#include "fuzz_support.h"
#include "sim/sim_hash.h"
#include "tools/balance_run.h"

namespace {

using namespace qv;

struct Fixture {
    fuzz::Packaged& p = fuzz::Packaged::get();
    std::unique_ptr<sim::SimCore> live = p.core();
    std::unique_ptr<sim::SimCore> echo = p.core();
    sim::StateJson fresh;

    Fixture() {
        live->debug_reset(7);
        fresh = live->checkpoint();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    const std::optional<tools::BalanceCheckpoint> read = tools::read_balance_checkpoint(fuzz::as_text(data, size));
    if (!read) return 0;
    QV_FUZZ_CHECK(std::memchr(data, 0, size) == nullptr, "a checkpoint with a NUL byte was read");
    const std::string before = sim::state_hash(*f.live);
    if (!f.live->restore_checkpoint(read->cp)) {
        QV_FUZZ_CHECK(sim::state_hash(*f.live) == before, "a refused checkpoint changed the game");
        return 0;
    }
    const std::string restored = sim::state_hash(*f.live);
    tools::BalanceCheckpoint out = *read;
    out.cp = f.live->checkpoint();
    const std::optional<tools::BalanceCheckpoint> again = tools::read_balance_checkpoint(tools::write_balance_checkpoint(out));
    QV_FUZZ_CHECK(again.has_value(), "a written checkpoint does not read back");
    QV_FUZZ_CHECK(again->elapsed == out.elapsed && again->ehre == out.ehre && again->ligen == out.ligen,
                  "the counts of a written checkpoint read back differently");
    QV_FUZZ_CHECK(f.echo->restore_checkpoint(again->cp), "a restored checkpoint, written again, is refused");
    QV_FUZZ_CHECK(sim::state_hash(*f.echo) == restored, "a restored checkpoint, written again, restores differently");
    QV_FUZZ_CHECK(f.live->restore_checkpoint(f.fresh), "the fresh game's checkpoint no longer restores");
    return 0;
}
