// The scan stopped by a full SECTION table: the document ends with the
// debug line of the description that did not fit, whichever way it came.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/text_input.h"
#include "scan/scanner.h"
#include "scan/tables.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/run_pieces.h"

namespace {

class scanner_stop : public ::testing::Test {
protected:
    run_pieces run{true};
    std::unique_ptr<text_input> source{new text_input};
    char src_path[64] = "/tmp/vantrel_scan_src_XXXXXX";

    void TearDown() override {
        close_text_input(*source);
        std::remove(src_path);
    }

    // Scans the lines and returns the stop's status, -1 if none; the table
    // it names goes to stopped_table, its messages to stopped_with.
    int scan(const std::string& lines) {
        int fd = mkstemp(src_path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        lseek(fd, 0, SEEK_SET);
        attach_text_input(*source, fd);
        int status = -1;
        try {
            scanner s = run.make_scanner();
            scan_source(s, *source);
        } catch (const run_stopped& stop) {
            status = stop.status;
            stopped_table = stop.table;
        }
        stopped_with = run.console.errors();
        return status;
    }

    void fill_sections() {
        for (int k = 0; k < section_capacity; ++k) add_section(*run.tables, "S", "D");
    }

    std::string stopped_with;
    full_table stopped_table = full_table::none;
};

TEST_F(scanner_stop, header_description_that_does_not_fit) {
    fill_sections();
    int status = scan("       PROGRAM-ID. P.\n"
                      "       PROCEDURE DIVISION.\n"
                      "       MAIN SECTION.\n"
                      "      * D\n"
                      "       P SECTION.\n"
                      "           PERFORM NEVER.\n");
    EXPECT_EQ(status, 255);
    EXPECT_EQ(stopped_table, full_table::section);
    EXPECT_EQ(stopped_with, "\nOver Pointer ( SECTION TABLE OVER ):");
    std::string want = "\r\n PROCEDURE-DIVISION\r\n"
                       "?COMMENT=========>P,D\r\n"
                       "?SECTION=========>P\r\n"
                       "?SECTION_TABLE(500)==>P,D\r\n";
    EXPECT_EQ(run.document_bytes(), want) << escaped(run.document_bytes());
    EXPECT_EQ(run.tables->section_count, 500);
}

TEST_F(scanner_stop, g_description_that_does_not_fit) {
    fill_sections();
    int status = scan("       PROGRAM-ID. P.\n"
                      "       PROCEDURE DIVISION.\n"
                      "       MAIN SECTION.\n"
                      "       P SECTION.\n"
                      "      *G D\n"
                      "           PERFORM NEVER.\n");
    EXPECT_EQ(status, 255);
    EXPECT_EQ(stopped_table, full_table::section);
    EXPECT_EQ(stopped_with, "\nOver Pointer ( SECTION TABLE OVER ):");
    std::string want = "\r\n PROCEDURE-DIVISION\r\n"
                       "?SECTION=========>P\r\n"
                       "?COMMENT=========>P,G D\r\n"
                       "?SECTION-TABLE(500)==>P,G D\r\n";
    EXPECT_EQ(run.document_bytes(), want) << escaped(run.document_bytes());
}

// A PERFORM that finds the table full: its debug line is written first.
TEST_F(scanner_stop, perform_that_does_not_fit) {
    std::string lines = "       PROGRAM-ID. P.\n       PROCEDURE DIVISION.\n";
    char statement[64];
    for (int n = 1; n <= 899; ++n) {
        std::snprintf(statement, sizeof statement, "           PERFORM Q%d.\n", n);
        lines += statement;
    }
    lines += "           PERFORM Q7.\n           PERFORM NEVER.\n";
    int status = scan(lines);
    EXPECT_EQ(status, 255);
    EXPECT_EQ(stopped_table, full_table::perform);
    EXPECT_EQ(stopped_with, "\nOver Pointer ( PERFORM TABLE OVER ):");
    std::string doc = run.document_bytes();
    const std::string last = "?PERFORM===(899)==>P,Q899\r\n?PERFORM===(900)==>P,Q7\r\n";
    ASSERT_GE(doc.size(), last.size());
    EXPECT_EQ(doc.substr(doc.size() - last.size()), last) << escaped(doc.substr(doc.size() - 80));
    EXPECT_EQ(run.tables->perform_count, 900);
}

// The model holds what the scan met: the parts with their resolution, the
// data sections, the program name.
TEST_F(scanner_stop, the_model_holds_parts_and_data_sections) {
    char lib[] = "/tmp/vantrel_scan_lib_XXXXXX";
    ASSERT_NE(mkdtemp(lib), nullptr);
    const std::string lib_dir = std::string(lib) + "/";
    const std::string member = lib_dir + "TOKUI.CPY";
    FILE* f = std::fopen(member.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("      * CUSTOMER RECORD\n", f);
    std::fclose(f);
    run.set.copy_dirs[0] = lib_dir.c_str();
    int status = scan("       PROGRAM-ID. P.\n"
                      "       ENVIRONMENT DIVISION.\n"
                      "           COPY TOKUI.\n"
                      "           COPY 'NONE'.\n"
                      "       DATA DIVISION.\n"
                      "       WORKING-STORAGE SECTION.\n"
                      "       LINKAGE SECTION.\n");
    std::remove(member.c_str());
    rmdir(lib);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(stopped_table, full_table::none);
    const program_model& m = *run.model;
    EXPECT_STREQ(m.program_name, "P");
    ASSERT_EQ(m.part_count, 2);
    EXPECT_STREQ(part_text(m, m.parts[0].member_at), "TOKUI");
    EXPECT_TRUE(m.parts[0].found);
    EXPECT_EQ(std::string(part_text(m, m.parts[0].file_at)), member);
    EXPECT_STREQ(part_text(m, m.parts[0].title_at), "[CUSTOMER RECORD]");
    EXPECT_STREQ(part_text(m, m.parts[1].member_at), "'NONE'");
    EXPECT_FALSE(m.parts[1].found);
    EXPECT_EQ(m.parts[1].error, ENOENT);
    EXPECT_STREQ(part_text(m, m.parts[1].title_at), "");
    ASSERT_EQ(m.data_section_count, 2);
    EXPECT_STREQ(m.data_sections[0], "WORKING-STORAGE");
    EXPECT_STREQ(m.data_sections[1], "LINKAGE");
    EXPECT_NE(stopped_with.find("NONE"), std::string::npos) << stopped_with;
}

// Several copy libraries are searched in the order given, with the kept
// lookups and without: the first library holding a member gives it; a
// member in none is reported under the last library searched.
TEST(copy_libraries, searched_in_order) {
    char top[] = "/tmp/vantrel_scan_libs_XXXXXX";
    ASSERT_NE(mkdtemp(top), nullptr);
    const std::string lib1 = std::string(top) + "/ONE/";
    const std::string lib2 = std::string(top) + "/TWO/";
    ASSERT_EQ(mkdir(lib1.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(lib2.c_str(), 0700), 0);
    auto member = [](const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    member(lib1 + "BOTH.CPY", "      * IN ONE\n");
    member(lib2 + "BOTH.CPY", "      * IN TWO\n");
    member(lib2 + "second.cbl", "      * ONLY IN TWO\n");
    const std::string source = std::string(top) + "/P.CBL";
    member(source, "       PROGRAM-ID. P.\n"
                   "           COPY BOTH.\n"
                   "           COPY SECOND.\n"
                   "           COPY NOWHERE.\n"
                   "           COPY BOTH.\n");
    for (bool keep : {true, false}) {
        run_pieces run;
        run.set.keep_lookups = keep;
        run.set.copy_dirs[0] = lib1.c_str();
        run.set.copy_dirs[1] = lib2.c_str();
        run.set.copy_dir_count = 2;
        std::unique_ptr<text_input> in{new text_input};
        ASSERT_TRUE(open_text_input(*in, source.c_str()));
        scanner s = run.make_scanner();
        scan_source(s, *in);
        const std::string messages = run.console.errors();
        close_text_input(*in);
        const program_model& m = *run.model;
        ASSERT_EQ(m.part_count, 4) << keep;
        EXPECT_EQ(std::string(part_text(m, m.parts[0].file_at)), lib1 + "BOTH.CPY") << keep;
        EXPECT_STREQ(part_text(m, m.parts[0].title_at), "[IN ONE]") << keep;
        EXPECT_EQ(std::string(part_text(m, m.parts[1].file_at)), lib2 + "second.cbl") << keep;  // case-blind, ".CBL"
        EXPECT_STREQ(part_text(m, m.parts[1].title_at), "[ONLY IN TWO]") << keep;
        EXPECT_FALSE(m.parts[2].found) << keep;
        EXPECT_EQ(m.parts[2].error, ENOENT) << keep;
        EXPECT_EQ(std::string(part_text(m, m.parts[3].file_at)), lib1 + "BOTH.CPY") << keep;
        EXPECT_NE(messages.find(lib2 + "NOWHERE"), std::string::npos) << messages;
        EXPECT_EQ(messages.find(lib1 + "NOWHERE"), std::string::npos) << messages;
    }
    std::filesystem::remove_all(top);
}

}  // namespace
