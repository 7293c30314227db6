// The two readings agree where they must: on every source that
// cobol::must_agree admits, the faithful facts put in vantrel's terms
// (cobol::project) are the tables and trees of the map's record from the
// core. Held over generated programs and over the shared corpus (skipped
// without it), in the three dialects; the corpus figures say how many
// programs qualify per folder and why the others do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cobol/agreement.h"
#include "cobol/reading.h"
#include "cobol/words.h"
#include "map/check/two_readings.h"
#include "map/from_core.h"
#include "map/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using vmap_check::both_readings;
using vmap_check::read_both;

// Both readings take these same names, so one loop runs each program through the two of them under
// one dialect.
const char* const dialects[] = {"default", "ibm", "hit"};

// ------------------------------------------------------------ generated

class agreement : public ::testing::Test {
protected:
    // Each test gets a folder of its own, and stops here when none could be made.
    void SetUp() override {
        dir_ = map_test::make_scratch_folder("map-agree");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const fs::path& folder, const std::string& name, const std::string& bytes) {
        fs::create_directories(folder);
        const fs::path path = folder / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a reader opens the path. Binary mode keeps the line ends and the double-byte text as
        // they were made.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

// A program made of parts at random: members with or without a title,
// COPYs of them (some missing), sections with and without a comment
// before them, PERFORMs and CALLs among them, text before the first
// section or none. With odd, also the forms vantrel reads otherwise.
struct program_maker {
    // The same seed gives the same row of numbers, so a failing program can be made again. A draw
    // added or moved changes the programs made after it.
    std::mt19937 random;
    bool odd = false;

    // The draw is 0 to 99, so chance(30) holds for 0 to 29, and chance(0) never does.
    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    // Gives 0 to n - 1; n must be above 0, as it is the divisor.
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Every third name is longer: S0-PROC, S1, S2, S3-PROC. One number gives one name, so headers
    // and the statements that name them match.
    std::string section_name(int k) { return "S" + std::to_string(k) + (k % 3 == 0 ? "-PROC" : ""); }

    std::string comment() {
        static const char* const texts[] = {
            "MAIN CONTROL",
            "\x93\xBE\x88\xD3\x90\xE6\x83\x60\x83\x46\x83\x62\x83\x4E",  // 得意先チェック
            "READS THE INPUT FILE, ONE RECORD PER KEY",
            "(TAG) TAGGED TEXT",
            "GATHER TOTALS",
            "-------- FRAMED --------",
        };
        // The bound is the number of texts above and has to change with them.
        return texts[below(6)];
    }

    // Past the 63 bytes a description keeps: written from column 8, 64
    // bytes, the cut falling inside a double-byte pair or not.
    std::string long_comment() {
        // This text is 64 bytes after the asterisk, so a cut at 63 takes just its full stop.
        if (chance(50)) return "*WRITES ONE LINE FOR EACH CUSTOMER KEY READ FROM THE MASTER FILE.";
        std::string text = "*";
        // 32 pairs are 64 bytes: a cut at 63 keeps 31 whole pairs and the first byte of the last
        // one.
        for (int k = 0; k < 32; ++k) text += "\x82\xA0";  // あ
        return text;
    }

    // The member files and the program's text.
    std::map<std::string, std::string> members;
    std::string source;

    std::string end_of_line = "\r\n";
    // The six digits fill columns 1 to 6, so the first character of text lands in column 7, where
    // COBOL looks for *, /, D or -. A text with one leading space starts in column 8, one with
    // five in column 12.
    void line(const std::string& text) { source += "000100" + text + end_of_line; }

    // Makes one program anew: the members first, since the COPY statements depend on how many
    // there are, then the divisions in their order, then the sections with their statements. The
    // caller writes members and source to disk.
    void make(int number) {
        members.clear();
        source.clear();
        end_of_line = chance(80) ? "\r\n" : "\n";
        const std::string name = "PGM" + std::to_string(number);
        const int member_count = below(4);
        for (int m = 0; m < member_count; ++m) {
            std::string text;
            if (chance(odd ? 60 : 90)) text += "      *" + std::string(chance(50) ? "    " : "") + comment() + "\r\n";
            text += "       01  M" + std::to_string(m) + "-REC PIC X(10).\r\n";
            // The name has an extension half the time, while the COPY below names the member
            // without one, so the lookup has to find both.
            members["MEM" + std::to_string(m) + (chance(50) ? ".CPY" : "")] = text;
        }
        line(" IDENTIFICATION DIVISION.");
        line(" PROGRAM-ID. " + name + ".");
        if (odd && chance(50)) line("*" + comment());
        line(" ENVIRONMENT DIVISION.");
        line(" DATA DIVISION.");
        line(" WORKING-STORAGE SECTION.");
        for (int c = below(4); c > 0; --c) {
            if (odd && chance(30)) line("*    " + comment());
            // One number more than there are members: with 2 members, MEM0 and MEM1 exist and COPY
            // MEM2 finds nothing. With none, each COPY is of a missing member.
            line("     COPY MEM" + std::to_string(below(member_count + 1)) + ".");
        }
        line(" 01  W-COUNT PIC 9(4).");
        line(" 01  W-CALLS PIC 9(4).");
        if (chance(40)) line(" LINKAGE SECTION.");
        if (chance(40)) line(" 01  L-AREA PIC X.");
        line(" PROCEDURE DIVISION" + std::string(chance(30) ? " USING L-AREA" : "") + ".");
        if (chance(40)) line("     DISPLAY 'START'.");
        sections = 1 + below(7);
        has_paragraph.clear();
        // Drawn once per section, so that a GO TO inside the section and the section's end agree
        // on whether its paragraph exists.
        for (int k = 0; k < sections; ++k) has_paragraph.push_back(chance(50));
        for (int k = 0; k < sections; ++k) {
            // The second draw is made when the first fails, so a long comment comes before about
            // 10 sections in 100, a short one before about 54, and none before the rest.
            if (chance(10)) line(long_comment());
            else if (chance(60)) line("*    " + (chance(30) ? section_name(k) + " " : std::string()) + comment());
            if (chance(10)) line("/");
            line(" " + section_name(k) + " SECTION.");
            if (chance(10)) line("D    DISPLAY 'DEBUG'.");
            if (odd && chance(20)) line("*    G-" + comment());
            if (chance(5)) {
                // No statement: the next header follows this one.
                continue;
            }
            // 0 to 4 statements, so a section may also hold nothing but its paragraph or its EXIT.
            for (int n = below(5); n > 0; --n) statement(k);
            if (has_paragraph[static_cast<size_t>(k)]) {
                line(" " + paragraph_name(k) + ".");
                for (int n = 1 + below(2); n > 0; --n) paragraph_statement(k);
            }
            line("     EXIT.");
        }
    }

    int sections = 0;
    std::vector<bool> has_paragraph;  // per section: it ends with a paragraph
    std::string paragraph_name(int k) { return "P" + std::to_string(k) + "-A"; }

    void statement(int k) {
        // The number sections itself has no header: with 3 sections S0-PROC, S1 and S2 exist,
        // while a target of S3-PROC names nothing.
        const std::string target = section_name(below(sections + 1));
        // A plain program draws 0 to 8; the forms from 9 on need odd. PERFORM of a section has two
        // numbers and so comes up twice as often as the other forms.
        switch (below(odd ? 16 : 9)) {
        case 0: case 1: line("     PERFORM " + target + "."); break;
        case 2: line("     PERFORM " + target + " UNTIL W-COUNT > 3."); break;
        case 3: line("     CALL 'SUB" + std::to_string(below(3)) + "' USING W-COUNT."); break;
        // Calls nothing, though the data name holds the letters CALL.
        case 4: line("     MOVE 1 TO W-CALLS."); break;
        // Any section's paragraph may be named, even where that section was made without one.
        case 5: line("     PERFORM " + paragraph_name(below(sections)) + "."); break;
        case 6:
            // Without a paragraph this case writes no statement, so the GO TO has its target in
            // its own section.
            if (has_paragraph[static_cast<size_t>(k)]) line("     IF W-COUNT > 1 GO TO " + paragraph_name(k) + ".");
            break;
        case 7:
            // Up to column 72, and on in the next line.
            {
                std::string first = "     DISPLAY 'A LITERAL GOING ON PAST THE MARGIN ";
                // Fills text to 66 characters, which with the six digits ends at column 72: the 49
                // written above take 17 more. A longer opening text must stay within 66, or the
                // subtraction wraps round.
                first += std::string(66 - first.size(), 'X');
                line(first);
                // The hyphen in column 7 goes on with the literal, which opens again with a quote
                // of its own.
                line("-    'INTO THE NEXT LINE'.");
            }
            break;
        case 8:
            // An inline PERFORM, closed by END-PERFORM: the word after PERFORM is no section here.
            line("     PERFORM VARYING W-COUNT FROM 1 BY 1 UNTIL W-COUNT > 2");
            line("         DISPLAY 'V'");
            line("     END-PERFORM.");
            break;
        case 9: line("     PERFORM 3 TIMES DISPLAY 'X' END-PERFORM."); break;
        case 10: line("     perform " + target + "."); break;
        case 11: line("     PERFORM " + target + " THRU " + section_name(0) + "."); break;
        case 12: line("     PERFORM " + target + ". PERFORM " + target + "."); break;
        case 13: line("     GO TO " + target + "."); break;
        case 14: line("     CALL W-CALLS."); break;
        default:
            // The name stands on the next line, so a reader that looks for it beside PERFORM finds
            // none.
            line("     PERFORM");
            line("         " + target + ".");
            break;
        }
    }

    void paragraph_statement(int k) {
        switch (below(odd ? 4 : 2)) {
        case 0: line("     MOVE 2 TO W-COUNT."); break;
        case 1: line("     GO TO " + paragraph_name(k) + "."); break;
        // The word PERFORM stands inside a literal and performs nothing.
        case 2: line("     DISPLAY ' PERFORM IN A LITERAL' W-COUNT."); break;
        default: line("     PERFORM " + section_name(below(sections + 1)) + "."); break;
        }
    }
};

TEST_F(agreement, generated_programs_agree_where_they_must) {
    program_maker maker;
    maker.random.seed(20261221);
    // Per dialect and kind (plain, odd): programs made, programs that qualify.
    std::map<std::string, int> made, qualified;
    std::map<std::string, std::map<std::string, int>> reasons;
    constexpr int programs = 300;
    for (int n = 0; n < programs; ++n) {
        // Numbers 2, 5, 8 and so on are odd: 100 of the 300 programs, leaving 200 plain ones per
        // dialect.
        maker.odd = n % 3 == 2;
        maker.make(n);
        const fs::path folder = dir_ / std::to_string(n);
        for (const auto& m : maker.members) write(folder, m.first, m.second);
        const fs::path source = write(folder, "PGM.CBL", maker.source);
        for (const char* dialect : dialects) {
            const std::string kind = std::string(dialect) + (maker.odd ? ", odd" : ", plain");
            ++made[kind];
            vmap::core_options options;
            options.copy_dirs = {folder.string()};
            options.dialect = dialect;
            // A reader for each program and dialect, since its options name that program's folder
            // as the copy library.
            vmap::core_reader core(options);
            const both_readings got = read_both(source, folder, dialect, core);
            // Programs outside the predicate are counted by reason and not compared: a difference
            // there is expected and no failure.
            if (got.reason != cobol::disagreement::none) {
                ++reasons[kind][cobol::disagreement_name(got.reason)];
                continue;
            }
            ++qualified[kind];
            // An empty difference means the two readings agree. The source goes into the message,
            // since the scratch folder is gone after the test.
            EXPECT_EQ(got.difference, "") << dialect << " program " << n << ":\n" << maker.source;
        }
    }
    for (const auto& m : made) {
        std::printf("generated, %s: %d of %d qualify", m.first.c_str(), qualified[m.first], m.second);
        for (const auto& r : reasons[m.first]) std::printf("; %s %d", r.first.c_str(), r.second);
        std::printf("\n");
        // Most plain programs qualify; the odd ones hold the predicate's
        // reasons, and few of them qualify.
        if (m.first.find("plain") != std::string::npos) {
            // Three quarters without a division: of 200 plain programs at least 150 must qualify,
            // as 150 * 4 = 200 * 3.
            EXPECT_GE(qualified[m.first] * 4, m.second * 3) << m.first;
        }
    }
}

// ---------------------------------------------------------------- corpus

TEST(agreement_corpus, the_corpus_agrees_where_it_must) {
    const fs::path corpus = VANTREL_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // Ordered by path, and the sources are sorted below, because a directory is listed in no fixed
    // order and the figures should come out alike each time.
    std::map<fs::path, std::vector<fs::path>> folders;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".CBL")
            folders[entry.path().parent_path()].push_back(entry.path());
    int shown = 0;
    long qualified_all = 0;
    for (auto& folder : folders) {
        std::sort(folder.second.begin(), folder.second.end());
        for (const char* dialect : dialects) {
            vmap::core_options options;
            options.copy_dirs = {folder.first.string()};
            options.dialect = dialect;
            // One reader serves all the folder's sources in this dialect, unlike the generated
            // programs, which get one each.
            vmap::core_reader core(options);
            std::map<std::string, int> reasons;
            int qualified = 0;
            for (const fs::path& source : folder.second) {
                const both_readings got = read_both(source, folder.first, dialect, core);
                if (got.reason != cobol::disagreement::none) {
                    ++reasons[cobol::disagreement_name(got.reason)];
                    continue;
                }
                ++qualified;
                if (!got.difference.empty()) {
                    ADD_FAILURE() << source.string() << " (" << dialect << "): " << got.difference;
                    ++shown;
                }
            }
            qualified_all += qualified;
            // The share divides by the number of sources, which is at least 1: a folder enters the
            // map with its first source.
            std::printf("corpus %s, %s: %d of %zu qualify (%.0f%%)",
                        fs::relative(folder.first, corpus).string().c_str(), dialect, qualified,
                        folder.second.size(), 100.0 * qualified / static_cast<double>(folder.second.size()));
            std::vector<std::pair<int, std::string>> by_count;
            // The count is negated so that the plain ascending sort puts the most frequent reason
            // first and equal counts in name order; the sign is turned back when printed.
            for (const auto& r : reasons) by_count.push_back({-r.second, r.first});
            std::sort(by_count.begin(), by_count.end());
            for (const auto& r : by_count) std::printf("; %s %d", r.second.c_str(), -r.first);
            std::printf("\n");
        }
    }
    // A predicate that admits nothing proves nothing.
    EXPECT_GT(qualified_all, 0);
}

}  // namespace
