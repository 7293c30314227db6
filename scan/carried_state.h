// What one source leaves to the next: the few values that are set when the
// run starts and never reset between sources, so that the value left by one
// source is the starting value of the next. Everything else a scan or a
// report uses is new for each source. The run owns the one carried_state.
#pragma once

// Where the scan stands in the PROCEDURE DIVISION header sentence.
enum header_sentence {
    header_passed,  // no header sentence pending
    header_ended,   // it has just ended: the next section header belongs to the program
    header_open,    // the header has been read, its sentence has not ended
};

struct carried_state {
    header_sentence header_state = header_passed;
    // A PROCEDURE DIVISION section header has just been read, so a
    // following "G" comment describes that section.
    bool describe_flag = false;
    bool verbatim_flag = false;  // a verbatim comment block is open
    // A report has been written in this run. Until then a source without a
    // PROCEDURE DIVISION header reports entry 0, emptied, as a root with an
    // empty name; afterwards such a source has no entries.
    bool report_written = false;
};

// The PERFORM table's count for a source until its PROCEDURE DIVISION
// header makes the root.
inline int entries_before_root(const carried_state& c) { return c.report_written ? 0 : 1; }
