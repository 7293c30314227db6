// The faithful reading in the map: the member lookup backed by the core's
// code, the records of a source's programs, what the code base makes of
// them, and the PERFORM/CALL entries and performed-from lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "map/code_base.h"
#include "map/faithful.h"
#include "map/member_files.h"
#include "map/reached_from.h"
#include "map/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Tests the reading of COBOL sources into the map's records, from finding copy members on disk to
// the lists drawn from the records. The fixture's tests use real folders under a scratch folder,
// made and removed around each test. The others use no disk: records_of reads a source text with
// members from a table, and its records are checked directly, through build_code_base, or through
// procedure_entries and reached_from. Many expected values are line numbers or record indexes, so
// adding or moving a line in a source text changes them.
class member_folders : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = map_test::make_scratch_folder("map-members");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Makes the parent folders too, which is how "D1/F.CPY/inside" turns F.CPY into a folder
    // instead of a file.
    void write(const std::string& name, const std::string& bytes) {
        const fs::path path = fs::path(dir_) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string dir_;
};

TEST_F(member_folders, found_as_the_core_finds_members) {
    write("D1/A", "d1 a");
    write("D2/A.CPY", "d2 a");
    write("D1/B.CBL", "d1 b");
    write("D2/B.CPY", "d2 b");
    write("D2/C.CPY", "d2 c");
    write("D1/c.cbl", "d1 c");
    write("D1/d", "d1 d");
    write("D1/D.CPY", "d1 D.CPY");
    write("D2/E.CPY", "d2 e");
    write("D1/X", "d1 x");
    write("LIBB/X.CPY", "libb x");
    write("D1/Y", "d1 y");
    write("D1/F.CPY/inside", "a folder is no member");
    write("D2/F.CBL", "d2 f");
    // Only d2 ends in a slash. The expected paths join folder and name with one slash either way,
    // so d2 + "E.CPY" and d1 + "/A" are both in the right form.
    const std::string d1 = dir_ + "/D1", d2 = dir_ + "/D2/", libb = dir_ + "/LIBB";
    struct row {
        // The name and library as a COPY would give them; an empty library means that none was
        // named.
        const char* name;
        const char* library;
        bool found;
        std::string path;
        const char* bytes;
    };
    const row rows[] = {
        {"A", "", true, d1 + "/A", "d1 a"},                 // the first folder first
        {"B", "", true, d1 + "/B.CBL", "d1 b"},             // all three names in a folder before the next
        {"C", "", true, d1 + "/c.cbl", "d1 c"},             // case-blind in the first folder beats the second
        {"D", "", true, d1 + "/d", "d1 d"},                 // the bare name case-blind before ".CPY"
        {"e", "", true, d2 + "E.CPY", "d2 e"},              // a lower-case name, found case-blind
        {"F", "", true, d2 + "F.CBL", "d2 f"},              // a folder named like a member is passed over
        {"X", "LIBB", true, libb + "/X.CPY", "libb x"},     // OF: the folder of that name
        {"X", "libb", true, libb + "/X.CPY", "libb x"},     // its name compared case-blind
        {"X", "NOLIB", true, d1 + "/X", "d1 x"},            // no such folder: the usual search
        {"Y", "LIBB", false, "", ""},                       // the library's folder only
        {"Z", "", false, "", ""},
    };
    // The order of the folders is the order of the search. D1 holds B.CBL and D2 holds B.CPY, and
    // B is found in D1 although the second folder has the other extension.
    vmap::member_files files({d1, d2, libb}, false);
    for (const row& r : rows) {
        const cobol::member_text got = files.find({r.name, r.library});
        EXPECT_EQ(got.found, r.found) << r.name << " OF " << r.library;
        // A missing member has no path or bytes to compare, and a continue lets the rows after it
        // run.
        if (!r.found) continue;
        EXPECT_EQ(got.path, r.path) << r.name << " OF " << r.library;
        EXPECT_EQ(got.bytes, r.bytes) << r.name << " OF " << r.library;
    }
    // Counts each call of find, the failed ones too: eleven rows, two of them not found, make
    // eleven lookups.
    EXPECT_EQ(files.lookups(), std::size(rows));
}

