// cobol-facts: the faithful reading's facts of COBOL sources as plain text,
// one fact a line, for tests that hold the reading to another reader.
//
//   cobol-facts [-I FOLDER]... [--expanded] [--debug-lines] [--uses] [--free] SOURCE...
//
// For each source, in the order given:
//   source PATH
//   program NAME FIRST-LINE LAST-LINE PARENT      (PARENT "-" when outermost)
//   section NAME LINE FILE                        (FILE: the file's name, no folder)
//   paragraph NAME LINE FILE
// and with --expanded the text after COPY and REPLACE, a token a line:
//   token FILE LINE TEXT
// and with --uses, after each program's procedures, what it names:
//   call VIA TARGET static|dynamic LINE FILE [CANDIDATE@LINE]...
//   cancel TARGET LINE
//   cics KIND NAME MAPSET LINE
//   sql KIND SCHEMA TABLE CURSOR LINE
//   file NAME ASSIGN SELECT-LINE FD-LINE [RECORD]...
//   file-io VERB MODE FILE RECORD LINE
// then the source's copies and diagnostics:
//   copy MEMBER LINE FILE OUTCOME [sql-include] [system]
//   diagnostic KIND LINE FILE TEXT
// --free reads the sources in free format from their first line.
// Members are looked for in the folders in order: the name as written, then
// with ".CPY", then ".CBL", each without regard to case; a library (OF/IN)
// is not used. --debug-lines reads debugging lines (D) as code. Status 0, 1 when a source cannot be read, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cobol/expanded_text.h"
#include "cobol/reading.h"
#include "cobol/words.h"

