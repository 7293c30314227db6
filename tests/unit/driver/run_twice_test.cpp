// Running the program twice in one process: each run makes new state, so
// the second run gives the same console output and documents as the first,
// also where a run carries state from one source to the next (a source
// without a PROCEDURE DIVISION header is dumped with an emptied root entry
// only while no report has been written) and after a run that was stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/console_capture.h"

namespace {

struct run_result {
    int status;
    std::string console;
    std::string document;
};

std::string file_bytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(f);
    }
    return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

run_result run(std::vector<std::string> args, const std::string& document) {
    args.insert(args.begin(), "vantrel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::remove(document.c_str());
    run_result r{0, "", ""};
    console_capture console;
    r.status = vantrel_main(static_cast<int>(args.size()), argv.data(), console.sink);
    r.console = console.output();
    r.document = file_bytes(document);
    return r;
}

TEST(run_program, a_second_run_makes_new_state) {
    char dir_template[] = "/tmp/vantrel_run_twice_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    write_file(dir + "/HDRLESS.CBL", "       IDENTIFICATION DIVISION.\r\n       PROGRAM-ID. HDRLESS.\r\n");
    write_file(dir + "/P.CBL",
               "       PROGRAM-ID. P.\r\n       PROCEDURE DIVISION.\r\n       MAIN SECTION.\r\n"
               "      * FIRST\r\n       A SECTION.\r\n      *G OPEN\r\n           PERFORM B.\r\n");
    const std::string all = dir + "/ALL.TXT";
    const std::vector<std::string> args = {"-M", "-O" + all, dir + "/HDRLESS.CBL", dir + "/P.CBL"};

    const run_result first = run(args, all);
    EXPECT_EQ(first.status, 0);
    // The first source of a run: entry 0, emptied, is dumped as the root.
    EXPECT_NE(first.document.find("?***(  0)**'',''"), std::string::npos) << escaped(first.document);

    // A run stopped after a source (STOP.CBL does not exist) leaves nothing
    // behind either.
    const run_result stopped = run({"-O" + all, dir + "/P.CBL", dir + "/STOP.CBL"}, all);
    EXPECT_EQ(stopped.status, 8);

    const run_result second = run(args, all);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.console, first.console);
    EXPECT_EQ(second.document, first.document) << escaped(second.document);

    for (const char* name : {"/HDRLESS.CBL", "/P.CBL", "/ALL.TXT"}) std::remove((dir + name).c_str());
    rmdir(dir.c_str());
}

}  // namespace