TEST_F(member_folders, no_folder_is_the_current_directory) {
    write("M.CPY", "here");
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process, so it is changed only for the lookup and
    // put back before the checks. An empty folder list must then find M.CPY and give its path
    // without a folder in front.
    fs::current_path(dir_);
    vmap::member_files files({}, false);
    const cobol::member_text got = files.find({"M", ""});
    fs::current_path(before);
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.path, "M.CPY");
    EXPECT_EQ(got.bytes, "here");
}

// A source read faithfully with members from a table, as the map's records.
struct read_result {
    std::vector<vmap::program_data> records;
};

// Reads one source and returns a record for each of its programs, containers before the programs
// they contain. The members table is keyed by name, or by "LIBRARY/NAME" for a COPY with OF. The
// core record carries the source path and dialect that the records start from. run.files is handed
// on only after read_source, since the reading is what meets the copied files that positions in
// the records refer to.
std::vector<vmap::program_data> records_of(const std::string& source, std::map<std::string, std::string> members,
                                           const std::string& path = "SRC.CBL") {
    cobol_test::table_lookup lookup(std::move(members));
    cobol::reading_run run(lookup, cobol::format_settings{}, cobol::reading_limits{});
    const cobol::source_facts facts = cobol::read_source(run, path, source);
    vmap::program_data core;
    core.source = path;
    core.dialect = "default";
    vmap::procedure_drawer drawer;
    return vmap::faithful_records(facts, run.files, core, drawer);
}

using cobol_test::lines;

TEST(faithful_records, two_programs_of_one_source) {
    const auto r = records_of(lines({
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. ONE.",
                                  "       PROCEDURE DIVISION.",
                                  "       MAIN-1 SECTION.",
                                  "           STOP RUN.",
                                  "       END PROGRAM ONE.",
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID.",
                                  "           TWO.",
                                  "       PROCEDURE DIVISION.",
                                  "           CALL 'ONE'.",
                                  "       END PROGRAM TWO.",
                              }),
                              {});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].program_name, "ONE");
    EXPECT_EQ(r[1].program_name, "TWO");  // the name on the line after PROGRAM-ID
    EXPECT_EQ(r[0].faithful.first.line, 1);
    EXPECT_EQ(r[0].faithful.last.line, 6);
    EXPECT_EQ(r[1].faithful.first.line, 7);
    EXPECT_EQ(r[1].faithful.last.line, 12);
    EXPECT_EQ(r[1].faithful.file_of(r[1].faithful.first), "SRC.CBL");
    // -1 stands for no container; a contained program has the index of its container's record
    // here.
    EXPECT_EQ(r[0].faithful.parent, -1);
    EXPECT_EQ(r[1].faithful.parent, -1);
    // The place of the program within its source, counted from 0, so the second one has 1.
    EXPECT_EQ(r[1].faithful.source_program, 1);
    const vmap::code_base cb = vmap::build_code_base(r);
    ASSERT_EQ(cb.calls.size(), 1u);
    // from and to are indexes into the records given to build_code_base: record 1, TWO, calls
    // record 0, ONE.
    EXPECT_EQ(cb.calls[0].from, 1);
    EXPECT_EQ(cb.calls[0].to, 0);
    EXPECT_EQ(cb.pages.size(), 2u);
    // Both programs come from SRC.CBL, so a page named by the source alone would be shared by the
    // two.
    EXPECT_NE(cb.pages[0], cb.pages[1]);
}

