// The reference tables of one source: the PERFORM table (relations between
// sections, and the root entry for the program itself) and the SECTION table
// (section descriptions). Fixed in size, owned by the run and emptied for
// every source; the scan fills them and the report only reads them. Every
// name they hold has a number, the same for the same bytes, so that repeats
// and the report's lookups compare numbers instead of names.
#pragma once

#include "common/stops.h"
#include "host/console.h"

constexpr int name_size = 32;   // section names, callers, callees: 31 bytes
constexpr int desc_size = 64;   // descriptions: 63 bytes

constexpr int perform_capacity = 900;
constexpr int section_capacity = 500;
constexpr int perform_slots = perform_capacity + 1;
constexpr int section_slots = section_capacity + 1;

// The names of one program: the empty name, the root, every section with
// a description and both names of every pair.
constexpr int name_capacity = 2 + section_capacity + 2 * perform_capacity;
constexpr int empty_name = 0;  // the number of the empty name

// What an entry records: entry 0 is the root (the program itself), every
// other one a PERFORM of a section or a CALL of a program.
enum entry_kind { entry_root, entry_perform, entry_call };

struct perform_entry {
    char caller[name_size];
    char callee[name_size];  // a CALL's in square brackets
    entry_kind kind;
    int caller_number;
    int callee_number;
};

struct section_entry {
    char name[name_size];
    char desc[desc_size];
    int name_number;
};

// The index of the names (see number_of in tables.cpp).
constexpr int name_slots = 8192;  // a power of two, over twice name_capacity
// The index of the pairs, so that add_edge finds a repeat without comparing
// every entry.
constexpr int pair_slots = 2048;  // a power of two, over twice perform_slots

struct reference_tables {
    perform_entry perform_table[perform_slots];
    section_entry section_table[section_slots];
    int perform_count = 0;   // entries in use; the next free slot
    int perform_last = -1;   // last entry of the scanned source, -1: none
    int section_count = 0;

    // The names and their numbers 0 .. name_count - 1. A slot of another
    // generation is empty, so a clear costs nothing.
    int name_count = 0;
    char name_texts[name_capacity][name_size];
    unsigned char name_lengths[name_capacity];
    unsigned name_hashes[name_capacity];
    unsigned name_generation = 1;
    unsigned name_slot_generation[name_slots] = {};
    int name_slot_number[name_slots];

    // Where each recorded pair stands, by a hash of both numbers.
    unsigned pair_generation = 1;
    unsigned pair_slot_generation[pair_slots] = {};
    int pair_slot_entry[pair_slots];

    // The caller of the last pair looked up (the scan's current section, as
    // a rule) and its number, or -1 after a clear.
    char last_caller[name_size];
    int last_caller_number = -1;
};

// Empties every slot and the SECTION table's count; perform_count becomes
// entries_before_root (what the run carries, see scan/carried_state.h).
void reset_tables(reference_tables& t, int entries_before_root);

// Entry 0 becomes the root: empty caller, the program as callee. The
// pairs of an earlier program are given up, and with them their names.
void set_root(reference_tables& t, const char* program_name);

// Records caller -> callee unless the pair is already there. Returns
// full_table::perform, recording nothing, when the table is full, even for
// a repeated pair; otherwise full_table::none.
full_table add_edge(reference_tables& t, const char* caller, const char* callee, entry_kind kind);

// Records a description; repeats are allowed. Returns full_table::section,
// recording nothing, when the table is full; otherwise full_table::none.
full_table add_section(reference_tables& t, const char* name, const char* desc);

// The scan has ended: perform_last becomes the last entry in use.
void end_tables(reference_tables& t);

// The full-table stop: the table's message on the console's error stream,
// then stop_on_full_table(table).
[[noreturn]] void table_overflow(const console_sink& console, full_table table);
