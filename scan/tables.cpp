#include "scan/tables.h"

#include <cstdio>
#include <cstring>

#include "driver/stops.h"
#include "scan/texts.h"
#include "source_text/shift_jis.h"
#include "source_text/text_hash.h"

perform_entry perform_table[perform_slots];
section_entry section_table[section_slots];
int perform_count = 1;
int perform_last = 0;
int section_count = 0;

namespace {

// Where each recorded pair stands, by a hash of both names, so that
// add_edge finds a repeat without comparing every entry. Between clears it
// holds every entry below perform_count that differs from the others: the
// table changes only through set_root, add_edge and reset_tables until the
// report (which sets perform_count to 0: entries at or above the count are
// passed over). A slot of another generation is empty.
constexpr int pair_slots = 2048;  // a power of two, over twice perform_slots
unsigned pair_generation = 1;
unsigned pair_slot_generation[pair_slots];
unsigned pair_slot_hash[pair_slots];
int pair_slot_entry[pair_slots];

unsigned pair_hash(const char* caller, const char* callee) {
    // A byte between the two names that neither holds keeps them apart.
    return hash_text(callee, (hash_text(caller) ^ 0xFFu) * hash_prime);
}

void clear_pairs() {
    if (++pair_generation == 0) {
        std::memset(pair_slot_generation, 0, sizeof pair_slot_generation);
        pair_generation = 1;
    }
}

void record_pair(int entry) {
    const perform_entry& e = perform_table[entry];
    unsigned h = pair_hash(e.caller, e.callee);
    int slot = static_cast<int>(h & (pair_slots - 1));
    while (pair_slot_generation[slot] == pair_generation) slot = (slot + 1) & (pair_slots - 1);
    pair_slot_generation[slot] = pair_generation;
    pair_slot_hash[slot] = h;
    pair_slot_entry[slot] = entry;
}

bool is_recorded(const char* caller, const char* callee) {
    unsigned h = pair_hash(caller, callee);
    for (int slot = static_cast<int>(h & (pair_slots - 1)); pair_slot_generation[slot] == pair_generation;
         slot = (slot + 1) & (pair_slots - 1)) {
        if (pair_slot_hash[slot] != h || pair_slot_entry[slot] >= perform_count) continue;
        const perform_entry& e = perform_table[pair_slot_entry[slot]];
        if (std::strcmp(e.callee, callee) == 0 && std::strcmp(e.caller, caller) == 0) return true;
    }
    return false;
}

}  // namespace

void reset_table_counts() {
    perform_count = 1;
    perform_last = 0;
    section_count = 0;
    clear_pairs();
    record_pair(0);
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
    // Every entry below perform_count is now the same empty pair.
    clear_pairs();
    if (perform_count > 0) record_pair(0);
}

void set_root(const char* program_name) {
    perform_table[0].caller[0] = 0;
    copy_bounded(perform_table[0].callee, name_size, program_name);
    perform_count = 1;
    clear_pairs();
    record_pair(0);
}

void add_edge(const char* caller, const char* callee) {
    if (perform_count >= perform_capacity) table_overflow(TEXT_PERFORM_TABLE_OVER);
    if (is_recorded(caller, callee)) return;
    perform_entry& e = perform_table[perform_count];
    copy_bounded(e.caller, name_size, caller);
    copy_bounded(e.callee, name_size, callee);
    e.used = '0';
    record_pair(perform_count);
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
