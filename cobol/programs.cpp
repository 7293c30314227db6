/*
 * Reads a token list into programs, nested ones included, with their procedures and the facts of
 * their statements. COPY marks are first taken out of the tokens and kept as positions; then one
 * forward pass tracks the open programs, the division and the current procedure, and hands each
 * token to the step that fits. What depends on the whole program, such as a dynamic CALL's
 * candidates, is noted on the way and resolved after the pass. Ends of programs and procedures are
 * written late, so write_last must run before either changes.
 */
#include "cobol/programs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "cobol/cics_facts.h"
#include "cobol/dynamic_calls.h"
#include "cobol/exec_blocks.h"
#include "cobol/file_facts.h"
#include "cobol/keywords.h"
#include "cobol/sql_facts.h"
#include "cobol/statements.h"
#include "cobol/words.h"

namespace cobol {

namespace {

enum class division { none, identification, environment, data, procedure };

// Inclusive: in fixed form a word at column 11 may be a header in mid-sentence, one at column 12
// only at a sentence's start.
constexpr int area_a_last_column = 11;

bool is_kind(const std::vector<token>& t, size_t i, token_kind kind) { return i < t.size() && t[i].kind == kind; }

bool word_at(const std::vector<token>& t, size_t i, std::string_view upper) { return i < t.size() && is_word(t[i], upper); }

// A word that may name a procedure (or a program, a data item).
bool is_name(const std::vector<token>& t, size_t i) {
    return i < t.size() && t[i].kind == token_kind::word && !is_reserved_word(t[i].text);
}

// What a program's facts are resolved from once it is read: the names
// its identifiers are given, its cursors and FETCHes, the FD being read.
struct program_notes {
    // Filled from the VALUE of data items and from MOVEs of literals; resolve_dynamic_calls reads
    // them once the program is complete.
    std::vector<value_note> values;
    std::vector<std::string> cursors;
    std::vector<sql_table_fact> fetches;  // table and schema filled once resolved
    int fd = -1;                          // index into the program's files
};

const char* exec_language_name(exec_language language) {
    switch (language) {
    case exec_language::cics: return "CICS";
    case exec_language::sql: return "SQL";
    case exec_language::other: break;
    }
    return "EXEC";
}

// The state of one pass over t. It keeps references to the text, places, limits and diagnostics,
// so these must outlive it. current_procedure is -1 or an index into the procedures of the
// innermost open program, which is why it is reset whenever a program begins or closes.
struct reader {
    reader(const std::vector<token>& text, const std::vector<copy_place>& places, const reading_limits& limits,
           diagnostic_list& diagnostics)
        : t(text), codes(keywords_of(text)), places(places), limits(limits), diagnostics(diagnostics) {}

    const std::vector<token>& t;
    const std::vector<keyword> codes;  // each token's keyword, looked up once
    // Tokens whose step only notes them passed in a tight loop (false: the
    // plain form, every token through the steps).
    bool shortcut = true;
    const std::vector<copy_place>& places;
    size_t next_place = 0;
    const reading_limits& limits;
    diagnostic_list& diagnostics;
    std::vector<program> programs;
    std::vector<program_notes> notes;  // one per program
    // Indexes and not pointers, because programs grows while outer programs are still open. For
    // the same reason a pointer from top() must be fetched again after begin_program.
    std::vector<int> open;  // open programs, outermost first
    division part = division::none;
    bool sentence_start = true;
    bool declaratives = false;
    int current_procedure = -1;
    std::string current_section;
    bool programs_full = false;
    bool facts_full = false;
    bool header_read = false;  // the last procedure step read a header or DECLARATIVES
    // The token last noted as the end of the open program and its current
    // procedure, written into them only when either changes or is read:
    // most tokens only move it on (npos: none since).
    size_t last_noted = std::string::npos;

    // t[i] is a word spelling k.
    bool code_at(size_t i, keyword k) const { return i < codes.size() && codes[i] == k; }

