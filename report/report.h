// The report chapters written after the scan: the table dumps, the module
// tree and the unused-section chapter, with the three count lines on the
// console. The report draws from the program model (report/drawing.h) and
// then renders the drawing; the tables stay as the scan left them.
#pragma once

#include "common/doc_writer.h"
#include "host/console.h"
#include "report/drawing.h"
#include "scan/program_model.h"

// Draws the model into drawing and writes the chapters; drawing.counts
// gets the counts shown on the console.
void write_report(document& doc, const console_sink& console, const program_model& model, report_drawing& drawing);

// The chapters of a finished drawing, in the order write_report writes them.
// The dumps are debug lines: they show both tables, the descriptions tidied.
// The chapters return the count of their lines, shown on the console.
void write_table_dumps(document& doc, const report_drawing& d);
int write_module_tree(document& doc, const console_sink& console, const report_drawing& d);
int write_unused_sections(document& doc, const console_sink& console, const report_drawing& d);
