// Points where a test build of vantrel-map waits, so that a test can act
// at a known moment (remove a folder, kill the process). The normal build
// leaves pause empty and nothing waits.
#pragma once

#include <functional>

namespace vmap {

struct run_hooks {
    // Called with the point's name: "walk" after a folder's entries are
    // listed, "read" after the reading, "swap" before the new site is put
    // in place, "remove" before the old one is removed.
    std::function<void(const char* point)> pause;

    void at(const char* point) const {
        if (pause) pause(point);
    }
};

}  // namespace vmap
