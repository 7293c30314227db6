// The reading over the shared corpus: no crash, no loop, and the figures
// that tell whether it reads real code (printed). Skipped without the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cobol/reading.h"
#include "cobol/statements.h"
#include "cobol/words.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and bytes as they are on disk. A file that cannot be opened gives an
// empty string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Members sit beside the programs that copy them: the bare name, then
// ".CPY", then ".CBL", each also without regard to case.
class folder_lookup : public cobol::member_lookup {
public:
    // The extension is the outer loop, so a bare name anywhere in the folder wins over one with
    // .CPY. Without a match the text goes back with found as it was built.
    cobol::member_text find(const cobol::member_request& request) override {
        cobol::member_text text;
        for (const char* extension : {"", ".CPY", ".CBL"}) {
            // Both sides of the comparison are folded, so a request for abc also finds Abc.cpy.
            const std::string wanted = cobol::fold_word(request.name + extension);
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (!entry.is_regular_file() || cobol::fold_word(entry.path().filename().string()) != wanted) continue;
                text.found = true;
                text.path = entry.path().string();
                text.bytes = file_bytes(entry.path());
                return text;
            }
        }
        return text;
    }
    // Set by the test before each source is read, since one lookup object serves the runs of all
    // folders.
    fs::path folder;
};

// A COBOL word, or with file_name also a file's name (a literal's member).
bool is_plain_name(const std::string& name, bool file_name = false) {
    // An empty name is refused here, which also lets the last line look at the first and last
    // character.
    if (name.empty()) return false;
    // The unsigned type matters twice: isalnum must not get a negative value, and bytes from 0x80
    // up, as in double-byte names, would otherwise fail the comparison.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80) continue;
        if (file_name && (c == '.' || c == '/')) continue;
        return false;
    }
    // A hyphen may stand inside a name but not at either end, so A-B passes and -A does not.
    return name.front() != '-' && name.back() != '-';
}

