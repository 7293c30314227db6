/*
 * Turns the fuzzer's bytes into COBOL source and, in the same pass, into the facts a reading of
 * that source must find. write_programs runs a writer over one or two outermost programs;
 * program() takes the divisions in source order and calls itself for contained programs. Facts are
 * recorded as the words are chosen, so the order of calls is the order of text and facts alike,
 * and a change to one side needs the same change to the other. Statement words gather in pending
 * until a sentence ends or a line of its own comes between. What depends on a whole program is
 * left to resolve(), which runs last.
 */
#include "cobol/fuzz/program_writer.h"

#include <cstddef>

namespace cobol_fuzz {

const char raw_member_name[] = "RAWM";

namespace {

using cobol::perform_form;
using cobol::procedure_kind;

// Double-byte characters for names and literals; several have a second
// byte that reads as an ASCII letter or a backslash.
constexpr const char* double_bytes[] = {
    "\x83\x41", "\x83\x61", "\x83\x5C", "\x95\x5C", "\x8F\x88", "\x97\x9D",
    "\x82\x60", "\x82\x81", "\x88\x9F", "\x81\x5B", "\xE0\x61", "\x8A\x5C",
};
// Serves as the bound of in.below, so an index drawn with it stays inside the table. A draw uses
// one byte, so entries past the 256th could not be chosen.
constexpr int double_byte_count = sizeof double_bytes / sizeof double_bytes[0];

// Pieces of the literals a name is kept from as text: bytes that JSON or
// a page must escape, markers the reading must not see inside a literal.
// No line end, CR, tab or end-of-file byte: no literal holds one.
constexpr const char* hostile_pieces[] = {
    "<", ">", "&", "</script>", "\x01", "\x7F", "\x1B", "\\", "/", "(", ")", ".", ",", "*>", "==", "END-EXEC", "{",
};
constexpr int hostile_count = sizeof hostile_pieces / sizeof hostile_pieces[0];
// Below the target's bound of bytes in one literal (64).
constexpr size_t hostile_bytes_max = 40;
// The literals put in one identifier: within the target's bound of a
// dynamic CALL's candidates (8).
constexpr size_t values_max = 8;

// The name the RPLM member performs, and the REPLACING operands tried on it:
// the same word, the same word in other case, a word whose double-byte
// character differs only in its second byte's case bit, another word.
constexpr char replaced_name[] = "W\x83\x41";
constexpr const char* replacing_operands[] = {"W\x83\x41", "w\x83\x41", "W\x83\x61", "ZZ-9"};
// Goes with replacing_operands index by index: true where the operand equals the performed name
// once case is folded. An operand added there needs its entry here.
constexpr bool replacing_matches[] = {true, true, false, false};
constexpr char replacing_target[] = "R-Y";

constexpr size_t line_columns = 72;
// Used as a length: a line holding 11 characters puts its next one in column 12.
constexpr size_t area_b_start = 11;  // column 12

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }

// Columns a line takes under either count: a run of double-byte
// characters may take two shift columns more.
size_t widest_columns(const std::string& s) {
    // The letter W followed by one pair counts 1 + 2 + 2 = 5 columns, while a second pair in the
    // same run adds only 2. Lines measured this way fit column 72 whether or not shift columns are
    // counted.
    size_t columns = 0;
    bool in_run = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool lead = is_lead(static_cast<unsigned char>(s[i]));
        if (lead && !in_run) columns += 2;
        in_run = lead;
        if (lead) ++i;
        columns += lead ? 2 : 1;
    }
    return columns;
}

// What a program's facts are resolved from once it is written: the names
// its dynamic CALLs' identifier is given, its cursors and FETCHes, its
// FDs' records.
struct program_notes {
    std::string dynamic;  // the identifier its dynamic CALLs name
    std::vector<std::string> values;  // literals put in it, in source order
    std::vector<std::string> cursors;
    // Kept apart from the program's sql_tables because a FETCH names only its cursor; resolve()
    // makes one fact of it for each table of that cursor.
    std::vector<cobol::sql_table_fact> fetches;
    std::vector<std::pair<std::string, std::string>> records;  // record, its file's SELECT name
};

// Holds the state of one run: the choices still to come, the lines and facts so far, and the words
// not yet written. Methods take a program's index rather than a reference, since the lists of
// programs grow while contained ones are written.
struct writer {
    explicit writer(byte_source& in) : in(in) {}

    byte_source& in;
    written_source out;
    // Grows together with out.facts.programs, so one index serves both lists.
    std::vector<program_notes> notes;  // one per program
    // One counter for all letters and all programs, never reset. Two words from name() therefore
    // differ in their number, even when case is ignored.
    int serial = 0;
    int section_serial = 0;

    void line(std::string text, bool flip, bool reflow) { out.lines.push_back(written_line{std::move(text), flip, reflow}); }
    void area_a(const std::string& text) { line("       " + text, true, false); }

    // An entry begun in area A, its words going on from column 12 when
    // they would pass column 72; no line of it is re-flowed.
    void area_a_words(const std::vector<std::string>& words) {
        // Six blanks, and the blank put before each word makes seven, so the first word begins in
        // column 8. The ten blanks of a continuation line put its first word in column 12 in the
        // same way.
        std::string current = "      ";
        for (const std::string& w : words) {
            // The size test keeps a break from leaving a line with no word on it. It also holds a
            // level number and its name together: after the 01 the line has 10 characters, not
            // more than 11.
            if (current.size() > area_b_start && widest_columns(current + " " + w) > line_columns) {
                line(current, true, false);
                current = "          ";
            }
            current += " " + w;
        }
        line(current, true, false);
    }

    // Words from column 12, a new line whenever the next would pass column 72.
    void area_b(const std::vector<std::string>& words) {
        std::string current = "           ";
        bool empty = true;
        for (const std::string& w : words) {
            // A break is made only when the line already has a word, so a word too wide for any
            // line would still be written, alone. Words are never split, hence no literal is
            // continued on a second line.
            if (!empty && widest_columns(current + " " + w) > line_columns) {
                line(current, true, true);
                current = "           ";
                empty = true;
            }
            current += (empty ? "" : " ") + w;
            empty = false;
        }
        // An empty list writes nothing; callers rely on this when they pass pending without
        // looking whether it holds words.
        if (!empty) line(current, true, true);
    }

