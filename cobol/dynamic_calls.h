// The names a CALL (or CICS LINK, XCTL) of an identifier may call: the
// item's own VALUE literal in the DATA DIVISION, and each literal a MOVE
// puts in it anywhere in the same program. REDEFINES and group moves are
// not followed. Notes name tokens of the program's text by index, so that
// reading them copies nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "cobol/facts.h"
#include "cobol/tokens.h"

namespace cobol {

struct value_note {
    size_t item = 0;   // the item's name
    size_t value = 0;  // the literal
};

// The data description entry whose level number is t[i]: its item and
// VALUE literal when it has both. 88 and 66 entries give none.
bool data_value_at(const std::vector<token>& t, size_t i, value_note& note);

// True when t[i] is a level number 01-49 or 77 (1-9 written with one digit too).
bool is_item_level(const token& k);

// MOVE literal TO a b ... at t[i]: a note per receiving item, at most max
// in notes in all (false once the bound stops one).
bool note_move_literal(const std::vector<token>& t, size_t i, std::vector<value_note>& notes, size_t max);

// Each call of an identifier gets the names its notes give it, once each,
// in the order of the notes, at most max_candidates (false once the bound
// stops one).
bool resolve_dynamic_calls(std::vector<call_fact>& calls, const std::vector<token>& t,
                           const std::vector<value_note>& notes, size_t max_candidates);

}  // namespace cobol
