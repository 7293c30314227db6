// The CICS commands of an EXEC CICS block that name other code or screens:
// LINK and XCTL PROGRAM(...) are calls of their own kind (an identifier is
// resolved later, as a CALL's is); RETURN TRANSID, START TRANSID and the
// MAP and MAPSET of SEND MAP and RECEIVE MAP are kept as written.
#pragma once

#include <vector>

#include "cobol/exec_blocks.h"
#include "cobol/facts.h"
#include "cobol/tokens.h"

namespace cobol {

struct cics_reading {
    bool has_call = false;
    call_fact call;
    bool has_fact = false;
    cics_fact fact;
    bool unreadable = false;  // LINK or XCTL whose PROGRAM cannot be read
};

// The block b (language cics) of t; from and where are left to the caller.
cics_reading read_cics_block(const std::vector<token>& t, const exec_block& b);

}  // namespace cobol