    program* top() { return open.empty() ? nullptr : &programs[static_cast<size_t>(open.back())]; }

    // Appends f, or drops it when the list has reached max. facts_full lets only the first drop be
    // reported until the flag is cleared, which begin_program and resolve do.
    template <typename fact>
    void add(std::vector<fact>& to, fact f, size_t max, location where) {
        if (to.size() < max) {
            to.push_back(std::move(f));
        } else if (!facts_full) {
            facts_full = true;
            diagnostics.add(problem::limit_reached, where, "max_facts");
        }
    }

    // The name of the current procedure, or "" before the first header. A current procedure
    // implies an open program, so open.back() is not reached with an empty stack.
    std::string from() const {
        if (current_procedure < 0) return {};
        return programs[static_cast<size_t>(open.back())].procedures[static_cast<size_t>(current_procedure)].name;
    }

    // Opens a program inside the innermost open one. Two programs with no END PROGRAM between them
    // therefore read as nested: the second gets the first as parent and depth 1. When a bound is
    // reached nothing is opened and the state stays as it was, so callers have to look at open
    // again.
    void begin_program(location where) {
        // The noted token belongs to the program open until now, so it is written before the new
        // one is pushed.
        write_last();
        if (programs.size() >= limits.max_programs || open.size() >= limits.max_program_nesting) {
            if (!programs_full) diagnostics.add(problem::limit_reached, where, "max_programs");
            programs_full = true;
            return;
        }
        program p;
        p.first = where;
        p.last = where;
        if (!open.empty()) {
            p.parent = open.back();
            p.depth = static_cast<int>(open.size());
        }
        programs.push_back(std::move(p));
        notes.emplace_back();
        open.push_back(static_cast<int>(programs.size() - 1));
        part = division::identification;
        current_procedure = -1;
        current_section.clear();
        declaratives = false;
        facts_full = false;
    }

    // The index just past the next period from i (or the end).
    size_t past_period(size_t i) const {
        while (i < t.size() && t[i].kind != token_kind::period) ++i;
        return i < t.size() ? i + 1 : i;
    }

    size_t program_id(size_t i) {
        program* p = top();
        // After IDENTIFICATION DIVISION the program is already open and unnamed, and PROGRAM-ID
        // just names it. With no such header, or when the open program has its name, PROGRAM-ID
        // itself begins a program. name_literal is tested too, so that an empty literal also
        // counts as a name.
        if (p == nullptr || part != division::identification || !p->name.empty() || p->name_literal) {
            begin_program(t[i].where);
            p = top();
        }
        if (p != nullptr) p->program_id = t[i].where;
        size_t k = i + 1;
        if (is_kind(t, k, token_kind::period)) ++k;
        if (p != nullptr && k < t.size() && (t[k].kind == token_kind::word || t[k].kind == token_kind::literal)) {
            p->name_literal = t[k].kind == token_kind::literal;
            p->name = p->name_literal ? t[k].value : t[k].text;
            ++k;
        }
        for (; k < t.size() && t[k].kind != token_kind::period; ++k) {
            // A PROGRAM-ID without its period ends before the next division.
            if (code_at(k + 1, keyword::division)) return k;
            if (p == nullptr) continue;
            if (is_word(t[k], "COMMON")) p->common = true;
            else if (is_word(t[k], "INITIAL")) p->initial = true;
            else if (is_word(t[k], "RECURSIVE")) p->recursive = true;
        }
        return k < t.size() ? k + 1 : k;
    }

    // Closes the program at position in open together with all those inside it. The inner ones are
    // reported, innermost first, and only the named one gets ended and the new last location. No
    // division is current afterwards, even when an outer program remains open.
    void close_program(size_t position, location where, bool ended) {
        // Must come first: the reports below read inner.last, and the noted token belongs to the
        // innermost program, which is about to leave the stack.
        write_last();
        for (size_t k = open.size(); k > position + 1; --k) {
            program& inner = programs[static_cast<size_t>(open[k - 1])];
            diagnostics.add(problem::missing_end_program, inner.last, inner.name);
        }
        program& p = programs[static_cast<size_t>(open[position])];
        p.ended = ended;
        p.last = where;
        open.resize(position);
        part = division::none;
        current_procedure = -1;
        current_section.clear();
    }

