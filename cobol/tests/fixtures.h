// Small helpers for the reading's tests: fixed-format text from lines, and
// a member lookup backed by a table.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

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

}  // namespace cobol_test
