#include "report/report.h"

void write_report() {
    write_table_dumps();
    write_module_tree();
    write_unused_sections();
}