    size_t end_program(size_t i) {
        size_t k = i + 2;
        const std::string_view name = k < t.size() ? (t[k].kind == token_kind::literal ? t[k].value : t[k].text) : "";
        // Searches from the innermost program outwards. With A and B open, END PROGRAM A passes B,
        // matches A, reports B as lacking its end and closes both. When no name matches, the
        // innermost program is closed all the same, so that one misspelt name does not leave it
        // open.
        for (size_t pos = open.size(); pos > 0; --pos) {
            if (same_word(programs[static_cast<size_t>(open[pos - 1])].name, name)) {
                close_program(pos - 1, t[i].where, true);
                return past_period(i);
            }
        }
        diagnostics.add(problem::unmatched_end_program, t[i].where, std::string(name));
        if (!open.empty()) close_program(open.size() - 1, t[i].where, true);
        return past_period(i);
    }

    // Begins a section or paragraph. A paragraph takes the name of the section it stands in, ""
    // before the first one; a section's own section stays "".
    void header(size_t i, procedure_kind kind) {
        // Ends the previous procedure: its last token is written while current_procedure still
        // points to it.
        write_last();
        program& p = programs[static_cast<size_t>(open.back())];
        if (p.procedures.size() >= limits.max_procedures) {
            // Called for its report alone, as the list is full and takes nothing.
            // current_procedure stays on the last procedure kept, so later facts are given to that
            // one.
            add(p.procedures, procedure{}, limits.max_procedures, t[i].where);
            return;
        }
        procedure h;
        h.kind = kind;
        h.name = t[i].text;
        h.declarative = declaratives;
        h.header = t[i].where;
        h.last = t[i].where;
        if (kind == procedure_kind::section) current_section = h.name;
        h.section = kind == procedure_kind::section ? std::string() : current_section;
        p.procedures.push_back(std::move(h));
        current_procedure = static_cast<int>(p.procedures.size() - 1);
    }

    // The procedure name at t[k] and its qualifier (OF/IN section); the
    // index after them.
    size_t procedure_name(size_t k, std::string& name) const {
        name = t[k].text;
        ++k;
        // The qualifier is passed over and not kept: for "A OF S" name becomes A and the index
        // moves by three.
        if ((word_at(t, k, "OF") || word_at(t, k, "IN")) && is_kind(t, k + 1, token_kind::word)) k += 2;
        return k;
    }

    // The index after a subscript "( ... )" at t[k], or k when none stands there.
    size_t past_subscript(size_t k) const {
        if (!is_kind(t, k, token_kind::open_paren)) return k;
        int depth = 0;
        for (size_t e = k; e < t.size(); ++e) {
            // A period before the closing parenthesis means the subscript is broken; giving up
            // here keeps the search from running into later sentences.
            if (t[e].kind == token_kind::open_paren) ++depth;
            else if (t[e].kind == token_kind::close_paren && --depth == 0) return e + 1;
            else if (t[e].kind == token_kind::period) return k;
        }
        return k;
    }

