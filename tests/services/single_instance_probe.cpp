// Test helper: one start of the single-instance guard over a folder. Prints
// "holding <pid>" or "refused", holds for the given milliseconds, exits
// (deleting its lock when it holds one).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "platform/system.h"
#include "services/single_instance.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    qv::platform::SystemClock clock;
    qv::sim::NullLogSink log;
    qv::services::SingleInstance guard(argv[1], clock, log);
    const int64_t pid = qv::platform::current_pid();
    const auto state = guard.prepare(false, {}, pid);
    if (state == qv::services::SingleInstance::State::Holding) {
        std::printf("holding %lld\n", static_cast<long long>(pid));
    } else if (state == qv::services::SingleInstance::State::Refused) {
        std::printf("refused\n");
    } else {
        std::printf("other\n");
    }
    std::fflush(stdout);
    if (state == qv::services::SingleInstance::State::Holding) qv::platform::sleep_ms(std::atoll(argv[2]));
    return 0;
}
