// A canonical text of a source's facts, one record a line, fields blank
// separated, every text quoted with bytes outside printable ASCII written
// as \xHH; and the reader that checks such a text is well formed. The
// relations compare these texts: with or without line numbers, with names
// as written or folded (ASCII letters to upper case, double-byte pairs
// kept).
#pragma once

#include <string>

#include "cobol/facts.h"

namespace cobol_fuzz {

struct text_options {
    bool lines = true;
    bool fold = false;
    bool directives = true;  // false: no directive records
    bool locations = true;   // false: no file or line in any location
    bool copies = true;      // false: no COPY records, nor a program's
};

std::string facts_text(const cobol::source_facts& facts, const text_options& options);

// The text parsed back: every record known with its number of fields,
// every quoted field closed and its escapes valid, and the records written
// again give the same bytes. "" when well formed, else what is wrong.
std::string text_problem(const std::string& text);

// The spelling with a-z made A-Z, double-byte pairs kept.
std::string folded(const std::string& name);

}  // namespace cobol_fuzz
