// The one way the run ends early: every fatal path writes its message and
// then calls stop_run with its exit status. Open streams are flushed and
// closed by the process exit, so a document keeps what was written.
#pragma once

enum {
    status_ok = 0,
    status_usage = 1,
    status_write_failed = 3,
    status_copy_missing = 4,
    status_open_failed = 8,
    status_table_full = 255,
};

// Ends the process with the status. What runs the program in process (the
// unit tests, the fuzz target, vantrel-map) links its own definition, which
// throws, instead of stop_run.cpp.
[[noreturn]] void stop_run(int status);