    void maybe_comment() {
        // The byte is drawn even when no comment comes of it. Comments add no expected fact and
        // are marked neither for flipping nor for re-flowing.
        if (!in.chance(3)) return;
        std::string text = in.chance(2) ? "      *" : "      /";
        text += "  ";
        const int n = in.below(6);
        for (int i = 0; i < n; ++i) text += in.chance(2) ? double_bytes[in.below(double_byte_count)] : "note ";
        // Some comments end with a quote that is never closed; it must not open a literal for the
        // lines that follow.
        text += in.chance(4) ? "\"q" : "x";
        line(text, false, false);
    }

    std::string dbcs() { return double_bytes[in.below(double_byte_count)]; }

    // A fresh user-defined word: a letter and a number, maybe double-byte
    // characters, maybe in lower case.
    std::string name(char letter) {
        std::string n(1, letter);
        // With the counter at 4 and the letter P this gives P5, maybe a hyphen and one to three
        // pairs after it, maybe p5. The caller records the returned spelling, so text and fact
        // agree to the letter.
        n += std::to_string(++serial);
        if (in.chance(3)) {
            n += "-";
            const int k = 1 + in.below(3);
            for (int i = 0; i < k; ++i) n += dbcs();
        }
        if (in.chance(4)) n = flipped_case(n);
        return n;
    }

