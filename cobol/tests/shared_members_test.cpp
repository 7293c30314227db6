// One member cache for several threads: each member is asked for, read and
// tokenized once per run whichever thread comes first, and every source
// reads as it does in a run of its own, whatever the schedule.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

using cobol_test::lines;

// The table lookup, safe to ask from several threads.
class locked_lookup : public cobol::member_lookup {
public:
    explicit locked_lookup(std::map<std::string, std::string> members) : table(std::move(members)) {}
    cobol::member_text find(const cobol::member_request& request) override {
        std::lock_guard<std::mutex> hold(lock);
        return table.find(request);
    }
    std::mutex lock;
    cobol_test::table_lookup table;
};

const std::map<std::string, std::string> members = {
    {"WORK", lines({"      * THE WORK AREA", "       01  W-A PIC X.", "           COPY NESTED."})},
    {"NESTED", lines({"       01  W-B PIC X."})},
    // An unknown indicator: a diagnostic of reading the member's text.
    {"ODD", lines({"      * ODD STEPS", "       ODD-STEP.", "      X    BAD LINE", "           CALL \"SUB\"."})},
    {"lib/WORK", lines({"       01  L-A PIC X."})},
};

// Source k of n: most copy WORK and ODD (ODD twice in some, so that its
// diagnostic is given once per source), some WORK OF lib, some a member
// that is not there.
std::string source(int k) {
    std::string text = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. P" + std::to_string(k) + ".\n";
    text += lines({"       DATA DIVISION.", "       WORKING-STORAGE SECTION."});
    text += k % 3 == 0 ? "           COPY WORK OF lib.\n" : "           COPY WORK.\n";
    if (k % 5 == 0) text += "           COPY GONE.\n";
    text += lines({"       PROCEDURE DIVISION.", "       MAIN.", "           PERFORM ODD-STEP."});
    if (k % 2 == 0) text += "           COPY ODD.\n";
    text += "           COPY ODD.\n";
    return text;
}

std::string name(int k) { return "P" + std::to_string(k) + ".CBL"; }

TEST(shared_members, threads_read_each_member_once_and_every_source_as_alone) {
    const int sources = 64;
    std::vector<std::string> alone(sources);
    for (int k = 0; k < sources; ++k) {
        cobol_test::table_lookup fresh(members);
        cobol::reading_run run(fresh, {}, {});
        alone[static_cast<size_t>(k)] = cobol_test::shown(cobol::read_source(run, name(k), source(k)), run);
    }
    // Each source's reading, once with members read by no thread before it.
    ASSERT_NE(alone[0].find("diagnostic unknown-indicator ODD.CPY:3 X"), std::string::npos) << alone[0];
    ASSERT_EQ(alone[0].find("unknown-indicator"), alone[0].rfind("unknown-indicator")) << alone[0];

    for (int round = 0; round < 4; ++round) {
        locked_lookup lookup(members);
        cobol::member_cache shared(lookup, {}, {});
        const int threads = 8;
        std::vector<std::string> got(sources);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                cobol::reading_run run(shared);
                for (int k = t; k < sources; k += threads)
                    got[static_cast<size_t>(k)] = cobol_test::shown(cobol::read_source(run, name(k), source(k)), run);
            });
        }
        for (std::thread& t : pool) t.join();
        for (int k = 0; k < sources; ++k) EXPECT_EQ(got[static_cast<size_t>(k)], alone[static_cast<size_t>(k)]) << name(k);
        // WORK, NESTED, ODD, WORK OF lib, GONE: each asked for once.
        for (const char* m : {"WORK", "NESTED", "ODD", "GONE"}) EXPECT_EQ(lookup.table.asked[m], m == std::string("WORK") ? 2 : 1) << m;
        EXPECT_EQ(shared.lookups(), 5u);
        EXPECT_EQ(shared.reads(), 4u);
        EXPECT_EQ(shared.files.size(), static_cast<size_t>(sources) + 4);
    }
}

// Two names of one file share its kept member and its file index.
TEST(shared_members, two_requests_of_one_file_keep_one_member) {
    cobol_test::table_lookup lookup({{"SAME", lines({"       01  S-A PIC X."})}});
    cobol::member_cache cache(lookup, {}, {});
    const cobol::kept_member* plain = cache.member({"SAME", ""});
    const cobol::kept_member* of_lib = cache.member({"SAME", "ANY"});  // the table falls back to SAME
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain, of_lib);
    EXPECT_EQ(cache.member({"NONE", ""}), nullptr);
    EXPECT_EQ(cache.member({"NONE", ""}), nullptr);
    EXPECT_EQ(lookup.asked["NONE"], 1);
    EXPECT_EQ(cache.lookups(), 3u);
    EXPECT_EQ(cache.reads(), 1u);
    EXPECT_EQ(cache.files.name(plain->file), "SAME.CPY");
    EXPECT_EQ(cache.files.name(plain->file + 1), "");
    EXPECT_EQ(cache.files.name(-1), "");
    EXPECT_NE(cache.member_lines(plain->file), nullptr);
}

}  // namespace
