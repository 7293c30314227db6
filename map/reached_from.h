// The lines that reach each procedure of a program, made from its PERFORM
// and GO TO records whenever they are read (map.json, the database, the
// view): the records do not hold them a second time.
#pragma once

#include <vector>

#include "map/program_data.h"

namespace vmap {

// The lines that reach each procedure (PERFORMs, THRU ranges through it,
// GO TOs), in procedure order, then statement order. A name that several
// procedures share stands at the first of them; a name of none, last.
std::vector<performed_from> reached_from(const faithful_program& f);

// The same made plainly (a std::map of the names, the lines sorted as they
// are made): the form the test holds reached_from to.
std::vector<performed_from> reached_from_plain(const faithful_program& f);

}  // namespace vmap