    // Records an out-of-line PERFORM. The operands are read by looking ahead only, so the pass
    // still visits them one by one afterwards.
    void perform(size_t i) {
        const size_t j = i + 1;
        // Inline: a form word, a statement, or "n TIMES" (n a subscripted item too).
        if (!is_name(t, j) || word_at(t, past_subscript(j + 1), "TIMES")) return;
        perform_fact f;
        f.where = t[i].where;
        f.from = from();
        size_t k = procedure_name(j, f.first);
        if ((word_at(t, k, "THRU") || word_at(t, k, "THROUGH")) && is_kind(t, k + 1, token_kind::word))
            k = procedure_name(k + 1, f.last);
        if (word_at(t, k, "WITH")) ++k;
        // Passes TEST and the word after it, BEFORE or AFTER, so that k stands on UNTIL or VARYING
        // for the tests below.
        if (word_at(t, k, "TEST")) k += 2;
        if (word_at(t, k, "UNTIL")) f.form = perform_form::until;
        else if (word_at(t, k, "VARYING")) f.form = perform_form::varying;
        else if (word_at(t, k + 1, "TIMES")) f.form = perform_form::times;
        add(programs[static_cast<size_t>(open.back())].performs, std::move(f), limits.max_facts, t[i].where);
    }

    // Collects names until a token that cannot be one: "GO TO A B DEPENDING ON X" gives the
    // targets A and B with depending set. A GO TO without a name still gives a fact, with no
    // targets.
    void go_to(size_t i) {
        go_to_fact f;
        f.where = t[i].where;
        f.from = from();
        size_t k = i + 1;
        if (word_at(t, k, "TO")) ++k;
        while (is_name(t, k)) {
            std::string name;
            k = procedure_name(k, name);
            f.targets.push_back(std::move(name));
        }
        f.depending = word_at(t, k, "DEPENDING");
        add(programs[static_cast<size_t>(open.back())].go_tos, std::move(f), limits.max_facts, t[i].where);
    }

    // A literal gives its value as the target. A word gives its spelling with literal false, and
    // what it may hold is looked for in resolve, when the program's values are all noted.
    void call(size_t i) {
        const size_t k = i + 1;
        if (k >= t.size() || (t[k].kind != token_kind::literal && t[k].kind != token_kind::word)) return;
        call_fact f;
        f.literal = t[k].kind == token_kind::literal;
        f.target = f.literal ? t[k].value : t[k].text;
        f.from = from();
        f.where = t[i].where;
        add(programs[static_cast<size_t>(open.back())].calls, std::move(f), limits.max_facts, t[i].where);
    }

    // One fact per operand, each with the location of the CANCEL itself.
    void cancel(size_t i) {
        for (size_t k = i + 1; is_kind(t, k, token_kind::literal) || is_name(t, k); ++k) {
            cancel_fact f;
            f.literal = t[k].kind == token_kind::literal;
            f.target = f.literal ? t[k].value : t[k].text;
            f.from = from();
            f.where = t[i].where;
            add(top()->cancels, std::move(f), limits.max_facts, t[i].where);
        }
    }

    program_notes& top_notes() { return notes[static_cast<size_t>(open.back())]; }

    // For helpers that fill a list on their own and return whether they stayed within the bound.
    // It shares facts_full with add, so a bound met both ways is reported once.
    void note_bound(bool within, location where, const char* bound) {
        if (within || facts_full) return;
        facts_full = true;
        diagnostics.add(problem::limit_reached, where, bound);
    }

    void file_statement(size_t i) {
        program& p = *top();
        if (word_at(t, i, "OPEN")) {
            // One OPEN may append several facts, and read_open knows nothing of procedures; the
            // old size marks where the new facts begin, so that from is set on those alone.
            const size_t before = p.file_ios.size();
            note_bound(read_open(t, i, p.file_ios, limits.max_facts), t[i].where, "max_facts");
            for (size_t k = before; k < p.file_ios.size(); ++k) p.file_ios[k].from = from();
            return;
        }
        file_io_fact f;
        if (!read_file_verb(t, i, f)) return;
        f.from = from();
        f.where = t[i].where;
        add(p.file_ios, std::move(f), limits.max_facts, t[i].where);
    }

