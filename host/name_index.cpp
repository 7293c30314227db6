#include "host/name_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/paths.h"

namespace {

unsigned char fold_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The name with every single-byte a-z as A-Z (a double-byte character, as
// file names form them, kept): two names match without regard to case
// exactly when these agree, as folding never turns a byte into a lead byte
// or a possible second byte, or back.
void fold_name(char* dest, const char* name) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(name);
    size_t i = 0;
    while (x[i] != 0) {
        if (forms_name_character(x[i], x[i + 1])) {
            dest[i] = name[i];
            dest[i + 1] = name[i + 1];
            i += 2;
            continue;
        }
        dest[i] = static_cast<char>(fold_ascii(x[i]));
        ++i;
    }
    dest[i] = 0;
}

const char* fold_of(const char* name) { return name + std::strlen(name) + 1; }

}  // namespace

bool same_name_case_blind(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    size_t i = 0;
    while (x[i] != 0) {
        if (forms_name_character(x[i], x[i + 1])) {
            if (x[i] != y[i] || x[i + 1] != y[i + 1]) return false;
            i += 2;
            continue;
        }
        if (fold_ascii(x[i]) != fold_ascii(y[i])) return false;
        ++i;
    }
    return y[i] == 0;
}

void clear_name_index(name_index& index) {
    index.pool_used = 0;
    index.count = 0;
}

void release_name_index(name_index& index) {
    std::free(index.pool);
    std::free(index.entry_at);
    index = name_index();
}

namespace {

// Makes room for at least need elements of size bytes in *block (capacity
// in *have), doubling; false when memory runs out.
bool make_room(void** block, size_t* have, size_t need, size_t size) {
    if (need <= *have) return true;
    size_t grown = *have != 0 ? *have : 1024;
    while (grown < need) grown *= 2;
    if (grown > SIZE_MAX / size) return false;
    void* moved = std::realloc(*block, grown * size);
    if (moved == nullptr) return false;
    *block = moved;
    *have = grown;
    return true;
}

}  // namespace

bool add_index_name(name_index& index, const char* name) {
    const size_t length = std::strlen(name);
    const size_t at = index.pool_used;
    void* pool = index.pool;
    void* entries = index.entry_at;
    bool room = make_room(&pool, &index.pool_size, at + 2 * (length + 1), 1);
    index.pool = static_cast<char*>(pool);
    room = room && make_room(&entries, &index.capacity, index.count + 1, sizeof *index.entry_at);
    index.entry_at = static_cast<size_t*>(entries);
    if (!room) return false;
    std::memcpy(index.pool + at, name, length + 1);
    fold_name(index.pool + at + length + 1, name);
    index.pool_used = at + 2 * (length + 1);
    index.entry_at[index.count++] = at;
    return true;
}

void sort_name_index(name_index& index) {
    const char* pool = index.pool;
    std::sort(index.entry_at, index.entry_at + index.count, [pool](size_t a, size_t b) {
        int by_fold = std::strcmp(fold_of(pool + a), fold_of(pool + b));
        return by_fold != 0 ? by_fold < 0 : std::strcmp(pool + a, pool + b) < 0;
    });
}

const char* find_in_index(const name_index& index, const char* leaf) {
    // A directory entry's name holds at most 255 bytes.
    char key[256];
    if (std::strlen(leaf) >= sizeof key) return nullptr;
    fold_name(key, leaf);
    const char* pool = index.pool;
    const size_t* end = index.entry_at + index.count;
    const size_t* first = std::lower_bound(static_cast<const size_t*>(index.entry_at), end, key, [pool](size_t at, const char* k) {
        return std::strcmp(fold_of(pool + at), k) < 0;
    });
    if (first == end || std::strcmp(fold_of(pool + *first), key) != 0) return nullptr;
    return pool + *first;
}
