// The seam between the map and the core: the map's record of one source,
// made from the core's program model and drawing. Only from_core.cpp
// includes the core's headers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "map/program_data.h"

struct run_state;
struct document_memory;

namespace vmap {

// The most copy libraries the core searches.
constexpr size_t copy_dir_limit = 64;

struct core_options {
    std::vector<std::string> copy_dirs;  // searched in order; empty: the current directory
    std::string dialect = "default";     // "default", "ibm" or "hit"
    size_t document_limit = document_kept_max;  // the most bytes of a document a record keeps
    bool keep_record = false;  // the record rides on the source's first program (the test build)
};

// Reads sources one after the other with the core, on one run state: the
// copy lookup's kept outcomes serve every later source, and everything
// else starts afresh for each source, as if it were named alone.
// Whether vantrel would open another file than the one the name holds:
// it reads a "\" (one that is not the second byte of a CP932 character)
// as "/".
bool read_with_slash(const std::string& name);

class core_reader {
public:
    // Throws std::invalid_argument for more than copy_dir_limit libraries.
    explicit core_reader(const core_options& options);
    ~core_reader();
    core_reader(const core_reader&) = delete;
    core_reader& operator=(const core_reader&) = delete;

    // Scans the source and draws its report. Never throws for a source that
    // cannot be read or that stops the core: the record's status says so.
    program_data read(const std::string& source);

    // The same for a source the caller has opened for reading as fd (the
    // name is the one the record and the core show). The reader owns fd
    // from this call on and closes it when done, also when it refuses it.
    program_data read(const std::string& source, int fd);

private:
    // The source is open as the run's source input (open_error 0), or its
    // open failed with the error open_error.
    program_data read_opened(const std::string& source, int open_error);

    core_options options_;
    std::vector<std::string> prefixes_;  // the copy libraries as name prefixes
    run_state* run_;
    document_memory* memory_;  // where the core writes each source's document
};

}  // namespace vmap
