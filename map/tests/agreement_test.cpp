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
#include "map/from_core.h"
#include "map/procedure_tree.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Members beside the source, found as the core finds them in one copy
// library: the bare name, then ".CPY", then ".CBL", each exact before
// case-blind.
class folder_lookup : public cobol::member_lookup {
public:
    explicit folder_lookup(fs::path folder) : folder_(std::move(folder)) {}
    cobol::member_text find(const cobol::member_request& request) override {
        cobol::member_text text;
        for (const char* extension : {"", ".CPY", ".CBL"}) {
            const fs::path exact = folder_ / (request.name + extension);
            if (fs::is_regular_file(exact)) return found(exact);
            const std::string wanted = cobol::fold_word(request.name + extension);
            for (const auto& entry : fs::directory_iterator(folder_))
                if (entry.is_regular_file() && cobol::fold_word(entry.path().filename().string()) == wanted)
                    return found(entry.path());
        }
        return text;
    }

private:
    static cobol::member_text found(const fs::path& path) {
        cobol::member_text text;
        text.found = true;
        text.path = path.string();
        text.bytes = file_bytes(path);
        return text;
    }
    fs::path folder_;
};

cobol::format_settings format_of(const std::string& dialect) {
    cobol::format_settings format;
    format.ibm_columns = dialect == "ibm";
    format.hit_columns = dialect == "hit";
    return format;
}

vmap::entry_kind kind_of(cobol::projected_kind kind) {
    switch (kind) {
    case cobol::projected_kind::root: return vmap::entry_kind::root;
    case cobol::projected_kind::call: return vmap::entry_kind::call;
    case cobol::projected_kind::perform: break;
    }
    return vmap::entry_kind::perform;
}

// The first difference between the projection and the record, "" when none.
std::string difference(const cobol::projected_tables& p, const vmap::program_data& r) {
    if (r.status != vmap::read_status::read) return "the core did not read it: " + r.error;
    if (p.program_name != r.program_name) return "program name " + p.program_name + " / " + r.program_name;
    if (p.data_sections != r.data_sections) return "data sections";
    if (p.parts.size() != r.parts.size()) return "parts: " + std::to_string(p.parts.size()) + " / " + std::to_string(r.parts.size());
    for (size_t i = 0; i < p.parts.size(); ++i) {
        const auto& a = p.parts[i];
        const auto& b = r.parts[i];
        if (a.member != b.member || a.title != b.title || a.found != b.found)
            return "part " + std::to_string(i) + ": " + a.member + " " + a.title + " / " + b.member + " " + b.title;
    }
    if (p.entries.size() != r.entries.size())
        return "entries: " + std::to_string(p.entries.size()) + " / " + std::to_string(r.entries.size());
    for (size_t i = 0; i < p.entries.size(); ++i) {
        const auto& a = p.entries[i];
        const auto& b = r.entries[i];
        if (a.caller != b.caller || a.callee != b.callee || kind_of(a.kind) != b.kind)
            return "entry " + std::to_string(i) + ": " + a.caller + " -> " + a.callee + " / " + b.caller + " -> " +
                   b.callee;
    }
    if (p.sections.size() != r.sections.size())
        return "sections: " + std::to_string(p.sections.size()) + " / " + std::to_string(r.sections.size());
    for (size_t i = 0; i < p.sections.size(); ++i)
        if (p.sections[i].name != r.sections[i].name || p.sections[i].desc != r.sections[i].desc)
            return "section " + p.sections[i].name + " \"" + p.sections[i].desc + "\" / " + r.sections[i].name + " \"" +
                   r.sections[i].desc + "\"";
    return {};
}

std::string line_text(const vmap::tree_line& l) {
    return std::to_string(l.tree) + "/" + std::to_string(l.depth) + " " + l.name + (l.repeated ? " (repeated)" : "") +
           (l.has_desc ? " \"" + l.desc + "\"" : "");
}

std::string lines_difference(const char* what, const std::vector<vmap::tree_line>& a,
                             const std::vector<vmap::tree_line>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i])) return std::string(what) + " line " + std::to_string(i) + ": " + line_text(a[i]) + " / " + line_text(b[i]);
    if (a.size() != b.size())
        return std::string(what) + ": " + std::to_string(a.size()) + " lines / " + std::to_string(b.size());
    return {};
}

// The trees drawn from the projection by vantrel's rules against the
// record's: the module tree, the unreached trees, the unperformed sections.
std::string tree_difference(const cobol::projected_tables& p, const vmap::program_data& r) {
    vmap::procedure_tree_input in;
    in.root = p.program_name;
    for (size_t i = 1; i < p.entries.size(); ++i)
        in.entries.push_back({p.entries[i].caller, p.entries[i].callee, kind_of(p.entries[i].kind)});
    for (const auto& s : p.sections) in.described.push_back({s.name, s.desc});
    const vmap::procedure_tree drawn = vmap::draw_procedure_tree(in);
    if (!drawn.drawn) return "not drawn: " + drawn.not_drawn;
    std::string d = lines_difference("tree", drawn.tree, r.tree);
    if (d.empty()) d = lines_difference("unused tree", drawn.unused_trees, r.unused_trees);
    if (d.empty() && !(drawn.unperformed == r.unperformed)) return "unperformed sections";
    return d;
}

