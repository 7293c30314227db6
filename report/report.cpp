#include "report/report.h"

#include "report/tree.h"

void write_report() {
    write_table_dumps();
    // The names do not change while the chapters are written (the tree only
    // empties callers, and the unused chapter renames the root, which is
    // not indexed), so one index serves both.
    index_tables();
    write_module_tree();
    write_unused_sections();
}
