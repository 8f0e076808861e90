/*
 * Prints the program's own memory and object counts as an aligned plain-text block, taking them
 * from a figures record the caller has filled and measuring nothing itself.
 */
#include "tools/memory_report.h"

#include "tools/tool_text.h"

namespace qv::tools {

namespace {

// Divides by 1024 x 1024, so 1572864 bytes read "1.5 MB".
std::string mb(int64_t bytes) { return strf("%.1f MB", static_cast<double>(bytes) / 1048576.0); }

}  // namespace

void _report_memory(std::ostream& out, const MemoryFigures& f) {
    out << "=== Speicher ===\n";
    out << "  Engine statisch    : " << mb(f.resident_bytes) << "\n";
    out << "  Objekte            : " << f.objects << "\n";
    out << "  Knoten             : " << f.nodes << "\n";
    out << "  Ressourcen         : " << f.resources << "\n";
    out << "  Textur-VRAM        : " << mb(f.texture_bytes) << "\n";
    out << "  Puffer-VRAM        : " << mb(f.buffer_bytes) << "\n";
    // Fixed text that no field of the figures feeds, so it stays the same whatever was measured.
    out << "  Klangvorrat        : ~1.8 MB (32 erzeugte Puffer, 22 kHz, 16 Bit)\n";
}

}  // namespace qv::tools
