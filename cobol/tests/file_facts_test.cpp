/*
 * Checks which files a COBOL program declares and which statements use them, by reading short
 * fixed-format sources and comparing the facts as one line of text. A source goes through read(),
 * and files_of() and problems_text() turn the result into strings such as "input:IN-FILE@17",
 * where the number is the source line. The table test puts its statements behind a shared 16-line
 * program head, so its expected line numbers depend on that head's length.
 */
#include <gtest/gtest.h>

#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tests/uses_text.h"

namespace {

using cobol_test::lines;

// The lookup has no members, so a COPY in the text would find nothing. It is declared before the
// run that uses it and so outlives it.
cobol::source_facts read(const std::string& text) {
    cobol_test::table_lookup members({});
    cobol::reading_run run(members, {}, {});
    return cobol::read_source(run, "SRC.CBL", text);
}

// Lines 1-5 headers, 6-7 two SELECTs, 8 DATA DIVISION, 9 FILE SECTION,
// 10-13 the FDs and records, 14 WORKING-STORAGE, 15 an item, 16 PROCEDURE
// DIVISION; the code from line 17.
std::string with_files(std::initializer_list<const char*> code) {
    std::string out = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       ENVIRONMENT DIVISION.",
                             "       INPUT-OUTPUT SECTION.", "       FILE-CONTROL.",
                             "           SELECT IN-FILE ASSIGN TO INDD ORGANIZATION IS INDEXED.",
                             "           SELECT OPTIONAL OUT-FILE ASSIGN \"out.dat\".", "       DATA DIVISION.",
                             "       FILE SECTION.", "       FD  IN-FILE.  01  IN-REC PIC X.",
                             "       01  IN-REC2 PIC X(2).", "       FD  OUT-FILE RECORDING MODE F.",
                             "       01  OUT-REC PIC X.", "       WORKING-STORAGE SECTION.", "       01  WS-REC PIC X.",
                             "       PROCEDURE DIVISION."});
    for (const char* l : code) out += std::string(l) + "\n";
    return out;
}

TEST(file_facts, files_their_records_and_their_uses) {
    struct row {
        std::string text;
        const char* files;
        const char* problems;
    };
    const char* declared = "IN-FILE=INDD@6/fd@10,IN-REC,IN-REC2 OUT-FILE='out.dat'@7/fd@12,OUT-REC";
    // An open mode holds for the files after it until the next mode, even across lines. Names keep
    // the spelling of the use, so in-rec2 still leads to IN-FILE. CLOSE adds no entry.
    const row rows[] = {
        {with_files({"           OPEN INPUT IN-FILE OUTPUT OUT-FILE", "           OPEN I-O IN-FILE",
                     "                EXTEND OUT-FILE."}),
         "input:IN-FILE@17 output:OUT-FILE@17 i-o:IN-FILE@18 extend:OUT-FILE@19", ""},
        {with_files({"           OPEN INPUT IN-FILE WITH NO REWIND OUT-FILE REVERSED", "           CLOSE IN-FILE."}),
         "input:IN-FILE@17 input:OUT-FILE@17", ""},
        // READ ends the OPEN's list of files, but in SHARING WITH READ ONLY.
        {with_files({"           OPEN INPUT IN-FILE READ IN-FILE", "           OPEN I-O OUT-FILE read in-file."}),
         "input:IN-FILE@17 read:IN-FILE@17 i-o:OUT-FILE@18 read:in-file@18", ""},
        {with_files({"           OPEN INPUT IN-FILE SHARING WITH READ ONLY OUT-FILE."}),
         "input:IN-FILE@17 input:OUT-FILE@17", ""},
        // WRITE and REWRITE name a record: its FD's file.
        {with_files({"           READ IN-FILE NEXT RECORD AT END CONTINUE END-READ", "           WRITE OUT-REC",
                     "           REWRITE in-rec2", "           DELETE IN-FILE RECORD."}),
         "read:IN-FILE@17 write:OUT-FILE(OUT-REC)@18 rewrite:IN-FILE(in-rec2)@19 delete:IN-FILE@20", ""},
        // A record no FD has.
        {with_files({"           WRITE WS-REC."}), "write:(WS-REC)@17", "unknown-record@17:WS-REC"},
    };
    for (const row& r : rows) {
        const auto f = read(r.text);
        // Stops the test here on a mismatch, because programs[0] is indexed next.
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        EXPECT_EQ(cobol_test::files_of(f.programs[0]), std::string(declared) + " " + r.files) << r.text;
        EXPECT_EQ(cobol_test::problems_text(f), r.problems) << r.text;
    }
}

TEST(file_facts, an_fd_without_a_select_has_no_file) {
    const auto f = read(lines({"       PROGRAM-ID. P.", "       DATA DIVISION.", "       FILE SECTION.",
                               "       FD  LOST.", "       01  LOST-REC PIC X.", "       PROCEDURE DIVISION.",
                               "           WRITE LOST-REC."}));
    ASSERT_EQ(f.programs.size(), 1u);
    // With no declared file the text starts with the separating space, and nothing stands before
    // the record's parenthesis.
    EXPECT_EQ(cobol_test::files_of(f.programs[0]), " write:(LOST-REC)@7");
    EXPECT_EQ(cobol_test::problems_text(f), "unknown-record@7:LOST-REC");
}

}  // namespace
