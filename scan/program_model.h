// The program model: what the scan of one source learned, as data. The
// document is written from it as the scan goes (the parts list and data
// sections are rendered when they are recorded) and the report draws from
// it; another output can read it without parsing the document.
//
//   parts          each COPY statement: the member as written, how it was
//                  resolved (the file it was read from, or the error) and
//                  the title shown for it
//   data sections  the DATA DIVISION's sections in source order
//   tables         the sections with their descriptions and the PERFORM
//                  and CALL entries in table order with their kind
//
// The run owns one model and begins it afresh for each source.
#pragma once

#include <cstddef>

#include "scan/tables.h"

constexpr int part_capacity = 1024;
constexpr size_t part_text_pool_size = 128 * 1024;
constexpr int data_section_capacity = 256;

// How a copy member was resolved.
struct member_resolution {
    bool found;        // a file of the member was opened
    const char* file;  // found: the host path it was opened by
    int error;         // not found: the system error of the last name tried
};

struct part_record {
    // Offsets into part_texts.
    size_t member_at;  // the member as written after COPY (quotes kept)
    size_t title_at;   // the title the parts line shows
    size_t file_at;    // the file it was read from; empty when not found
    bool found;
    int error;
};

struct program_model {
    const char* source_name = "";  // as typed on the command line
    char program_name[name_size] = "";  // PROGRAM-ID as the scan has read it so far

    // Parts beyond part_capacity, or whose texts do not fit in part_texts,
    // are counted in parts_not_kept; the document has them all the same.
    part_record parts[part_capacity];
    int part_count = 0;
    int parts_not_kept = 0;
    char part_texts[part_text_pool_size];
    size_t part_texts_used = 0;

    char data_sections[data_section_capacity][name_size];
    int data_section_count = 0;
    int data_sections_not_kept = 0;

    const reference_tables* tables = nullptr;
};

// Begins the model of a source whose tables are tables.
void begin_program_model(program_model& m, const char* source_name, const reference_tables& tables);

void add_part(program_model& m, const char* member, const char* title, const member_resolution& how);
void add_data_section(program_model& m, const char* name);

inline const char* part_text(const program_model& m, size_t at) { return m.part_texts + at; }
