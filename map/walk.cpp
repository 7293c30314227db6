/*
 * Turns the names given into one list of source paths. A name that is a folder is opened and
 * walked, and any other goes into the list as it stands. Within a folder, walk lists the entries
 * and entry judges each, calling walk again for a subfolder. Matching paths gather in found and
 * are sorted per named folder, while problems are written straight into the result.
 */
#include "map/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vmap {

// FNM_PERIOD makes a leading dot match only a literal dot, so "*.cbl" takes "a.cbl" but not
// ".a.cbl". An empty pattern list matches nothing.
bool matches_any(const std::string& file_name, const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), file_name.c_str(), FNM_PERIOD) == 0) return true;
    return false;
}

namespace {

struct folder_walk {
    const std::vector<std::string>& patterns;
    const std::vector<file_id>& skipped;
    const run_hooks& hooks;
    std::vector<std::string> found;
    std::vector<std::string>& problems;

    bool is_skipped(const file_id& id) const { return std::find(skipped.begin(), skipped.end(), id) != skipped.end(); }
    void problem(const std::string& path, int error) { problems.push_back(path + ": " + std::strerror(error)); }

    static std::string join(const std::string& dir, const char* name) {
        return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
    }

    // Walks the open folder fd (closed here), named path.
    void walk(int fd, const std::string& path) {
        struct stat st;
        // Compared by file identity on the open descriptor, so a skipped folder is recognised
        // whatever path leads to it.
        if (fstat(fd, &st) != 0 || is_skipped(id_of(st))) {
            close(fd);
            return;
        }
        // On success the stream owns fd and closedir closes it; on failure fd is still ours to
        // close.
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            problem(path, errno);
            close(fd);
            return;
        }
        std::vector<std::pair<std::string, unsigned char>> entries;
        for (;;) {
            // readdir returns null both at the end and on an error; only an errno cleared
            // beforehand tells them apart.
            errno = 0;
            const dirent* e = readdir(dir);
            if (e == nullptr) {
                if (errno != 0) problem(path, errno);
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            entries.emplace_back(e->d_name, e->d_type);
        }
        hooks.at("walk");
        // The stream stays open through the recursion because entry opens and stats relative to
        // it, so each level of depth holds one descriptor.
        for (const auto& [name, type] : entries) entry(dirfd(dir), path, name, type);
        closedir(dir);
    }

    void entry(int dir_fd, const std::string& dir, const std::string& name, unsigned char type) {
        const std::string path = join(dir, name.c_str());
        struct stat st;
        // Some file systems leave the type unset, so it is taken from the entry itself, links not
        // followed. Kinds other than folder, link or regular file stay DT_UNKNOWN and are dropped
        // below.
        if (type == DT_UNKNOWN) {
            if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return problem(path, errno);
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            // O_NOFOLLOW makes the open fail, and a problem be noted, if the folder was replaced
            // by a link after it was listed.
            const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return problem(path, errno);
            return walk(fd, path);
        }
        if ((type != DT_REG && type != DT_LNK) || !matches_any(name, patterns)) return;
        // A link counts as the file it leads to, as long as that is a file.
        if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) {
            if (type == DT_LNK && errno == ENOENT) return;  // a link that leads nowhere is no source
            return problem(path, errno);
        }
        if (!S_ISREG(st.st_mode) || is_skipped(id_of(st))) return;
        found.push_back(path);
    }
};

}  // namespace

walk_result collect_sources(const std::vector<std::string>& names, const std::vector<std::string>& patterns,
                            const std::vector<file_id>& skipped, const run_hooks& hooks) {
    walk_result out;
    for (const std::string& name : names) {
        struct stat st;
        if (stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            out.sources.push_back(name);
            continue;
        }
        const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            out.problems.push_back(name + ": " + std::strerror(errno));
            continue;
        }
        folder_walk w{patterns, skipped, hooks, {}, out.problems};
        w.walk(fd, name);
        // readdir gives no fixed order. Sorting each folder separately keeps the order of the
        // names given.
        std::sort(w.found.begin(), w.found.end());
        out.sources.insert(out.sources.end(), w.found.begin(), w.found.end());
    }
    return out;
}

}  // namespace vmap
