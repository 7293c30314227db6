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

// A name or message as the console shows it: control characters (C0, DEL,
// and C1 in UTF-8) as C escapes (\n, \t, \r, else \xHH per byte), so that
// no name moves the cursor or sends a terminal command. A backslash is
// doubled only in a text that has such an escape, so that ordinary names
// stay as they are and an escaped one still reads back exactly.
std::string console_text(const std::string& text);

// The summary lines: programs, sections, members used and missing with the
// most-needed missing ones, unresolved and ambiguous CALL targets, where
// the outputs are.
std::string summary_text(const code_base& cb, const cp932_converter& c, const std::string& site_dir,
                         const std::string& json_file);

}  // namespace vmap
