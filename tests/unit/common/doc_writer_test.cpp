// The document writer: what reaches the file, what is counted, and the stop
// on a failed write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/doc_writer.h"
#include "common/stops.h"
#include "common/texts.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/console_capture.h"

namespace {

// Each test writes into a fresh temporary document and reads its bytes back.
class doc_writer_test : public ::testing::Test {
protected:
    char name[64] = "/tmp/vantrel_doc_writer_XXXXXX";
    document doc;
    console_capture console;

    void SetUp() override {
        doc.console = &console.sink;
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        doc.document_stream = fdopen(fd, "wb");
        ASSERT_NE(doc.document_stream, nullptr);
        doc.document_open = true;
        doc.doc_line_count = 0;
    }

    void TearDown() override {
        if (doc.document_stream != nullptr) std::fclose(doc.document_stream);
        doc.document_stream = nullptr;
        doc.document_open = false;
        std::remove(name);
    }

    std::string document_bytes() {
        std::fflush(doc.document_stream);
        std::FILE* f = std::fopen(name, "rb");
        std::string bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes += static_cast<char>(c);
        std::fclose(f);
        return bytes;
    }

    void write(const std::string& text) {
        ASSERT_LT(text.size(), sizeof doc.doc_text);
        std::memcpy(doc.doc_text, text.c_str(), text.size() + 1);
        write_doc_line(doc);
    }
};

struct writer_case {
    const char* what;
    int debug;
    std::string text;
    std::string bytes;  // what reaches the file
    int counted;
};

TEST_F(doc_writer_test, writes_counts_and_holds_back) {
    const writer_case cases[] = {
        {"a line", 0, "@TITLE=A.CBL\n", "@TITLE=A.CBL\r\n", 1},
        {"a debug line without -M leaves no trace", 0, "?SECTION=========>MAIN\n", "", 0},
        {"any text beginning with ? is held back", 0, "?verbatim comment\n", "", 0},
        {"a debug line with -M", 1, "?SECTION=========>MAIN\n", "?SECTION=========>MAIN\r\n", 1},
        {"a debug piece without LF with -M", 1, "?X", "?X", 0},
        {"a piece without LF is written, not counted", 0, " ", " ", 0},
        {"a name alone", 0, "MAIN-SECTION", "MAIN-SECTION", 0},
        {"several line feeds count once", 0,
         "\n\n--<< \x95\x94\x95i\x95\\ >>----------------------------------------\n",
         "\r\n\r\n--<< \x95\x94\x95i\x95\\ >>----------------------------------------\r\n", 1},
        {"format directives are plain text", 0, "%d%s%n%%\n", "%d%s%n%%\r\n", 1},
        {"an empty text", 0, "", "", 0},
        {"an empty text with -M", 1, "", "", 0},
        {"a CR already there stays before the added one", 0, "A\r\n", "A\r\r\n", 1},
        {"a ? later in the text is no debug line", 0, "A?\n", "A?\r\n", 1},
    };
    for (const writer_case& c : cases) {
        std::string before = document_bytes();
        int count_before = doc.doc_line_count;
        doc.debug_lines = c.debug != 0;
        write(c.text);
        std::string added = document_bytes().substr(before.size());
        EXPECT_EQ(added, c.bytes) << c.what << ": wrote " << escaped(added);
        EXPECT_EQ(doc.doc_line_count - count_before, c.counted) << c.what;
    }
}

TEST_F(doc_writer_test, formatted_texts_are_written_whole) {
    write_doc_format(doc, "@TITLE=%s\n", "%s%d");
    write_doc_format(doc, "%s", "?held back");
    doc.debug_lines = true;
    write_doc_format(doc, "?%s\n", "shown");
    // The longest title: a source name of 4095 bytes.
    std::string long_name(4095, 'N');
    write_doc_format(doc, "@TITLE=%s\n", long_name.c_str());
    std::string expected = "@TITLE=%s%d\r\n?shown\r\n@TITLE=" + long_name + "\r\n";
    EXPECT_EQ(document_bytes(), expected);
    EXPECT_EQ(doc.doc_line_count, 3);
}

TEST_F(doc_writer_test, a_held_back_line_is_not_tested_but_the_next_write_is) {
    std::fclose(doc.document_stream);
    doc.document_stream = std::fopen("/dev/full", "wb");
    ASSERT_NE(doc.document_stream, nullptr);
    std::setvbuf(doc.document_stream, nullptr, _IONBF, 0);  // every write reaches the device
    std::strcpy(doc.doc_name, "/dev/full");
    write("?debug\n");  // held back: no write, no test
    int status = -1;
    try {
        write("A\n");
    } catch (const run_stopped& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, status_write_failed);
    // The message and the reason go to the document's console.
    EXPECT_EQ(console.errors(), TEXT_DOCUMENT_LABEL "(WRITE):/dev/full: No space left on device\n")
        << escaped(console.errors());
}

TEST_F(doc_writer_test, a_buffered_failure_stops_at_the_write_that_hands_data_over) {
    std::fclose(doc.document_stream);
    doc.document_stream = std::fopen("/dev/full", "wb");
    ASSERT_NE(doc.document_stream, nullptr);
    static char buffer[4096];
    std::setvbuf(doc.document_stream, buffer, _IOFBF, sizeof buffer);
    std::strcpy(doc.doc_name, "/dev/full");
    int status = -1;
    size_t written = 0;
    try {
        for (int i = 0; i < 1000; ++i) {
            write("0123456789012345678901234567890123456789\n");
            written += 42;
        }
    } catch (const run_stopped& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, status_write_failed);
    EXPECT_GE(written, sizeof buffer - 42);  // not before the buffer was full
    EXPECT_LE(written, sizeof buffer);       // and at the first write that overflowed it
}

// A sink counts what a document would count.
TEST(document_sink, counts_lines_as_a_document_does) {
    for (bool debug : {false, true}) {
        document doc;
        doc.debug_lines = debug;
        ASSERT_TRUE(open_document_sink(doc));
        EXPECT_TRUE(doc.document_open);
        write_doc_text(doc, "TITLE\n");
        write_doc_text(doc, "?DEBUG\n");  // held back without -M, not counted
        write_doc_bytes(doc, "NO LINE FEED", 12);
        write_doc_format(doc, "%s\n\n\n", "ONE TEXT");  // one text counts once
        EXPECT_EQ(doc.doc_line_count, debug ? 3 : 2) << debug;
        EXPECT_TRUE(close_document_stream(doc));
    }
}

// A document in memory holds the bytes a file would: CR LF line ends, no
// debug lines without -M, cut at its limit with every byte counted, and
// taken whole past the first room and the stream's buffer.
TEST(document_memory, keeps_the_bytes_a_file_would_up_to_its_limit) {
    const std::string big(200 * 1024, 'X');  // past 16 KB of first room and 64 KB of buffer
    const std::string small_doc = "TITLE\r\nNO LINE FEEDONE TEXT\r\n\r\n\r\n";
    struct memory_case {
        size_t limit;
        bool big;
        size_t kept;  // of the whole document's bytes
    };
    const memory_case cases[] = {
        {1024, false, small_doc.size()},
        {small_doc.size(), false, small_doc.size()},
        {10, false, 10},
        {0, false, 0},
        {1024 * 1024, true, small_doc.size() + big.size()},
        {100 * 1024 + 3, true, 100 * 1024 + 3},
    };
    for (const memory_case& c : cases) {
        document doc;
        document_memory memory;
        memory.limit = c.limit;
        ASSERT_TRUE(open_document_memory(doc, memory));
        // A first document, emptied: the second starts at the first byte.
        write_doc_text(doc, "FIRST DOCUMENT\n");
        ASSERT_TRUE(flush_document_memory(doc));
        clear_document_memory(memory);
        doc.doc_line_count = 0;
        write_doc_text(doc, "TITLE\n");
        write_doc_text(doc, "?DEBUG\n");
        write_doc_bytes(doc, "NO LINE FEED", 12);
        write_doc_format(doc, "%s\n\n\n", "ONE TEXT");
        if (c.big) write_doc_bytes(doc, big.data(), big.size());
        ASSERT_TRUE(flush_document_memory(doc));
        const std::string whole = small_doc + (c.big ? big : "");
        EXPECT_EQ(memory.written, whole.size()) << c.limit;
        ASSERT_EQ(memory.kept, c.kept) << c.limit;
        EXPECT_LE(memory.room, c.limit) << c.limit;
        EXPECT_EQ(std::string(memory.bytes ? memory.bytes : "", memory.kept), whole.substr(0, c.kept)) << c.limit;
        EXPECT_EQ(doc.doc_line_count, 2) << c.limit;
        EXPECT_TRUE(close_document_stream(doc));
        release_document_memory(memory);
        EXPECT_EQ(memory.bytes, nullptr);
    }
}

}  // namespace
