// The settings file reader. Property: an accepted file, printed again, reads
// back to the same document (a "nan" value reads back as NaN, which equals
// nothing, so reals compare by their bits) and prints the same text.
#include <bit>
#include <cstdint>

#include "fuzz_support.h"
#include "services/settings_file.h"

namespace {

using namespace qv::services;

bool same_value(const SettingValue& a, const SettingValue& b) {
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (x != nullptr && y != nullptr) return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(*y);
    return a == b;
}

bool same_document(const SettingsDocument& a, const SettingsDocument& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (auto sa = a.sections.begin(), sb = b.sections.begin(); sa != a.sections.end(); ++sa, ++sb) {
        if (sa->first != sb->first || sa->second.size() != sb->second.size()) return false;
        for (auto ka = sa->second.begin(), kb = sb->second.begin(); ka != sa->second.end(); ++ka, ++kb) {
            if (ka->first != kb->first || !same_value(ka->second, kb->second)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SettingsParse first = parse_settings(qv::fuzz::as_text(data, size));
    if (!first.ok) return 0;
    const std::string printed = print_settings(first.doc);
    const SettingsParse second = parse_settings(printed);
    QV_FUZZ_CHECK(second.ok, "a printed settings file is refused");
    QV_FUZZ_CHECK(same_document(second.doc, first.doc), "a printed settings file reads back differently");
    QV_FUZZ_CHECK(print_settings(second.doc) == printed, "printing is not stable");
    return 0;
}
