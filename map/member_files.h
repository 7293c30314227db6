// The copy members of a run as the core finds them, for the faithful
// reading: the -C folders in order (none: the current directory), in each
// the name as written, then with ".CPY", then with ".CBL", each exactly or
// else without regard to case. COPY x OF lib looks only in the -C folder
// whose last component is lib (compared without regard to case) when
// there is one, else as usual. The lookup is the core's own code (only
// member_files.cpp includes the core's headers).
//
// A member's title is the core's: "[" + its first comment text + "]"
// (hit_columns: the comment begins in column 9, as -T hit reads it).
//
// One member_files serves the whole pool, under one lock; the run's member
// cache (cobol::member_cache) asks it for each request once and keeps
// what it reads, so the texts are not kept here.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cobol/member_lookup.h"

struct copy_lookup;
struct listing_cache;

namespace vmap {

class member_files {
public:
    member_files(std::vector<std::string> copy_dirs, bool hit_columns);
    ~member_files();
    member_files(const member_files&) = delete;
    member_files& operator=(const member_files&) = delete;

    // The member's text, looked up and read anew (thread-safe). Not
    // found: found false, and the path it was last looked for under.
    cobol::member_text find(const cobol::member_request& request);

    // The title of a member read from path, "" when it has none.
    std::string title(const std::string& path) const;

    // Requests looked up so far.
    size_t lookups() const;

private:
    cobol::member_text look_up(const cobol::member_request& request);

    std::vector<std::string> prefixes_;  // the folders as name prefixes ("" or ending in "/")
    std::vector<std::string> leaves_;    // each folder's last component
    mutable std::mutex lock_;
    std::map<std::string, std::string> titles_;  // by path
    bool hit_columns_;
    std::unique_ptr<listing_cache> listings_;
    std::unique_ptr<copy_lookup> copies_;  // the core's member input, for titles
    size_t lookups_ = 0;
};

// The run's members as the faithful reading's lookup.
class member_source : public cobol::member_lookup {
public:
    explicit member_source(member_files& files) : files_(files) {}
    cobol::member_text find(const cobol::member_request& request) override { return files_.find(request); }

private:
    member_files& files_;
};

}  // namespace vmap