// INNER lies inside OUTER, and SIB follows OUTER in the same source. The records come in the order
// of the PROGRAM-IDs, which makes OUTER 0, INNER 1 and SIB 2, the indexes used in the checks
// below.
TEST(faithful_records, a_contained_program_calls_its_containers_sibling) {
    const auto r = records_of(lines({
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. OUTER.",
                                  "       PROCEDURE DIVISION.",
                                  "           CALL 'INNER'.",
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. INNER IS COMMON.",
                                  "       PROCEDURE DIVISION.",
                                  "           CALL 'SIB'.",
                                  "           CALL WS-NAME.",
                                  "       END PROGRAM INNER.",
                                  "       END PROGRAM OUTER.",
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. SIB.",
                                  "       PROCEDURE DIVISION.",
                                  "           ENTRY 'SIB-2'.",
                                  "       END PROGRAM SIB.",
                              }),
                              {});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].program_name, "INNER");
    EXPECT_EQ(r[1].faithful.parent, 0);
    EXPECT_EQ(r[1].faithful.depth, 1);
    EXPECT_TRUE(r[1].faithful.common);
    // INNER ends on its own END PROGRAM line, 10, and OUTER one line later, so the container's
    // range covers the whole of the contained program.
    EXPECT_EQ(r[1].faithful.last.line, 10);
    EXPECT_EQ(r[0].faithful.last.line, 11);
    ASSERT_EQ(r[1].faithful.calls.size(), 2u);
    // CALL WS-NAME names a data item; only a CALL with a quoted name is literal.
    EXPECT_FALSE(r[1].faithful.calls[1].literal);
    ASSERT_EQ(r[2].faithful.entries.size(), 1u);
    EXPECT_EQ(r[2].faithful.entries[0].name, "SIB-2");
    const vmap::code_base cb = vmap::build_code_base(r);
    // OUTER -> INNER, INNER -> SIB; the identifier CALL, of no known
    // value, an unresolved dynamic edge that names it.
    ASSERT_EQ(cb.calls.size(), 3u);
    EXPECT_EQ(cb.calls[0].to, 1);
    EXPECT_EQ(cb.calls[1].from, 1);
    EXPECT_EQ(cb.calls[1].to, 2);
    // SIB is found by its PROGRAM-ID, not by an ENTRY or by the base name of the source.
    EXPECT_EQ(cb.calls[1].how, vmap::resolution::program_id);
    EXPECT_EQ(cb.calls[2].from, 1);
    EXPECT_EQ(cb.calls[2].kind, vmap::call_kind::unresolved_dynamic);
    EXPECT_EQ(cb.calls[2].identifier, "WS-NAME");
    EXPECT_EQ(cb.calls[2].to, -1);
    // A CALL through an identifier without a known value is counted here only, which leaves
    // unresolved_calls at 0.
    EXPECT_EQ(cb.summary.dynamic_unresolved, 1);
    EXPECT_EQ(cb.summary.unresolved_calls, 0);
    // An ENTRY name is a target of its own, and only the source's first
    // program answers for its base name.
    const vmap::call_resolver resolver(cb.programs);
    // Both spellings lead to record 2, so the resolver compares names without regard to case.
    EXPECT_EQ(resolver.resolve("SIB-2").to, 2);
    EXPECT_EQ(resolver.resolve("sib-2").to, 2);
    // The base name comes from SRC.CBL, the default path of records_of. All three programs share
    // that source, yet the answer is record 0, OUTER.
    EXPECT_EQ(resolver.resolve("SRC").to, 0);
}

