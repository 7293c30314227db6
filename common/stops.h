// The one way the run ends early: every fatal path writes its message and
// then calls stop_run with its exit status. stop_run throws run_stopped,
// which vantrel_main catches: the run state is released (a document keeps
// what was written) and the status is returned through main.
#pragma once

enum {
    status_ok = 0,
    status_usage = 1,
    status_write_failed = 3,
    status_copy_missing = 4,
    status_open_failed = 8,
    status_table_full = 255,
};

// Which reference table a full-table stop met.
enum class full_table { none, perform, section };

// The stop carried out of the run: its exit status and, for a full table
// (status_table_full), which table it was.
struct run_stopped {
    int status;
    full_table table;
};

// Throws run_stopped{status, full_table::none}.
[[noreturn]] void stop_run(int status);

// Throws run_stopped{status_table_full, table}.
[[noreturn]] void stop_on_full_table(full_table table);
