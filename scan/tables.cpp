/*
 * Keeps sections and caller and callee pairs in fixed arrays, and recognises repeated pairs
 * through two hash indexes. A name is first turned into a number and a pair is then looked up by
 * its two numbers, so the pair index is void whenever names are renumbered. reset_tables comes
 * first, set_root starts the edges over with the program as entry 0, and end_tables closes the
 * list; a full array comes back to the caller as a full_table value.
 */
#include "scan/tables.h"

#include <cstdio>
#include <cstring>

#include "scan/texts.h"
#include "text/shift_jis.h"
#include "text/text_hash.h"

namespace {

// A slot is in use only while its stamp equals the current generation, so going from 5 to 6
// empties every slot without touching one. When the counter wraps to 0, very old stamps could
// match again; they are wiped and counting restarts at 1, which leaves 0 for unused slots.
void next_generation(unsigned& generation, unsigned* slot_generation, size_t size) {
    if (++generation == 0) {
        std::memset(slot_generation, 0, size);
        generation = 1;
    }
}

// The number of name (length bytes, as the tables hold it), given one when
// it has none; -1 when the names are full.
// Between clears (reset_tables, set_root) at most name_capacity names come
// in: the empty one, the root, the sections (renumbered after a clear) and
// two for each new pair.
int number_of(reference_tables& t, const char* name, size_t length) {
    // Linear probing: the mask wraps the last slot round to slot 0, and the first slot with an old
    // stamp ends the search and takes the new name. Bytes are compared only when hash and length
    // agree.
    const unsigned h = hash_bytes(name, length);
    int slot = static_cast<int>(h & (name_slots - 1));
    for (; t.name_slot_generation[slot] == t.name_generation; slot = (slot + 1) & (name_slots - 1)) {
        const int k = t.name_slot_number[slot];
        if (t.name_hashes[k] == h && t.name_lengths[k] == length && std::memcmp(t.name_texts[k], name, length) == 0)
            return k;
    }
    // Cannot happen (see above); a stop is better than a write past the end.
    if (t.name_count == name_capacity) return -1;
    const int k = t.name_count++;
    std::memcpy(t.name_texts[k], name, length);
    t.name_texts[k][length] = 0;
    t.name_lengths[k] = static_cast<unsigned char>(length);
    t.name_hashes[k] = h;
    t.name_slot_generation[slot] = t.name_generation;
    t.name_slot_number[slot] = k;
    return k;
}

int number_of(reference_tables& t, const char* name) { return number_of(t, name, std::strlen(name)); }

void clear_names(reference_tables& t) {
    next_generation(t.name_generation, t.name_slot_generation, sizeof t.name_slot_generation);
    t.name_count = 0;
    // The cached number belongs to the old numbering; add_edge would otherwise pair it with new
    // ones.
    t.last_caller_number = -1;
    number_of(t, "");  // empty_name
}

// The two factors differ so that A calling B and B calling A tend to hash apart; the shift brings
// high bits down to the low ones that the slot mask keeps.
unsigned pair_hash(int caller, int callee) {
    unsigned h = static_cast<unsigned>(caller) * 2654435761u ^ static_cast<unsigned>(callee) * 2246822519u;
    return h ^ (h >> 13);
}

void clear_pairs(reference_tables& t) {
    next_generation(t.pair_generation, t.pair_slot_generation, sizeof t.pair_slot_generation);
}

// Between clears the pair index holds every entry below perform_count that
// differs from the others: the table changes only through set_root,
// add_edge and reset_tables.
void record_pair(reference_tables& t, int entry) {
    const perform_entry& e = t.perform_table[entry];
    int slot = static_cast<int>(pair_hash(e.caller_number, e.callee_number) & (pair_slots - 1));
    while (t.pair_slot_generation[slot] == t.pair_generation) slot = (slot + 1) & (pair_slots - 1);
    t.pair_slot_generation[slot] = t.pair_generation;
    t.pair_slot_entry[slot] = entry;
}

bool is_recorded(const reference_tables& t, int caller, int callee) {
    for (int slot = static_cast<int>(pair_hash(caller, callee) & (pair_slots - 1));
         t.pair_slot_generation[slot] == t.pair_generation; slot = (slot + 1) & (pair_slots - 1)) {
        const int entry = t.pair_slot_entry[slot];
        if (entry >= t.perform_count) continue;
        const perform_entry& e = t.perform_table[entry];
        if (e.caller_number == caller && e.callee_number == callee) return true;
    }
    return false;
}

void empty_entry(perform_entry& e) {
    e.caller[0] = 0;
    e.callee[0] = 0;
    e.kind = entry_root;
    e.caller_number = empty_name;
    e.callee_number = empty_name;
}

}  // namespace