// Follows a COPY through two levels: the source copies a, and a copies B from LIB. NONE is in no
// table entry, so it shows how a failed COPY is recorded. The two quoted texts hold the word COPY
// and must not add to the list.
TEST(faithful_records, copies_where_used_through_members) {
    const auto r = records_of(lines({
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. P.",
                                  "       DATA DIVISION.",
                                  "       WORKING-STORAGE SECTION.",
                                  "           copy a.",
                                  "       01 W PIC X(20) VALUE \" COPY - X\".",
                                  "           COPY NONE.",
                                  "       PROCEDURE DIVISION.",
                                  "           DISPLAY ' COPY X.'.",
                              }),
                              {{"a", lines({"       01 A-REC.", "           COPY B OF LIB."})},
                               {"LIB/B", lines({"           05 B-FIELD PIC X."})}});
    ASSERT_EQ(r.size(), 1u);
    const auto& copies = r[0].faithful.copies;
    // The lower-case COPY is one; the literals are none.
    ASSERT_EQ(copies.size(), 3u);
    // The list is in reading order: B stands inside a, so it comes after a and before NONE, which
    // is further down in the source.
    EXPECT_EQ(copies[0].member, "a");
    EXPECT_EQ(copies[0].depth, 1);
    EXPECT_EQ(copies[0].outcome, "read");
    EXPECT_EQ(copies[1].member, "B");
    EXPECT_EQ(copies[1].library, "LIB");
    EXPECT_EQ(copies[1].depth, 2);
    // The position is where the COPY statement stands, not where the member begins: B is copied by
    // the second line of a.CPY, and that file is given, not SRC.CBL.
    EXPECT_EQ(r[0].faithful.file_of(copies[1].at), "a.CPY");
    EXPECT_EQ(copies[1].at.line, 2);
    EXPECT_EQ(copies[2].member, "NONE");
    EXPECT_EQ(copies[2].outcome, "missing");
    ASSERT_EQ(r[0].faithful.diagnostics.size(), 1u);
    EXPECT_EQ(r[0].faithful.diagnostics[0].kind, "missing-member");
    // The diagnostic points at the COPY NONE statement, the seventh line of the source.
    EXPECT_EQ(r[0].faithful.diagnostics[0].at.line, 7);

    const vmap::code_base cb = vmap::build_code_base(r);
    // Only members that were read are listed here; NONE goes to the missing list, with the
    // programs that ask for it.
    ASSERT_EQ(cb.members.size(), 2u);
    EXPECT_EQ(cb.members[1].file, "LIB/B.CPY");
    ASSERT_EQ(cb.members[1].users.size(), 1u);
    EXPECT_EQ(cb.members[1].users[0].depth, 2);
    // via names the member through which the program gets this one, and line is counted in that
    // member. For a, copied by the source itself, via is empty.
    EXPECT_EQ(cb.members[1].users[0].via, "a.CPY");
    EXPECT_EQ(cb.members[1].users[0].line, 2);
    EXPECT_EQ(cb.members[0].users[0].via, "");
    ASSERT_EQ(cb.missing.size(), 1u);
    EXPECT_EQ(cb.missing[0].name, "NONE");
    // Programs are given by record index, so 0 is the program P.
    EXPECT_EQ(cb.missing[0].programs, std::vector<int>{0});
}

