// A fresh folder for a test's files, under $TMPDIR (else /tmp).
#pragma once

#include <stdlib.h>

#include <string>
#include <vector>

namespace map_test {

// The new folder's path, named prefix-XXXXXX; "" when none could be made.
inline std::string make_scratch_folder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return mkdtemp(buffer.data()) == nullptr ? std::string() : std::string(buffer.data());
}

}  // namespace map_test