void reset_tables(reference_tables& t, int entries_before_root) {
    for (perform_entry& e : t.perform_table) empty_entry(e);
    for (section_entry& s : t.section_table) {
        s.name[0] = 0;
        s.desc[0] = 0;
        s.name_number = empty_name;
    }
    // With one entry before the root, perform_count is 1 and perform_last 0; with none they are 0
    // and -1, and no pair is recorded.
    t.perform_count = entries_before_root;
    t.perform_last = entries_before_root - 1;
    t.section_count = 0;
    clear_names(t);
    // Every entry below perform_count is now the same empty pair.
    clear_pairs(t);
    if (t.perform_count > 0) record_pair(t, 0);
}

// set_root numbers the empty name, the sections and the root only.
static_assert(2 + section_capacity <= name_capacity, "set_root's names always get a number");

void set_root(reference_tables& t, const char* program_name) {
    clear_names(t);
    // The old numbers went with clear_names. For sections A and B and program MAIN, the empty name
    // is 0 and the others become 1, 2 and 3; two entries of one name share a number.
    for (int k = 0; k < t.section_count; ++k)
        t.section_table[k].name_number = number_of(t, t.section_table[k].name);
    perform_entry& root = t.perform_table[0];
    root.caller[0] = 0;
    root.caller_number = empty_name;
    root.kind = entry_root;
    copy_bounded(root.callee, name_size, program_name);
    root.callee_number = number_of(t, root.callee);
    t.perform_count = 1;
    clear_pairs(t);
    record_pair(t, 0);
}

full_table add_edge(reference_tables& t, const char* caller, const char* callee, entry_kind kind) {
    // Tested before the search for duplicates, so a full table refuses even a pair it already
    // holds.
    if (t.perform_count >= perform_capacity) return full_table::perform;
    char cut_caller[name_size];
    char cut_callee[name_size];
    const size_t caller_length = copy_bounded(cut_caller, sizeof cut_caller, caller);
    const size_t callee_length = copy_bounded(cut_callee, sizeof cut_callee, callee);
    // While the caller stays the same, its number is reused without hashing. Names are cut before
    // this, so two that differ only past the cut count as one.
    if (t.last_caller_number < 0 || std::strcmp(t.last_caller, cut_caller) != 0) {
        std::memcpy(t.last_caller, cut_caller, caller_length + 1);
        t.last_caller_number = number_of(t, cut_caller, caller_length);
        if (t.last_caller_number < 0) return full_table::perform;
    }
    const int caller_number = t.last_caller_number;
    const int callee_number = number_of(t, cut_callee, callee_length);
    if (callee_number < 0) return full_table::perform;
    if (is_recorded(t, caller_number, callee_number)) return full_table::none;
    perform_entry& e = t.perform_table[t.perform_count];
    std::memcpy(e.caller, cut_caller, caller_length + 1);
    std::memcpy(e.callee, cut_callee, callee_length + 1);
    e.kind = kind;
    e.caller_number = caller_number;
    e.callee_number = callee_number;
    record_pair(t, t.perform_count);
    ++t.perform_count;
    return full_table::none;
}

full_table add_section(reference_tables& t, const char* name, const char* desc) {
    if (t.section_count >= section_capacity) return full_table::section;
    // The entry is filled in place but counts only after the increment below, so a failed
    // numbering leaves section_count as it was. Equal names are not merged: a section described
    // twice has two entries.
    section_entry& s = t.section_table[t.section_count];
    copy_bounded(s.name, name_size, name);
    copy_bounded(s.desc, desc_size, desc);
    s.name_number = number_of(t, s.name);
    // Reported as the names' table was before: the PERFORM table's message.
    if (s.name_number < 0) return full_table::perform;
    ++t.section_count;
    return full_table::none;
}

void end_tables(reference_tables& t) { t.perform_last = t.perform_count - 1; }

void table_overflow(const console_sink& console, full_table table) {
    const char* message = table == full_table::section ? TEXT_SECTION_TABLE_OVER : TEXT_PERFORM_TABLE_OVER;
    // The message has to go out before the stop.
    console_error(console, FORMAT_TABLE_OVERFLOW, message);
    stop_on_full_table(table);
}