// Without a PROGRAM-ID the source still gives one record, so its copies are not lost. The name
// stays empty, and present tells that the reading took place.
TEST(faithful_records, a_source_without_a_program_is_one_nameless_record) {
    const auto r = records_of(lines({"           COPY A.", "       01 X PIC X."}), {{"A", "       01 Y PIC X.\n"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].program_name, "");
    EXPECT_TRUE(r[0].faithful.present);
    ASSERT_EQ(r[0].faithful.copies.size(), 1u);
    EXPECT_EQ(r[0].parts.size(), 1u);
}

// The entries of the module tree and the performed-from lists.
TEST(procedure_entries, callers_as_the_tree_reads_them) {
    struct row {
        const char* what;
        // The lines after PROCEDURE DIVISION; the loop below puts the same three header lines
        // before each row.
        std::vector<const char*> procedure;
        // In the order of the calling statements, repeats kept. A performed procedure stands bare,
        // a CALL target in square brackets, with its quotes if it is a literal.
        std::vector<std::string> want;  // caller ">" callee
    };
    // P is the root. Statements before any header and those of the first section or paragraph
    // count as its own, so the second row has P>B twice. In the third row E performs B-1, so
    // PERFORM C inside B-1 gives both B>C and B-1>C, while B-2 is performed by nothing and its
    // PERFORM D gives B>D alone. In the fourth, THRU gives an entry for its first paragraph only,
    // and GO TO gives none.
    const row rows[] = {
        {"first section is the root's",
         {"       A SECTION.", "           PERFORM B.", "       B SECTION.", "           PERFORM C.",
          "       C SECTION.", "           EXIT."},
         {"P>B", "B>C"}},
        {"statements before any header",
         {"           PERFORM B.", "           CALL 'X'.", "       A SECTION.", "           PERFORM B.",
          "       B SECTION.", "           CALL WS-X."},
         {"P>B", "P>['X']", "P>B", "B>[WS-X]"}},
        {"a performed paragraph is a caller too",
         {"       A SECTION.", "           PERFORM B.", "       B SECTION.", "       B-1.", "           PERFORM C.",
          "       B-2.", "           PERFORM D.", "       C SECTION.", "       D SECTION.", "       E SECTION.",
          "           PERFORM B-1."},
         {"P>B", "B>C", "B-1>C", "B>D", "E>B-1"}},
        {"paragraphs without sections",
         {"       P-1.", "           PERFORM P-2 THRU P-3.", "       P-2.", "           PERFORM P-4 5 TIMES.",
          "       P-3.", "           GO TO P-4.", "       P-4.", "           CALL 'Y'."},
         {"P>P-2", "P-2>P-4", "P-4>['Y']"}},
    };
    // Each row is read twice over: procedure_entries gives the caller and callee pairs, and the
    // record's own entry table must have the same number plus the root.
    for (const row& r : rows) {
        std::string text = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       PROCEDURE DIVISION."});
        for (const char* l : r.procedure) text += std::string(l) + "\n";
        const auto records = records_of(text, {});
        ASSERT_EQ(records.size(), 1u) << r.what;
        std::vector<std::string> got;
        for (const vmap::call_entry& e : vmap::procedure_entries(records[0].faithful, "P"))
            got.push_back(e.caller + ">" + e.callee);
        EXPECT_EQ(got, r.want) << r.what;
        // The record's table: the root, then the same entries.
        ASSERT_EQ(records[0].entries.size(), r.want.size() + 1) << r.what;
        EXPECT_EQ(records[0].entries[0].kind, vmap::entry_kind::root);
    }
}

TEST(procedure_entries, performed_from_ranges_and_go_tos) {
    const auto r = records_of(lines({
                                  "       IDENTIFICATION DIVISION.",
                                  "       PROGRAM-ID. P.",
                                  "       PROCEDURE DIVISION.",
                                  "       P-1.",
                                  "           PERFORM P-2 THRU P-3.",
                                  "       P-2.",
                                  "           GO TO P-4.",
                                  "       P-3.",
                                  "           PERFORM P-2 UNTIL X.",
                                  "       P-4.",
                                  "           PERFORM NOWHERE.",
                              }),
                              {});
    ASSERT_EQ(r.size(), 1u);
    std::vector<std::string> got;
    for (const vmap::performed_from& f : vmap::reached_from(r[0].faithful))
        got.push_back(f.procedure + "<" + f.from + ":" + std::to_string(f.at.line) + ":" + f.how +
                      (f.first.empty() ? "" : ":" + f.first + "-" + f.last));
    const std::vector<std::string> want = {
        "P-2<P-1:5:perform:P-2-P-3", "P-2<P-3:9:perform", "P-3<P-1:5:perform:P-2-P-3", "P-4<P-2:7:go-to",
        "NOWHERE<P-4:11:perform",
    };
    EXPECT_EQ(got, want);
}

// reached_from against its plain form, field for field, on programs made
// to hit its cases: names shared by procedures, THRU ranges backwards or
// through unknown names, GO TOs of several or no targets, and a large
// program of random statements.
TEST(procedure_entries, reached_from_as_its_plain_form) {
    struct perform_row {
        const char* first;
        // An empty last means a PERFORM without THRU.
        const char* last;
        const char* from;
    };
    struct go_to_row {
        std::vector<std::string> targets;
        const char* from;
    };
    struct row {
        const char* what;
        std::vector<std::string> procedures;
        std::vector<perform_row> performs;
        std::vector<go_to_row> go_tos;
    };
    // The rows hold no expected result; they only have to make the two functions meet the same
    // hard cases. Among the ranges over A, B, C and D, D THRU B runs backwards, C THRU C holds one
    // procedure, and X is known to none.
    const std::vector<row> rows = {
        {"nothing", {}, {}, {}},
        {"statements without procedures", {}, {{"A", "", ""}, {"A", "B", ""}}, {{{"A", "B"}, ""}}},
        {"ranges",
         {"A", "B", "C", "D"},
         {{"B", "D", "A"}, {"A", "C", "D"}, {"C", "C", "B"}, {"D", "B", "C"}, {"X", "B", "A"}, {"A", "X", "B"}},
         {}},
        {"a name shared by procedures",
         {"S", "P", "S", "Q", "P"},
         {{"P", "", "S"}, {"S", "Q", "P"}, {"P", "S", "Q"}, {"Q", "", ""}},
         {{{"P", "S"}, "Q"}}},
        {"GO TOs",
         {"A", "B", "C"},
         {{"C", "", "A"}},
         {{{"C", "A", "NOWHERE", "B"}, "A"}, {{}, "B"}, {{"NOWHERE"}, ""}, {{"A"}, "C"}}},
    };
    // The size is compared first because the loop indexes both lists by got's size. A failing
    // ASSERT leaves only this lambda, so the rows after it are still checked.
    auto check = [](const vmap::faithful_program& f, const char* what) {
        const std::vector<vmap::performed_from> got = vmap::reached_from(f);
        const std::vector<vmap::performed_from> want = vmap::reached_from_plain(f);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].procedure, want[i].procedure) << what << " " << i;
            EXPECT_EQ(got[i].from, want[i].from) << what << " " << i;
            EXPECT_EQ(got[i].how, want[i].how) << what << " " << i;
            EXPECT_EQ(got[i].first, want[i].first) << what << " " << i;
            EXPECT_EQ(got[i].last, want[i].last) << what << " " << i;
            EXPECT_EQ(got[i].at.file, want[i].at.file) << what << " " << i;
            EXPECT_EQ(got[i].at.line, want[i].at.line) << what << " " << i;
        }
    };
    for (const row& r : rows) {
        vmap::faithful_program f;
        // Only the name is filled in; the other fields stay empty or false.
        for (const std::string& name : r.procedures) f.procedures.push_back({name, "", "", false, false, {}, {}});
        int line = 1;
        // The line number runs on from the PERFORMs into the GO TOs, and the two kinds have
        // different file numbers, so each statement has its own position. An item made from the
        // wrong statement then shows up even if its names agree.
        for (const perform_row& s : r.performs) f.performs.push_back({s.first, s.last, "once", s.from, {0, line++}});
        for (const go_to_row& s : r.go_tos) f.go_tos.push_back({s.targets, false, s.from, {1, line++}});
        check(f, r.what);
    }
    // Random statements over 60 procedures of 40 names, with names of none.
    vmap::faithful_program f;
    // A fixed seed and a simple generator give the same program on each run, so a failure can be
    // repeated.
    unsigned seed = 12345;
    // Gives a number from 0 to n - 1, so n must not be 0. The unsigned product wraps by the rules
    // of the language, and the upper bits are used because the low bits of such a generator repeat
    // after a short cycle.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Draws from P-0 to P-43, while procedures are named P-0 to P-39 only, so the last four names
    // are known to none.
    auto name = [&next]() { return "P-" + std::to_string(next(44)); };
    // With 60 procedures and at most 40 names, at least 20 of them repeat a name already used.
    for (int i = 0; i < 60; ++i) f.procedures.push_back({"P-" + std::to_string(next(40)), "", "", false, false, {}, {}});
    for (int i = 0; i < 300; ++i) {
        if (next(3) == 0) {
            std::vector<std::string> targets;
            // Draws 0 to 3 targets, so a GO TO without a target comes up too.
            for (unsigned k = next(4); k > 0; --k) targets.push_back(name());
            f.go_tos.push_back({targets, false, name(), {0, i}});
        } else {
            // The parts of a braced list are evaluated from left to right, so the draws keep one
            // order with any compiler. About half of the PERFORMs get a THRU.
            f.performs.push_back({name(), next(2) ? name() : "", "once", name(), {0, i}});
        }
    }
    check(f, "random");
}

}  // namespace
