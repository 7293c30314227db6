// The text of a source as the reading sees it before it reads statements:
// its tokens once members are copied in and REPLACE is applied, the marks
// of the COPYs taken out. Tools that hold the reading to another reader of
// COBOL compare this text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/member_lookup.h"
#include "cobol/tokens.h"

namespace cobol {

// The expanded tokens of the source named path; each keeps the file and
// line it was read from (a member's tokens name the member's file). Their
// texts view the run's buffers: they last until the run reads the next
// source.
std::vector<token> expanded_tokens(reading_run& run, const std::string& path, std::string_view bytes,
                                   diagnostic_list& diagnostics);

}  // namespace cobol
