/*
 * Gives each problem its printed name and collects diagnostics up to a bound. add gives the last
 * free place to a limit_reached entry, so a list that was cut off shows it.
 */
#include "cobol/diagnostics.h"

#include <utility>

namespace cobol {

const char* problem_name(problem kind) {
    // With no default case, a compiler that warns of unhandled enumerators can point out a problem
    // added without a name.
    switch (kind) {
    case problem::unterminated_literal: return "unterminated-literal";
    case problem::continuation_without_quote: return "continuation-without-quote";
    case problem::unknown_indicator: return "unknown-indicator";
    case problem::unterminated_directive: return "unterminated-directive";
    case problem::copy_without_name: return "copy-without-name";
    case problem::missing_member: return "missing-member";
    case problem::copy_cycle: return "copy-cycle";
    case problem::copy_depth: return "copy-depth";
    case problem::missing_end_program: return "missing-end-program";
    case problem::unmatched_end_program: return "unmatched-end-program";
    case problem::missing_program_id: return "missing-program-id";
    case problem::limit_reached: return "limit-reached";
    case problem::unterminated_exec: return "unterminated-exec";
    case problem::unreadable_exec: return "unreadable-exec";
    case problem::unknown_cursor: return "unknown-cursor";
    case problem::unknown_record: return "unknown-record";
    case problem::line_too_long: return "line-too-long";
    }
    return "unknown";
}

void diagnostic_list::add(problem kind, location where, std::string text) {
    if (entries.size() >= max_entries) return;
    // With max_entries 3, the third add stores limit_reached in place of its own problem and the
    // fourth stores nothing. With 0 nothing is stored at all.
    if (entries.size() + 1 == max_entries) {
        entries.push_back(diagnostic{problem::limit_reached, where, "max_diagnostics"});
        return;
    }
    entries.push_back(diagnostic{kind, where, std::move(text)});
}

}  // namespace cobol