    // The ASCII letters' case switched, double-byte pairs kept.
    static std::string flipped_case(std::string s) {
        // Applying this twice gives the first spelling back. The second byte of a pair must stay:
        // switching 83 41 to 83 61 would make it another name, not the same one in other case.
        for (size_t i = 0; i < s.size(); ++i) {
            if (is_lead(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (lower(s[i])) {
                s[i] = static_cast<char>(s[i] - 'a' + 'A');
            } else if (upper(s[i])) {
                s[i] = static_cast<char>(s[i] - 'A' + 'a');
            }
        }
        return s;
    }

    // A literal as written and its value: quotes doubled inside.
    std::pair<std::string, std::string> literal() {
        // The letter A, a quote and the letter B give the text "A""B" and the value A"B. There is
        // at least one piece, so the value is never empty; with the bytes run out the literal is
        // one doubled quote between quotes.
        const char quote = in.chance(3) ? '\'' : '"';
        std::string text(1, quote);
        std::string value;
        const int n = 1 + in.below(12);
        for (int i = 0; i < n; ++i) {
            switch (in.below(6)) {
            case 0: text += std::string(2, quote); value += quote; break;
            case 1: { const std::string d = dbcs(); text += d; value += d; break; }
            case 2: text += ' '; value += ' '; break;
            case 3: text += 'b'; value += 'b'; break;
            default: { const char c = static_cast<char>('A' + in.below(26)); text += c; value += c; break; }
            }
        }
        text += quote;
        return {text, value};
    }

    // A literal of hostile pieces, double-byte characters and letters, as
    // written and its value.
    std::pair<std::string, std::string> hostile_literal(char quote) {
        std::string text(1, quote);
        std::string value;
        const int n = 1 + in.below(8);
        // The bound is tested before a piece is added, so the value may pass it by one piece. The
        // longest piece has nine bytes, which gives at most 39 + 9 = 48, still below 64.
        for (int i = 0; i < n && value.size() < hostile_bytes_max; ++i) {
            std::string piece;
            switch (in.below(5)) {
            case 0: piece = std::string(1, quote); break;
            case 1: piece = quote == '"' ? "'" : "\""; break;
            case 2: piece = dbcs(); break;
            case 3: piece = hostile_pieces[in.below(hostile_count)]; break;
            default: piece = std::string(1, static_cast<char>('a' + in.below(26))); break;
            }
            value += piece;
            // Comparing the whole piece is enough, as no entry of hostile_pieces or double_bytes
            // contains a quote mark. A piece added there with a quote inside would need doubling
            // here.
            text += piece == std::string(1, quote) ? std::string(2, quote) : piece;
        }
        return {text + quote, value};
    }

    // A hostile literal or a plain one, quote as chosen.
    std::pair<std::string, std::string> any_literal() {
        if (in.chance(2)) return literal();
        return hostile_literal(in.chance(2) ? '\'' : '"');
    }

    // A hexadecimal or national literal: its prefix may change case too.
    std::string prefixed_literal() {
        if (in.chance(2)) return "X\"" + std::string(in.chance(2) ? "41" : "8341") + "\"";
        std::string text = "N\"" + dbcs();  // one choice a statement: the same program from every compiler
        text += dbcs();
        return text + "\"";
    }

    // The reference is good only until the next program is added, because the vector may then move
    // its elements. Hold one across a call that stays within the program, not across program().
    expected_program& program_at(int index) { return out.facts.programs[static_cast<size_t>(index)]; }

    void data_division(int index) {
        const bool files = !program_at(index).files.empty();
        // Programs with files always get the division, since their FDs are written in it; for the
        // others it is a matter of choice.
        if (!files && !in.chance(2)) return;
        area_a("DATA DIVISION.");
        if (files) file_section(index);
        const char* sections[] = {"WORKING-STORAGE", "LOCAL-STORAGE", "LINKAGE"};
        for (const char* s : sections) {
            if (!in.chance(2)) continue;
            maybe_comment();
            area_a(std::string(s) + " SECTION.");
            program_at(index).data_sections.push_back(s);
            const int items = in.below(3);
            for (int i = 0; i < items; ++i) {
                // The blank after 01 and the one area_a_words adds put the name in column 12.
                std::vector<std::string> item{"01 ", name('W'), "PIC", "X(8)"};
                if (in.chance(2)) item.insert(item.end(), {"VALUE", literal().first});
                item.back() += ".";
                area_a_words(item);
                if (in.chance(2)) area_b({"05", name('W'), "PIC", "9(4)."});
            }
            if (in.chance(3)) copy("WSREC", {"COPY", "WSREC."});
            // Only WORKING-STORAGE begins with W, so this runs at most once for a program.
            if (s[0] == 'W') working_storage(index);
        }
    }

    // The dynamic CALLs' identifier with its VALUE, an SQL INCLUDE.
    void working_storage(int index) {
        if (in.chance(2)) {
            const auto lit = any_literal();
            area_a_words({"01 ", flipped_or_kept(notes_at(index).dynamic), "PIC", "X(8)", "VALUE", lit.first + "."});
            // The VALUE goes in before the literals of any MOVE, as it stands before them in the
            // source. It is the first value of its program, so the bound on their number needs no
            // test here.
            notes_at(index).values.push_back(lit.second);
        }
        if (in.chance(3)) sql_include();
    }

    // FILE-CONTROL's SELECTs: a file's name, its ASSIGN a hostile literal
    // or a word.
    void file_control(int index) {
        area_a("INPUT-OUTPUT SECTION.");
        area_a("FILE-CONTROL.");
        const int n = 1 + in.below(3);
        for (int i = 0; i < n; ++i) {
            cobol::file_fact f;
            f.name = name('F');
            std::vector<std::string> words{"SELECT"};
            if (in.chance(3)) words.push_back("OPTIONAL");
            words.insert(words.end(), {f.name, "ASSIGN"});
            if (in.chance(2)) words.push_back("TO");
            // Negated so that a literal is the common case, and the one chosen when the bytes have
            // run out.
            f.assign_literal = !in.chance(3);
            if (f.assign_literal) {
                const auto lit = hostile_literal(in.chance(2) ? '\'' : '"');
                words.push_back(lit.first);
                f.assign = lit.second;
            } else {
                // The word is made once and both recorded and written; a second call of name()
                // would give a different one.
                f.assign = name('A');
                words.push_back(f.assign);
            }
            if (in.chance(2)) words.insert(words.end(), {"ORGANIZATION", "IS", "SEQUENTIAL"});
            words.back() += ".";
            area_b(words);
            program_at(index).files.push_back(f);
        }
    }

    // FILE SECTION: an FD for some of the files, each with its records.
    void file_section(int index) {
        area_a("FILE SECTION.");
        program_at(index).data_sections.push_back("FILE");
        // The reference f is held through the body, which is sound because nothing in the loop
        // adds to the program's files.
        for (cobol::file_fact& f : program_at(index).files) {
            if (in.chance(4)) continue;
            // A fixed 1, not the line the FD lands on: the writer keeps no line numbers in its
            // facts. A file passed over by the draw above keeps the default.
            f.fd.line = 1;
            // The FD may spell the name in other case than the SELECT did; the fact keeps the
            // SELECT's spelling.
            std::vector<std::string> fd{in.chance(5) ? "SD" : "FD", flipped_or_kept(f.name)};
            if (in.chance(2)) fd.insert(fd.end(), {"RECORDING", "MODE", "IS", "F"});
            fd.back() += ".";
            area_a_words(fd);
            const int records = 1 + in.below(2);
            for (int r = 0; r < records; ++r) {
                const std::string record = name('R');
                area_a_words({"01 ", record, "PIC", "X(80)."});
                f.records.push_back(record);
                // Paired with the SELECT's spelling because a WRITE names the record alone, while
                // its fact must name the file.
                notes_at(index).records.emplace_back(record, f.name);
            }
        }
    }

    void copy(const std::string& member, const std::vector<std::string>& words) {
        expected_copy c;
        c.member = member;
        copy(c, words);
    }

    void copy(const expected_copy& c, const std::vector<std::string>& words) {
        // The words gathered so far go out first, without a period, so the COPY falls between the
        // statements around it and the sentence may go on after it.
        area_b(pending);
        pending.clear();
        area_b(words);
        out.facts.copies.push_back(c);
    }

    // EXEC SQL INCLUDE of the precompiler's SQLCA or SQLDA (no folder holds
    // them) or of a member of the table.
    void sql_include() {
        expected_copy c;
        c.sql_include = true;
        // Draws 0 and 1 take the two system members, 2 takes WSREC, which fixed_members holds and
        // which is therefore expected to be read. The member is recorded in the case it was
        // written.
        const int k = in.below(3);
        c.member = flipped_or_kept(k == 0 ? "SQLCA" : k == 1 ? "SQLDA" : "WSREC");
        c.system_member = k < 2;
        c.outcome = k < 2 ? cobol::copy_outcome::system : cobol::copy_outcome::read;
        copy(c, {"EXEC", "SQL", "INCLUDE", c.member, "END-EXEC."});
    }

    // The target list must not be empty: below() gives 0 for a size of 0, and element 0 would then
    // be read. procedure_division sees to it that there is at least one name.
    void add_perform(int index, const std::string& from, const std::vector<std::string>& targets) {
        expected_program& p = program_at(index);
        cobol::perform_fact f;
        f.from = from;
        f.first = targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))];
        std::vector<std::string> words{"PERFORM", f.first};
        // Without THRU the fact's last name stays empty; it is not filled with a copy of the
        // first.
        if (in.chance(3)) {
            f.last = targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))];
            words.push_back(in.chance(2) ? "THRU" : "THROUGH");
            words.push_back(f.last);
        }
        // Draws 0 and 4 leave a plain PERFORM with the fact's default form. The words added for
        // the other forms, UNTIL's literal among them, give no further fact.
        switch (in.below(5)) {
        case 1:
            f.form = perform_form::times;
            words.insert(words.end(), {in.chance(2) ? "3" : "W-N", "TIMES"});
            break;
        case 2:
            f.form = perform_form::until;
            if (in.chance(2)) words.insert(words.end(), {"WITH", "TEST", "AFTER"});
            words.insert(words.end(), {"UNTIL", "W-A", "=", literal().first});
            break;
        case 3:
            f.form = perform_form::varying;
            words.insert(words.end(), {"VARYING", "W-I", "FROM", "1", "BY", "1", "UNTIL", "W-I", ">", "5"});
            break;
        default: break;
        }
        p.performs.push_back(f);
        statement(words);
    }

    std::vector<std::string> pending;  // the sentence being written

    // Only gathers words. They become lines in end_sentence, or earlier when a COPY or a debugging
    // line flushes them.
    void statement(const std::vector<std::string>& words) { pending.insert(pending.end(), words.begin(), words.end()); }

    void end_sentence() {
        // Nothing is pending when the last statement was flushed or wrote no words, yet the period
        // needs a word to stand on. After a copied RPLM, which has no period of its own, CONTINUE
        // also closes the sentence begun in the member.
        if (pending.empty()) pending.push_back("CONTINUE");
        pending.back() += ".";
        area_b(pending);
        pending.clear();
    }

    program_notes& notes_at(int index) { return notes[static_cast<size_t>(index)]; }

    // The dynamic CALLs' identifier, in either case.
    std::string dynamic_name(int index) { return flipped_or_kept(notes_at(index).dynamic); }

    // A dynamic CALL, a MOVE of a literal to its identifier, or CANCEL.
    void dynamic_statement(int index, const std::string& from) {
        expected_program& p = program_at(index);
        // Draw 0 is the CALL, 1 and 2 the MOVE, 3 the CANCEL, so literals reach the identifier
        // about twice as often as it is called.
        switch (in.below(4)) {
        case 0: {
            cobol::call_fact c;
            c.target = dynamic_name(index);
            c.from = from;
            // Recorded without candidates: a literal moved to the identifier further down the
            // program counts too, so they can be filled in only by resolve().
            p.calls.push_back(c);
            std::vector<std::string> words{"CALL", c.target};
            if (in.chance(2)) words.insert(words.end(), {"USING", "W-A"});
            statement(words);
            break;
        }
        case 1:
        case 2: {
            // A hexadecimal literal names no program.
            if (in.chance(5)) {
                // The statement is written but nothing joins the values, so the CALLs must gain no
                // candidate from it.
                statement({"MOVE", prefixed_literal(), "TO", dynamic_name(index)});
                break;
            }
            // At the bound no statement is written at all. Eight values, the VALUE clause's
            // included, can give no more than eight candidates.
            if (notes_at(index).values.size() >= values_max) break;
            const auto lit = any_literal();
            std::vector<std::string> words{"MOVE", lit.first, "TO", dynamic_name(index)};
            // Position 3 is just after TO, so the identifier becomes the second receiver, as in
            // MOVE "AB" TO W-A Y3; the literal must still be found for it.
            if (in.chance(2)) words.insert(words.begin() + 3, "W-A");
            notes_at(index).values.push_back(lit.second);
            statement(words);
            break;
        }
        default: {
            std::vector<std::string> words{"CANCEL"};
            const int n = 1 + in.below(3);
            for (int i = 0; i < n; ++i) {
                // One CANCEL with several operands gives one fact for each, in the order written.
                cobol::cancel_fact c;
                c.from = from;
                c.literal = in.chance(2);
                if (c.literal) {
                    const auto lit = any_literal();
                    words.push_back(lit.first);
                    c.target = lit.second;
                } else {
                    c.target = in.chance(2) ? dynamic_name(index) : name('X');
                    words.push_back(c.target);
                }
                p.cancels.push_back(c);
            }
            statement(words);
            break;
        }
        }
    }

    // OPTION(operand) in one of its spellings: glued, or apart.
    void option(std::vector<std::string>& words, const std::string& name, const std::string& operand) {
        // For PROGRAM with the operand N7 these are one word, three words or four. Only where the
        // parts are separate words can area_b break the line between them.
        switch (in.below(3)) {
        case 0: words.push_back(name + "(" + operand + ")"); break;
        case 1: words.insert(words.end(), {name + "(", operand, ")"}); break;
        default: words.insert(words.end(), {name, "(", operand, ")"}); break;
        }
    }

    // A CICS operand: a literal (its trailing blanks no part of the name)
    // or an identifier; its text as written and the name kept.
    struct cics_operand {
        std::string written;
        std::string name;
        bool literal = false;
    };

    cics_operand operand(int index, bool program) {
        cics_operand o;
        o.literal = in.chance(2);
        if (o.literal) {
            const auto lit = any_literal();
            o.written = lit.first;
            // AB with two blanks after it is kept as AB. For a literal of blanks alone the search
            // gives npos, adding 1 wraps to 0, and the name is empty. A plain CALL's literal is
            // recorded with its blanks instead.
            o.name = lit.second.substr(0, lit.second.find_last_not_of(' ') + 1);
        } else {
            // A LINK or XCTL may name the dynamic CALLs' identifier, and resolve() then gives it
            // the same candidates as a CALL. Map and transaction operands pass program as false
            // and always get a fresh word.
            o.written = o.name = program && in.chance(2) ? dynamic_name(index) : name('N');
        }
        return o;
    }

    void cics_statement(int index, const std::string& from) {
        expected_program& p = program_at(index);
        std::vector<std::string> words{"EXEC", "CICS"};
        const int k = in.below(6);
        // Draws 0 and 1 transfer to a program and are recorded among the calls, in order with the
        // plain CALLs; the other four go to the cics list.
        if (k < 2) {
            cobol::call_fact c;
            c.via = k == 0 ? cobol::call_via::cics_link : cobol::call_via::cics_xctl;
            words.push_back(k == 0 ? "LINK" : "XCTL");
            // COMMAREA may come before PROGRAM and LENGTH after it, so the operand has to be found
            // by its option's name and not by its place.
            if (in.chance(3)) option(words, "COMMAREA", "W-A");
            const cics_operand o = operand(index, true);
            option(words, "PROGRAM", o.written);
            if (in.chance(2)) option(words, "LENGTH", "8");
            c.target = o.name;
            c.literal = o.literal;
            c.from = from;
            p.calls.push_back(c);
        } else {
            cobol::cics_fact f;
            f.from = from;
            bool fact = true;
            if (k == 2 || k == 3) {
                f.kind = k == 2 ? cobol::cics_kind::return_transid : cobol::cics_kind::start_transid;
                words.push_back(k == 2 ? "RETURN" : "START");
                // RETURN alone names no transaction.
                fact = k == 3 || !in.chance(4);
                if (fact) {
                    const cics_operand o = operand(index, false);
                    option(words, "TRANSID", o.written);
                    f.name = o.name;
                    f.literal = o.literal;
                }
                if (in.chance(2)) option(words, k == 2 ? "COMMAREA" : "FROM", "W-A");
            } else {
                f.kind = k == 4 ? cobol::cics_kind::send_map : cobol::cics_kind::receive_map;
                words.push_back(k == 4 ? "SEND" : "RECEIVE");
                const cics_operand o = operand(index, false);
                option(words, "MAP", o.written);
                f.name = o.name;
                f.literal = o.literal;
                if (in.chance(3)) words.push_back(k == 4 ? "ERASE" : "INTO(W-A)");
                // When MAPSET is left out the fact's mapset stays empty; the map's name is not put
                // in its place.
                if (!in.chance(4)) {
                    const cics_operand m = operand(index, false);
                    option(words, "MAPSET", m.written);
                    f.mapset = m.name;
                    f.mapset_literal = m.literal;
                }
            }
            if (fact) p.cics.push_back(f);
        }
        words.push_back("END-EXEC");
        statement(words);
    }

    // A table reference: a word, schema.table, or a delimited name; maybe
    // a correlation name after it.
    void table_reference(std::vector<std::string>& words, cobol::sql_kind kind, const std::string& cursor,
                         bool correlation, std::vector<cobol::sql_table_fact>& tables) {
        // The fact is left without its from, which sql_statement fills in for the whole list.
        cobol::sql_table_fact f;
        f.kind = kind;
        f.cursor = cursor;
        switch (in.below(3)) {
        case 0: f.table = name('T'); words.push_back(f.table); break;
        case 1:
            f.schema = name('H');
            f.table = name('T');
            words.push_back(f.schema + "." + f.table);
            break;
        default: {
            // The written form has quotes around it and doubled inside; the fact holds the bare
            // value. A period inside belongs to the name, so the schema stays empty.
            const auto lit = hostile_literal('"');
            f.table = lit.second;
            words.push_back(lit.first);
            break;
        }
        }
        tables.push_back(f);
        // A correlation name adds words but no fact: it must not be taken for another table.
        if (correlation && in.chance(2)) {
            if (in.chance(2)) words.push_back("AS");
            words.push_back(name('K'));
        }
    }

    // FROM's comma list, maybe a JOIN after it.
    void table_list(std::vector<std::string>& words, cobol::sql_kind kind, const std::string& cursor,
                    std::vector<cobol::sql_table_fact>& tables) {
        const int n = 1 + in.below(3);
        for (int i = 0; i < n; ++i) {
            if (i > 0) words.back() += ",";
            // Index of the reference's first word. For the second reference and later ones, the
            // word before it is the one that just received the comma.
            const size_t before = words.size();
            table_reference(words, kind, cursor, true, tables);
            // "A,B": a comma between two words without a blank.
            const bool plain = words.size() == before + 1 && words.back()[0] != '"';
            // T5, and T6 become the single word T5,T6, and a third may join in the same way.
            // Testing i first also guards the index before - 1. Delimited names are kept out on
            // both sides.
            if (i > 0 && plain && words[before - 1].back() == ',' && words[before - 1].find('"') == std::string::npos &&
                in.chance(2)) {
                words[before - 1] += words.back();
                words.pop_back();
            }
        }
        if (in.chance(3)) {
            const char* joins[] = {"JOIN", "INNER JOIN", "LEFT OUTER JOIN", "LEFT JOIN"};
            // A join of several words is pushed as one, so area_b does not break a line inside it.
            words.push_back(joins[in.below(4)]);
            table_reference(words, kind, cursor, true, tables);
            words.insert(words.end(), {"ON", "A", "=", "B"});
        }
    }

    // WHERE, maybe with a subquery whose tables count with the statement's
    // FROM kind.
    void where_clause(std::vector<std::string>& words, cobol::sql_kind kind, const std::string& cursor,
                      std::vector<cobol::sql_table_fact>& tables) {
        if (!in.chance(2)) return;
        words.insert(words.end(), {"WHERE", "A", "="});
        if (in.chance(2)) {
            words.push_back(":W-A");
            return;
        }
        words.insert(words.end(), {"ANY", "(SELECT", "B", "FROM"});
        // For a cursor the subquery's table carries the cursor's name as well, so a FETCH from
        // that cursor is later given this table too.
        table_reference(words, kind, cursor, false, tables);
        words.push_back(")");
    }

    void sql_statement(int index, const std::string& from) {
        expected_program& p = program_at(index);
        program_notes& n = notes_at(index);
        std::vector<cobol::sql_table_fact> tables;
        std::vector<std::string> words{"EXEC", "SQL"};
        const int k = in.below(6);
        if (k == 0) {
            words.insert(words.end(), {"SELECT", "A,", "B", "INTO", ":W-A,", ":W-B", "FROM"});
            table_list(words, cobol::sql_kind::select, "", tables);
            where_clause(words, cobol::sql_kind::select, "", tables);
        } else if (k == 1 || (k == 2 && n.cursors.empty())) {
            const std::string cursor = name('C');
            n.cursors.push_back(cursor);
            words.insert(words.end(), {"DECLARE", cursor});
            if (in.chance(3)) words.push_back("SCROLL");
            words.insert(words.end(), {"CURSOR", "FOR", "SELECT", "A", "FROM"});
            table_list(words, cobol::sql_kind::cursor, cursor, tables);
            where_clause(words, cobol::sql_kind::cursor, cursor, tables);
            if (in.chance(3)) words.insert(words.end(), {"FOR", "READ", "ONLY"});
        } else if (k == 2) {
            cobol::sql_table_fact f;
            f.kind = cobol::sql_kind::fetch;
            f.cursor = flipped_or_kept(n.cursors[static_cast<size_t>(in.below(static_cast<int>(n.cursors.size())))]);
            f.from = from;
            // Goes to the notes and not to tables, so nothing is added to the program's facts for
            // it yet.
            n.fetches.push_back(f);
            words.push_back("FETCH");
            if (in.chance(2)) words.insert(words.end(), {"NEXT", "FROM"});
            words.insert(words.end(), {f.cursor, "INTO", ":W-A"});
        } else if (k == 3) {
            words.insert(words.end(), {"INSERT", "INTO"});
            table_reference(words, cobol::sql_kind::insert, "", false, tables);
            if (in.chance(2)) words.insert(words.end(), {"(A,", "B)"});
            if (in.chance(2)) {
                words.insert(words.end(), {"SELECT", "A", "FROM"});
                // An INSERT with a SELECT gives the insert's table first and then the tables read,
                // under the select kind.
                table_list(words, cobol::sql_kind::select, "", tables);
            } else {
                words.insert(words.end(), {"VALUES", "(:W-A)"});
            }
        } else if (k == 4) {
            words.push_back("UPDATE");
            table_reference(words, cobol::sql_kind::update, "", true, tables);
            words.insert(words.end(), {"SET", "A", "=", ":W-A"});
            // Tables of a subquery under UPDATE or DELETE are read, not changed, hence the select
            // kind rather than the statement's own.
            where_clause(words, cobol::sql_kind::select, "", tables);
        } else {
            words.insert(words.end(), {"DELETE", "FROM"});
            table_reference(words, cobol::sql_kind::delete_from, "", true, tables);
            where_clause(words, cobol::sql_kind::select, "", tables);
        }
        for (cobol::sql_table_fact& f : tables) {
            f.from = from;
            p.sql_tables.push_back(f);
        }
        words.push_back("END-EXEC");
        statement(words);
    }

    // OPEN with its modes, READ, WRITE, REWRITE or DELETE of the program's
    // files (names in either case).
    void file_statement(int index, const std::string& from) {
        expected_program& p = program_at(index);
        const program_notes& n = notes_at(index);
        // Needs at least one file, which one_statement checks before it calls this method.
        auto any_file = [&]() { return flipped_or_kept(p.files[static_cast<size_t>(in.below(static_cast<int>(p.files.size())))].name); };
        cobol::file_io_fact f;
        f.from = from;
        const int k = in.below(5);
        if (k == 0) {
            std::vector<std::string> words{"OPEN"};
            const char* modes[] = {"INPUT", "OUTPUT", "I-O", "EXTEND"};
            const int groups = 1 + in.below(3);
            for (int g = 0; g < groups; ++g) {
                const int m = in.below(4);
                // The draw serves as both index and enum value, so modes must stay in the order of
                // cobol::open_mode.
                f.mode = static_cast<cobol::open_mode>(m);
                words.push_back(modes[m]);
                const int files = 1 + in.below(2);
                for (int i = 0; i < files; ++i) {
                    f.file = any_file();
                    words.push_back(f.file);
                    // The same fact is pushed for each file with only the name changed: OPEN INPUT
                    // F1 F2 gives two facts, both with the mode of INPUT.
                    p.file_ios.push_back(f);
                }
                if (m == 0 && in.chance(3)) words.insert(words.end(), {"WITH", "NO", "REWIND"});
            }
            statement(words);
        } else if ((k == 2 || k == 3) && !n.records.empty()) {
            const auto& r = n.records[static_cast<size_t>(in.below(static_cast<int>(n.records.size())))];
            f.verb = k == 2 ? cobol::file_verb::write : cobol::file_verb::rewrite;
            f.record = flipped_or_kept(r.first);
            // The statement names only the record. The file comes from the notes, in its SELECT's
            // spelling, whatever case the record is written in.
            f.file = r.second;
            p.file_ios.push_back(f);
            std::vector<std::string> words{k == 2 ? "WRITE" : "REWRITE", f.record};
            if (in.chance(2)) words.insert(words.end(), {"FROM", "W-A"});
            statement(words);
        } else if (k == 4) {
            f.verb = cobol::file_verb::delete_record;
            f.file = any_file();
            p.file_ios.push_back(f);
            statement({"DELETE", f.file, "RECORD"});
        } else {
            f.verb = cobol::file_verb::read;
            f.file = any_file();
            p.file_ios.push_back(f);
            std::vector<std::string> words{"READ", f.file};
            if (in.chance(2)) words.insert(words.end(), {"NEXT", "RECORD"});
            if (in.chance(2)) words.insert(words.end(), {"INTO", "W-A"});
            if (in.chance(2)) words.insert(words.end(), {"AT", "END", "CONTINUE", "END-READ"});
            statement(words);
        }
    }

    void one_statement(int index, const std::string& from, const std::vector<std::string>& targets) {
        expected_program& p = program_at(index);
        // Draws 8 and 9 take the MOVE of the default case, and so does 13 in a program without
        // files. Once the bytes have run out the draw is 0, a plain PERFORM of the first target,
        // so the writing always ends.
        const int k = in.below(14);
        if (k == 10) return dynamic_statement(index, from);
        if (k == 11) return cics_statement(index, from);
        if (k == 12) return sql_statement(index, from);
        if (k == 13 && !p.files.empty()) return file_statement(index, from);
        switch (k) {
        case 0: case 1: add_perform(index, from, targets); break;
        case 2: {
            cobol::go_to_fact g;
            g.from = from;
            const int n = 1 + in.below(3);
            for (int i = 0; i < n; ++i) g.targets.push_back(targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))]);
            std::vector<std::string> words{"GO", "TO"};
            words.insert(words.end(), g.targets.begin(), g.targets.end());
            // Several targets are allowed only with DEPENDING ON, so it is forced for them; a
            // single target may have it or not.
            if (n > 1 || in.chance(2)) {
                g.depending = true;
                words.insert(words.end(), {"DEPENDING", "ON", "W-N"});
            }
            p.go_tos.push_back(g);
            statement(words);
            break;
        }
        case 3: {
            cobol::call_fact c;
            c.from = from;
            c.literal = in.chance(2);
            std::string written;
            if (c.literal) {
                const auto lit = any_literal();
                written = lit.first;
                // Kept as written, trailing blanks included. The identifier of the other branch is
                // a fresh word that is given no literal, so resolve() finds no candidates for it.
                c.target = lit.second;
            } else {
                written = c.target = name('X');
            }
            p.calls.push_back(c);
            std::vector<std::string> words{"CALL", written};
            if (in.chance(2)) words.insert(words.end(), {"USING", "W-A"});
            statement(words);
            break;
        }
        case 4:
            // An inline PERFORM names no procedure, so neither form adds a perform fact.
            if (in.chance(2)) statement({"PERFORM", "3", "TIMES", "DISPLAY", literal().first, "END-PERFORM"});
            else statement({"PERFORM", "UNTIL", "W-A", "=", literal().first, "CONTINUE", "END-PERFORM"});
            break;
        case 5: {
            // A second draw, hiding the outer k: 3 copies the raw member, 2 a missing one, 0 and 1
            // the RPLM member.
            const int k = in.below(4);
            if (k == 3) {
                // The raw member is not among fixed_members, so what it adds cannot be foretold
                // here. The flag belongs to the whole source, not just to this program.
                out.facts.known = false;
                copy(raw_member_name, {"COPY", std::string(raw_member_name) + "."});
            } else if (k == 2) {
                ++out.facts.missing_members;
                // No fixed member has this name. The COPY is expected in the list with the outcome
                // missing, besides being counted.
                out.facts.copies.push_back(expected_copy{"NOSUCH", 1, cobol::copy_outcome::missing, false, false});
                area_b({"COPY", "NOSUCH."});
            } else {
                const int r = in.below(4);
                cobol::perform_fact f;
                // The member performs W and the pair 83 41. Operands 0 and 1 match it, so the fact
                // names R-Y; operand 2, with the pair 83 61, and ZZ-9 leave the member's own name
                // in place.
                f.first = replacing_matches[r] ? replacing_target : replaced_name;
                f.from = from;
                copy("RPLM", {"COPY", "RPLM", "REPLACING", std::string("==") + replacing_operands[r] + "==", "BY",
                              std::string("==") + replacing_target + "==."});
                p.performs.push_back(f);
            }
            break;
        }
        case 6:
            if (in.chance(2)) {
                const auto lit = literal();
                p.entries.push_back(lit.second);
                statement({"ENTRY", lit.first});
            } else {
                // Embedded SQL: its words are no statements of the program.
                statement({"EXEC", "SQL", "CALL", name('Q'), "END-EXEC"});
            }
            break;
        case 7:
            // A debugging line: code or a comment as the settings say; no facts.
            area_b(pending);
            pending.clear();
            // The D stands in column 7. Pending words were written first, so the line falls
            // between two statements and the sentence continues after it.
            line("      D    DISPLAY " + literal().first, true, false);
            break;
        default:
            statement({"MOVE", in.chance(3) ? prefixed_literal() : literal().first, "TO", "W-A"});
            if (in.chance(2)) statement({"DISPLAY", literal().first});
            break;
        }
    }

    // The paragraph copied from PROCM: its procedures and facts.
    void copied_paragraphs(int index, const std::string& section) {
        // What follows repeats by hand what the PROCM and INNERM texts in fixed_members say; a
        // change to either text must be made here too. INNERM is copied from within PROCM, hence
        // its depth of 2 and its place after it.
        copy("PROCM", {"COPY", "PROCM."});
        out.facts.copies.push_back(expected_copy{"INNERM", 2, cobol::copy_outcome::read, false, false});
        expected_program& p = program_at(index);
        // The copied paragraphs belong to the section the COPY stands in. Their names are fixed,
        // so a program that copies the member twice has them twice, and they are not offered as
        // targets.
        p.procedures.push_back(expected_procedure{procedure_kind::paragraph, "M-PARA", section, false});
        p.procedures.push_back(expected_procedure{procedure_kind::paragraph, "M-NEXT", section, false});
        cobol::perform_fact f;
        f.first = "M-NEXT";
        f.from = "M-PARA";
        p.performs.push_back(f);
        cobol::call_fact inner;
        inner.target = "INNER";
        inner.literal = true;
        inner.from = "M-PARA";
        // INNER comes before MSUB because the member copies INNERM ahead of its own CALL. INNERM
        // has no paragraph header, so its CALL also belongs to M-PARA.
        p.calls.push_back(inner);
        cobol::call_fact call = inner;
        call.target = "MSUB";
        p.calls.push_back(call);
        cobol::go_to_fact g;
        g.targets = {"M-PARA"};
        g.from = "M-NEXT";
        p.go_tos.push_back(g);
    }

    void paragraph(int index, const std::string& section, const std::string& header, const std::vector<std::string>& targets) {
        maybe_comment();
        area_a(header + ".");
        // Recorded before the sentences are written, with the header as the from of the facts they
        // add.
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::paragraph, header, section, false});
        sentences(index, header, targets);
    }

    void sentences(int index, const std::string& from, const std::vector<std::string>& targets) {
        const int n = 1 + in.below(3);
        for (int s = 0; s < n; ++s) {
            const int k = 1 + in.below(3);
            for (int i = 0; i < k; ++i) one_statement(index, from, targets);
            // STOP RUN can only be the last statement of the last sentence, so nothing generated
            // under this header is written after it.
            if (s == n - 1 && in.chance(4)) statement({"STOP", "RUN"});
            end_sentence();
        }
    }

    void declaratives(int index, const std::vector<std::string>& targets) {
        area_a("DECLARATIVES.");
        const std::string section = name('E');
        area_a(section + " SECTION.");
        area_b({"USE", "AFTER", "ERROR", "PROCEDURE", "ON", "INPUT."});
        // The section's own section field stays empty and the declarative flag is true. Neither
        // name written here joins the targets, though the statements inside may perform ordinary
        // procedures.
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::section, section, "", true});
        const std::string header = name('E');
        area_a(header + ".");
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::paragraph, header, section, true});
        sentences(index, header, targets);
        area_a("END DECLARATIVES.");
    }

    void procedure_division(int index) {
        std::vector<std::string> sections;
        std::vector<std::vector<std::string>> paragraphs;
        const int section_count = in.below(3);
        // With no sections one nameless entry still goes in, so the loops below handle both
        // layouts alike; its empty name means that no header is written.
        for (int s = 0; s < (section_count == 0 ? 1 : section_count); ++s) {
            sections.push_back(section_count == 0 ? "" : name('S'));
            paragraphs.emplace_back();
            // Without sections there is at least one paragraph, with them at least the section
            // names, so the target list is never empty.
            const int k = in.below(3) + (section_count == 0 ? 1 : 0);
            for (int i = 0; i < k; ++i) paragraphs.back().push_back(name('P'));
        }
        // The names are all drawn before any statement is written, so a PERFORM or GO TO can name
        // a procedure further down.
        std::vector<std::string> targets;
        for (size_t s = 0; s < sections.size(); ++s) {
            if (!sections[s].empty()) targets.push_back(sections[s]);
            targets.insert(targets.end(), paragraphs[s].begin(), paragraphs[s].end());
        }
        maybe_comment();
        area_a("PROCEDURE DIVISION.");
        if (in.chance(4)) declaratives(index, targets);
        else if (in.chance(3)) sentences(index, "", targets);
        for (size_t s = 0; s < sections.size(); ++s) {
            std::string current;
            if (!sections[s].empty()) {
                maybe_comment();
                area_a(sections[s] + " SECTION.");
                program_at(index).procedures.push_back(expected_procedure{procedure_kind::section, sections[s], "", false});
                current = sections[s];
                // Sentences between a section's header and its first paragraph count as the
                // section's own.
                if (in.chance(3)) sentences(index, current, targets);
            }
            for (const std::string& p : paragraphs[s]) {
                paragraph(index, current, p, targets);
                if (in.chance(6)) copied_paragraphs(index, current);
            }
        }
    }

    void program(int parent, int depth, bool last) {
        // The index the new program is about to get. It is also handed to contained programs as
        // their parent; an outermost one has -1.
        const int index = static_cast<int>(out.facts.programs.size());
        out.facts.programs.emplace_back();
        notes.emplace_back();
        notes_at(index).dynamic = name('Y');
        // Good up to the calls for contained programs below, which may move the list; after them
        // the program is looked up again.
        expected_program& p = program_at(index);
        p.parent = parent;
        p.depth = depth;
        maybe_comment();
        area_a(in.chance(4) ? "ID DIVISION." : "IDENTIFICATION DIVISION.");
        std::string written;
        if (in.chance(5)) {
            const auto lit = literal();
            written = lit.first;
            p.name = lit.second;
            p.name_literal = true;
        } else {
            written = p.name = name('G');
        }
        std::vector<std::string> id{"PROGRAM-ID.", written};
        // COMMON is given only to a contained program. INITIAL is tried only when COMMON was not
        // chosen, so no program is expected to be both.
        if (depth > 0 && in.chance(2)) {
            id.insert(id.end(), {"IS", "COMMON", "PROGRAM"});
            p.common = true;
        } else if (in.chance(4)) {
            id.insert(id.end(), {"IS", "INITIAL"});
            p.initial = true;
        }
        id.back() += ".";
        area_a_words(id);
        if (in.chance(3)) {
            std::string entry = "       AUTHOR. " + literal().first;
            entry += " " + dbcs() + ".";
            // Written directly, past area_a and area_b: a comment entry is free text that must be
            // neither wrapped nor changed in case. Its second line holds a quote that is never
            // closed.
            line(entry, false, false);
            out.lines.back().comment_entry = true;
            if (in.chance(2)) {
                line("           " + dbcs() + " and \"so on", false, false);
                out.lines.back().comment_entry = true;
            }
        }
        if (in.chance(3)) {
            area_a("ENVIRONMENT DIVISION.");
            file_control(index);
        } else if (in.chance(2)) {
            area_a("ENVIRONMENT DIVISION.");
        }
        data_division(index);
        procedure_division(index);
        // Depth stops at 2 and each program contains at most two, so an outermost program brings
        // no more than 1 + 2 + 4 = 7 programs.
        if (depth < 2) {
            const int contained = in.below(3);
            for (int i = 0; i < contained; ++i) program(index, depth + 1, false);
        }
        // Looked up afresh, since writing the contained programs may have moved the list that p
        // refers to.
        const expected_program& q = program_at(index);
        // Only the last outermost program may go without its end line. Any other needs it, or the
        // program after it would be read as contained in it.
        if (!last || !in.chance(3)) {
            // A name given as a literal is repeated exactly as written; a word may appear in other
            // case and must still match.
            area_a("END PROGRAM " + (q.name_literal ? written : flipped_or_kept(q.name)) + ".");
            program_at(index).ended = true;
        }
    }

    std::string flipped_or_kept(const std::string& n) { return in.chance(3) ? flipped_case(n) : n; }

    // The facts the reading resolves once a program is read: each dynamic
    // CALL's candidates (the literals put in its identifier, trailing
    // blanks dropped, once each, none blank), each FETCH's tables (its
    // cursor's, after the tables named).
    void resolve() {
        for (size_t k = 0; k < notes.size(); ++k) {
            expected_program& p = out.facts.programs[k];
            const program_notes& n = notes[k];
            for (cobol::call_fact& c : p.calls) {
                // Compared without regard to case, as each use may be spelled differently. LINK
                // and XCTL stand in the same list and are resolved here too.
                if (c.literal || folded_name(c.target) != folded_name(n.dynamic)) continue;
                for (const std::string& v : n.values) {
                    const size_t last = v.find_last_not_of(' ');
                    // A literal of blanks alone names no program. With the values AB, AB followed
                    // by a blank, and two blanks, the call gets the single candidate AB.
                    if (last == std::string::npos) continue;
                    const std::string name = v.substr(0, last + 1);
                    bool seen = false;
                    for (const cobol::call_candidate& d : c.candidates) seen = seen || d.name == name;
                    if (!seen) c.candidates.push_back(cobol::call_candidate{name, {}});
                }
            }
            // Gathered in a list of its own because sql_tables is being walked; adding to it
            // inside the loop would invalidate the walk.
            std::vector<cobol::sql_table_fact> fetched;
            for (const cobol::sql_table_fact& f : n.fetches) {
                for (const cobol::sql_table_fact& c : p.sql_tables) {
                    if (c.kind != cobol::sql_kind::cursor || folded_name(c.cursor) != folded_name(f.cursor)) continue;
                    // The copy keeps the FETCH's kind, its from and its own spelling of the
                    // cursor; only schema and table come from the declaration.
                    cobol::sql_table_fact read = f;
                    read.schema = c.schema;
                    read.table = c.table;
                    fetched.push_back(read);
                }
            }
            p.sql_tables.insert(p.sql_tables.end(), fetched.begin(), fetched.end());
        }
    }

    // Serves comparisons alone; the facts keep the spelling that was written.
    static std::string folded_name(const std::string& n) {
        std::string out = n;
        for (size_t i = 0; i < out.size(); ++i) {
            if (is_lead(static_cast<unsigned char>(out[i]))) ++i;
            else if (lower(out[i])) out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
        return out;
    }
};

}  // namespace

