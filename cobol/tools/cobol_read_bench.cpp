// cobol-read-bench: reads every source given with the faithful reading, on
// one thread, members looked up in the -C folders, and prints how long it
// took and what it read. With --digest it also prints a hash of every fact,
// so that two builds can be shown to read the same facts.
//
//   cobol-read-bench [-CDIR]... [--digest] FILE...
//
// A member is looked up in each -C folder in turn: its name as written,
// then with ".CPY", then with ".CBL", each exactly and then without regard
// to case, as vantrel looks members up. Each folder is listed once.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cobol/reading.h"
#include "cobol/words.h"

namespace {

namespace fs = std::filesystem;

// Replaces bytes with the file's content, read in binary so that no line end is changed. When the
// file cannot be opened, bytes is left as it was; after a read error it holds the part read so far
// and the result is false. An empty file gives true and empty bytes.
bool read_file(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
    // A read count of 0 ends the loop both at the end of the file and on an error; only ferror
    // tells them apart, and it must be asked before the stream is closed.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// One copy folder's regular files: by exact name, and by folded name (the
// first in name order when several fold alike).
struct folder_listing {
    std::string prefix;  // the -C value, the folder's path with its "/"
    std::set<std::string> exact;
    std::map<std::string, std::string> folded;
};

// Lists one folder, not its subfolders. An empty prefix lists the current directory but stays
// empty in the listing, so that the paths built from it are bare names.
folder_listing list_folder(const std::string& prefix) {
    folder_listing l;
    l.prefix = prefix;
    std::error_code error;
    const fs::path folder = prefix.empty() ? fs::path(".") : fs::path(prefix);
    // The error_code overloads report a failure instead of throwing: a folder that cannot be
    // opened gives an empty listing, and its members are simply not found there.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        l.exact.insert(it->path().filename().string());
    }
    // Walking the sorted set makes the choice among like-folding names independent of the
    // directory's own order, as emplace keeps the first: of "Date.cpy" and "date.cpy", "DATE.CPY"
    // leads to "Date.cpy".
    for (const std::string& name : l.exact) l.folded.emplace(cobol::fold_word(name), name);
    return l;
}

// The listings are made once, in the constructor, so a file added later is not seen. Contents are
// not kept: each successful find reads the file again and counts it in file_reads.
class folder_lookup : public cobol::member_lookup {
public:
    explicit folder_lookup(const std::vector<std::string>& prefixes) {
        for (const std::string& p : prefixes) folders.push_back(list_folder(p));
    }

    // The folder is the outer loop, so an earlier folder wins whatever the extension. For "DATE",
    // a "date.cbl" in the first folder is taken before an exact "DATE" in the second.
    cobol::member_text find(const cobol::member_request& request) override {
        cobol::member_text text;
        for (const folder_listing& folder : folders) {
            for (const char* extension : {"", ".CPY", ".CBL"}) {
                const std::string wanted = request.name + extension;
                std::string name;
                if (folder.exact.count(wanted) != 0) {
                    name = wanted;
                } else {
                    auto f = folder.folded.find(cobol::fold_word(wanted));
                    if (f == folder.folded.end()) continue;
                    name = f->second;
                }
                text.path = folder.prefix + name;
                // The first listed name settles the search. If that file cannot be read, found is
                // false with path set, and no later extension or folder is tried.
                text.found = read_file(text.path, text.bytes);
                if (text.found) ++file_reads;
                return text;
            }
        }
        return text;
    }

