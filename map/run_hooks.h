// Points where a test build of vantrel-map waits, so that a test can act
// at a known moment (remove a folder, kill the process). The normal build
// leaves pause empty and nothing waits.
#pragma once

#include <functional>

namespace vmap {

struct run_hooks {
    // Called with the point's name: "walk" after a folder's entries are
    // listed, "walked" after the walk, "source" after a source is read (on
    // the thread that read it), "read" after the reading, "swap" before the
    // new site is put in place, "remove" before the old one is removed.
    // Called from any thread.
    std::function<void(const char* point)> pause;
    // Asked before each file of the site is written: an error number makes
    // that write fail with it (0: written). Called from any thread.
    std::function<int()> page_error;

    void at(const char* point) const {
        if (pause) pause(point);
    }
};

}  // namespace vmap
