// The scan stopped by a full SECTION table: the document ends with the
// debug line of the description that did not fit, whichever way it came.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "host/text_input.h"
#include "scan/scanner.h"
#include "scan/tables.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/test_stop_run.h"

namespace {

text_input source;  // large block buffer: static

class scanner_stop : public ::testing::Test {
protected:
    char doc_path[64] = "/tmp/vantrel_scan_doc_XXXXXX";
    char src_path[64] = "/tmp/vantrel_scan_src_XXXXXX";

    void SetUp() override {
        reset_settings();
        reset_table_counts();
        reset_tables();
        reset_scanner_run_state();
        int fd = mkstemp(doc_path);
        ASSERT_GE(fd, 0);
        document_stream = fdopen(fd, "wb");
        ASSERT_NE(document_stream, nullptr);
        document_open = 1;
        debug_flag = 1;
    }

    void TearDown() override {
        close_text_input(source);
        std::fclose(document_stream);
        document_stream = nullptr;
        document_open = 0;
        std::remove(doc_path);
        std::remove(src_path);
        reset_settings();
        reset_table_counts();
        reset_tables();
        reset_scanner_run_state();
    }

    // Scans the lines (LF added) and returns the stop's status, -1 if none.
    int scan(const std::string& lines) {
        int fd = mkstemp(src_path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        lseek(fd, 0, SEEK_SET);
        attach_text_input(source, fd);
        int status = -1;
        ::testing::internal::CaptureStderr();
        try {
            scan_source(source);
        } catch (const run_stopped& stop) {
            status = stop.status;
        }
        stopped_with = ::testing::internal::GetCapturedStderr();
        return status;
    }

    std::string document() {
        std::fflush(document_stream);
        std::FILE* f = std::fopen(doc_path, "rb");
        std::string bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(f);
        return bytes;
    }

    std::string stopped_with;
};

void fill_sections() {
    for (int k = 0; k < section_capacity; ++k) add_section("S", "D");
}

TEST_F(scanner_stop, header_description_that_does_not_fit) {
    fill_sections();
    int status = scan("       PROGRAM-ID. P.\n"
                      "       PROCEDURE DIVISION.\n"
                      "       MAIN SECTION.\n"
                      "      * D\n"
                      "       P SECTION.\n"
                      "           PERFORM NEVER.\n");
    EXPECT_EQ(status, 255);
    EXPECT_EQ(stopped_with, "\nOver Pointer ( SECTION TABLE OVER ):");
    std::string want = "\r\n PROCEDURE-DIVISION\r\n"
                       "?COMMENT=========>P,D\r\n"
                       "?SECTION=========>P\r\n"
                       "?SECTION_TABLE(500)==>P,D\r\n";
    EXPECT_EQ(document(), want) << escaped(document());
    EXPECT_EQ(section_count, 500);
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
    EXPECT_EQ(stopped_with, "\nOver Pointer ( SECTION TABLE OVER ):");
    std::string want = "\r\n PROCEDURE-DIVISION\r\n"
                       "?SECTION=========>P\r\n"
                       "?COMMENT=========>P,G D\r\n"
                       "?SECTION-TABLE(500)==>P,G D\r\n";
    EXPECT_EQ(document(), want) << escaped(document());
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
    EXPECT_EQ(stopped_with, "\nOver Pointer ( PERFORM TABLE OVER ):");
    std::string doc = document();
    const std::string last = "?PERFORM===(899)==>P,Q899\r\n?PERFORM===(900)==>P,Q7\r\n";
    ASSERT_GE(doc.size(), last.size());
    EXPECT_EQ(doc.substr(doc.size() - last.size()), last) << escaped(doc.substr(doc.size() - 80));
    EXPECT_EQ(perform_count, 900);
}

}  // namespace
