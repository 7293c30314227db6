/*
 * Builds a site in a hidden folder beside its target and swaps it in, with an optional map.json
 * elsewhere and a database following as renamed temporaries. The calls go in order: open settles
 * the folder, set_json and set_db check their paths against it, make_fresh clears leftovers and
 * creates the temporaries, and put_in_place or discard ends the run. Work is done relative to the
 * parent folder's descriptor, which also carries the lock between runs. Locks on the temporaries
 * mark them as in use, and a marker file tells an unfinished folder from a finished site.
 */
#include "map/site_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vmap {

namespace fs = std::filesystem;

namespace {

// In a fresh folder while it is written, and in an old site while it is
// removed: what a later run takes as the remains of a killed one.
constexpr const char* partial_marker = ".vantrel-map-partial";

std::string reason(int error) { return std::strerror(error); }

// The error number is handed in, not read from errno here, so that a caller can save it before
// clean-up calls that may overwrite errno.
[[noreturn]] void fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + reason(error));
}

// Reads the whole list before returning, so callers may remove entries while they go through it.
std::vector<std::string> entries_of(int fd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so the listing runs on a copy and the caller's
    // fd stays open, along with its lock.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return names;
    }
    // A copied descriptor shares its read position with the original. Without the rewind a second
    // listing of the same folder, as made_by_map may ask for, would start at the end and find
    // nothing.
    rewinddir(dir);
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(dir);
    return names;
}

