// The words that begin or shape statements, by which the reading tells a
// procedure header from a statement and a PERFORM's target from an inline
// PERFORM. All compare case-blind.
#pragma once

#include <string_view>

namespace cobol {

// A verb that begins a statement (MOVE, PERFORM, ...).
bool is_statement_verb(std::string_view word);

// A reserved word that is never a procedure name: the verbs, the scope
// terminators (END-IF, ...), and the words that go on a statement (ELSE, WHEN,
// UNTIL, THRU, DEPENDING, ...).
bool is_reserved_word(std::string_view word);

// The same answer by comparing the word with every listed word in turn:
// the plain form the test holds the lookup above to.
bool is_reserved_word_by_lists(std::string_view word);

// FILE, WORKING-STORAGE, LOCAL-STORAGE, LINKAGE, COMMUNICATION, REPORT,
// SCREEN: the sections of the DATA DIVISION.
bool is_data_section_name(std::string_view word);

}  // namespace cobol
