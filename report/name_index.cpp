/*
 * Hashes a name to a slot, which leads to a group heading the chain of that name's positions.
 * Adding and looking up share one probe, so they agree on where a name belongs. clear_index must
 * run before the first add: in a zeroed index generation 0 matches every slot, and none looks
 * empty.
 */
#include "report/name_index.h"

#include <cstring>

#include "source_text/shift_jis.h"
#include "source_text/text_hash.h"

void clear_index(name_index& index) {
    if (++index.generation == 0) {
        // After four thousand million clears the counts come round again.
        std::memset(index.slot_generation, 0, sizeof index.slot_generation);
        index.generation = 1;
    }
    index.group_count = 0;
}

namespace {

// The slot that holds name, or the empty slot where it would go.
int slot_of(const name_index& index, const char* name) {
    int slot = static_cast<int>(hash_text(name) & (index_slots - 1));
    while (index.slot_generation[slot] == index.generation &&
           std::strcmp(index.group_name[index.slot_group[slot]], name) != 0)
        slot = (slot + 1) & (index_slots - 1);
    return slot;
}

}  // namespace

void add_to_index(name_index& index, const char* name, int position) {
    int slot = slot_of(index, name);
    index.next_position[position] = -1;
    if (index.slot_generation[slot] == index.generation) {
        int g = index.slot_group[slot];
        // Appending at the tail keeps the order: positions 2 and 5 give first 2, next_position[2]
        // = 5, next_position[5] = -1.
        index.next_position[index.group_last[g]] = position;
        index.group_last[g] = position;
        return;
    }
    int g = index.group_count++;
    copy_bounded(index.group_name[g], name_size, name);
    index.group_first[g] = position;
    index.group_last[g] = position;
    index.slot_generation[slot] = index.generation;
    index.slot_group[slot] = g;
}

int first_position(const name_index& index, const char* name) {
    int slot = slot_of(index, name);
    // An empty slot's slot_group may be left from before a clear, so it is not read.
    if (index.slot_generation[slot] != index.generation) return -1;
    return index.group_first[index.slot_group[slot]];
}
