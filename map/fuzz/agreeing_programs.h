// Programs written from the fuzzer's bytes inside the domain where the two
// readers must agree (cobol::must_agree): one program in fixed format,
// sections only in its PROCEDURE DIVISION, one statement a line, PERFORMs
// and CALLs of literals among them (cycles, shared subtrees, trees past
// 180 entries), descriptions before the headers (also in the HIT form, its
// text from column 9), COPYs of members with and without a title or not
// there, double-byte names and names of the greatest length the tables
// hold. A program written outside the domain is a fault of the writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cobol/fuzz/fuzz_bytes.h"

namespace vmap_fuzz {

struct agreeing_program {
    std::string dialect;  // "default", "ibm" or "hit"
    std::string source;
    std::vector<std::pair<std::string, std::string>> members;  // file name, bytes
};

agreeing_program write_agreeing_program(cobol_fuzz::byte_source& in);

}  // namespace vmap_fuzz