    // An EXEC block: its CICS or SQL facts; the index after it.
    size_t exec_step(size_t i) {
        const exec_block b = find_exec_block(t, i, limits.max_exec_tokens);
        if (!b.terminated) diagnostics.add(problem::unterminated_exec, t[i].where, exec_language_name(b.language));
        if (open.empty()) return b.next;
        program& p = *top();
        // The word after the language name, used only in messages; "" when the block is too short
        // to have one.
        const std::string command(b.begin + 2 < b.end ? t[b.begin + 2].text : std::string_view());
        if (b.language == exec_language::cics) {
            cics_reading r = read_cics_block(t, b);
            if (r.unreadable) diagnostics.add(problem::unreadable_exec, t[i].where, "CICS " + command);
            if (r.has_call) {
                r.call.from = from();
                r.call.where = t[i].where;
                add(p.calls, std::move(r.call), limits.max_facts, t[i].where);
            }
            if (r.has_fact) {
                r.fact.from = from();
                r.fact.where = t[i].where;
                add(p.cics, std::move(r.fact), limits.max_facts, t[i].where);
            }
        } else if (b.language == exec_language::sql) {
            sql_reading r = read_sql_block(t, b);
            if (r.unreadable) diagnostics.add(problem::unreadable_exec, t[i].where, "SQL " + command);
            for (sql_table_fact& f : r.tables) {
                f.from = from();
                add(p.sql_tables, std::move(f), limits.max_facts, t[i].where);
            }
            program_notes& n = top_notes();
            if (!r.declared_cursor.empty()) add(n.cursors, std::move(r.declared_cursor), limits.max_facts, t[i].where);
            // A FETCH names only its cursor, which may be declared further on, so it waits in the
            // notes until resolve can give it a table.
            if (!r.fetched_cursor.empty()) {
                sql_table_fact f;
                f.kind = sql_kind::fetch;
                f.cursor = std::move(r.fetched_cursor);
                f.from = from();
                f.where = t[i].where;
                add(n.fetches, std::move(f), limits.max_facts, t[i].where);
            }
        }
        return b.next;
    }

    // A token of the ENVIRONMENT DIVISION: FILE-CONTROL's SELECTs.
    void environment_step(size_t i) {
        if (!word_at(t, i, "SELECT")) return;
        file_fact f;
        if (read_select(t, i, f)) add(top()->files, std::move(f), limits.max_facts, t[i].where);
    }

    // A token of the DATA DIVISION: FD and SD, the 01 records of a file's
    // FD, and the VALUE of each item.
    void data_step(size_t i) {
        // An entry begins right after a period, so any other token is passed. This keeps a number
        // inside a clause from being taken for a level.
        if (i > 0 && t[i - 1].kind != token_kind::period) return;
        program& p = *top();
        program_notes& n = top_notes();
        if (word_at(t, i, "FD") || word_at(t, i, "SD")) {
            n.fd = described_file(t, i, p.files);
            if (n.fd >= 0 && p.files[static_cast<size_t>(n.fd)].fd.line == 0)
                p.files[static_cast<size_t>(n.fd)].fd = t[i].where;
            return;
        }
        if (!is_item_level(t[i])) return;
        value_note v;
        if (data_value_at(t, i, v)) add(n.values, v, limits.max_facts, t[i].where);
        // While an FD is current, each 01 item is one of its records. n.fd stays set until the
        // next FD or SD, or until run meets a new data section.
        if (n.fd >= 0 && (t[i].text == "01" || t[i].text == "1") && is_kind(t, i + 1, token_kind::word))
            add(p.files[static_cast<size_t>(n.fd)].records, std::string(t[i + 1].text), limits.max_fd_records,
                t[i].where);
    }

