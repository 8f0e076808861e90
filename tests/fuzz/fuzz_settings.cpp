// The settings file reader. Property: an accepted file, printed again, reads
// back to the same document and prints the same text.
#include "fuzz_support.h"
#include "services/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qv::services::SettingsParse first = qv::services::parse_settings(qv::fuzz::as_text(data, size));
    if (!first.ok) return 0;
    const std::string printed = qv::services::print_settings(first.doc);
    const qv::services::SettingsParse second = qv::services::parse_settings(printed);
    QV_FUZZ_CHECK(second.ok, "a printed settings file is refused");
    QV_FUZZ_CHECK(second.doc == first.doc, "a printed settings file reads back differently");
    QV_FUZZ_CHECK(qv::services::print_settings(second.doc) == printed, "printing is not stable");
    return 0;
}
