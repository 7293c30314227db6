// The report chapters written from the reference tables after the scan: the
// table dumps and the description tidy, the module tree and the
// unused-section chapter, with the three count lines on the console.
#pragma once

void write_report();

// Dumps the PERFORM table as debug lines; tidies every description that
// repeats its section's name and dumps the SECTION table.
void write_table_dumps();

// The module tree chapter. Leaves its marks in the PERFORM table.
void write_module_tree();

// The chapter of what the module tree did not reach.
void write_unused_sections();
