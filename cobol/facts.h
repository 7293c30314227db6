// What the faithful reading finds in a source: its programs, and in each
// its procedure, the statements that name other code, and its COPYs.
// Every fact carries its location (file and line).
#pragma once

#include <string>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/source_lines.h"

namespace cobol {

enum class copy_outcome { read, missing, cycle, too_deep };

struct copy_fact {
    std::string member;   // as written (a literal's quotes removed)
    std::string library;  // OF/IN library, "" when none
    bool from_literal = false;
    bool suppress = false;
    bool replacing = false;
    int depth = 1;        // 1: copied by the source itself
    location where;       // the COPY word
    int member_file = -1; // the member's file when read
    copy_outcome outcome = copy_outcome::missing;
};

enum class procedure_kind { section, paragraph };

struct procedure {
    procedure_kind kind = procedure_kind::paragraph;
    std::string name;
    std::string section;       // a paragraph's section, "" outside any
    bool declarative = false;  // between DECLARATIVES and END DECLARATIVES
    location header;
    location last;             // its last token
    std::string description;   // comment text around the header, normalised
};

enum class perform_form { once, times, until, varying };

struct perform_fact {
    std::string first;  // the target, or the first of a THRU range
    std::string last;   // the THRU range's last, "" without THRU
    perform_form form = perform_form::once;
    std::string from;   // the procedure it stands in, "" before the first
    location where;
};

struct go_to_fact {
    std::vector<std::string> targets;  // none: an altered GO TO
    bool depending = false;
    std::string from;
    location where;
};

struct call_fact {
    std::string target;    // a literal's value, or the identifier as written
    bool literal = false;  // false: an identifier, resolved later
    std::string from;
    location where;
};

struct entry_fact {
    std::string name;
    location where;
};

struct data_section {
    std::string name;  // FILE, WORKING-STORAGE, ... as written
    location where;
};

struct program {
    std::string name;           // "" when the PROGRAM-ID names none
    bool name_literal = false;
    bool common = false;
    bool initial = false;
    bool recursive = false;
    int parent = -1;            // index of the containing program
    int depth = 0;              // 0: outermost
    location first;             // the IDENTIFICATION DIVISION header
    location program_id;        // line 0: the program has no PROGRAM-ID
    location last;              // the END PROGRAM, or the last token read
    bool ended = false;         // closed by END PROGRAM
    location procedure_division;  // line 0: none
    std::vector<data_section> data_sections;
    std::vector<procedure> procedures;
    std::vector<perform_fact> performs;
    std::vector<go_to_fact> go_tos;
    std::vector<call_fact> calls;
    std::vector<entry_fact> entries;
    std::vector<int> copies;    // indexes into source_facts::copies
};

struct source_facts {
    int file = 0;
    std::vector<program> programs;
    std::vector<copy_fact> copies;
    std::vector<directive_note> directives;
    std::vector<diagnostic> diagnostics;
};

}  // namespace cobol
