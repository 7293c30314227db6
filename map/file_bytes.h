// A file's bytes, read whole: the sources when they are read and again
// when their pages are written.
#pragma once

#include <string>

namespace vmap {

// The bytes of the open file fd appended to bytes, read from its start
// without moving its offset; false on a read error (errno tells which).
bool read_bytes(int fd, std::string& bytes);

// The bytes of the file at path; false when it cannot be opened or read
// (errno tells why).
bool read_file_bytes(const std::string& path, std::string& bytes);

}  // namespace vmap