// A link as the last part of the name makes this fail with ELOOP or ENOTDIR instead of opening
// what it points to; remove_tree relies on both errors to tell links and files from folders.
int open_folder_at(int dir_fd, const std::string& name) {
    return openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A link to a regular file counts as not regular, since the link itself is examined.
bool is_regular_at(int dir_fd, const char* name) {
    struct stat st;
    return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// map.json's format, found as its key in the text: a JSON string holds a
// quote only escaped, so the key and its value cannot stand inside one.
bool holds_map_json(int dir_fd) {
    const int fd = openat(dir_fd, "map.json", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The type is taken from the opened file, so it belongs to the very thing that is read next.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    static const std::string key = "\"format\"", value = "\"vantrel-map\"";
    std::string text;
    bool found = false, first = true;
    char chunk[1 << 16];
    // Reads in pieces of 64 KiB and stops at the first match, so a large map.json need not be held
    // in memory.
    for (ssize_t n; !found && (n = read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(n));
        // The first character that is not blank must open an object. A piece of nothing but blanks
        // leaves the question open for the next one.
        if (first && text.find_first_not_of(" \t\r\n") != std::string::npos) {
            if (text[text.find_first_not_of(" \t\r\n")] != '{') break;
            first = false;
        }
        // The key is accepted at any depth of the object. Where "format" stands as a value, no
        // colon follows it and the search moves on.
        for (size_t at = text.find(key); at != std::string::npos && !found; at = text.find(key, at + 1)) {
            size_t v = text.find_first_not_of(" \t\r\n", at + key.size());
            if (v == std::string::npos || text[v] != ':') continue;
            v = text.find_first_not_of(" \t\r\n", v + 1);
            // A value cut by the end of the piece fails here but is tried again: after reading up
            // to "format": "vant, the kept tail still holds the key, and the next piece completes
            // the value. Without blanks, key, colon and value take 22 bytes of the 256 kept.
            found = v != std::string::npos && text.compare(v, value.size(), value) == 0;
        }
        // Keep only a tail long enough to hold a key cut at the chunk's end.
        if (!found && text.size() > 256) text.erase(0, text.size() - 256);
    }
    close(fd);
    return found;
}

// Nothing but the site's files, index.html among them.
bool holds_only_site_files(int fd) {
    // Pages alone are not enough: a folder of HTML files without an index.html is not taken for a
    // site.
    bool index = false;
    for (const std::string& name : entries_of(fd)) {
        struct stat st;
        // An entry that cannot be examined counts as foreign, which makes the answer no.
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        // The assets folder may hold just the two known files, as regular files. It may also be
        // empty, and a link named assets is refused further down.
        if (name == "assets" && S_ISDIR(st.st_mode)) {
            const int assets = open_folder_at(fd, name);
            if (assets < 0) return false;
            bool ok = true;
            for (const std::string& a : entries_of(assets))
                ok = ok && (a == "map.css" || a == "map.js") && is_regular_at(assets, a.c_str());
            close(assets);
            if (!ok) return false;
            continue;
        }
        // Links, devices and subfolders other than assets end the check with no, whatever their
        // names.
        if (!S_ISREG(st.st_mode)) return false;
        if (name == "index.html") index = true;
        else if (name != "map.json" && name != partial_marker && fnmatch("*.html", name.c_str(), 0) != 0)
            return false;
    }
    return index;
}

// Removes name (in dir_fd) and everything under it; a link is removed, never
// followed. The marker of a folder goes last, so that a folder half removed
// is still known as the map's. 0 or the first error.
int remove_tree(int dir_fd, const std::string& name) {
    // Tries the name as a folder first; the kind of failure then tells whether it is missing, a
    // file or link to unlink, or a real error.
    const int fd = open_folder_at(dir_fd, name);
    if (fd < 0) {
        if (errno == ENOENT) return 0;
        if (errno != ENOTDIR && errno != ELOOP) return errno;
        // Something already gone counts as removed, here and in the steps below.
        return unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    }
    int error = 0;
    // An entry that fails does not stop the loop: as much as possible is removed, and the first
    // error is the one reported.
    for (const std::string& entry : entries_of(fd)) {
        if (entry == partial_marker) continue;
        struct stat st;
        if (fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const int e = S_ISDIR(st.st_mode) ? remove_tree(fd, entry)
                                          : (unlinkat(fd, entry.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno);
        if (error == 0) error = e;
    }
    if (unlinkat(fd, partial_marker, 0) != 0 && errno != ENOENT && error == 0) error = errno;
    close(fd);
    if (unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && error == 0) error = errno;
    return error;
}

// Succeeds too when the marker already exists, since O_EXCL is not given; a link under that name
// is not followed.
bool put_marker(int fd) {
    const int m = openat(fd, partial_marker, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (m < 0) return false;
    close(m);
    return true;
}

// The mask can be read this way only by setting it, so it is 0 for a moment and then put back. It
// belongs to the whole process, so call this while no other thread creates files.
mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// For "site" this gives ".site.vantrel-map-", to which mkdtemp or mkostemp adds six characters.
// Clean-up finds leftovers by the same prefix, so both uses must stay in step.
std::string temp_prefix(const std::string& name) { return "." + name + ".vantrel-map-"; }

// When s is shorter than the prefix, compare looks at what there is and reports a difference, so
// the answer is false without an exception.
bool has_prefix(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// renameat2 with RENAME_EXCHANGE, by its system call (older C libraries
// lack the wrapper).
int exchange(int dir_fd, const std::string& a, const std::string& b) {
#ifdef SYS_renameat2
    constexpr unsigned rename_exchange = 2;  // RENAME_EXCHANGE
    // Both names are taken relative to the one folder. On failure the result is -1 with errno set,
    // as with the library's own calls.
    return static_cast<int>(syscall(SYS_renameat2, dir_fd, a.c_str(), dir_fd, b.c_str(), rename_exchange));
#else
    // Reports the same error as a kernel without the call, so put_in_place takes its two-rename
    // path in either case.
    errno = ENOSYS;
    return -1;
#endif
}

// Holds flock on fd for the scope.
class held_lock {
public:
    // Waits until the other holder lets go; a signal that interrupts the wait starts it again.
    explicit held_lock(int fd) : fd_(fd) {
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // The descriptor stays open after the scope, so the lock must be released explicitly. The
    // descriptor has to outlive this object.
    ~held_lock() { flock(fd_, LOCK_UN); }
    held_lock(const held_lock&) = delete;
    held_lock& operator=(const held_lock&) = delete;

private:
    int fd_;
};

}  // namespace

std::string resolve_path(const std::string& path) {
    std::error_code error;
    fs::path p = fs::weakly_canonical(fs::absolute(path, error), error);
    // If links cannot be resolved, the path is only cleaned up as text; this call throws if even
    // the absolute path cannot be had.
    if (error) p = fs::absolute(path).lexically_normal();
    // "/srv/out/" becomes "/srv/out", while "/" keeps its slash. The callers need this: they take
    // the last part as a name and build prefixes by adding a slash.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool made_by_map(int fd) {
    // One of the three is enough, tried from the least work to the most. An empty folder counts as
    // well, since nothing in it can be lost.
    return entries_of(fd).empty() || holds_map_json(fd) || holds_only_site_files(fd);
}

// discard must come first, because it removes the temporaries through descriptors that close_all
// closes.
site_swap::~site_swap() {
    discard();
    close_all();
}

// Each descriptor is set to -1 once closed, so a second call does nothing. Closing the fresh
// folder's descriptor also gives up its lock.
void site_swap::close_all() {
    for (int* fd : {&parent_fd_, &fresh_fd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    json_.close_all();
    db_.close_all();
}

// Only checks and remembers: nothing is created here, so a refusal leaves the disk as it was.
refusal site_swap::open(const std::string& dir) {
    site_ = resolve_path(dir);
    const fs::path p(site_);
    // The root has no parent in which a folder could be prepared beside it.
    if (site_ == "/" || !p.has_filename()) return {3, "cannot replace " + site_ + " by a site"};
    parent_ = p.parent_path().string();
    name_ = p.filename().string();
    parent_fd_ = ::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd_ < 0) {
        if (errno != ENOENT) return {3, "cannot open " + parent_ + ": " + reason(errno)};
        // Made with its parents when the site is written; the part that is
        // there must let it.
        fs::path there = p.parent_path();
        // Climbs to the nearest folder that exists: for /srv/a/b/site with only /srv there, it
        // goes from /srv/a/b over /srv/a to /srv.
        while (there.has_parent_path() && there != there.parent_path() && access(there.c_str(), F_OK) != 0)
            there = there.parent_path();
        // Making an entry needs both write and search permission, asked for the effective user, as
        // the later creation will be.
        if (faccessat(AT_FDCWD, there.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return {3, "cannot make " + parent_ + ": " + there.string() + ": " + reason(errno)};
        // parent_fd_ stays -1, which tells make_fresh to create the parent folders.
        return {};
    }
    if (faccessat(parent_fd_, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return {3, "cannot write in " + parent_ + ": " + reason(errno)};
    struct stat st;
    if (fstatat(parent_fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return {3, "cannot look at " + site_ + ": " + reason(errno)};
    }
    // resolve_path has already replaced links that lead somewhere, so one still here has no
    // target.
    if (S_ISLNK(st.st_mode)) return {3, "cannot replace " + site_ + ": a link that leads nowhere"};
    if (!S_ISDIR(st.st_mode)) return {3, "cannot replace " + site_ + ": it is no folder"};
    const int fd = open_folder_at(parent_fd_, name_);
    if (fd < 0) return {3, "cannot open " + site_ + ": " + reason(errno)};
    // put_in_place asks the same question again just before the swap, since the folder may change
    // while the site is written.
    const bool ours = made_by_map(fd);
    close(fd);
    if (!ours)
        return {3, "will not replace " + site_ +
                       ": a folder that vantrel-map did not make (neither empty, nor holding a map.json of "
                       "vantrel-map, nor only a site's files)"};
    return {};
}

// Needs site_, so open must have been called before.
refusal site_swap::set_json(const std::string& json_file) {
    json_target_ = site_ + "/map.json";
    if (json_file.empty()) return {};
    const std::string resolved = resolve_path(json_file);
    if (resolved == json_target_) return {};
    // The slash added to the prefix matters: with the site at /srv/site, the file
    // /srv/site2/map.json is outside and allowed.
    if (resolved == site_ || has_prefix(resolved, site_ + "/"))
        return {2, "--json " + json_file + ": inside the site's folder " + site_ + " (only " + json_target_ +
                       " may be named there)"};
    json_outside_ = true;
    struct stat st;
    if (stat(json_file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {3, "cannot write " + json_file + ": " + reason(EISDIR)};
        // A device or a FIFO is written as it is named: it cannot be renamed over.
        json_direct_ = !S_ISREG(st.st_mode);
    }
    // A regular file uses the resolved path, so the rename replaces the file a link points to and
    // leaves the link in place.
    json_target_ = json_direct_ ? json_file : resolved;
    const fs::path p(resolved);
    json_.target = resolved;
    json_.parent = p.parent_path().string();
    json_.name = p.filename().string();
    return {};
}

// Call it after set_json, because the database is compared with json_target_. An empty name leaves
// db_.target empty, which the later steps read as no database.
refusal site_swap::set_db(const std::string& db_file) {
    if (db_file.empty()) return {};
    const std::string resolved = resolve_path(db_file);
    if (resolved == site_ || has_prefix(resolved, site_ + "/"))
        return {2, "--db " + db_file + ": inside the site's folder " + site_};
    if (resolved == json_target_) return {2, "--db " + db_file + ": the file of map.json"};
    struct stat st;
    if (stat(db_file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return {3, "cannot write " + db_file + ": " + (S_ISDIR(st.st_mode) ? reason(EISDIR) : "not a regular file")};
    const fs::path p(resolved);
    db_.target = resolved;
    db_.parent = p.parent_path().string();
    db_.name = p.filename().string();
    // Its folder, when there, must let the file be made (the site's own
    // check, before anything is read).
    if (access(db_.parent.c_str(), F_OK) == 0 &&
        faccessat(AT_FDCWD, db_.parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return {3, "cannot write in " + db_.parent + ": " + reason(errno)};
    return {};
}

// Gives identities rather than paths, so the same file is recognised under another name. What does
// not exist yet adds nothing.
std::vector<file_id> site_swap::own_files() const {
    std::vector<file_id> ids;
    struct stat st;
    if (stat(site_.c_str(), &st) == 0) ids.push_back(id_of(st));
    if (stat(json_target_.c_str(), &st) == 0) ids.push_back(id_of(st));
    // Leftovers and the temporaries of other running runs are included alike, since only the
    // name's prefix is compared.
    auto temporaries = [&](const std::string& parent, const std::string& name) {
        const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        for (const std::string& e : entries_of(fd))
            if (has_prefix(e, temp_prefix(name)) && fstatat(fd, e.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                ids.push_back(id_of(st));
        close(fd);
    };
    temporaries(parent_, name_);
    if (json_outside_) temporaries(json_.parent, json_.name);
    if (!db_.target.empty()) {
        if (stat(db_.target.c_str(), &st) == 0) ids.push_back(id_of(st));
        temporaries(db_.parent, db_.name);
    }
    return ids;
}

site_swap::places site_swap::make_fresh() {
    const mode_t mask = current_umask();
    if (parent_fd_ < 0) {
        std::error_code error;
        fs::create_directories(parent_, error);
        if (error) throw std::runtime_error("cannot make " + parent_ + ": " + error.message());
        parent_fd_ = ::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent_fd_ < 0) fail("cannot open " + parent_, errno);
    }
    const std::string prefix = temp_prefix(name_);
    {
        // The lock covers creation as well as clean-up: between mkdtemp and the flock on the new
        // folder, another run would otherwise see it unlocked and could remove it as a leftover.
        const held_lock lock(parent_fd_);
        // The remains of killed runs: a folder with the prefix that no run
        // holds, marked as partial or made by the map.
        for (const std::string& e : entries_of(parent_fd_)) {
            if (!has_prefix(e, prefix)) continue;
            const int fd = open_folder_at(parent_fd_, e);
            if (fd < 0) continue;
            // A running owner holds its folder's lock, so the attempt without waiting fails and
            // the folder is left alone. made_by_map covers folders without a marker, such as an
            // old site whose run was killed right after the exchange.
            const bool stale = flock(fd, LOCK_EX | LOCK_NB) == 0 && (is_regular_at(fd, partial_marker) || made_by_map(fd));
            close(fd);
            if (stale) remove_tree(parent_fd_, e);
        }
        std::string path = parent_ + "/" + prefix + "XXXXXX";
        if (mkdtemp(path.data()) == nullptr) fail("cannot make a folder in " + parent_, errno);
        // Stored before the steps that may fail, so that discard can find and remove the folder.
        fresh_name_ = fs::path(path).filename().string();
        fresh_fd_ = open_folder_at(parent_fd_, fresh_name_);
        // The lock lasts as long as fresh_fd_ is open. mkdtemp creates the folder for its owner
        // alone; with a mask of 022 the mode becomes 0755, as for an ordinary new folder.
        if (fresh_fd_ < 0 || flock(fresh_fd_, LOCK_EX) != 0 || !put_marker(fresh_fd_) ||
            fchmod(fresh_fd_, 0777 & ~mask) != 0)
            fail("cannot prepare " + path, errno);
    }
    places out{parent_ + "/" + fresh_name_, parent_ + "/" + fresh_name_ + "/map.json", ""};
    if (!db_.target.empty()) out.db_file = db_.make_temp(mask);
    if (!json_outside_) return out;
    // A device or FIFO gets no temporary: its own name is handed out and put_in_place has nothing
    // to rename.
    out.json_file = json_direct_ ? json_target_ : json_.make_temp(mask);
    return out;
}

std::string file_beside::make_temp(mode_t mask) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) throw std::runtime_error("cannot make " + parent + ": " + error.message());
    parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) fail("cannot open " + parent, errno);
    const std::string prefix = temp_prefix(name);
    for (const std::string& e : entries_of(parent_fd)) {
        if (!has_prefix(e, prefix)) continue;
        const int fd = openat(parent_fd, e.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // A leftover must be a regular file that nobody has locked. The lock taken for the test
        // goes away with the close below.
        const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        if (stale) unlinkat(parent_fd, e.c_str(), 0);
    }
    std::string path = parent + "/" + prefix + "XXXXXX";
    temp_fd = mkostemp(path.data(), O_CLOEXEC);
    if (temp_fd < 0) fail("cannot write in " + parent, errno);
    temp_name = fs::path(path).filename().string();
    // temp_fd stays open to keep the lock while the file is written. mkostemp gives mode 0600;
    // with a mask of 022 this makes it 0644.
    if (flock(temp_fd, LOCK_EX) != 0 || fchmod(temp_fd, 0666 & ~mask) != 0) fail("cannot prepare " + path, errno);
    return path;
}

void file_beside::place(const std::string& what) {
    // Both names are in one folder, so the rename replaces an existing target in one step.
    if (renameat(parent_fd, temp_name.c_str(), parent_fd, name.c_str()) != 0) {
        const int error = errno;
        unlinkat(parent_fd, temp_name.c_str(), 0);
        temp_name.clear();
        fail("cannot put " + what + " in place at " + target, error);
    }
    // An empty name means nothing is left to remove, so a later discard leaves the placed file
    // alone.
    temp_name.clear();
}

void file_beside::discard() {
    if (!temp_name.empty() && parent_fd >= 0) unlinkat(parent_fd, temp_name.c_str(), 0);
    temp_name.clear();
}

void file_beside::close_all() {
    for (int* fd : {&parent_fd, &temp_fd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

// The parent's lock is held to the end of the function, including the removal of the old site.
int site_swap::put_in_place(const run_hooks& hooks, const stop_signals& stop, std::string& warning) {
    hooks.at("swap");
    const held_lock lock(parent_fd_);
    // Asked after the lock, for which the wait may have been long. Past this point the run no
    // longer looks for a signal.
    if (const int signal = stop.pending()) return signal;
    // The target again: another program may have put something there.
    struct stat st;
    bool there = fstatat(parent_fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there) {
        // Anything but a folder gives -1 here and so counts as not ours, which ends the run with
        // the target untouched.
        const int fd = S_ISDIR(st.st_mode) ? open_folder_at(parent_fd_, name_) : -1;
        const bool ours = fd >= 0 && made_by_map(fd);
        if (fd >= 0) close(fd);
        if (!ours) throw std::runtime_error("will not replace " + site_ + ": it changed during the run");
    }
    // Must happen before the swap, or the finished site would carry the marker of an unfinished
    // one.
    if (unlinkat(fresh_fd_, partial_marker, 0) != 0) fail("cannot prepare " + parent_ + "/" + fresh_name_, errno);
    // After an exchange the old site stands under the fresh folder's name; only the path with two
    // renames picks another.
    std::string old_name = fresh_name_;
    if (!there) {
        if (renameat(parent_fd_, fresh_name_.c_str(), parent_fd_, name_.c_str()) != 0)
            fail("cannot put the site in place at " + site_, errno);
    } else if (exchange(parent_fd_, fresh_name_, name_) != 0) {
        // EINVAL comes from a file system that cannot exchange, ENOSYS from a system without the
        // call. Other errors are real failures and are reported.
        if (errno != EINVAL && errno != ENOSYS) fail("cannot put the site in place at " + site_, errno);
        // No exchange here: the old site is renamed aside (over an empty
        // folder of its own), then the new one in. Between the two renames
        // there is no site at the target.
        std::string aside = parent_ + "/" + temp_prefix(name_) + "XXXXXX";
        // The empty folder reserves a unique name; renaming a folder over an empty one is allowed.
        if (mkdtemp(aside.data()) == nullptr) fail("cannot make a folder in " + parent_, errno);
        old_name = fs::path(aside).filename().string();
        if (renameat(parent_fd_, name_.c_str(), parent_fd_, old_name.c_str()) != 0) {
            const int error = errno;
            unlinkat(parent_fd_, old_name.c_str(), AT_REMOVEDIR);
            fail("cannot move the old site aside", error);
        }
        if (renameat(parent_fd_, fresh_name_.c_str(), parent_fd_, name_.c_str()) != 0) {
            const int error = errno;
            // Tries to move the old site back to its place before reporting the error, which was
            // saved first because this rename may change errno.
            renameat(parent_fd_, old_name.c_str(), parent_fd_, name_.c_str());
            fail("cannot put the site in place at " + site_, error);
        }
    }
    // Set before the next renames, which may throw: after an exchange fresh_name_ names the old
    // site, and discard must no longer remove what is there.
    placed_ = true;
    if (json_outside_ && !json_direct_) json_.place("map.json");
    if (!db_.target.empty()) db_.place("the database");
    if (!there) return 0;
    const int old_fd = open_folder_at(parent_fd_, old_name);
    if (old_fd >= 0) {
        // Marks the old site before its removal starts, so that a run killed halfway leaves a
        // folder the next one recognises even without its index.html or map.json.
        put_marker(old_fd);
        close(old_fd);
    }
    hooks.at("remove");
    if (const int error = remove_tree(parent_fd_, old_name))
        warning = "cannot remove the previous site, now " + parent_ + "/" + old_name + ": " + reason(error);
    return 0;
}

// May be called more than once, and the destructor does so too: the names are cleared, so a repeat
// finds nothing to remove.
void site_swap::discard() {
    if (!placed_ && !fresh_name_.empty() && parent_fd_ >= 0) remove_tree(parent_fd_, fresh_name_);
    fresh_name_.clear();
    json_.discard();
    db_.discard();
}

}  // namespace vmap
