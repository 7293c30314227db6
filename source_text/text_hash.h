// The one hash of byte strings used by the program's fixed hash indexes
// (FNV-1a): name lookups in the report, repeated pairs in the PERFORM table
// and kept copy member outcomes.
#pragma once

constexpr unsigned hash_seed = 2166136261u;
constexpr unsigned hash_prime = 16777619u;

// The hash of the zero-terminated text, continued from seed.
inline unsigned hash_text(const char* text, unsigned seed = hash_seed) {
    unsigned h = seed;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        h = (h ^ *p) * hash_prime;
    return h;
}