    // What a program's facts need from the whole program: dynamic calls'
    // candidates, FETCHes' tables, WRITEs' files.
    void resolve(size_t k) {
        program& p = programs[k];
        program_notes& n = notes[k];
        const location where = p.last;
        if (!resolve_dynamic_calls(p.calls, t, n.values, limits.max_call_candidates))
            diagnostics.add(problem::limit_reached, where, "max_call_candidates");
        // Collected apart, because appending to p.sql_tables while the loop below walks it could
        // move its elements.
        std::vector<sql_table_fact> fetched;
        for (const sql_table_fact& f : n.fetches) {
            bool declared = false;
            for (const std::string& c : n.cursors) declared = declared || same_word(c, f.cursor);
            if (!declared) diagnostics.add(problem::unknown_cursor, f.where, f.cursor);
            // A cursor noted over two tables gives two facts for one FETCH, each with the FETCH's
            // location and procedure.
            for (const sql_table_fact& c : p.sql_tables) {
                if (c.kind != sql_kind::cursor || !same_word(c.cursor, f.cursor)) continue;
                sql_table_fact read = f;
                read.schema = c.schema;
                read.table = c.table;
                fetched.push_back(std::move(read));
            }
        }
        // The flag still holds the state of whatever was read or resolved before; cleared, it lets
        // this program report its own bound.
        facts_full = false;
        for (sql_table_fact& f : fetched) {
            const location at = f.where;
            add(p.sql_tables, std::move(f), limits.max_facts, at);
        }
        resolve_records(p.file_ios, p.files, diagnostics);
    }

    void entry(size_t i) {
        if (!is_kind(t, i + 1, token_kind::literal)) return;
        add(programs[static_cast<size_t>(open.back())].entries, entry_fact{std::string(t[i + 1].value), t[i].where},
            limits.max_facts, t[i].where);
    }

    // A procedure header: a name at a sentence's start (or in area A)
    // followed by SECTION or a period.
    bool try_header(size_t i) {
        // Where it stands first: the name test looks the word up.
        const bool area_a = i < t.size() && !t[i].free_form && t[i].column <= area_a_last_column;
        // Free-form text has no area A, so there only a sentence's start counts. A reserved word
        // followed by a period is a one-word statement and not a paragraph, which the name test
        // sees to.
        if (!(sentence_start || area_a) || !is_name(t, i)) return false;
        if (code_at(i + 1, keyword::section)) {
            header(i, procedure_kind::section);
            return true;
        }
        if (is_kind(t, i + 1, token_kind::period)) {
            header(i, procedure_kind::paragraph);
            return true;
        }
        return false;
    }

    // One token (or statement) of the PROCEDURE DIVISION; the next index.
    // Only a word begins a header or a statement read here.
    size_t procedure_step(size_t i) {
        if (t[i].kind != token_kind::word) return i + 1;
        if (codes[i] == keyword::declaratives) {
            declaratives = true;
            header_read = true;
            return past_period(i);
        }
        if (codes[i] == keyword::end && code_at(i + 1, keyword::declaratives)) {
            declaratives = false;
            header_read = true;
            // The noted token belongs to the last declarative procedure, so it is written before
            // that is let go.
            write_last();
            current_procedure = -1;
            current_section.clear();
            return past_period(i);
        }
        if (try_header(i)) {
            header_read = true;
            return past_period(i);
        }
        fact_statement(i);
        return i + 1;
    }

    // The facts of the statement t[i] begins, if its verb gives any.
    void fact_statement(size_t i) {
        switch (codes[i]) {
        case keyword::perform: perform(i); break;
        case keyword::go: go_to(i); break;
        case keyword::call: call(i); break;
        case keyword::cancel: cancel(i); break;
        case keyword::entry: entry(i); break;
        // A MOVE is no fact of its own; its literal is noted as a value a dynamic CALL's item may
        // hold.
        case keyword::move:
            note_bound(note_move_literal(t, i, top_notes().values, limits.max_facts), t[i].where, "max_facts");
            break;
        case keyword::open:
        case keyword::read:
        case keyword::write:
        case keyword::rewrite:
        case keyword::delete_word: file_statement(i); break;
        default: break;
        }
    }

    void note_last(size_t i) { last_noted = i; }