    std::vector<folder_listing> folders;
    size_t file_reads = 0;
};

// FNV-1a over the facts, field by field.
struct digest {
    // The running state of the whole digest: one value is carried through all the sources, so
    // their order on the command line changes the result.
    uint64_t h = 1469598103934665603ULL;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    // Widening to long long first makes a value hash alike whatever its own integer type. The
    // bytes go in as the machine stores them, so digests compare only between machines of the same
    // byte order.
    void num(long long v) { bytes(&v, sizeof v); }
    // The length goes first so that neighbouring texts cannot run together: "AB","C" and "A","BC"
    // would otherwise feed the same bytes.
    void text(const std::string& s) {
        num(static_cast<long long>(s.size()));
        bytes(s.data(), s.size());
    }
    void at(const cobol::location& l) {
        num(l.file);
        num(l.line);
    }
};

// The order of the calls below is part of the digest. Moving, adding or dropping a field changes
// the result for the same facts, so two builds compare only when both hash the fields alike.
void digest_program(digest& d, const cobol::program& p) {
    d.text(p.name);
    // Each flag has its own bit, so one number holds them all: common and recursive alone give 2 +
    // 8 = 10.
    d.num(p.name_literal + 2 * p.common + 4 * p.initial + 8 * p.recursive + 16 * p.ended);
    d.num(p.parent);
    d.num(p.depth);
    for (const auto& l : {p.first, p.program_id, p.last, p.procedure_division}) d.at(l);
    for (const auto& s : p.data_sections) { d.text(s.name); d.at(s.where); }
    for (const auto& h : p.procedures) {
        d.num(static_cast<int>(h.kind));
        d.text(h.name);
        d.text(h.section);
        d.num(h.declarative);
        d.at(h.header);
        d.at(h.last);
        d.text(h.description);
    }
    for (const auto& f : p.performs) { d.text(f.first); d.text(f.last); d.num(static_cast<int>(f.form)); d.text(f.from); d.at(f.where); }
    for (const auto& f : p.go_tos) {
        // The count before the targets marks where the list ends and the next fields begin.
        d.num(static_cast<long long>(f.targets.size()));
        for (const auto& t : f.targets) d.text(t);
        d.num(f.depending);
        d.text(f.from);
        d.at(f.where);
    }
    for (const auto& f : p.calls) {
        d.text(f.target);
        d.num(f.literal + 2 * static_cast<int>(f.via));
        d.num(static_cast<long long>(f.candidates.size()));
        for (const auto& c : f.candidates) { d.text(c.name); d.at(c.where); }
        d.text(f.from);
        d.at(f.where);
    }
    for (const auto& f : p.cancels) { d.text(f.target); d.num(f.literal); d.text(f.from); d.at(f.where); }
    for (const auto& f : p.entries) { d.text(f.name); d.at(f.where); }
    for (const auto& f : p.cics) {
        // The two flags sit above kind, which stays apart from them only while its values are
        // below 8. The verb and mode of the file operations are packed the same way.
        d.num(static_cast<int>(f.kind) + 8 * f.literal + 16 * f.mapset_literal);
        d.text(f.name);
        d.text(f.mapset);
        d.text(f.from);
        d.at(f.where);
    }
    for (const auto& f : p.sql_tables) {
        d.num(static_cast<int>(f.kind));
        for (const auto& s : {f.schema, f.table, f.cursor, f.from}) d.text(s);
        d.at(f.where);
    }
    for (const auto& f : p.files) {
        d.text(f.name);
        d.text(f.assign);
        d.num(f.assign_literal);
        d.at(f.where);
        d.at(f.fd);
        d.num(static_cast<long long>(f.records.size()));
        for (const auto& r : f.records) d.text(r);
    }
    for (const auto& f : p.file_ios) {
        d.num(static_cast<int>(f.verb) + 8 * static_cast<int>(f.mode));
        d.text(f.file);
        d.text(f.record);
        d.text(f.from);
        d.at(f.where);
    }
    for (int c : p.copies) d.num(c);
}

void digest_source(digest& d, const cobol::source_facts& facts) {
    d.num(facts.file);
    d.num(static_cast<long long>(facts.programs.size()));
    for (const auto& p : facts.programs) digest_program(d, p);
    for (const auto& c : facts.copies) {
        d.text(c.member);
        d.text(c.library);
        // One bit a flag again: replacing with sql_include gives 4 + 8 = 12.
        d.num(c.from_literal + 2 * c.suppress + 4 * c.replacing + 8 * c.sql_include + 16 * c.system_member);
        d.num(c.depth);
        d.at(c.where);
        d.num(c.member_file);
        d.num(static_cast<int>(c.outcome));
    }
    for (const auto& n : facts.directives) { d.num(n.line); d.text(n.text); }
    for (const auto& g : facts.diagnostics) { d.num(static_cast<int>(g.kind)); d.at(g.where); d.text(g.text); }
}

// Returns 2 for main to pass on, which keeps a wrong command line apart from the 1 of an
// unreadable source.
int usage() {
    std::fprintf(stderr, "usage: cobol-read-bench [-CDIR]... [--digest] FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> prefixes;
    std::vector<std::string> sources;
    bool with_digest = false;
    for (int i = 1; i < argc; ++i) {
        // Both "-C DIR" and "-CDIR" are taken. A "-C" as the last argument has no folder and falls
        // through to the usage text, as does any unknown argument that begins with "-". The folder
        // is later joined to the member name as it stands, so it must bring its "/".
        const std::string a = argv[i];
        if (a == "--digest") with_digest = true;
        else if (a == "-C" && i + 1 < argc) prefixes.push_back(argv[++i]);
        else if (a.size() > 2 && a.compare(0, 2, "-C") == 0) prefixes.push_back(a.substr(2));
        else if (!a.empty() && a[0] == '-') return usage();
        else sources.push_back(a);
    }
    if (sources.empty()) return usage();

    // The clock starts before the folders are listed, so the time covers the listing, reading the
    // files and, with --digest, the hashing of the facts.
    const auto start = std::chrono::steady_clock::now();
    folder_lookup lookup(prefixes);
    // One run serves all the sources, so its file table and the counts printed at the end cover
    // them together.
    cobol::reading_run run(lookup, cobol::format_settings{}, cobol::reading_limits{});
    digest d;
    size_t programs = 0, bytes_read = 0, unreadable = 0;
    std::string bytes;
    for (const std::string& path : sources) {
        // An unreadable source is reported and passed over; the others are still read, and the
        // exit status becomes 1.
        if (!read_file(path, bytes)) {
            std::fprintf(stderr, "cobol-read-bench: cannot read %s\n", path.c_str());
            ++unreadable;
            continue;
        }
        bytes_read += bytes.size();
        const cobol::source_facts facts = cobol::read_source(run, path, bytes);
        programs += facts.programs.size();
        if (with_digest) digest_source(d, facts);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The facts name files by index only, so the table of names is hashed too, after the time has
    // been taken.
    for (size_t f = 0; f < run.files.size(); ++f) d.text(run.files.name(static_cast<int>(f)));

    rusage usage_now{};
    getrusage(RUSAGE_SELF, &usage_now);
    std::printf("seconds %.4f\n", seconds);
    std::printf("sources %zu\n", sources.size() - unreadable);
    std::printf("bytes %zu\n", bytes_read);
    std::printf("programs %zu\n", programs);
    std::printf("member lookups %zu\n", run.lookups());
    std::printf("member file reads %zu\n", lookup.file_reads);
    std::printf("members tokenized %zu\n", run.reads());
    std::printf("peak resident KB %ld\n", usage_now.ru_maxrss);
    if (with_digest) std::printf("digest %016llx\n", static_cast<unsigned long long>(d.h));
    return unreadable == 0 ? 0 : 1;
}
