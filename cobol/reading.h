// The faithful reading of one source: its lines, tokens, members copied in,
// REPLACE applied, then its programs with their facts and descriptions.
#pragma once

#include <string>
#include <string_view>

#include "cobol/facts.h"
#include "cobol/member_lookup.h"

namespace cobol {

// Reads the source named path whose bytes are given. Members are read
// through the run, once per run; facts name files by the run's indexes.
source_facts read_source(reading_run& run, const std::string& path, std::string_view bytes);

}  // namespace cobol
