#pragma once

// Thrown by the fuzz build's stop_run in place of ending the process, so the
// harness sees every fatal stop and its exit status.
struct fuzz_run_stopped {
    int status;
};
