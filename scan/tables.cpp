#include "scan/tables.h"

#include <cstdio>
#include <cstring>

#include "driver/stops.h"
#include "scan/texts.h"
#include "source_text/shift_jis.h"

perform_entry perform_table[perform_slots];
section_entry section_table[section_slots];
int perform_count = 1;
int perform_last = 0;
int section_count = 0;

void reset_table_counts() {
    perform_count = 1;
    perform_last = 0;
    section_count = 0;
}

void reset_tables() {
    for (perform_entry& e : perform_table) {
        e.caller[0] = 0;
        e.callee[0] = 0;
        e.used = '0';
    }
    for (section_entry& s : section_table) {
        s.name[0] = 0;
        s.desc[0] = 0;
    }
    section_count = 0;
}

void set_root(const char* program_name) {
    perform_table[0].caller[0] = 0;
    copy_bounded(perform_table[0].callee, name_size, program_name);
    perform_count = 1;
}

void add_edge(const char* caller, const char* callee) {
    if (perform_count >= perform_capacity) table_overflow(TEXT_PERFORM_TABLE_OVER);
    for (int i = perform_count - 1; i >= 0; --i) {
        const perform_entry& e = perform_table[i];
        if (std::strcmp(e.callee, callee) == 0 && std::strcmp(e.caller, caller) == 0) return;
    }
    perform_entry& e = perform_table[perform_count];
    copy_bounded(e.caller, name_size, caller);
    copy_bounded(e.callee, name_size, callee);
    e.used = '0';
    ++perform_count;
}

void add_section(const char* name, const char* desc) {
    if (section_count >= section_capacity) table_overflow(TEXT_SECTION_TABLE_OVER);
    section_entry& s = section_table[section_count];
    copy_bounded(s.name, name_size, name);
    copy_bounded(s.desc, desc_size, desc);
    ++section_count;
}

void table_overflow(const char* message) {
    std::fprintf(stderr, FORMAT_TABLE_OVERFLOW, message);
    stop_run(status_table_full);
}
