// A record and its view as they are kept to the end of the run: every
// vector of them without the room it grew by while it was filled (a vector
// filled one push at a time holds up to twice its elements), so that the
// records of many programs take what they hold.
#pragma once

#include "map/program_data.h"
#include "map/view.h"

namespace vmap {

void fit_record(program_data& p);
void fit_view(program_view& v);

}  // namespace vmap
