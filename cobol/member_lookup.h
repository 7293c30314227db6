// The copy members as the reading sees them: a small lookup interface that
// hands a member's text for a COPY's name and library, and the run's cache
// in front of it, so that each member is asked for and read once per run.
// The map backs the interface with the core's lookup (-C folders in order,
// the three names, the case-blind fallback); the tests with a table.
#pragma once

#include <deque>
#include <map>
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

// A member once read: its file index, tokens and comment lines, and the
// texts its tokens view besides the lines.
struct kept_member {
    int file = -1;
    std::vector<token> tokens;
    file_lines lines;
    text_store texts;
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

// The files of a run (sources and members), named by index in locations,
// and the members read so far.
struct reading_run {
    reading_run(member_lookup& lookup, format_settings format, reading_limits limits)
        : lookup(lookup), format(format), limits(limits) {}

    // The file index for path, added when new.
    int file_index(const std::string& path);

    // The member a COPY names, read and tokenized on its first request;
    // nullptr when the lookup finds none. Diagnostics of reading its text
    // go to diagnostics.
    const kept_member* member(const member_request& request, diagnostic_list& diagnostics);

    // The lines of a member read in this run, or nullptr.
    const file_lines* member_lines(int file) const;

    member_lookup& lookup;
    format_settings format;
    reading_limits limits;
    std::vector<std::string> files;  // by index; added to through file_index only
    size_t lookups = 0;  // requests handed to the lookup
    size_t reads = 0;    // member files tokenized
    reading_buffers buffers;  // read_source's, between sources

private:
    std::map<std::pair<std::string, std::string>, int> by_request;  // -> index into members, -1: none
    std::map<std::string, int> by_path;
    std::map<int, int> by_file;
    std::unordered_map<std::string, int> file_at;  // path -> index into files
    std::deque<kept_member> members;  // a deque: kept members never move
};

}  // namespace cobol
