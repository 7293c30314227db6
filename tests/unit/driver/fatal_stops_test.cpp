// Every way the run ends early comes back out of vantrel_main as its exit
// status, with the state released and the console bytes on the sink it was
// given; a discarding console takes them all and changes nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stops.h"
#include "common/texts.h"
#include "driver/run.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/console_capture.h"

namespace {

// What one run left behind. Both texts stay empty when the caller of run_with passed its own
// console.
struct ended_run {
    int status;
    std::string output;
    std::string errors;
};

// Runs the whole program in this process. Without a console the run writes to a capture made for
// this call; with one, the capture stays unused. args is taken by value because the program name
// is inserted and the strings are handed over as writable.
ended_run run_with(std::vector<std::string> args, const console_sink* console = nullptr) {
    args.insert(args.begin(), "vantrel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    console_capture capture;
    const int status =
        vantrel_main(static_cast<int>(args.size()), argv.data(), console != nullptr ? *console : capture.sink);
    // The texts are copied out here, while capture still exists; its destructor closes the streams
    // and frees their buffers.
    return {status, capture.output(), capture.errors()};
}

// Binary mode keeps the CR LF pairs as given. A failed ASSERT leaves only this function, so the
// caller runs on; it also requires the function to return void.
void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Gives each test a new directory with four sources: one that finishes, one with a missing copy
// member, and one for each table that overflows it. Documents written below dir disappear with it
// in TearDown.
class fatal_stops : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array, and dir can take
        // the name only after the call.
        char dir_template[] = "/tmp/vantrel_fatal_stops_XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir = dir_template;
        write_file(dir + "/OK.CBL", "       PROGRAM-ID. OK.\r\n       PROCEDURE DIVISION.\r\n       MAIN SECTION.\r\n");
        write_file(dir + "/COPY.CBL", "       PROGRAM-ID. C.\r\n           COPY NOWHERE.\r\n");
        std::string many = "       PROGRAM-ID. BIG.\r\n       PROCEDURE DIVISION.\r\n       MAIN SECTION.\r\n";
        // The callees P0 to P899 all differ, so none is dropped as a repeated pair. Together with
        // the root in entry 0 they ask for 901 entries, one more than perform_capacity.
        for (int i = 0; i < perform_capacity; ++i) many += "           PERFORM P" + std::to_string(i) + ".\r\n";
        write_file(dir + "/PERFORMS.CBL", many);
        std::string sections = "       PROGRAM-ID. SECS.\r\n       PROCEDURE DIVISION.\r\n";
        // Runs from 0 to 501, which makes 502 sections. Less the first, 501 descriptions remain
        // for a section_capacity of 500. Each section needs its comment line, since the table
        // records descriptions, not bare sections.
        for (int i = 0; i <= section_capacity + 1; ++i)  // the first belongs to the program
            sections += "      * D\r\n       S" + std::to_string(i) + " SECTION.\r\n";
        write_file(dir + "/SECTIONS.CBL", sections);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(fatal_stops, each_path_returns_its_status) {
    // The table is built inside the test because its paths need dir, which SetUp fills in.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;  // a piece of standard error or output, "" when none is looked for
    } cases[] = {
        {"a finished run", {"-O" + dir + "/ALL.TXT", dir + "/OK.CBL"}, status_ok, ""},
        {"a bad option", {"-Z", dir + "/OK.CBL"}, status_usage, "Undefine option -Z"},
        {"a help request", {"-?"}, status_usage, ""},
        {"a source that does not open", {"-O" + dir + "/ALL.TXT", dir + "/NONE.CBL"}, status_open_failed,
         "NONE.CBL: No such file or directory"},
        {"a document that does not open", {"-O" + dir + "/NO/ALL.TXT", dir + "/OK.CBL"}, status_open_failed, ""},
        {"a document that cannot be written", {"-O/dev/full", dir + "/OK.CBL"}, status_write_failed,
         "/dev/full: No space left on device"},
        {"a missing member under -!", {"-!", "-C" + dir + "/", "-O" + dir + "/ALL.TXT", dir + "/COPY.CBL"},
         status_copy_missing, "NOWHERE: No such file or directory"},
        {"a full PERFORM table", {"-O" + dir + "/ALL.TXT", dir + "/PERFORMS.CBL"}, status_table_full,
         "( PERFORM TABLE OVER )"},
        {"a full SECTION table", {"-O" + dir + "/ALL.TXT", dir + "/SECTIONS.CBL"}, status_table_full,
         "( SECTION TABLE OVER )"},
    };
    for (const auto& c : cases) {
        const ended_run r = run_with(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        // rfind from position 0 can match only at the start, so this asks that the output begin
        // with the banner, even for a run that ends on a bad option.
        EXPECT_EQ(r.output.rfind(TEXT_BANNER, 0), 0u) << c.what;
        // The streams are joined because a row does not say which one carries its message. An
        // empty message is found at position 0, so those rows check nothing here.
        const std::string shown = r.output + r.errors;
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << "\n" << escaped(shown);
        // Discarded, the run ends the same way and the process's own
        // streams get nothing.
        const console_sink discard{};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_with(c.args, &discard).status, c.status) << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
    }
}

// The output stream is flushed before a message is written, so that both
// in one file keep their order: the progress line stands before the stop.
TEST_F(fatal_stops, a_message_follows_the_output_before_it) {
    const std::string both = dir + "/BOTH.LOG";
    std::FILE* f = std::fopen(both.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Full buffering with 64 KB keeps short texts in memory until something flushes them. setvbuf
    // has to come before the first write to the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    // Output and errors share one stream, so it is closed once, after the run, and that close also
    // hands over whatever is still buffered before the file is read back.
    console_sink console{f, f};
    std::vector<std::string> args = {"vantrel", "-O" + dir + "/ALL.TXT", dir + "/SECTIONS.CBL"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    EXPECT_EQ(vantrel_main(static_cast<int>(args.size()), argv.data(), console), status_table_full);
    std::fclose(f);
    std::string bytes;
    if (std::FILE* in = std::fopen(both.c_str(), "rb")) {
        // ch is an int so that a byte FF is not mistaken for EOF.
        for (int ch; (ch = std::fgetc(in)) != EOF;) bytes += static_cast<char>(ch);
        std::fclose(in);
    }
    const size_t progress = bytes.find("SECTIONS.CBL");
    const size_t stop = bytes.find("( SECTION TABLE OVER )");
    ASSERT_NE(progress, std::string::npos) << escaped(bytes);
    // Both finds must succeed before they are compared: npos is the largest size_t, so a missing
    // stop message would otherwise pass as standing after the progress line.
    ASSERT_NE(stop, std::string::npos) << escaped(bytes);
    EXPECT_LT(progress, stop);
}

// A discarding console writes nowhere, the process's streams included; a
// capturing one gets the bytes in order.
TEST(console_sink, discards_or_forwards) {
    const console_sink discard{};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    console_text(discard, "text");
    console_format(discard, "%s %d", "format", 1);
    console_error(discard, "%s", "message");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    console_capture capture;
    console_text(capture.sink, "A");
    console_format(capture.sink, "%s%d", "B", 2);
    // Set by hand to show that console_error leaves errno as it was, although it flushes one
    // stream and writes to another.
    errno = ENOENT;
    console_error(capture.sink, "%s", "E");
    EXPECT_EQ(errno, ENOENT) << "errno is kept";
    // Reads the field directly, because capture.output() would flush the stream itself and hide a
    // missing flush. A memory stream updates its size only on a flush or close; "A" and "B2" make
    // 3 bytes.
    EXPECT_EQ(capture.output_size, 3u) << "the output is flushed before a message";
    EXPECT_EQ(capture.output(), "AB2");
    EXPECT_EQ(capture.errors(), "E");
}

}  // namespace
