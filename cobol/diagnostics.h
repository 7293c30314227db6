// Where a fact stands, and what the reading could not read. A location
// names its file by index into the run's files (0: the first file read)
// and its line (1-based) in that file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cobol {

struct location {
    int file = 0;
    int line = 0;
};

enum class problem {
    unterminated_literal,     // a literal still open where no continuation follows
    continuation_without_quote,  // a continued literal whose next line does not begin with a quote
    unknown_indicator,        // column 7 holds none of the indicators
    unterminated_directive,   // a COPY or REPLACE statement without its period
    copy_without_name,
    missing_member,           // the lookup found no member of that name
    copy_cycle,               // a member that copies itself, directly or not
    copy_depth,               // the named depth limit was reached
    missing_end_program,      // a contained program not ended before its container ended
    unmatched_end_program,    // END PROGRAM of a name no open program has
    missing_program_id,       // a program without a PROGRAM-ID paragraph
    limit_reached,            // a named bound of reading_limits
    unterminated_exec,        // EXEC without END-EXEC (it ends before the next period)
    unreadable_exec,          // a CICS command or SQL statement whose operand cannot be read
    unknown_cursor,           // FETCH through a cursor the program does not declare
    unknown_record,           // WRITE or REWRITE of a record no FD of the program has
    line_too_long,            // a free-format line past the free margin (the rest is not read)
};

// The problem's name as the map shows it ("unterminated-literal", ...).
const char* problem_name(problem kind);

struct diagnostic {
    problem kind;
    location where;
    std::string text;  // the name or bound concerned
};

// Diagnostics of one source, at most max entries: the entry that reaches
// the bound says so, and later ones are dropped.
struct diagnostic_list {
    explicit diagnostic_list(size_t max) : max_entries(max) {}
    void add(problem kind, location where, std::string text);
    std::vector<diagnostic> entries;
    size_t max_entries;
};

}  // namespace cobol