    // The token last noted is the last of the open program and of its
    // current procedure.
    void write_last() {
        if (last_noted == std::string::npos || open.empty()) {
            last_noted = std::string::npos;
            return;
        }
        program& p = programs[static_cast<size_t>(open.back())];
        p.last = t[last_noted].where;
        if (current_procedure >= 0) p.procedures[static_cast<size_t>(current_procedure)].last = t[last_noted].where;
        last_noted = std::string::npos;
    }

    // Division headers and END PROGRAM; the next index, or i when t[i]
    // is none of them.
    size_t structure_step(size_t i) {
        if (code_at(i + 1, keyword::division)) {
            const keyword k = codes[i];
            if (k == keyword::identification || k == keyword::id) {
                begin_program(t[i].where);
                return past_period(i);
            }
            if (open.empty()) begin_program(t[i].where);
            // Still empty when a bound kept the program from being opened; the header is then
            // passed without effect.
            if (open.empty()) return past_period(i);
            if (k == keyword::environment) part = division::environment;
            else if (k == keyword::data) part = division::data;
            else if (k == keyword::procedure) {
                part = division::procedure;
                top()->procedure_division = t[i].where;
                // Before current_procedure is reset, for the same reason as in header.
                write_last();
                current_procedure = -1;
            } else {
                return i;
            }
            sentence_start = true;
            return past_period(i);
        }
        if (t[i].kind != token_kind::word) return i;
        if (codes[i] == keyword::program_id) return program_id(i);
        if (codes[i] == keyword::end && code_at(i + 1, keyword::program)) return end_program(i);
        return i;
    }

    // The COPYs that stood before t[i] go to the program open now.
    void take_places(size_t i) {
        // A place at position 5 stood before t[5], so it is taken when i reaches 5, before that
        // token can open or close a program. next_place moves on even when no program is open;
        // such a COPY is dropped. Places must be in ascending order.
        for (; next_place < places.size() && places[next_place].position <= i; ++next_place) {
            program* p = top();
            if (p == nullptr) continue;
            const location where = i < t.size() ? t[i].where : p->last;
            add(p->copies, places[next_place].copy, limits.max_facts, where);
        }
    }

    // True when t[i]'s step would only note it as the last token: in the
    // DATA DIVISION a token after no period and before no SECTION; in the
    // PROCEDURE DIVISION a token that is no keyword and, when a word,
    // neither begins a sentence nor stands in area A.
    bool only_noted(size_t i) const {
        if (codes[i] != keyword::none) return false;
        if (part == division::data) return t[i - 1].kind != token_kind::period && !code_at(i + 1, keyword::section);
        return t[i].kind != token_kind::word ||
               (!sentence_start && (t[i].free_form || t[i].column > area_a_last_column));
    }

    // Passes from t[i] the tokens only_noted gives, up to the next COPY's
    // place; the index after them.
    size_t pass_noted(size_t i) {
        if (open.empty() || i == 0 || (part != division::data && part != division::procedure)) return i;
        // Stopping at the COPY's place brings run back to take_places with that very index, so a
        // reported bound names the same token as without the shortcut. Places up to i are already
        // taken, so stop lies beyond i unless the text ends.
        const size_t stop = next_place < places.size() ? std::min(places[next_place].position, t.size()) : t.size();
        const size_t from = i;
        if (part == division::data) {
            while (i < stop && only_noted(i)) ++i;
        } else {
            while (i < stop && only_noted(i)) {
                // Kept up token by token, because only_noted reads it for the next one: after the
                // period in "ADD 1 TO X. PARA-1." PARA-1 is no longer passed and try_header gets
                // it.
                sentence_start = t[i].kind == token_kind::period;
                ++i;
            }
        }
        if (i != from) note_last(i - 1);
        return i;
    }