const std::vector<std::pair<std::string, std::string>>& fixed_members() {
    // Built on first use and shared by later calls. The facts of PROCM, INNERM and RPLM are
    // written out in the writer, so these texts and that code must change together. INNERM and
    // RPLM have no period: the sentence goes on where they were copied.
    static const std::vector<std::pair<std::string, std::string>> members = {
        {"WSREC", "       01  WS-REC.\n           05  WS-F PIC X(4).\n"},
        {"PROCM", "      *  copied paragraphs\n       M-PARA.\n           PERFORM M-NEXT\n           COPY INNERM.\n"
                  "           CALL \"MSUB\".\n       M-NEXT.\n           GO TO M-PARA.\n"},
        {"INNERM", "           CALL 'INNER' USING WS-F\n"},
        {"RPLM", std::string("           PERFORM ") + replaced_name + "\n"},
    };
    return members;
}

written_source write_programs(byte_source& in) {
    writer w(in);
    const int count = 1 + in.below(2);
    // Outermost programs have no parent and depth 0; only the final one is told it is last and may
    // leave out its end line.
    for (int i = 0; i < count; ++i) w.program(-1, 0, i == count - 1);
    // Runs once, after all programs are written: values and cursors must be complete, and a second
    // run would add the FETCHes' tables again.
    w.resolve();
    // The result is a member of a local, which return would copy without the move.
    return std::move(w.out);
}

std::string joined(const std::vector<written_line>& lines) {
    std::string out;
    for (const written_line& l : lines) {
        // Every line gets its line end, the last one included; no lines give an empty text.
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace cobol_fuzz
