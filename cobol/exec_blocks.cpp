/*
 * Finds where an EXEC block stops, so that a reader can go on from its next index.
 */
#include "cobol/exec_blocks.h"

#include <algorithm>

namespace cobol {

bool is_exec(const std::vector<token>& t, size_t i) { return i < t.size() && is_word(t[i], "EXEC"); }

exec_block find_exec_block(const std::vector<token>& t, size_t at, size_t bound) {
    exec_block b;
    b.begin = at;
    if (at + 1 < t.size()) {
        if (is_word(t[at + 1], "CICS")) b.language = exec_language::cics;
        else if (is_word(t[at + 1], "SQL")) b.language = exec_language::sql;
    }
    // The bound counts the EXEC too: with at 10 and bound 5, tokens 11 to 14 are searched.
    const size_t last = std::min(t.size(), at + bound);
    for (size_t i = at + 1; i < last; ++i) {
        if (is_word(t[i], "END-EXEC")) {
            b.end = i;
            b.next = i + 1;
            b.terminated = true;
            return b;
        }
        if (t[i].kind == token_kind::period) {
            b.end = i;
            // next stays on the period, which is thus left for the caller to read.
            b.next = i;
            return b;
        }
    }
    b.end = last;
    b.next = last;
    return b;
}

}  // namespace cobol
