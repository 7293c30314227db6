#include "scan/tables.h"

#include <cstdio>
#include <cstring>

#include "driver/stops.h"
#include "host/console.h"
#include "scan/texts.h"
#include "source_text/shift_jis.h"
#include "source_text/text_hash.h"

perform_entry perform_table[perform_slots];
section_entry section_table[section_slots];
int perform_count = 1;
int perform_last = 0;
int section_count = 0;
int name_count = 0;

namespace {

// The names and their numbers, found by a hash of the bytes. Cleared with
// the pairs (reset_tables, set_root). Between clears at most name_capacity
// names come in: the empty one, the root, the sections (renumbered after a
// clear) and two for each new pair. A slot of another generation is empty.
constexpr int name_slots = 8192;  // a power of two, over twice name_capacity
char name_texts[name_capacity][name_size];
unsigned char name_lengths[name_capacity];
unsigned name_hashes[name_capacity];
unsigned name_generation = 1;
unsigned name_slot_generation[name_slots];
int name_slot_number[name_slots];

// Where each recorded pair stands, by a hash of both numbers, so that
// add_edge finds a repeat without comparing every entry. Between clears it
// holds every entry below perform_count that differs from the others: the
// table changes only through set_root, add_edge and reset_tables until the
// report (which sets perform_count to 0: entries at or above the count are
// passed over). A slot of another generation is empty.
constexpr int pair_slots = 2048;  // a power of two, over twice perform_slots
unsigned pair_generation = 1;
unsigned pair_slot_generation[pair_slots];
int pair_slot_entry[pair_slots];

// The caller of the last pair looked up (the scan's current section, as a
// rule) and its number, or -1 after a clear.
char last_caller[name_size];
int last_caller_number = -1;

void next_generation(unsigned& generation, unsigned* slot_generation, size_t size) {
    if (++generation == 0) {
        std::memset(slot_generation, 0, size);
        generation = 1;
    }
}

// The number of name (length bytes, as the tables hold it), given one when
// it has none.
int number_of(const char* name, size_t length) {
    const unsigned h = hash_bytes(name, length);
    int slot = static_cast<int>(h & (name_slots - 1));
    for (; name_slot_generation[slot] == name_generation; slot = (slot + 1) & (name_slots - 1)) {
        const int k = name_slot_number[slot];
        if (name_hashes[k] == h && name_lengths[k] == length && std::memcmp(name_texts[k], name, length) == 0)
            return k;
    }
    // Cannot happen (see above); a stop is better than a write past the end.
    if (name_count == name_capacity) table_overflow(TEXT_PERFORM_TABLE_OVER);
    const int k = name_count++;
    std::memcpy(name_texts[k], name, length);
    name_texts[k][length] = 0;
    name_lengths[k] = static_cast<unsigned char>(length);
    name_hashes[k] = h;
    name_slot_generation[slot] = name_generation;
    name_slot_number[slot] = k;
    return k;
}

int number_of(const char* name) { return number_of(name, std::strlen(name)); }

void clear_names() {
    next_generation(name_generation, name_slot_generation, sizeof name_slot_generation);
    name_count = 0;
    last_caller_number = -1;
    number_of("");  // empty_name
}

unsigned pair_hash(int caller, int callee) {
    unsigned h = static_cast<unsigned>(caller) * 2654435761u ^ static_cast<unsigned>(callee) * 2246822519u;
    return h ^ (h >> 13);
}

void clear_pairs() { next_generation(pair_generation, pair_slot_generation, sizeof pair_slot_generation); }

void record_pair(int entry) {
    const perform_entry& e = perform_table[entry];
    int slot = static_cast<int>(pair_hash(e.caller_number, e.callee_number) & (pair_slots - 1));
    while (pair_slot_generation[slot] == pair_generation) slot = (slot + 1) & (pair_slots - 1);
    pair_slot_generation[slot] = pair_generation;
    pair_slot_entry[slot] = entry;
}

bool is_recorded(int caller, int callee) {
    for (int slot = static_cast<int>(pair_hash(caller, callee) & (pair_slots - 1));
         pair_slot_generation[slot] == pair_generation; slot = (slot + 1) & (pair_slots - 1)) {
        const int entry = pair_slot_entry[slot];
        if (entry >= perform_count) continue;
        const perform_entry& e = perform_table[entry];
        if (e.caller_number == caller && e.callee_number == callee) return true;
    }
    return false;
}

void empty_entry(perform_entry& e) {
    e.caller[0] = 0;
    e.callee[0] = 0;
    e.used = '0';
    e.caller_number = empty_name;
    e.callee_number = empty_name;
}

}  // namespace

void reset_table_counts() {
    perform_count = 1;
    perform_last = 0;
    section_count = 0;
    clear_names();
    clear_pairs();
    empty_entry(perform_table[0]);
    record_pair(0);
}

void reset_tables() {
    for (perform_entry& e : perform_table) empty_entry(e);
    for (section_entry& s : section_table) {
        s.name[0] = 0;
        s.desc[0] = 0;
        s.name_number = empty_name;
    }
    section_count = 0;
    clear_names();
    // Every entry below perform_count is now the same empty pair.
    clear_pairs();
    if (perform_count > 0) record_pair(0);
}

void set_root(const char* program_name) {
    clear_names();
    for (int k = 0; k < section_count; ++k) section_table[k].name_number = number_of(section_table[k].name);
    perform_entry& root = perform_table[0];
    root.caller[0] = 0;
    root.caller_number = empty_name;
    copy_bounded(root.callee, name_size, program_name);
    root.callee_number = number_of(root.callee);
    perform_count = 1;
    clear_pairs();
    record_pair(0);
}

void add_edge(const char* caller, const char* callee) {
    if (perform_count >= perform_capacity) table_overflow(TEXT_PERFORM_TABLE_OVER);
    char cut_caller[name_size];
    char cut_callee[name_size];
    const size_t caller_length = copy_bounded(cut_caller, sizeof cut_caller, caller);
    const size_t callee_length = copy_bounded(cut_callee, sizeof cut_callee, callee);
    if (last_caller_number < 0 || std::strcmp(last_caller, cut_caller) != 0) {
        std::memcpy(last_caller, cut_caller, caller_length + 1);
        last_caller_number = number_of(cut_caller, caller_length);
    }
    const int caller_number = last_caller_number;
    const int callee_number = number_of(cut_callee, callee_length);
    if (is_recorded(caller_number, callee_number)) return;
    perform_entry& e = perform_table[perform_count];
    std::memcpy(e.caller, cut_caller, caller_length + 1);
    std::memcpy(e.callee, cut_callee, callee_length + 1);
    e.used = '0';
    e.caller_number = caller_number;
    e.callee_number = callee_number;
    record_pair(perform_count);
    ++perform_count;
}

void add_section(const char* name, const char* desc) {
    if (section_count >= section_capacity) table_overflow(TEXT_SECTION_TABLE_OVER);
    section_entry& s = section_table[section_count];
    copy_bounded(s.name, name_size, name);
    copy_bounded(s.desc, desc_size, desc);
    s.name_number = number_of(s.name);
    ++section_count;
}

void table_overflow(const char* message) {
    std::fprintf(error_stream(), FORMAT_TABLE_OVERFLOW, message);
    stop_run(status_table_full);
}
