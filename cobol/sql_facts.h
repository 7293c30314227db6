// The tables an EXEC SQL block names, each with its statement's kind:
// SELECT (its FROM list and JOINs), DECLARE c CURSOR FOR SELECT (the
// cursor's tables), INSERT INTO, UPDATE, DELETE FROM; the FROM lists of
// subqueries count as SELECTs. A FETCH names its cursor; the program gives
// it the cursor's tables. Comma lists and qualified names (schema.table)
// are read; a correlation name after a table is not a table. Names stay as
// written: nothing in them is interpreted.
#pragma once

#include <string>
#include <vector>

#include "cobol/exec_blocks.h"
#include "cobol/facts.h"
#include "cobol/tokens.h"

namespace cobol {

struct sql_reading {
    std::vector<sql_table_fact> tables;  // from left to the caller
    std::string declared_cursor;         // DECLARE c CURSOR: c
    std::string fetched_cursor;          // FETCH ... c: c
    bool unreadable = false;             // a table name or cursor expected and not found
};

// The block b (language sql) of t.
sql_reading read_sql_block(const std::vector<token>& t, const exec_block& b);

}  // namespace cobol