// One source read both ways.
struct both_readings {
    cobol::disagreement reason = cobol::disagreement::none;
    std::string difference;  // on the domain: the first difference, "" when none
};

both_readings read_both(const fs::path& source, const fs::path& folder, const std::string& dialect,
                        vmap::core_reader& core) {
    both_readings out;
    const std::string bytes = file_bytes(source);
    folder_lookup lookup(folder);
    cobol::reading_run run(lookup, format_of(dialect), cobol::reading_limits{});
    const cobol::source_facts facts = cobol::read_source(run, source.string(), bytes);
    out.reason = cobol::must_agree(bytes, run.format, facts, run);
    if (out.reason != cobol::disagreement::none) return out;
    const cobol::projected_tables projected = cobol::project(bytes, run.format, facts, run);
    const vmap::program_data record = core.read(source.string());
    out.difference = difference(projected, record);
    if (out.difference.empty()) out.difference = tree_difference(projected, record);
    return out;
}

const char* const dialects[] = {"default", "ibm", "hit"};

// ------------------------------------------------------------ generated

class agreement : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/map-agree-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const fs::path& folder, const std::string& name, const std::string& bytes) {
        fs::create_directories(folder);
        const fs::path path = folder / name;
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
    std::mt19937 random;
    bool odd = false;

    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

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
        return texts[below(6)];
    }

    // Past the 63 bytes a description keeps: written from column 8, 64
    // bytes, the cut falling inside a double-byte pair or not.
    std::string long_comment() {
        if (chance(50)) return "*WRITES ONE LINE FOR EACH CUSTOMER KEY READ FROM THE MASTER FILE.";
        std::string text = "*";
        for (int k = 0; k < 32; ++k) text += "\x82\xA0";  // あ
        return text;
    }

    // The member files and the program's text.
    std::map<std::string, std::string> members;
    std::string source;

    std::string end_of_line = "\r\n";
    void line(const std::string& text) { source += "000100" + text + end_of_line; }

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
        for (int k = 0; k < sections; ++k) has_paragraph.push_back(chance(50));
        for (int k = 0; k < sections; ++k) {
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
        const std::string target = section_name(below(sections + 1));
        switch (below(odd ? 16 : 9)) {
        case 0: case 1: line("     PERFORM " + target + "."); break;
        case 2: line("     PERFORM " + target + " UNTIL W-COUNT > 3."); break;
        case 3: line("     CALL 'SUB" + std::to_string(below(3)) + "' USING W-COUNT."); break;
        case 4: line("     MOVE 1 TO W-CALLS."); break;
        case 5: line("     PERFORM " + paragraph_name(below(sections)) + "."); break;
        case 6:
            if (has_paragraph[static_cast<size_t>(k)]) line("     IF W-COUNT > 1 GO TO " + paragraph_name(k) + ".");
            break;
        case 7:
            // Up to column 72, and on in the next line.
            {
                std::string first = "     DISPLAY 'A LITERAL GOING ON PAST THE MARGIN ";
                first += std::string(66 - first.size(), 'X');
                line(first);
                line("-    'INTO THE NEXT LINE'.");
            }
            break;
        case 8:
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
            line("     PERFORM");
            line("         " + target + ".");
            break;
        }
    }

    void paragraph_statement(int k) {
        switch (below(odd ? 4 : 2)) {
        case 0: line("     MOVE 2 TO W-COUNT."); break;
        case 1: line("     GO TO " + paragraph_name(k) + "."); break;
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
            vmap::core_reader core(options);
            const both_readings got = read_both(source, folder, dialect, core);
            if (got.reason != cobol::disagreement::none) {
                ++reasons[kind][cobol::disagreement_name(got.reason)];
                continue;
            }
            ++qualified[kind];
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
            EXPECT_GE(qualified[m.first] * 4, m.second * 3) << m.first;
        }
    }
}

// ---------------------------------------------------------------- corpus

TEST(agreement_corpus, the_corpus_agrees_where_it_must) {
    const fs::path corpus = VANTREL_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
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
            std::printf("corpus %s, %s: %d of %zu qualify (%.0f%%)",
                        fs::relative(folder.first, corpus).string().c_str(), dialect, qualified,
                        folder.second.size(), 100.0 * qualified / static_cast<double>(folder.second.size()));
            std::vector<std::pair<int, std::string>> by_count;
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
