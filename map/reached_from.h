// The lines that reach each procedure of a program, made from its PERFORM
// and GO TO records whenever they are read (map.json, the database, the
// view): the records do not hold them a second time.
#pragma once

#include <vector>

#include "map/program_data.h"

namespace vmap {

// The lines that reach each procedure (PERFORMs, THRU ranges through it,
// GO TOs), in procedure order, then statement order.
std::vector<performed_from> reached_from(const faithful_program& f);

}  // namespace vmap
