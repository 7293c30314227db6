// The copy members as the reading sees them: a small lookup interface that
// hands a member's text for a COPY's name and library, and the run's cache
// in front of it, so that each member is asked for and read once per run,
// however many threads read the run's sources.
// The map backs the interface with the core's lookup (-C folders in order,
// the three names, the case-blind fallback); the tests with a table.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/limits.h"
#include "cobol/source_lines.h"
#include "cobol/tokens.h"

namespace cobol {

struct member_request {
    std::string name;     // as written, a literal's quotes removed
    std::string library;  // OF/IN library, "" when none
};

struct member_text {
    bool found = false;
    std::string path;   // the file it was read from: names the member's facts
    std::string bytes;
};

class member_lookup {
public:
    virtual ~member_lookup() = default;
    virtual member_text find(const member_request& request) = 0;
};

// A member once read: its file index, tokens and comment lines, the texts
// its tokens view besides the lines, and what reading its text reported
// (given to every source that copies it, once per source).
struct kept_member {
    int file = -1;
    std::vector<token> tokens;
    file_lines lines;
    text_store texts;
    std::vector<diagnostic> diagnostics;
};

// The files of a run (sources and members) by index, as locations name
// them. Thread-safe; an index, once given, names its path for the run.
class file_table {
public:
    // The file index for path, added when new.
    int index(const std::string& path);
    // The path of a file index, "" when there is none.
    std::string name(int file) const;
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::deque<std::string> names_;
    std::unordered_map<std::string, int> at_;  // path -> index into names_
};

// The members of a run, each read and tokenized once for all the threads
// that read sources in it, and the run's file table. Thread-safe: the
// tables are kept under one lock, a member is read and tokenized outside
// it, and a thread that asks for a member another one is reading waits for
// it. A kept member never moves nor changes. The lookup is asked from the
// reading threads, each request once.
class member_cache {
public:
    member_cache(member_lookup& lookup, format_settings format, reading_limits limits)
        : lookup(lookup), format(format), limits(limits) {}
    member_cache(const member_cache&) = delete;
    member_cache& operator=(const member_cache&) = delete;

    // The member a COPY names, read and tokenized on its first request;
    // nullptr when the lookup finds none.
    const kept_member* member(const member_request& request);

    // The lines of a member read in this run, or nullptr.
    const file_lines* member_lines(int file) const;

    size_t lookups() const;  // requests handed to the lookup
    size_t reads() const;    // member files tokenized

    member_lookup& lookup;
    const format_settings format;
    const reading_limits limits;
    file_table files;

private:
    struct request_state {
        int member = -1;  // index into members_, -1: none
        bool done = false;
    };
    int kept(const std::string& path, member_text& text);

    mutable std::mutex lock_;
    std::condition_variable done_;
    std::map<std::pair<std::string, std::string>, request_state> by_request_;
    std::map<std::string, int> by_path_;
    std::map<int, int> by_file_;
    std::deque<kept_member> members_;  // a deque: kept members never move
    size_t lookups_ = 0;
    size_t reads_ = 0;
};

// The buffers one source's reading fills and the next one's reuses, so
// that a run of many sources does not allocate them anew for each.
// The tokens view lines and texts, so they last until the next source.
struct reading_buffers {
    file_lines lines;
    text_store texts;
    std::vector<token> tokens;
    std::vector<token> text;
};

// One thread's reading in a run: the run's members and files (a cache of
// its own, or one shared with other threads) and its own buffers.
struct reading_run {
    // A run of one thread, with a member cache of its own.
    reading_run(member_lookup& lookup, format_settings format, reading_limits limits)
        : own(std::make_unique<member_cache>(lookup, format, limits)), members(*own), lookup(lookup),
          format(format), limits(limits), files(members.files) {}
    // A thread's reading in a run whose members are shared.
    explicit reading_run(member_cache& shared)
        : members(shared), lookup(shared.lookup), format(shared.format), limits(shared.limits), files(shared.files) {}

    // The file index for path, added when new.
    int file_index(const std::string& path) { return files.index(path); }

    // The member a COPY names, or nullptr (member_cache::member). The
    // answers this thread has had are kept beside the shared cache, so
    // that a member named again needs no turn at the shared cache's lock.
    const kept_member* member(const member_request& request) {
        auto key = std::make_pair(request.name, request.library);
        auto seen = answered.find(key);
        if (seen != answered.end()) return seen->second;
        const kept_member* m = members.member(request);
        answered.emplace(std::move(key), m);
        return m;
    }

    // The lines of a member read in this run, or nullptr.
    const file_lines* member_lines(int file) const { return members.member_lines(file); }

    size_t lookups() const { return members.lookups(); }
    size_t reads() const { return members.reads(); }

private:
    std::unique_ptr<member_cache> own;
    // Kept members never move, so the answers stay valid for the run.
    std::map<std::pair<std::string, std::string>, const kept_member*> answered;

public:
    member_cache& members;
    member_lookup& lookup;
    format_settings format;
    reading_limits limits;
    file_table& files;
    reading_buffers buffers;  // read_source's, between sources
};

}  // namespace cobol