    // The main loop. Each round moves i forward through one of its branches, tried in a fixed
    // order: pending COPYs, noted tokens, EXEC blocks, program structure, then the step of the
    // current division.
    void run() {
        for (size_t i = 0; i < t.size();) {
            take_places(i);
            if (shortcut) {
                const size_t after = pass_noted(i);
                if (after != i) {
                    i = after;
                    continue;
                }
            }
            // Before the structure and division steps, so that words inside the block are not read
            // as COBOL.
            if (codes[i] == keyword::exec) {
                const size_t after = exec_step(i);
                note_last(after - 1);
                // The block does not end the sentence; the period after it does.
                sentence_start = false;
                i = after;
                continue;
            }
            const size_t next = structure_step(i);
            if (next != i) {
                // After an END PROGRAM this notes its period for the outer program, if one is
                // open, since the closed one has left the stack.
                note_last(next - 1);
                sentence_start = true;
                i = next;
                continue;
            }
            if (open.empty()) {
                ++i;
                continue;
            }
            if (part != division::procedure) note_last(i);
            if (part == division::data && code_at(i + 1, keyword::section) && is_data_section_name(t[i].text)) {
                add(top()->data_sections, data_section{std::string(t[i].text), t[i].where}, limits.max_facts, t[i].where);
                // The FD ends with its section; without this, 01 items of WORKING-STORAGE would be
                // added to the last file's records.
                top_notes().fd = -1;
                i = past_period(i);
                sentence_start = true;
                continue;
            }
            if (part != division::procedure) {
                if (part == division::environment) environment_step(i);
                else if (part == division::data) data_step(i);
                ++i;
                continue;
            }
            const bool period = t[i].kind == token_kind::period;
            header_read = false;
            const size_t next_step = procedure_step(i);
            // header has already set the new procedure's last location to the header itself;
            // noting the period would move it on.
            if (!header_read) note_last(next_step - 1);
            sentence_start = period || header_read;
            i = next_step;
        }
        // Before the two steps below, as both read the programs' last locations.
        write_last();
        // Takes the COPYs after the last token, whose position equals the size of the text.
        take_places(t.size());
        for (size_t k = 0; k < programs.size(); ++k) resolve(k);
        // Stops before open[0]: the outermost program may end with the source and needs no END
        // PROGRAM.
        for (size_t k = open.size(); k > 1; --k) {
            program& inner = programs[static_cast<size_t>(open[k - 1])];
            diagnostics.add(problem::missing_end_program, inner.last, inner.name);
        }
        for (const program& p : programs)
            if (p.program_id.line == 0) diagnostics.add(problem::missing_program_id, p.first, "");
    }
};

}  // namespace

// Closes the gaps in place. Each mark's position is the count of tokens kept before it, hence the
// index of the token after it: A, mark, B gives the text A, B and a place at 1. Positions come out
// ascending, as take_places needs. places is appended to and not cleared.
std::vector<token> take_copy_marks(std::vector<token> text, std::vector<copy_place>& places) {
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i].kind == token_kind::copy_mark) {
            places.push_back(copy_place{kept, text[i].mark});
        } else {
            // Skipped while no mark has been met, when it would move a token onto itself.
            if (kept != i) text[kept] = std::move(text[i]);
            ++kept;
        }
    }
    text.resize(kept);
    return text;
}

// Expects text with its marks taken out and places as take_copy_marks gave them for that same
// text. The notes go with the reader; only the programs are handed out.
std::vector<program> read_programs(const std::vector<token>& text, const std::vector<copy_place>& places,
                                   const reading_limits& limits, diagnostic_list& diagnostics) {
    reader r(text, places, limits, diagnostics);
    r.run();
    return std::move(r.programs);
}

// Sends each token through the steps, so its result can be held against that of read_programs to
// check only_noted.
std::vector<program> read_programs_in_steps(const std::vector<token>& text, const std::vector<copy_place>& places,
                                            const reading_limits& limits, diagnostic_list& diagnostics) {
    reader r(text, places, limits, diagnostics);
    r.shortcut = false;
    r.run();
    return std::move(r.programs);
}

}  // namespace cobol
