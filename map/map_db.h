// The code base as an SQLite database (--db FILE): the tables of
// map/schema/map_db.sql, filled from the programs' records in one
// transaction through prepared statements, every value a bound parameter.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

// The exact bytes of map/schema/map_db.sql, which the build embeds
// (map/embed_asset.cmake); map_db_schema_size bytes and a zero byte.
extern const char map_db_schema[];
extern const std::size_t map_db_schema_size;

// Sets SQLite up for connections that each stay on one thread, without
// its memory statistics (together half the time of an insert, measured):
// before any other call of SQLite, once a process. False when SQLite was
// already in use, which then keeps its default (slower, as correct).
bool configure_sqlite();

// How the rows are written: by one writer into file, or by two at once,
// the sections', paragraphs' and performs' rows (more than half of them)
// into a second file beside it (file + "-part", removed in any case) that
// is copied in at the end. The two give the same rows, sooner (the figures
// are in bench/README.md); one is the plain form the tests hold them to.
enum class db_writers { one, two };

// Writes the database into file, which must not exist or be empty (the
// caller's temporary). Throws std::runtime_error with SQLite's reason when
// any step fails, or when stopped (asked before each program, from either
// writer's thread) says so; the file is then left for the caller to remove.
void write_map_db(const code_base& cb, const cp932_converter& c, const std::string& file,
                  const std::function<bool()>& stopped = {}, db_writers writers = db_writers::two);

// write_map_db on a thread of its own, from construction to finish; no
// thread and nothing written for an empty file name. Going without finish
// (the site's writing failed) ends the writing early.
class db_thread {
public:
    db_thread(const code_base& cb, const cp932_converter& c, const std::string& file, std::function<bool()> stopped);
    ~db_thread();
    db_thread(const db_thread&) = delete;
    db_thread& operator=(const db_thread&) = delete;

    // Waits for the database; throws std::runtime_error, what and the
    // reason, when it could not be written.
    void finish(const std::string& what);

private:
    std::atomic<bool> abandoned_{false};
    std::string failure_;
    std::thread thread_;
};

}  // namespace vmap
