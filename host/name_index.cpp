#include "host/name_index.h"

#include <algorithm>
#include <cstring>

#include "source_text/shift_jis.h"

namespace {

unsigned char fold_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The name with every single-byte a-z as A-Z (a double-byte character
// kept): two names match without regard to case exactly when these agree,
// as folding never turns a byte into a lead byte or back.
void fold_name(char* dest, const char* name) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(name);
    size_t i = 0;
    while (x[i] != 0) {
        if (is_lead_byte(x[i]) && x[i + 1] != 0) {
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
        if (is_lead_byte(x[i]) && x[i + 1] != 0) {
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
    index.pool.clear();
    index.entry_at.clear();
}

void add_index_name(name_index& index, const char* name) {
    const size_t length = std::strlen(name);
    const size_t at = index.pool.size();
    index.entry_at.push_back(at);
    index.pool.resize(at + 2 * (length + 1));
    std::memcpy(index.pool.data() + at, name, length + 1);
    fold_name(index.pool.data() + at + length + 1, name);
}

void sort_name_index(name_index& index) {
    const char* pool = index.pool.data();
    std::sort(index.entry_at.begin(), index.entry_at.end(), [pool](size_t a, size_t b) {
        int by_fold = std::strcmp(fold_of(pool + a), fold_of(pool + b));
        return by_fold != 0 ? by_fold < 0 : std::strcmp(pool + a, pool + b) < 0;
    });
}

size_t index_name_count(const name_index& index) { return index.entry_at.size(); }

const char* find_in_index(const name_index& index, const char* leaf) {
    // A directory entry's name holds at most 255 bytes.
    char key[256];
    if (std::strlen(leaf) >= sizeof key) return nullptr;
    fold_name(key, leaf);
    const char* pool = index.pool.data();
    auto first = std::lower_bound(index.entry_at.begin(), index.entry_at.end(), key,
                                  [pool](size_t at, const char* k) { return std::strcmp(fold_of(pool + at), k) < 0; });
    if (first == index.entry_at.end() || std::strcmp(fold_of(pool + *first), key) != 0) return nullptr;
    return pool + *first;
}
