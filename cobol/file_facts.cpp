/*
 * Reads file declarations, and the statements that use files, from the token vector, one clause or
 * statement per call. read_select and described_file serve the declarations, read_open and
 * read_file_verb the statements. A WRITE or REWRITE gives only a record, so resolve_records must
 * run after the files and their records have been gathered.
 */
#include "cobol/file_facts.h"

#include <iterator>
#include <string_view>

#include "cobol/statements.h"
#include "cobol/words.h"

namespace cobol {

namespace {

// The range check lets callers ask about i + 1 at the end of the tokens.
bool is_name(const std::vector<token>& t, size_t i) {
    return i < t.size() && t[i].kind == token_kind::word && !is_reserved_word(t[i].text);
}

// Words of OPEN that name no file. READ is one only in SHARING WITH READ
// ONLY: elsewhere it begins the next statement, whose file is not opened.
bool is_open_phrase_word(const std::vector<token>& t, size_t k) {
    constexpr std::string_view words[] = {"NO", "REWIND", "REVERSED", "LOCK", "SHARING", "ONLY",
                                          "MULTIPLE", "RETRY", "OTHER", "ALL", "WITH"};
    if (is_word(t[k], "READ")) return k > 0 && is_word(t[k - 1], "WITH");
    for (std::string_view w : words)
        if (same_word(t[k].text, w)) return true;
    return false;
}

}  // namespace

bool read_select(const std::vector<token>& t, size_t i, file_fact& f) {
    size_t k = i + 1;
    if (k < t.size() && is_word(t[k], "OPTIONAL")) ++k;
    if (k >= t.size() || t[k].kind != token_kind::word) return false;
    f.name = t[k].text;
    f.where = t[i].where;
    // Only the first ASSIGN before the period is read. A file without one keeps an empty assign
    // and is still a file, so the result stays true.
    for (++k; k < t.size() && t[k].kind != token_kind::period; ++k) {
        if (!is_word(t[k], "ASSIGN")) continue;
        // ASSIGN TO DYNAMIC X steps over TO and DYNAMIC and takes X.
        size_t a = k + 1;
        if (a < t.size() && is_word(t[a], "TO")) ++a;
        if (a < t.size() && (is_word(t[a], "EXTERNAL") || is_word(t[a], "DYNAMIC"))) ++a;
        if (a < t.size() && (t[a].kind == token_kind::word || t[a].kind == token_kind::literal)) {
            f.assign_literal = t[a].kind == token_kind::literal;
            f.assign = f.assign_literal ? t[a].value : t[a].text;
        }
        break;
    }
    return true;
}

int described_file(const std::vector<token>& t, size_t i, const std::vector<file_fact>& files) {
    if (i + 1 >= t.size() || t[i + 1].kind != token_kind::word) return -1;
    // When two SELECTs share a name, the first one is taken.
    for (size_t k = 0; k < files.size(); ++k)
        if (same_word(files[k].name, t[i + 1].text)) return static_cast<int>(k);
    return -1;
}

bool read_open(const std::vector<token>& t, size_t i, std::vector<file_io_fact>& out, size_t max) {
    bool have_mode = false;
    open_mode mode = open_mode::input;
    // A mode holds until the next mode word: OPEN INPUT A WITH LOCK B OUTPUT C gives A and B as
    // input and C as output, since phrase words leave the mode alone.
    for (size_t k = i + 1; k < t.size(); ++k) {
        if (is_word(t[k], "INPUT")) mode = open_mode::input;
        else if (is_word(t[k], "OUTPUT")) mode = open_mode::output;
        else if (is_word(t[k], "I-O")) mode = open_mode::i_o;
        else if (is_word(t[k], "EXTEND")) mode = open_mode::extend;
        else if (have_mode && is_name(t, k) && !is_open_phrase_word(t, k)) {
            // The facts of files named earlier in the same OPEN stay in out.
            if (out.size() >= max) return false;
            file_io_fact f;
            f.verb = file_verb::open;
            f.mode = mode;
            f.file = t[k].text;
            f.where = t[k].where;
            out.push_back(std::move(f));
            continue;
        } else if (have_mode && t[k].kind == token_kind::word && is_open_phrase_word(t, k)) {
            continue;
        } else {
            return true;
        }
        // Reached only after a mode word, as the other branches continue or return. Before the
        // first mode a name ends the reading, so OPEN A gives no fact.
        have_mode = true;
    }
    return true;
}

bool read_file_verb(const std::vector<token>& t, size_t i, file_io_fact& f) {
    if (!is_name(t, i + 1)) return false;
    // SHARING WITH READ ONLY: a phrase of OPEN, no statement.
    if (is_word(t[i], "READ") && i > 0 && is_word(t[i - 1], "WITH")) return false;
    if (is_word(t[i], "READ")) f.verb = file_verb::read;
    else if (is_word(t[i], "WRITE")) f.verb = file_verb::write;
    else if (is_word(t[i], "REWRITE")) f.verb = file_verb::rewrite;
    else if (is_word(t[i], "DELETE")) f.verb = file_verb::delete_record;
    else return false;
    // For a record, file is left empty, which is the state resolve_records fills.
    if (f.verb == file_verb::write || f.verb == file_verb::rewrite) f.record = t[i + 1].text;
    else f.file = t[i + 1].text;
    return true;
}

void resolve_records(std::vector<file_io_fact>& uses, const std::vector<file_fact>& files,
                     diagnostic_list& diagnostics) {
    for (file_io_fact& u : uses) {
        // Statements other than WRITE and REWRITE carry no record and already have their file.
        if (u.record.empty()) continue;
        // The first file holding the record is taken: once u.file is set, later matches are passed
        // over.
        for (const file_fact& f : files)
            for (const std::string& r : f.records)
                if (u.file.empty() && same_word(r, u.record)) u.file = f.name;
        if (u.file.empty()) diagnostics.add(problem::unknown_record, u.where, u.record);
    }
}

}  // namespace cobol
