// Small helpers for the reading's tests: fixed-format text from lines, and
// a member lookup backed by a table.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "cobol/diagnostics.h"
#include "cobol/facts.h"
#include "cobol/member_lookup.h"

namespace cobol_test {

// The lines joined by LF (each written from column 1).
inline std::string lines(std::initializer_list<const char*> text) {
    std::string out;
    for (const char* l : text) {
        out += l;
        out += '\n';
    }
    return out;
}

// Members by name; counts how often each is asked for.
class table_lookup : public cobol::member_lookup {
public:
    explicit table_lookup(std::map<std::string, std::string> members) : members(std::move(members)) {}
    cobol::member_text find(const cobol::member_request& request) override {
        ++asked[request.name];
        cobol::member_text text;
        auto m = members.find(request.library.empty() ? request.name : request.library + "/" + request.name);
        if (m == members.end()) m = members.find(request.name);
        if (m == members.end()) return text;
        text.found = true;
        text.path = m->first + ".CPY";
        text.bytes = m->second;
        return text;
    }
    std::map<std::string, std::string> members;
    std::map<std::string, int> asked;
};

}  // namespace cobol_test

namespace cobol_test {

// A program P: lines 1-4 its headers up to WORKING-STORAGE SECTION, the
// data lines from line 5, then PROCEDURE DIVISION and the code lines.
inline std::string program_with(std::initializer_list<const char*> data, std::initializer_list<const char*> code) {
    std::string out = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       DATA DIVISION.",
                             "       WORKING-STORAGE SECTION."});
    for (const char* l : data) out += std::string(l) + "\n";
    out += "       PROCEDURE DIVISION.\n";
    for (const char* l : code) out += std::string(l) + "\n";
    return out;
}

// The facts of a source with files by name, so that two runs compare.
inline std::string shown(const cobol::source_facts& f, const cobol::reading_run& run) {
    const auto at = [&](const cobol::location& l) {
        return " " + run.files.name(l.file) + ":" + std::to_string(l.line);
    };
    std::string out = "source" + at({f.file, 0}) + "\n";
    for (const auto& p : f.programs) {
        out += "program " + p.name + at(p.first) + at(p.last) + at(p.procedure_division) + "\n";
        for (const auto& h : p.procedures) out += " procedure " + h.name + "/" + h.section + at(h.header) + at(h.last) + " [" + h.description + "]\n";
        for (const auto& x : p.performs) out += " perform " + x.first + ".." + x.last + " from " + x.from + at(x.where) + "\n";
        for (const auto& x : p.calls) out += " call " + x.target + at(x.where) + "\n";
        for (const auto& d : p.data_sections) out += " data " + d.name + at(d.where) + "\n";
        for (int c : p.copies) out += " copy #" + std::to_string(c) + "\n";
    }
    for (const auto& c : f.copies)
        out += "copy " + c.member + at(c.where) + " outcome " + std::to_string(static_cast<int>(c.outcome)) +
               (c.member_file >= 0 ? at({c.member_file, 0}) : "") + "\n";
    for (const auto& d : f.directives) out += "directive " + std::to_string(d.line) + " " + d.text + "\n";
    for (const auto& d : f.diagnostics) out += std::string("diagnostic ") + cobol::problem_name(d.kind) + at(d.where) + " " + d.text + "\n";
    return out;
}

}  // namespace cobol_test
