// A record as bytes, for handing it from a worker process to the map: raw
// names stay raw bytes.
#pragma once

#include <string>

#include "map/program_data.h"

namespace vmap {

std::string encode_record(const program_data& p);
// Throws std::runtime_error on bytes that encode_record did not write.
program_data decode_record(const std::string& bytes);

}  // namespace vmap
