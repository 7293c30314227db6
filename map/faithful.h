// The map's records of one source from its faithful reading: one record
// per program the reading found (contained ones too), each with its line
// range, parent, procedures, statements, COPYs and diagnostics, and the
// fields the pages and the code base read (name, parts, sections, the
// PERFORM and CALL entries) made from those facts.
#pragma once

#include <string>
#include <vector>

#include "cobol/facts.h"
#include "cobol/member_lookup.h"
#include "map/procedure_tree.h"
#include "map/program_data.h"

namespace vmap {

// facts: the source's reading; files: the run's files by index (the
// source's own name among them); core: the core's record of the source,
// whose status, dialect and member titles the records take. A source in
// which the reading finds no program gives one nameless record of its
// whole text. Parents are indexes among the returned records. Trees are
// drawn with drawer (the calling thread's).
std::vector<program_data> faithful_records(const cobol::source_facts& facts, const cobol::file_table& files,
                                           const program_data& core, procedure_drawer& drawer);

// The PERFORM and CALL entries of a faithful program, in statement order
// (a PERFORM's, then the CALLs, as they stand), as the module tree reads
// them: the root is the program; statements before any procedure and in
// the first procedure are the root's; else a statement's caller is its
// section, and also its paragraph when some PERFORM or GO TO reaches that
// paragraph; in a program without sections, its paragraph. A THRU range
// gives one entry, to its first procedure. A CALL's callee is "[" target
// "]", a literal's target in quotes.
std::vector<call_entry> procedure_entries(const faithful_program& f, const std::string& program_name);

}  // namespace vmap
