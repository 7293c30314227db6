/*
 * Both stops leave as a thrown run_stopped, never by returning.
 */
#include "common/stops.h"

void stop_run(int status) { throw run_stopped{status, full_table::none}; }

void stop_on_full_table(full_table table) { throw run_stopped{status_table_full, table}; }
