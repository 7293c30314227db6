// The names map.json and the pages give the faithful reading's kinds.
#include "map/program_data.h"

namespace vmap {

// The ordinary call leaves the switch by break and shares the last return, so a value outside the
// enumerators also gives "call" and the function has a result on every path.
const char* via_name(cobol::call_via via) {
    switch (via) {
    case cobol::call_via::cics_link: return "cics-link";
    case cobol::call_via::cics_xctl: return "cics-xctl";
    case cobol::call_via::call: break;
    }
    return "call";
}

// The results here are string literals: they last for the whole run, and the caller must not free
// them.
const char* cics_name(cobol::cics_kind kind) {
    switch (kind) {
    case cobol::cics_kind::start_transid: return "start-transid";
    case cobol::cics_kind::send_map: return "send-map";
    case cobol::cics_kind::receive_map: return "receive-map";
    case cobol::cics_kind::return_transid: break;
    }
    return "return-transid";
}

// With no default label, a compiler that checks switches over enums can point out a kind added
// later but not named here; until named, it would come out as "select".
const char* sql_name(cobol::sql_kind kind) {
    switch (kind) {
    case cobol::sql_kind::cursor: return "cursor";
    case cobol::sql_kind::fetch: return "fetch";
    case cobol::sql_kind::insert: return "insert";
    case cobol::sql_kind::update: return "update";
    case cobol::sql_kind::delete_from: return "delete";
    case cobol::sql_kind::select: break;
    }
    return "select";
}

// A deleted record gives "delete", the same word sql_name has for delete_from, so the word alone
// does not tell the two apart.
const char* verb_name(cobol::file_verb verb) {
    switch (verb) {
    case cobol::file_verb::read: return "read";
    case cobol::file_verb::write: return "write";
    case cobol::file_verb::rewrite: return "rewrite";
    case cobol::file_verb::delete_record: return "delete";
    case cobol::file_verb::open: break;
    }
    return "open";
}

const char* mode_name(cobol::open_mode mode) {
    switch (mode) {
    case cobol::open_mode::output: return "output";
    case cobol::open_mode::i_o: return "i-o";
    case cobol::open_mode::extend: return "extend";
    case cobol::open_mode::input: break;
    }
    return "input";
}

}  // namespace vmap
