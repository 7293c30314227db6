// The names of one directory, indexed by their case-folded form, so that a
// name is matched without regard to case in a binary search whatever the
// directory's size. An index owns its memory: one pool of names and one
// table of offsets, grown while the directory is read (never per lookup)
// and kept for the next read until release_name_index.
#pragma once

#include <cstddef>

struct name_index {
    char* pool = nullptr;  // each name followed by its folded form, both zero-terminated
    size_t pool_used = 0;
    size_t pool_size = 0;
    size_t* entry_at = nullptr;  // offsets of the names in pool, in the order of folded form, then name
    size_t count = 0;
    size_t capacity = 0;
};

// Whole-name comparison without regard to ASCII case; a double-byte
// character (as file names form them) must match byte for byte. The plain form of what the index
// answers: a full scan of a directory uses it.
bool same_name_case_blind(const char* a, const char* b);

// Empties the index, keeping its memory for the next read.
void clear_name_index(name_index& index);

// Gives the index's memory back; the index is empty afterwards.
void release_name_index(name_index& index);

// Adds a name (in any order); false, with the index unchanged, when memory
// runs out. The index is ready for lookups once sort_name_index has run.
bool add_index_name(name_index& index, const char* name);
void sort_name_index(name_index& index);

// Among the names that match leaf without regard to case, the first in
// byte order; nullptr when none does.
const char* find_in_index(const name_index& index, const char* leaf);
