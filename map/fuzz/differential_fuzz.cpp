// Differential fuzz target of the two readers: vantrel's scan (through the
// map's record, vmap::core_reader) and the faithful reading
// (cobol::read_source). Each input writes one program inside the domain
// where they must agree (agreeing_programs.h); the program must be inside
// cobol::must_agree (else the writer is at fault), and the faithful facts
// put in vantrel's tables must be the record's: the program's name, the
// data sections, the parts with their titles, the PERFORM and CALL table,
// the described sections, and the trees drawn from them (names, depth,
// repeated marks, descriptions) the record's module tree, unreached trees
// and unperformed sections.
//
// What the two readers share is out of its reach: the comment normaliser
// (text/comments.*), the lead-byte rule (text/shift_jis.h), the member
// lookup's rules, and the tree drawing (report/drawing.*, which draws both
// trees). A fault there changes both
// sides alike; the unit tests, the e2e cases and the corpus hash list
// hold those.
//
// The program and its members are written to a folder of its own under
// TMPDIR (the core reads files). A finding is shown on standard error
// with the program, and ends the run with abort().
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cobol/fuzz/fuzz_bytes.h"
#include "map/check/two_readings.h"
#include "map/fuzz/agreeing_programs.h"
#include "map/from_core.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void finding(const char* what, const std::string& detail, const vmap_fuzz::agreeing_program& p) {
    std::fprintf(stderr, "differential_fuzz: %s: %s\n(%s dialect)\n%s", what, detail.c_str(), p.dialect.c_str(),
                 p.source.c_str());
    for (const auto& m : p.members) std::fprintf(stderr, "--- member %s\n%s", m.first.c_str(), m.second.c_str());
    std::abort();
}

// A folder of this process's own, made for each input and removed after it.
fs::path work_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp && *tmp ? tmp : "/tmp") / ("vantrel-differential-" + std::to_string(getpid()));
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cobol_fuzz::byte_source in{data, size, 0};
    const vmap_fuzz::agreeing_program program = vmap_fuzz::write_agreeing_program(in);
    const fs::path root = work_folder();
    fs::remove_all(root);
    const fs::path lib = root / "lib";
    fs::create_directories(lib);
    for (const auto& m : program.members) write_file(lib / m.first, m.second);
    const fs::path source = root / "PGM.CBL";
    write_file(source, program.source);

    vmap::core_options options;
    options.copy_dirs = {lib.string()};
    options.dialect = program.dialect;
    vmap::core_reader core(options);
    const vmap_check::both_readings got = vmap_check::read_both(source, lib, program.dialect, core);
    fs::remove_all(root);
    if (got.reason != cobol::disagreement::none)
        finding("the writer left the domain", cobol::disagreement_name(got.reason), program);
    if (!got.difference.empty()) finding("the readers differ", got.difference, program);
    return 0;
}
