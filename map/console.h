// The map's console: a progress bar on a terminal (done/total, rate, time
// left), plain lines otherwise, and the summary at the end. Skipped sources
// are listed on standard error when the reading is done.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

class progress_display {
public:
    progress_display(FILE* out, size_t total, bool bar);
    void update(const program_data& record, size_t done, const cp932_converter& c);
    void finish();

private:
    FILE* out_;
    size_t total_;
    bool bar_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};

// The summary lines: programs, sections, members used and missing with the
// most-needed missing ones, unresolved and ambiguous CALL targets, where
// the outputs are.
std::string summary_text(const code_base& cb, const cp932_converter& c, const std::string& site_dir,
                         const std::string& json_file);

}  // namespace vmap