namespace {

namespace fs = std::filesystem;

bool file_bytes(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

class folder_lookup : public cobol::member_lookup {
public:
    explicit folder_lookup(std::vector<fs::path> folders) : folders(std::move(folders)) {}
    cobol::member_text find(const cobol::member_request& request) override {
        cobol::member_text text;
        for (const fs::path& folder : folders) {
            std::error_code error;
            for (const char* extension : {"", ".CPY", ".CBL"}) {
                const std::string wanted = cobol::fold_word(request.name + extension);
                for (const auto& entry : fs::directory_iterator(folder, error)) {
                    if (!entry.is_regular_file() || cobol::fold_word(entry.path().filename().string()) != wanted) continue;
                    if (!file_bytes(entry.path(), text.bytes)) continue;
                    text.found = true;
                    text.path = entry.path().string();
                    return text;
                }
            }
        }
        return text;
    }

private:
    std::vector<fs::path> folders;
};

std::string file_name(const cobol::reading_run& run, int file) {
    if (file < 0 || static_cast<size_t>(file) >= run.files.size()) return "?";
    return fs::path(run.files.name(file)).filename().string();
}

// A name as one field: "-" when empty, so that every line splits alike.
std::string field(const std::string& name) { return name.empty() ? "-" : name; }

const char* via_name(cobol::call_via via) {
    switch (via) {
    case cobol::call_via::call: return "call";
    case cobol::call_via::cics_link: return "link";
    case cobol::call_via::cics_xctl: return "xctl";
    }
    return "?";
}

const char* cics_name(cobol::cics_kind kind) {
    switch (kind) {
    case cobol::cics_kind::return_transid: return "return-transid";
    case cobol::cics_kind::start_transid: return "start-transid";
    case cobol::cics_kind::send_map: return "send-map";
    case cobol::cics_kind::receive_map: return "receive-map";
    }
    return "?";
}

const char* sql_name(cobol::sql_kind kind) {
    switch (kind) {
    case cobol::sql_kind::select: return "select";
    case cobol::sql_kind::cursor: return "cursor";
    case cobol::sql_kind::fetch: return "fetch";
    case cobol::sql_kind::insert: return "insert";
    case cobol::sql_kind::update: return "update";
    case cobol::sql_kind::delete_from: return "delete";
    }
    return "?";
}

const char* verb_name(cobol::file_verb verb) {
    switch (verb) {
    case cobol::file_verb::open: return "open";
    case cobol::file_verb::read: return "read";
    case cobol::file_verb::write: return "write";
    case cobol::file_verb::rewrite: return "rewrite";
    case cobol::file_verb::delete_record: return "delete";
    }
    return "?";
}

const char* mode_name(cobol::open_mode mode) {
    switch (mode) {
    case cobol::open_mode::input: return "input";
    case cobol::open_mode::output: return "output";
    case cobol::open_mode::i_o: return "i-o";
    case cobol::open_mode::extend: return "extend";
    }
    return "?";
}

const char* outcome_name(cobol::copy_outcome outcome) {
    switch (outcome) {
    case cobol::copy_outcome::read: return "read";
    case cobol::copy_outcome::missing: return "missing";
    case cobol::copy_outcome::cycle: return "cycle";
    case cobol::copy_outcome::too_deep: return "too-deep";
    case cobol::copy_outcome::system: return "system";
    }
    return "?";
}

void print_uses(const cobol::reading_run& run, const cobol::program& p) {
    for (const cobol::call_fact& c : p.calls) {
        std::printf("call %s %s %s %d %s", via_name(c.via), field(c.target).c_str(), c.literal ? "static" : "dynamic",
                    c.where.line, file_name(run, c.where.file).c_str());
        for (const cobol::call_candidate& k : c.candidates) std::printf(" %s@%d", k.name.c_str(), k.where.line);
        std::printf("\n");
    }
    for (const cobol::cancel_fact& c : p.cancels) std::printf("cancel %s %d\n", field(c.target).c_str(), c.where.line);
    for (const cobol::cics_fact& c : p.cics)
        std::printf("cics %s %s %s %d\n", cics_name(c.kind), field(c.name).c_str(), field(c.mapset).c_str(), c.where.line);
    for (const cobol::sql_table_fact& s : p.sql_tables)
        std::printf("sql %s %s %s %s %d\n", sql_name(s.kind), field(s.schema).c_str(), field(s.table).c_str(),
                    field(s.cursor).c_str(), s.where.line);
    for (const cobol::file_fact& f : p.files) {
        std::printf("file %s %s %d %d", field(f.name).c_str(), field(f.assign).c_str(), f.where.line, f.fd.line);
        for (const std::string& r : f.records) std::printf(" %s", r.c_str());
        std::printf("\n");
    }
    for (const cobol::file_io_fact& u : p.file_ios)
        std::printf("file-io %s %s %s %s %d\n", verb_name(u.verb), u.verb == cobol::file_verb::open ? mode_name(u.mode) : "-",
                    field(u.file).c_str(), field(u.record).c_str(), u.where.line);
}

void print_source_uses(const cobol::reading_run& run, const cobol::source_facts& facts) {
    for (const cobol::copy_fact& c : facts.copies)
        std::printf("copy %s %d %s %s%s%s\n", field(c.member).c_str(), c.where.line, file_name(run, c.where.file).c_str(),
                    outcome_name(c.outcome), c.sql_include ? " sql-include" : "", c.system_member ? " system" : "");
    for (const cobol::diagnostic& d : facts.diagnostics)
        std::printf("diagnostic %s %d %s %s\n", cobol::problem_name(d.kind), d.where.line,
                    file_name(run, d.where.file).c_str(), field(d.text).c_str());
}

void print_facts(const cobol::reading_run& run, const cobol::source_facts& facts, bool uses) {
    for (const cobol::program& p : facts.programs) {
        const std::string parent =
            p.parent < 0 ? "-" : field(facts.programs[static_cast<size_t>(p.parent)].name);
        std::printf("program %s %d %d %s\n", field(p.name).c_str(), p.first.line, p.last.line, parent.c_str());
        for (const cobol::procedure& h : p.procedures)
            std::printf("%s %s %d %s\n", h.kind == cobol::procedure_kind::section ? "section" : "paragraph",
                        field(h.name).c_str(), h.header.line, file_name(run, h.header.file).c_str());
        if (uses) print_uses(run, p);
    }
    if (uses) print_source_uses(run, facts);
}

void print_expanded(cobol::reading_run& run, const std::string& path, const std::string& bytes) {
    cobol::diagnostic_list diagnostics(run.limits.max_diagnostics);
    for (const cobol::token& t : cobol::expanded_tokens(run, path, bytes, diagnostics))
        std::printf("token %s %d %s\n", file_name(run, t.where.file).c_str(), t.where.line, std::string(t.text).c_str());
}

int usage() {
    std::fprintf(stderr, "usage: cobol-facts [-I FOLDER]... [--expanded] [--debug-lines] [--uses] [--free] SOURCE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> folders;
    std::vector<std::string> sources;
    bool expanded = false;
    bool uses = false;
    cobol::format_settings format;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I") {
            if (i + 1 == argc) return usage();
            folders.emplace_back(argv[++i]);
        } else if (arg == "--expanded") {
            expanded = true;
        } else if (arg == "--uses") {
            uses = true;
        } else if (arg == "--free") {
            format.free_format = true;
        } else if (arg == "--debug-lines") {
            format.debug_lines = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            sources.push_back(arg);
        }
    }
    if (sources.empty()) return usage();
    folder_lookup lookup(folders);
    cobol::reading_run run(lookup, format, cobol::reading_limits{});
    int status = 0;
    for (const std::string& path : sources) {
        std::string bytes;
        if (!file_bytes(path, bytes)) {
            std::fprintf(stderr, "cobol-facts: cannot read %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::printf("source %s\n", path.c_str());
        print_facts(run, cobol::read_source(run, path, bytes), uses);
        if (expanded) print_expanded(run, path, bytes);
    }
    return status;
}
