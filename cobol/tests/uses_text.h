// The reading's facts beyond statements as short text, for tables of
// cases: each fact "kind:fields@line", in the order the program holds them.
#pragma once

#include <string>

#include "cobol/facts.h"

namespace cobol_test {

// Gives "call:SUB1@12" when the target is a literal and "call?WS-PGM@12" when it is not.
// Candidates follow without a blank, each with its own line, as in "call?WS-PGM@12[SUB1@5]".
inline std::string calls_of(const cobol::program& p) {
    std::string out;
    for (const auto& c : p.calls) {
        if (!out.empty()) out += ' ';
        // Whatever is neither call nor cics_link is written as xctl, so a new call_via value needs
        // its own branch here.
        out += c.via == cobol::call_via::call ? "call" : c.via == cobol::call_via::cics_link ? "link" : "xctl";
        out += c.literal ? ":" : "?";
        out += c.target + "@" + std::to_string(c.where.line);
        for (const auto& k : c.candidates) out += "[" + k.name + "@" + std::to_string(k.where.line) + "]";
    }
    return out;
}

// The mapset has its own literal mark, apart from the name's: "send:MAP1/?WS-SET@30". Without a
// mapset the part from the slash is left out.
inline std::string cics_of(const cobol::program& p) {
    std::string out;
    for (const auto& c : p.cics) {
        if (!out.empty()) out += ' ';
        switch (c.kind) {
        case cobol::cics_kind::return_transid: out += "return"; break;
        case cobol::cics_kind::start_transid: out += "start"; break;
        case cobol::cics_kind::send_map: out += "send"; break;
        case cobol::cics_kind::receive_map: out += "receive"; break;
        }
        // The parentheses are needed: + binds tighter than ?:, so without them a literal's name
        // would be lost.
        out += (c.literal ? ":" : "?") + c.name;
        if (!c.mapset.empty()) out += (c.mapset_literal ? "/:" : "/?") + c.mapset;
        out += "@" + std::to_string(c.where.line);
    }
    return out;
}

// A schema stands before the table with a bar and a cursor after it in parentheses, as in
// "fetch:S1|T1(C1)@50"; either is left out when empty.
inline std::string sql_of(const cobol::program& p) {
    std::string out;
    for (const auto& s : p.sql_tables) {
        if (!out.empty()) out += ' ';
        switch (s.kind) {
        case cobol::sql_kind::select: out += "select"; break;
        case cobol::sql_kind::cursor: out += "cursor"; break;
        case cobol::sql_kind::fetch: out += "fetch"; break;
        case cobol::sql_kind::insert: out += "insert"; break;
        case cobol::sql_kind::update: out += "update"; break;
        case cobol::sql_kind::delete_from: out += "delete"; break;
        }
        out += ":" + (s.schema.empty() ? s.table : s.schema + "|" + s.table);
        if (!s.cursor.empty()) out += "(" + s.cursor + ")";
        out += "@" + std::to_string(s.where.line);
    }
    return out;
}

// Lists all files first and then their uses, so the two are not merged by line:
// "F1='IN1'@5/fd@9,R1 read:F1@20".
inline std::string files_of(const cobol::program& p) {
    std::string out;
    for (const auto& f : p.files) {
        if (!out.empty()) out += ' ';
        out += f.name + "=" + (f.assign_literal ? "'" + f.assign + "'" : f.assign) + "@" + std::to_string(f.where.line);
        out += "/fd@" + std::to_string(f.fd.line);
        for (const auto& r : f.records) out += "," + r;
    }
    for (const auto& u : p.file_ios) {
        // Added without a test for empty text, so uses in a program with no files begin with a
        // blank.
        out += ' ';
        switch (u.verb) {
        // Only an open looks at the mode, and it is written as the mode alone, without the word
        // open.
        case cobol::file_verb::open:
            out += u.mode == cobol::open_mode::input    ? "input"
                   : u.mode == cobol::open_mode::output ? "output"
                   : u.mode == cobol::open_mode::i_o    ? "i-o"
                                                        : "extend";
            break;
        case cobol::file_verb::read: out += "read"; break;
        case cobol::file_verb::write: out += "write"; break;
        case cobol::file_verb::rewrite: out += "rewrite"; break;
        case cobol::file_verb::delete_record: out += "delete"; break;
        }
        out += ":" + u.file;
        if (!u.record.empty()) out += "(" + u.record + ")";
        out += "@" + std::to_string(u.where.line);
    }
    return out;
}

// Uses the marks of calls_of but no leading word, as cancels have one form: ":SUB1@40".
inline std::string cancels_of(const cobol::program& p) {
    std::string out;
    for (const auto& c : p.cancels) {
        if (!out.empty()) out += ' ';
        out += (c.literal ? ":" : "?") + c.target + "@" + std::to_string(c.where.line);
    }
    return out;
}

// Takes the facts of the whole source, not one program, because the diagnostics are held there.
inline std::string problems_text(const cobol::source_facts& f) {
    std::string out;
    for (const auto& d : f.diagnostics) {
        if (!out.empty()) out += ' ';
        out += std::string(cobol::problem_name(d.kind)) + "@" + std::to_string(d.where.line);
        if (!d.text.empty()) out += ":" + d.text;
    }
    return out;
}

}  // namespace cobol_test
