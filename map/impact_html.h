// A page's part on what a change to its member, program, file or table
// reaches: what `vantrel-map impact` prints for it, as a table.
#pragma once

#include <string>
#include <vector>

#include "map/code_base.h"
#include "map/reach.h"
#include "map/view.h"

namespace vmap {

// start: the changed thing's name as the page shows it (escaped here).
// Each program reached links to its page, with its distance and one
// shortest path from start. A program's reach starts at its callers
// (distance 1); a member's, file's or table's at its users, which are a
// step from the thing (distance 1 too).
enum class impact_start { program, other };
// Appended to out, the page it stands in.
void put_impact_html(std::string& out, const code_base& cb, const code_base_view& view, const std::string& start,
                     impact_start kind, const std::vector<reached>& reach);

}  // namespace vmap
