#pragma once

// Thrown by the unit tests' stop_run in place of ending the process.
struct run_stopped {
    int status;
};
