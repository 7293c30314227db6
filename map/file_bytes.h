// A file's bytes, read whole: the sources when they are read (beside the
// core, which reads the same open file through its own offset) and again
// when their pages are written, and the members.
#pragma once

#include <string>

namespace vmap {

// Appends the bytes of the open file fd, read from its start with pread so
// that its offset stays where it was; false on a read error (errno says
// which), with the bytes read so far appended.
bool read_file_bytes(int fd, std::string& bytes);

// The bytes of the file at path; false when it cannot be opened or read
// (errno tells why).
bool read_path_bytes(const std::string& path, std::string& bytes);

}  // namespace vmap
