#include "host/directory_listings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include "text/shift_jis.h"

namespace {

unsigned char fold_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Whole-string comparison without regard to ASCII case; a double-byte
// character (as file names form them) must match byte for byte.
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

// The listings of the directories searched last. A code base names many
// members of one copy library, and reading the whole library for each of
// them would cost far more than the members themselves. A listing holds the
// names sorted by their case-folded form, so one binary search finds the
// entry the full scan would pick. It is used only while the directory's
// identity and both timestamps stay as they were when it was read, and only
// a directory unchanged for two seconds is kept at all, so a change within
// the clock's granularity cannot go unseen. A directory too large for a
// listing is scanned in full every time, as are names in any directory that
// has just changed.
constexpr time_t listing_settle_seconds = 2;

// The name with every single-byte a-z as A-Z (a double-byte character
// kept): two names match without regard to case exactly when these agree.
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

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_state(const directory_listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) &&
           same_time(l.ctime, st.st_ctim);
}

const char* listed_name(const directory_listing& l, int k) { return l.pool + l.entry_at[k]; }

const char* listed_fold(const directory_listing& l, int k) {
    const char* name = listed_name(l, k);
    return name + std::strlen(name) + 1;
}

// Reads the directory into l; false when it cannot be read or does not fit.
bool read_listing(directory_listing& l, const char* dir) {
    DIR* d = opendir(dir);
    if (d == nullptr) return false;
    size_t used = 0;
    int count = 0;
    bool fits = true;
    while (struct dirent* entry = readdir(d)) {
        size_t length = std::strlen(entry->d_name);
        if (count == listing_names_max || used + 2 * (length + 1) > sizeof l.pool) {
            fits = false;
            break;
        }
        l.entry_at[count++] = static_cast<unsigned>(used);
        std::memcpy(l.pool + used, entry->d_name, length + 1);
        fold_name(l.pool + used + length + 1, entry->d_name);
        used += 2 * (length + 1);
    }
    closedir(d);
    l.count = count;
    if (!fits) return false;
    std::sort(l.entry_at, l.entry_at + count, [&l](unsigned a, unsigned b) {
        const char* name_a = l.pool + a;
        const char* name_b = l.pool + b;
        int by_fold = std::strcmp(name_a + std::strlen(name_a) + 1, name_b + std::strlen(name_b) + 1);
        return by_fold != 0 ? by_fold < 0 : std::strcmp(name_a, name_b) < 0;
    });
    return true;
}

// The kept listing of dir, read now if need be; nullptr when the directory
// is to be scanned in full instead.
const directory_listing* current_listing(listing_cache& cache, const char* dir) {
    struct stat st;
    if (std::strlen(dir) >= path_max || stat(dir, &st) != 0) return nullptr;
    directory_listing* l = nullptr;
    for (directory_listing& slot : cache.listings)
        if (slot.state != listing_empty && std::strcmp(slot.dir, dir) == 0) l = &slot;
    if (l != nullptr && same_state(*l, st)) return l->state == listing_kept ? l : nullptr;

    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (st.st_mtim.tv_sec > now.tv_sec - listing_settle_seconds ||
        st.st_ctim.tv_sec > now.tv_sec - listing_settle_seconds)
        return nullptr;
    if (l == nullptr) {
        l = &cache.listings[cache.next_slot];
        cache.next_slot = (cache.next_slot + 1) % listing_slots;
    }
    l->state = listing_empty;
    copy_bounded(l->dir, sizeof l->dir, dir);
    bool complete = read_listing(*l, dir);
    struct stat after;
    if (stat(dir, &after) != 0 || st.st_dev != after.st_dev || st.st_ino != after.st_ino ||
        !same_time(st.st_mtim, after.st_mtim) || !same_time(st.st_ctim, after.st_ctim))
        return nullptr;  // changed while it was read: not kept
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    l->mtime = st.st_mtim;
    l->ctime = st.st_ctim;
    if (!complete) {
        // Too large, or unreadable: remembered, so that it is not read twice
        // for every name.
        l->state = listing_too_big;
        return nullptr;
    }
    l->state = listing_kept;
    return l;
}