TEST(corpus, reads_every_source_without_a_crash_and_reports_its_figures) {
    const fs::path corpus = VANTREL_CORPUS_DIR;
    // A missing folder skips the test, while a folder without sources fails it at the end.
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".CBL") sources.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the printed lines in the same order from run
    // to run.
    std::sort(sources.begin(), sources.end());

    folder_lookup lookup;
    // A run remembers members by name, so sharing one between folders could give a program the
    // member of another folder. The lookup is declared before the runs because they call it and it
    // must outlive them.
    std::map<std::string, std::unique_ptr<cobol::reading_run>> runs;  // one run per folder
    // The label is the key, and a new label starts at 0. The checks at the end must therefore
    // spell a label exactly as the counting does, or they would compare a fresh 0 and pass.
    std::map<std::string, long> n;
    // The figures that must stay 0, shown also when they are.
    for (const char* zero : {"nameless programs (PROGRAM-ID present)", "members that are no name (taken from text)",
                             "CALL targets that are no name (taken from text)"})
        n[zero] = 0;
    // The key is capped at 3, so a source with five programs is counted under 3 and printed as "3
    // or more".
    std::map<int, long> programs_per_source;
    std::map<std::string, long> diagnostics_by_kind;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& source : sources) {
        const std::string folder = source.parent_path().string();
        lookup.folder = source.parent_path();
        auto& run = runs[folder];
        // The run is made at the first source of a folder and used again for the others there, so
        // a shared member is read once.
        if (!run) run = std::make_unique<cobol::reading_run>(lookup, cobol::format_settings{}, cobol::reading_limits{});
        const std::string bytes = file_bytes(source);
        const auto facts = cobol::read_source(*run, source.string(), bytes);
        {
            // Statement words written in lower or mixed case (the source's own text).
            cobol::diagnostic_list ignored(1);
            // A second pass over the raw bytes, without COPY, so words from members are not
            // counted. Its problems go to a list that is thrown away, as the reading above has
            // already reported them.
            const auto lines = cobol::read_source_lines(bytes, {}, {}, 0, ignored);
            cobol::text_store texts;
            for (const auto& t : cobol::tokenize(lines, 0, {}, ignored, texts))
                for (const char* verb : {"PERFORM", "CALL", "COPY", "SECTION", "GO", "ENTRY"})
                    if (cobol::is_word(t, verb) && t.text != verb) ++n["statement words in lower or mixed case"];
        }
        ++n["sources"];
        ++programs_per_source[static_cast<int>(std::min<size_t>(facts.programs.size(), 3))];
        for (const auto& p : facts.programs) {
            ++n["programs"];
            if (p.parent >= 0) ++n["contained programs"];
            if (p.name.empty() && p.program_id.line != 0) {
                ++n["nameless programs (PROGRAM-ID present)"];
                std::printf("corpus: nameless program at %s:%d\n", source.string().c_str(), p.first.line);
            }
            for (const auto& h : p.procedures) {
                ++n[h.kind == cobol::procedure_kind::section ? "sections" : "paragraphs"];
                if (!h.description.empty()) ++n["procedures with a description"];
                // Names are kept as written, so a difference from the folded form means lower or
                // mixed case.
                if (h.name != cobol::fold_word(h.name)) ++n["procedure names in lower or mixed case"];
            }
            n["PERFORM edges"] += static_cast<long>(p.performs.size());
            std::set<std::string> defined;
            // Sections and paragraphs go into one set, since a PERFORM may name either. Both sides
            // are folded, so "perform main" finds MAIN.
            for (const auto& h : p.procedures) defined.insert(cobol::fold_word(h.name));
            for (const auto& f : p.performs) {
                if (defined.count(cobol::fold_word(f.first)) == 0) {
                    ++n["PERFORM targets no procedure of the program has"];
                    // An unresolved target is counted each time, but its place is printed only
                    // when this variable is set.
                    if (std::getenv("COBOL_CORPUS_VERBOSE") != nullptr)
                        std::printf("corpus: unresolved PERFORM %s at %s:%d\n", f.first.c_str(),
                                    run->files.name(f.where.file).c_str(), f.where.line);
                }
            }
            // An empty last name means a PERFORM without THRU.
            for (const auto& f : p.performs)
                if (!f.last.empty()) ++n["PERFORM THRU ranges"];
            n["GO TO statements"] += static_cast<long>(p.go_tos.size());
            n["ENTRY names"] += static_cast<long>(p.entries.size());
            for (const auto& c : p.calls) {
                const char* via = c.via == cobol::call_via::call        ? "CALL"
                                  : c.via == cobol::call_via::cics_link ? "CICS LINK"
                                                                        : "CICS XCTL";
                // A dynamic call counts as resolved with at least one candidate, however many
                // there are.
                const char* how = c.literal ? " static" : c.candidates.empty() ? " dynamic unresolved" : " dynamic resolved";
                ++n[std::string("calls: ") + via + how];
                // CICS names are read as CALL targets are: no text taken for a name.
                if (c.via != cobol::call_via::call && !is_plain_name(c.target))
                    ++n["CALL targets that are no name (taken from text)"];
                n["calls: candidates of dynamic calls"] += static_cast<long>(c.candidates.size());
                // CICS targets were checked above. Going on would count a bad one twice.
                if (c.via != cobol::call_via::call) continue;
                ++n[c.literal ? "CALL of a literal" : "CALL of an identifier"];
                // An identifier cannot be a reserved word, so one here means the reading took
                // syntax for a name. A literal may spell such a word, and is checked for its
                // characters only.
                if (!is_plain_name(c.target) || (!c.literal && cobol::is_reserved_word(c.target))) {
                    ++n["CALL targets that are no name (taken from text)"];
                    std::printf("corpus: call target \"%s\" at %s:%d\n", c.target.c_str(),
                                run->files.name(c.where.file).c_str(), c.where.line);
                }
            }
            n["CANCEL targets"] += static_cast<long>(p.cancels.size());
            for (const auto& c : p.cics) {
                // Indexed by the enum's value, so the order here must match cics_kind. A new kind
                // needs an entry, or the index runs past the end.
                const char* kinds[] = {"RETURN TRANSID", "START TRANSID", "SEND MAP", "RECEIVE MAP"};
                ++n[std::string("cics: ") + kinds[static_cast<int>(c.kind)]];
                if (!c.mapset.empty()) ++n["cics: maps with a MAPSET"];
            }
            for (const auto& t : p.sql_tables) {
                // The same rule ties this table to sql_kind.
                const char* kinds[] = {"SELECT", "DECLARE CURSOR", "FETCH", "INSERT", "UPDATE", "DELETE"};
                ++n[std::string("sql tables: ") + kinds[static_cast<int>(t.kind)]];
                if (!t.schema.empty()) ++n["sql tables: qualified"];
            }
            n["files: SELECTs"] += static_cast<long>(p.files.size());
            for (const auto& f : p.files)
                if (f.fd.line != 0) ++n["files: with an FD"];
            for (const auto& u : p.file_ios) {
                // Both tables follow the order of their enums. The mode is used for OPEN alone,
                // giving labels such as "files: OPEN I-O" but plain "files: READ".
                const char* verbs[] = {"OPEN", "READ", "WRITE", "REWRITE", "DELETE"};
                const char* modes[] = {" INPUT", " OUTPUT", " I-O", " EXTEND"};
                ++n[std::string("files: ") + verbs[static_cast<int>(u.verb)] +
                    (u.verb == cobol::file_verb::open ? modes[static_cast<int>(u.mode)] : "")];
            }
        }
        for (const auto& c : facts.copies) {
            // An SQL INCLUDE is counted here and again among the COPY statements, so the two
            // figures overlap.
            if (c.sql_include) ++n[c.system_member ? "sql INCLUDE of a system member" : "sql INCLUDE of a member"];
            ++n["COPY statements"];
            // Depth 1 is a COPY in the source itself; a higher depth means it stands in a member.
            if (c.depth > 1) ++n["nested COPY statements"];
            if (c.outcome == cobol::copy_outcome::missing) {
                ++n["missing members"];
                if (std::getenv("COBOL_CORPUS_VERBOSE") != nullptr) std::printf("corpus: missing member %s\n", c.member.c_str());
            }
            // A member named by a literal may be a file name, so a period or slash is accepted
            // there, but not in a bare word.
            if (!is_plain_name(c.member, c.from_literal)) {
                ++n["members that are no name (taken from text)"];
                std::printf("corpus: member \"%s\" at %s:%d\n", c.member.c_str(),
                            run->files.name(c.where.file).c_str(), c.where.line);
            }
        }
        n["directive lines"] += static_cast<long>(facts.directives.size());
        // Missing members are counted but not printed here, so the other kinds stand out with
        // their place.
        for (const auto& d : facts.diagnostics) {
            ++diagnostics_by_kind[cobol::problem_name(d.kind)];
            if (d.kind != cobol::problem::missing_member)
                std::printf("corpus: diagnostic %s \"%s\" at %s:%d\n", cobol::problem_name(d.kind), d.text.c_str(),
                            run->files.name(d.where.file).c_str(), d.where.line);
        }
    }
    // The time covers the counting and the second tokenizing as well as the reading.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& [name, count] : n) std::printf("corpus: %-48s %ld\n", name.c_str(), count);
    for (const auto& [count, sources_with] : programs_per_source)
        std::printf("corpus: sources with %d%s programs %ld\n", count, count == 3 ? " or more" : "", sources_with);
    for (const auto& [kind, count] : diagnostics_by_kind) std::printf("corpus: diagnostics of kind %s %ld\n", kind.c_str(), count);
    // Summed over the runs: lookups and files read are kept apart, as a lookup may find nothing.
    long reads = 0, lookups = 0;
    for (const auto& [folder, run] : runs) {
        reads += static_cast<long>(run->reads());
        lookups += static_cast<long>(run->lookups());
    }
    std::printf("corpus: member lookups %ld, member files read %ld, %.2f s\n", lookups, reads, seconds);

    // An empty corpus must fail, or the zeros below would hold without anything having been read.
    EXPECT_GT(n["sources"], 0);
    // Compares totals, so one source without a program can be offset by another that has several.
    EXPECT_GE(n["programs"], n["sources"]);
    EXPECT_EQ(n["nameless programs (PROGRAM-ID present)"], 0);
    EXPECT_EQ(n["members that are no name (taken from text)"], 0);
    EXPECT_EQ(n["CALL targets that are no name (taken from text)"], 0);
}

}  // namespace
