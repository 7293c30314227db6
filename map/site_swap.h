// Putting a new site in place in one step. The site (and map.json) are
// written into a fresh folder beside the target, ".NAME.vantrel-map-XXXXXX",
// which is then exchanged with the target (renameat2 RENAME_EXCHANGE), and
// the old site, now under the fresh folder's name, removed without
// following any link. A run that stops before the exchange leaves the
// previous site as it was; the next run removes what killed runs left.
// Where the file system has no exchange, the old site is renamed aside and
// the new one renamed in: between the two renames there is no site.
//
// The exchange, the clean-up of old temporaries and the removal of the old
// site happen under an flock on the parent folder, so that two runs into
// one folder end with one complete site of one of them; a run holds an
// flock on its own fresh folder (and the temporary files of map.json and
// the database) so that another run never takes it for the remains of a
// killed one. A map.json outside the folder and the database are written
// to a temporary file beside their target and renamed over it after the
// site is in place.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "map/file_id.h"
#include "map/run_hooks.h"
#include "map/stop_signals.h"

namespace vmap {

// The absolute path with every link of its existing part resolved, the
// rest as written (made lexically normal); no trailing slash.
std::string resolve_path(const std::string& path);

// A folder that holds a map.json of the format "vantrel-map", or nothing
// but what the map writes (pages, assets/map.css, assets/map.js and
// index.html among them). fd: the folder, left open.
bool made_by_map(int fd);

struct refusal {
    int status = 0;  // 0: none
    std::string message;
};

// A file written to a temporary beside its target, ".NAME.vantrel-map-XXXXXX",
// and renamed over it when whole.
struct file_beside {
    std::string target, parent, name, temp_name;
    int parent_fd = -1, temp_fd = -1;

    // Makes the folder when missing, removes the temporaries of killed runs
    // and makes this run's, flocked; its path. Throws std::runtime_error.
    std::string make_temp(mode_t mask);
    // Renames the temporary over the target. Throws std::runtime_error
    // naming what (after removing the temporary).
    void place(const std::string& what);
    // Removes the temporary unless it was placed.
    void discard();
    void close_all();
};

class site_swap {
public:
    site_swap() = default;
    ~site_swap();
    site_swap(const site_swap&) = delete;
    site_swap& operator=(const site_swap&) = delete;

    // The site's folder: missing, empty or made by vantrel-map; a link to
    // it is resolved here once.
    refusal open(const std::string& dir);
    // Where map.json goes; empty for DIR/map.json. A file inside the folder
    // is refused (status 2), an existing folder too (3).
    refusal set_json(const std::string& json_file);
    const std::string& site_dir() const { return site_; }
    const std::string& json_target() const { return json_target_; }
    // Where the database goes (--db); empty for none. A file inside the
    // folder or map.json's is refused (status 2), a folder or anything but
    // a regular file too (3); a link to it is resolved here once.
    refusal set_db(const std::string& db_file);
    const std::string& db_target() const { return db_.target; }

    // What the walk must pass over: the folder, the temporaries beside it,
    // map.json's file.
    std::vector<file_id> own_files() const;

    struct places {
        std::string site_dir, json_file, db_file;  // db_file: empty without a database
    };
    // Removes what killed runs left beside the targets and makes the fresh
    // folder (and the temporary files of map.json and of the database).
    // Throws std::runtime_error.
    places make_fresh();

    // Puts the fresh folder in place, map.json and the database after it, then removes
    // the old site. Returns the stop signal met before the exchange (then
    // nothing was changed and the caller discards), else 0. Throws
    // std::runtime_error. A failure to remove the old site is only told
    // (warning), since the new site is in place.
    int put_in_place(const run_hooks& hooks, const stop_signals& stop, std::string& warning);

    // Removes the fresh folder and the temporary files unless they were
    // put in place.
    void discard();

private:
    void close_all();

    std::string site_, parent_, name_;
    int parent_fd_ = -1;
    std::string fresh_name_;
    int fresh_fd_ = -1;
    bool placed_ = false;
    // map.json outside the folder: written to a temporary beside its
    // target and renamed; a device or a FIFO is written directly.
    bool json_outside_ = false, json_direct_ = false;
    std::string json_target_;
    file_beside json_, db_;
};

}  // namespace vmap
