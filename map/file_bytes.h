// The whole of an open file read into memory, for the readers that need a
// source's or a member's bytes beside the core, which reads the same file
// through its own descriptor offset.
#pragma once

#include <string>

namespace vmap {

// Appends the bytes of the open file fd, read from its start with pread so
// that its offset stays where it was; false on a read error (errno says
// which), with the bytes read so far appended.
bool read_file_bytes(int fd, std::string& bytes);

}  // namespace vmap
