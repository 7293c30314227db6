#include "host/directory_listings.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include "host/name_index.h"
#include "source_text/shift_jis.h"

namespace {

// The listings of the directories searched last. A code base names many
// members of one copy library, and reading the whole library for each of
// them would cost far more than the members themselves. A listing indexes
// the names by their case-folded form (host/name_index.h), so one binary
// search finds the entry the full scan would pick, whatever the size of the
// directory. It is used only while the directory's identity and both
// timestamps stay as they were when it was read, and only a directory
// unchanged for two seconds is kept at all, so a change within the clock's
// granularity cannot go unseen. Names in a directory that has just changed
// are scanned in full, as are those of one whose listing could not be held.
constexpr int listing_slots = 4;
constexpr time_t listing_settle_seconds = 2;

enum listing_state { listing_empty, listing_kept, listing_unreadable };

struct directory_listing {
    listing_state state = listing_empty;
    char dir[path_max];
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
    struct timespec ctime;
    name_index names;
};

directory_listing listings[listing_slots];
int next_listing_slot = 0;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_state(const directory_listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) &&
           same_time(l.ctime, st.st_ctim);
}

// Reads the directory into l's index; false when it cannot be read or its
// names do not fit in memory (the index is then given up).
bool read_listing(directory_listing& l, const char* dir) {
    clear_name_index(l.names);
    DIR* d = opendir(dir);
    if (d == nullptr) return false;
    bool held = true;
    while (struct dirent* entry = readdir(d))
        if (!add_index_name(l.names, entry->d_name)) {
            held = false;
            break;
        }
    closedir(d);
    if (!held) {
        release_name_index(l.names);
        return false;
    }
    sort_name_index(l.names);
    return true;
}

// The kept listing of dir, read now if need be; nullptr when the directory
// is to be scanned in full instead.
const directory_listing* current_listing(const char* dir) {
    struct stat st;
    if (std::strlen(dir) >= path_max || stat(dir, &st) != 0) return nullptr;
    directory_listing* l = nullptr;
    for (directory_listing& slot : listings)
        if (slot.state != listing_empty && std::strcmp(slot.dir, dir) == 0) l = &slot;
    if (l != nullptr && same_state(*l, st)) return l->state == listing_kept ? l : nullptr;

    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (st.st_mtim.tv_sec > now.tv_sec - listing_settle_seconds ||
        st.st_ctim.tv_sec > now.tv_sec - listing_settle_seconds)
        return nullptr;
    if (l == nullptr) {
        l = &listings[next_listing_slot];
        next_listing_slot = (next_listing_slot + 1) % listing_slots;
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
        // Unreadable, or too large to hold: remembered, so that it is not
        // read twice for every name.
        l->state = listing_unreadable;
        return nullptr;
    }
    l->state = listing_kept;
    return l;
}

// The first name in byte order among l's entries that match leaf.
bool find_in_listing(char (&best)[256], const directory_listing& l, const char* leaf) {
    const char* name = find_in_index(l.names, leaf);
    if (name == nullptr) return false;
    copy_bounded(best, sizeof best, name);
    return true;
}

// The same by reading the whole directory.
bool scan_directory(char (&best)[256], const char* dir, const char* leaf) {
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

bool kept_listing_stamp(const char* dir, file_stamp& stamp) {
    const directory_listing* l = current_listing(dir);
    if (l == nullptr) return false;
    stamp.dev = l->dev;
    stamp.ino = l->ino;
    stamp.size = 0;
    stamp.mtime = l->mtime;
    stamp.ctime = l->ctime;
    return true;
}

void forget_directory_listings() {
    for (directory_listing& l : listings) {
        l.state = listing_empty;
        release_name_index(l.names);
    }
    next_listing_slot = 0;
}

bool find_case_blind(char (&dest)[path_max], const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* leaf = slash ? slash + 1 : name;
    size_t dir_length = static_cast<size_t>(leaf - name);
    if (*leaf == 0) return false;

    char dir[path_max];
    directory_part(dir, name);
    char best[256] = "";
    const directory_listing* listing = current_listing(dir);
    bool found = listing != nullptr ? find_in_listing(best, *listing, leaf) : scan_directory(best, dir, leaf);
    if (!found) return false;

    size_t best_length = std::strlen(best);
    if (dir_length + best_length + 1 > path_max) return false;
    std::memcpy(dest, name, dir_length);
    std::memcpy(dest + dir_length, best, best_length + 1);
    return true;
}
