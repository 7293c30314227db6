// The facts a written program must be read with (program_writer.h),
// compared with the facts read: names as written, in order.
#pragma once

#include <string>

#include "cobol/facts.h"
#include "cobol/fuzz/program_writer.h"

namespace cobol_fuzz {

// "" when the facts are the expected ones, else the first difference.
std::string expected_problem(const cobol::source_facts& facts, const expected_facts& expected);

}  // namespace cobol_fuzz
