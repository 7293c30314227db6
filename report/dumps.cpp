#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "report/report.h"
#include "report/texts.h"
#include "scan/tables.h"

namespace {

// A description that begins with its section's own name loses the name and
// the blanks after it.
void tidy_description(section_entry& s) {
    size_t n = std::strlen(s.name);
    if (std::strncmp(s.desc, s.name, n) != 0) return;
    const char* rest = s.desc + n;
    while (*rest == ' ') ++rest;
    std::memmove(s.desc, rest, std::strlen(rest) + 1);
}

}  // namespace

void write_table_dumps() {
    for (int i = 0; i <= perform_last; ++i) {
        const perform_entry& e = perform_table[i];
        if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_PERFORM_ENTRY, i, e.caller, e.callee, e.used);
    }
    for (int k = 0; k < section_count; ++k) {
        section_entry& s = section_table[k];
        tidy_description(s);
        if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_SECTION_ENTRY, k, s.name, s.desc);
    }
}
