// The reference tables of one source: the PERFORM table (relations between
// sections, and the root entry for the program itself) and the SECTION table
// (section descriptions). Fixed, static, reset for every source. Every name
// they hold has a number, the same for the same bytes, so that repeats and
// the report's lookups compare numbers instead of names.
#pragma once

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

struct perform_entry {
    char caller[name_size];
    char callee[name_size];
    char used;  // '0' not yet expanded in a tree, '1' expanded
    // The numbers of caller and callee: whoever changes a name changes its
    // number with it (name_number).
    int caller_number;
    int callee_number;
};

struct section_entry {
    char name[name_size];
    char desc[desc_size];
    int name_number;
};

extern perform_entry perform_table[perform_slots];
extern section_entry section_table[section_slots];
extern int perform_count;  // entries in use; the next free slot
extern int perform_last;   // last entry of the scanned source, -1: none
extern int section_count;

extern int name_count;  // numbers in use: 0 .. name_count - 1

// Empties every slot and the SECTION table's count.
void reset_tables();


// Entry 0 becomes the root: empty caller, the program as callee. The
// pairs of an earlier program are given up, and with them their names.
void set_root(const char* program_name);

// Records caller -> callee unless the pair is already there. Stops the run
// when the table is full, even for a repeated pair.
void add_edge(const char* caller, const char* callee);

// Records a description; repeats are allowed. Stops the run when full.
void add_section(const char* name, const char* desc);

// The full-table stop: message on standard error, exit status 255.
[[noreturn]] void table_overflow(const char* message);

// Program-start values of the counts (for a fresh run in the same process).
void reset_table_counts();
