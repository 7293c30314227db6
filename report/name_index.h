// A hash index from names to the positions in a table that hold them, so
// that the report finds every entry with a given name without comparing the
// whole table. Each name's positions form a chain in ascending order, the
// order in which the table would be walked. Fixed and static: one index
// holds at most perform_slots names and positions, each name shorter than
// name_size; clearing it costs nothing but a generation count.
#pragma once

#include "scan/tables.h"

constexpr int index_slots = 2048;  // a power of two, over twice perform_slots

struct name_index {
    unsigned generation;  // slots of another generation are empty
    unsigned slot_generation[index_slots];
    int slot_group[index_slots];
    int group_count;
    char group_name[perform_slots][name_size];
    int group_first[perform_slots];
    int group_last[perform_slots];
    int next_position[perform_slots];  // the next position of the same name, or -1
};

void clear_index(name_index& index);

// Adds position (0 .. perform_slots - 1, above every position added since
// the clear) under name (shorter than name_size).
void add_to_index(name_index& index, const char* name, int position);

// The lowest position of name, or -1; the next one is next_position[p].
int first_position(const name_index& index, const char* name);
