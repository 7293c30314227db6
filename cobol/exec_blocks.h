// EXEC ... END-EXEC blocks: embedded CICS commands and SQL statements,
// whose text is not COBOL. Nothing in a block is read as a COBOL statement.
// A block without END-EXEC ends before the next period (or at the token
// bound), so that the text after it is still read.
#pragma once

#include <cstddef>
#include <vector>

#include "cobol/tokens.h"

namespace cobol {

enum class exec_language { cics, sql, other };

struct exec_block {
    exec_language language = exec_language::other;
    size_t begin = 0;   // the EXEC
    size_t end = 0;     // the END-EXEC, or where an unterminated block stops
    size_t next = 0;    // the index after the block
    bool terminated = false;
};

// True when t[i] begins a block.
bool is_exec(const std::vector<token>& t, size_t i);

// The block begun at t[at] (is_exec), at most bound tokens long.
exec_block find_exec_block(const std::vector<token>& t, size_t at, size_t bound);

}  // namespace cobol