// The first name in byte order among l's entries that match leaf.
bool find_in_listing(char (&best)[entry_name_size], const directory_listing& l, const char* leaf) {
    char key[path_max];
    if (std::strlen(leaf) >= sizeof key) return false;
    fold_name(key, leaf);
    int low = 0;
    int high = l.count;
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (std::strcmp(listed_fold(l, mid), key) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == l.count || std::strcmp(listed_fold(l, low), key) != 0) return false;
    copy_bounded(best, sizeof best, listed_name(l, low));
    return true;
}

// The same by reading the whole directory.
bool scan_directory(char (&best)[entry_name_size], const char* dir, const char* leaf) {
    DIR* d = opendir(dir);
    if (d == nullptr) return false;
    best[0] = 0;
    while (struct dirent* entry = readdir(d)) {
        if (!same_name_case_blind(leaf, entry->d_name)) continue;
        if (best[0] == 0 || std::strcmp(entry->d_name, best) < 0)
            copy_bounded(best, sizeof best, entry->d_name);
    }
    closedir(d);
    return best[0] != 0;
}

}  // namespace

namespace {

void stamp_from(file_stamp& stamp, const struct stat& st) {
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
}

}  // namespace

bool same_stamp(const file_stamp& a, const file_stamp& b) {
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && same_time(a.mtime, b.mtime) &&
           same_time(a.ctime, b.ctime);
}

bool stamp_of(const char* host_name, file_stamp& stamp) {
    struct stat st;
    if (stat(host_name, &st) != 0) return false;
    stamp_from(stamp, st);
    return true;
}

bool stamp_of_open_file(int fd, file_stamp& stamp) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    stamp_from(stamp, st);
    return true;
}

bool is_settled(const file_stamp& stamp) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return stamp.mtime.tv_sec <= now.tv_sec - listing_settle_seconds &&
           stamp.ctime.tv_sec <= now.tv_sec - listing_settle_seconds;
}

// A "/" is never part of a double-byte character of a file name
// (forms_name_character), so the last "/" byte is the last separator.
void directory_part(char (&dir)[path_max], const char* host_name) {
    const char* slash = std::strrchr(host_name, '/');
    size_t dir_length = slash ? static_cast<size_t>(slash - host_name) + 1 : 0;
    if (dir_length == 0) {
        std::memcpy(dir, ".", 2);
    } else {
        std::memcpy(dir, host_name, dir_length);
        dir[dir_length] = 0;
    }
}

bool kept_listing_stamp(listing_cache& cache, const char* dir, file_stamp& stamp) {
    const directory_listing* l = current_listing(cache, dir);
    if (l == nullptr) return false;
    stamp.dev = l->dev;
    stamp.ino = l->ino;
    stamp.size = 0;
    stamp.mtime = l->mtime;
    stamp.ctime = l->ctime;
    return true;
}

bool find_case_blind(listing_cache* cache, char (&dest)[path_max], const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* leaf = slash ? slash + 1 : name;
    size_t dir_length = static_cast<size_t>(leaf - name);
    if (*leaf == 0) return false;

    char dir[path_max];
    directory_part(dir, name);
    char best[entry_name_size] = "";
    const directory_listing* listing = cache != nullptr ? current_listing(*cache, dir) : nullptr;
    bool found = listing != nullptr ? find_in_listing(best, *listing, leaf) : scan_directory(best, dir, leaf);
    if (!found) return false;

    size_t best_length = std::strlen(best);
    if (dir_length + best_length + 1 > path_max) return false;
    std::memcpy(dest, name, dir_length);
    std::memcpy(dest + dir_length, best, best_length + 1);
    return true;
}
