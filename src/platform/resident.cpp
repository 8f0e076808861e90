/*
 * Multiplies the resident page count by the page size, with 0 standing for every failure.
 */
#include "platform/resident.h"

#include <cstdio>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace qv::platform {

int64_t resident_bytes() {
#if defined(_WIN32)
    return 0;
#else
    // /proc/self/statm: total and resident pages (Linux); elsewhere absent.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long long total = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &total, &resident);
    std::fclose(f);
    if (read != 2 || resident < 0) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    // The count is widened before multiplying: 2560 pages of 4096 bytes give 10485760. sysconf
    // returns -1 on failure.
    return page > 0 ? static_cast<int64_t>(resident) * page : 0;
#endif
}

}  // namespace qv::platform
