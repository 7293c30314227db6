// cobol-facts: the faithful reading's facts of COBOL sources as plain text,
// one fact a line, for tests that hold the reading to another reader.
//
//   cobol-facts [-I FOLDER]... [--expanded] [--debug-lines] SOURCE...
//
// For each source, in the order given:
//   source PATH
//   program NAME FIRST-LINE LAST-LINE PARENT      (PARENT "-" when outermost)
//   section NAME LINE FILE                        (FILE: the file's name, no folder)
//   paragraph NAME LINE FILE
// and with --expanded the text after COPY and REPLACE, a token a line:
//   token FILE LINE TEXT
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
    return fs::path(run.files[static_cast<size_t>(file)]).filename().string();
}

// A name as one field: "-" when empty, so that every line splits alike.
std::string field(const std::string& name) { return name.empty() ? "-" : name; }

void print_facts(const cobol::reading_run& run, const cobol::source_facts& facts) {
    for (const cobol::program& p : facts.programs) {
        const std::string parent =
            p.parent < 0 ? "-" : field(facts.programs[static_cast<size_t>(p.parent)].name);
        std::printf("program %s %d %d %s\n", field(p.name).c_str(), p.first.line, p.last.line, parent.c_str());
        for (const cobol::procedure& h : p.procedures)
            std::printf("%s %s %d %s\n", h.kind == cobol::procedure_kind::section ? "section" : "paragraph",
                        field(h.name).c_str(), h.header.line, file_name(run, h.header.file).c_str());
    }
}

void print_expanded(cobol::reading_run& run, const std::string& path, const std::string& bytes) {
    cobol::diagnostic_list diagnostics(run.limits.max_diagnostics);
    for (const cobol::token& t : cobol::expanded_tokens(run, path, bytes, diagnostics))
        std::printf("token %s %d %s\n", file_name(run, t.where.file).c_str(), t.where.line, t.text.c_str());
}

int usage() {
    std::fprintf(stderr, "usage: cobol-facts [-I FOLDER]... [--expanded] [--debug-lines] SOURCE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> folders;
    std::vector<std::string> sources;
    bool expanded = false;
    cobol::format_settings format;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I") {
            if (i + 1 == argc) return usage();
            folders.emplace_back(argv[++i]);
        } else if (arg == "--expanded") {
            expanded = true;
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
        print_facts(run, cobol::read_source(run, path, bytes));
        if (expanded) print_expanded(run, path, bytes);
    }
    return status;
}
