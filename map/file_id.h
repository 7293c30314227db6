// A file as the system knows it (device and inode), whatever its name.
#pragma once

#include <sys/stat.h>

namespace vmap {

struct file_id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const file_id& o) const { return dev == o.dev && ino == o.ino; }
};

inline file_id id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

}  // namespace vmap
