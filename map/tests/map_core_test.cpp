// The seam on small sources: what the map's record takes from the core's
// program model and drawing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <rapidjson/document.h>

#include "map/code_base.h"
#include "map/from_core.h"
#include "map/map_json.h"
#include "map/site.h"
#include "map/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class map_core : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = map_test::make_scratch_folder("map-core");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        fs::path path = fs::path(dir_) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::string dir_;
};

// Fixed-format lines: sequence area, then the text from column 7.
std::string lines(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out += std::string("000000") + t + "\r\n";
    return out;
}

TEST_F(map_core, parts_sections_and_tree_of_one_source) {
    write("lib2/tokui.cpy", lines({"*    \x93\xBE\x88\xD3\x90\xE6", " 01  REC PIC X."}));  // title 得意先
    write("lib1/BOTH.CPY", lines({"*    FIRST LIBRARY"}));
    write("lib2/BOTH.CPY", lines({"*    SECOND LIBRARY"}));
    const std::string source = write("PROG.CBL", lines({
        " IDENTIFICATION DIVISION.",
        " PROGRAM-ID. PROG.",
        " DATA DIVISION.",
        " WORKING-STORAGE SECTION.",
        "     COPY TOKUI.",
        "     COPY 'NOPE'.",
        "     COPY BOTH.",
        " LINKAGE SECTION.",
        " PROCEDURE DIVISION.",
        " MAIN-PROC SECTION.",
        "     PERFORM A-PROC.",
        "     PERFORM B-PROC.",
        "     CALL 'SUB01'.",
        "*    A-PROC first",
        " A-PROC SECTION.",
        "     PERFORM B-PROC.",
        " B-PROC SECTION.",
        "     EXIT.",
        "*    C-PROC never",
        " C-PROC SECTION.",
        "     PERFORM B-PROC.",
    }));
    vmap::core_reader reader({{dir_ + "/lib1", dir_ + "/lib2/"}, "default"});
    vmap::program_data p = reader.read(source);

    EXPECT_EQ(p.status, vmap::read_status::read);
    EXPECT_EQ(p.program_name, "PROG");
    ASSERT_EQ(p.parts.size(), 3u);
    EXPECT_EQ(p.parts[0].member, "TOKUI");
    EXPECT_TRUE(p.parts[0].found);
    EXPECT_EQ(p.parts[0].file, dir_ + "/lib2/tokui.cpy");  // second directory, case-blind, ".CPY"
    EXPECT_EQ(p.parts[0].title, "[\x93\xBE\x88\xD3\x90\xE6]");
    EXPECT_EQ(p.parts[1].member, "'NOPE'");
    EXPECT_FALSE(p.parts[1].found);
    EXPECT_EQ(p.parts[1].error, "No such file or directory");
    EXPECT_EQ(p.parts[2].file, dir_ + "/lib1/BOTH.CPY");  // the libraries in the order given
    EXPECT_EQ(p.parts[2].title, "[FIRST LIBRARY]");
    EXPECT_EQ(p.data_sections, (std::vector<std::string>{"WORKING-STORAGE", "LINKAGE"}));

    struct line {
        int depth;
        const char* name;
        bool repeated;
        bool has_children;
    };
    const line tree[] = {{0, "PROG", false, true},  {1, "A-PROC", false, true}, {2, "B-PROC", false, false},
                         {1, "B-PROC", true, false}, {1, "['SUB01']", false, false}};
    ASSERT_EQ(p.tree.size(), std::size(tree));
    for (size_t i = 0; i < p.tree.size(); ++i) {
        EXPECT_EQ(p.tree[i].depth, tree[i].depth) << i;
        EXPECT_EQ(p.tree[i].name, tree[i].name) << i;
        EXPECT_EQ(p.tree[i].repeated, tree[i].repeated) << i;
        EXPECT_EQ(p.tree[i].has_children, tree[i].has_children) << i;
        EXPECT_EQ(p.tree[i].tree, 0) << i;
    }
    EXPECT_EQ(p.tree[4].kind, vmap::entry_kind::call);
    EXPECT_TRUE(p.tree[1].has_desc);
    EXPECT_EQ(p.tree[1].desc, "first");  // the section's name is tidied away
    ASSERT_EQ(p.unused_trees.size(), 2u);  // C-PROC performs B-PROC, and nothing performs C-PROC
    EXPECT_EQ(p.unused_trees[0].name, "C-PROC");
    EXPECT_EQ(p.unused_trees[1].name, "B-PROC");
    EXPECT_EQ(p.unused_trees[0].kind, vmap::entry_kind::perform);  // the root stands for C-PROC
    EXPECT_TRUE(p.unused_trees[1].repeated);
    EXPECT_EQ(p.entries.size(), 6u);
    EXPECT_EQ(p.entries[0].kind, vmap::entry_kind::root);
    EXPECT_EQ(p.counts[0], 10);  // the title, the parts list and the headings, as vantrel counts them
    EXPECT_EQ(p.counts[1], 6);  // heading and five lines
    EXPECT_EQ(p.counts[2], 2 + 2 + static_cast<int>(p.unperformed.size()));
}

TEST_F(map_core, unreadable_source_and_full_table) {
    std::string many = lines({" PROGRAM-ID. BIG.", " PROCEDURE DIVISION.", " MAIN SECTION."});
    for (int i = 0; i < 1000; ++i) many += "000000     PERFORM P" + std::to_string(i) + ".\r\n";
    const std::string big = write("BIG.CBL", many);
    const std::string small = write("SMALL.CBL", lines({" PROGRAM-ID. SMALL.", " PROCEDURE DIVISION.",
                                                        " MAIN SECTION.", "     PERFORM X."}));
    // Over the size drawn in one piece, with sections performed from several
    // places: drawn in parts, each part after a blank line, one at the end.
    std::string parts = lines({" PROGRAM-ID. MID.", " PROCEDURE DIVISION.", " MAIN SECTION."});
    for (int i = 0; i < 150; ++i) parts += "000000     PERFORM Q" + std::to_string(i % 120) + ".\r\n";
    for (int i = 0; i < 60; ++i)
        parts += "000000 Q" + std::to_string(i) + " SECTION.\r\n000000     PERFORM Q" + std::to_string(i + 1) +
                 ".\r\n000000     PERFORM Q" + std::to_string((i * 7) % 120) + ".\r\n";
    const std::string mid = write("MID.CBL", parts);
    vmap::core_reader reader({{}, "default"});
    vmap::program_data split = reader.read(mid);
    EXPECT_GT(split.entries.size(), 180u);
    ASSERT_FALSE(split.tree.empty());
    const int trees = split.tree.back().tree + 1;
    EXPECT_GT(trees, 1);
    EXPECT_EQ(split.counts[1], 1 + static_cast<int>(split.tree.size()) + trees);
    vmap::program_data gone = reader.read(dir_ + "/NOT-THERE.CBL");
    vmap::program_data stopped = reader.read(big);
    vmap::program_data after = reader.read(small);  // the run goes on after a stop
    EXPECT_EQ(gone.status, vmap::read_status::unreadable);
    EXPECT_EQ(gone.error, "No such file or directory");
    EXPECT_EQ(stopped.status, vmap::read_status::stopped);
    EXPECT_EQ(stopped.table_overflow, "perform");
    EXPECT_EQ(stopped.program_name, "BIG");  // what was read up to the stop
    EXPECT_EQ(after.status, vmap::read_status::read);
    ASSERT_EQ(after.tree.size(), 2u);
    EXPECT_EQ(after.tree[0].name, "SMALL");
    EXPECT_EQ(after.tree[1].name, "X");
}

// A source handed in open, as the map opens it, reads as by name; the
// reader closes the descriptor, also when it refuses a directory. A full
// SECTION table is named as such.
TEST_F(map_core, a_source_handed_in_open) {
    const std::string source = write("OPEN.CBL", lines({" PROGRAM-ID. OPENED.", " PROCEDURE DIVISION.",
                                                        " MAIN SECTION.", "     PERFORM X.", "     CALL 'SUB'."}));
    std::string many = lines({" PROGRAM-ID. SECS.", " PROCEDURE DIVISION."});
    // The first section belongs to the program: 501 descriptions.
    for (int i = 0; i < 502; ++i) many += lines({"*    D", (" S" + std::to_string(i) + " SECTION.").c_str()});
    const std::string sections = write("SECS.CBL", many);
    write("SUB/KEEP", "");
    vmap::core_reader reader({{}, "default"});
    auto open_source = [](const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); };
    const struct {
        const char* what;
        std::string path;
        vmap::read_status status;
        std::string error;
        std::string table_overflow;
    } cases[] = {
        {"a source", source, vmap::read_status::read, "", ""},
        {"a directory", dir_ + "/SUB", vmap::read_status::unreadable, "Is a directory", ""},
        {"a full SECTION table", sections, vmap::read_status::stopped, "stopped with status 255", "section"},
    };
    for (const auto& c : cases) {
        const int fd = open_source(c.path);
        ASSERT_GE(fd, 0) << c.what;
        const vmap::program_data by_fd = reader.read(c.path, fd);
        EXPECT_EQ(fcntl(fd, F_GETFD), -1) << c.what << ": the reader closes the descriptor";
        EXPECT_EQ(errno, EBADF) << c.what;
        const vmap::program_data by_name = reader.read(c.path);
        EXPECT_EQ(by_fd.status, c.status) << c.what;
        EXPECT_EQ(by_fd.error, c.error) << c.what;
        EXPECT_EQ(by_fd.table_overflow, c.table_overflow) << c.what;
        EXPECT_TRUE(by_fd == by_name) << c.what;
    }
    const vmap::program_data p = reader.read(source, open_source(source));
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0].callee, "OPENED");
    EXPECT_EQ(p.entries[2].callee, "['SUB']");
    EXPECT_EQ(reader.read(source, -1).status, vmap::read_status::unreadable);
}

// Past what the core's model keeps of one program, the record says how many
// COPY statements and DATA DIVISION sections it does not hold; the counts
// are those of the document, and map.json and the page say so too.
TEST_F(map_core, parts_and_data_sections_past_the_model) {
    std::string text = lines({" PROGRAM-ID. WIDE.", " DATA DIVISION."});
    for (int i = 0; i < vmap::data_sections_kept_max + 5; ++i) {
        text += "000000 D" + std::to_string(i) + " SECTION.\r\n";
        if (i == 0)
            for (int k = 0; k < vmap::parts_kept_max + 7; ++k) text += "000000     COPY M" + std::to_string(k) + ".\r\n";
    }
    text += lines({" PROCEDURE DIVISION.", " MAIN SECTION.", "     EXIT."});
    const std::string source = write("WIDE.CBL", text);
    vmap::core_reader reader({{dir_}, "default"});
    const vmap::program_data p = reader.read(source);
    ASSERT_EQ(p.status, vmap::read_status::read);
    EXPECT_EQ(p.parts.size(), static_cast<size_t>(vmap::parts_kept_max));
    EXPECT_EQ(p.parts_not_kept, 7);
    EXPECT_EQ(p.parts.back().member, "M1023");
    EXPECT_EQ(p.data_sections.size(), static_cast<size_t>(vmap::data_sections_kept_max));
    EXPECT_EQ(p.data_sections_not_kept, 5);
    // The parts list counts every COPY statement (with its heading lines).
    EXPECT_GE(p.counts[0], vmap::parts_kept_max + 7);
    vmap::cp932_converter c;
    std::vector<vmap::program_data> programs{p, reader.read(write("NARROW.CBL", lines({" PROGRAM-ID. N."})))};
    const vmap::code_base cb = vmap::build_code_base(std::move(programs));
    const std::string json = vmap::map_json_text(cb, c);
    rapidjson::Document j;
    j.Parse(json.data(), json.size());
    ASSERT_FALSE(j.HasParseError());
    EXPECT_EQ(j["programs"][0]["parts_not_kept"].GetInt(), 7);
    EXPECT_EQ(j["programs"][0]["data_sections_not_kept"].GetInt(), 5);
    EXPECT_FALSE(j["programs"][1].HasMember("parts_not_kept"));
    EXPECT_FALSE(j["programs"][1].HasMember("data_sections_not_kept"));
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, nullptr};
    const std::string page = vmap::program_page(site, 0);
    EXPECT_NE(page.find("7 more COPY statements are in vantrel's document"), std::string::npos);
    EXPECT_NE(page.find("5 more DATA DIVISION sections are in vantrel's document"), std::string::npos);
}

// Every source is read as if it were named alone: a source without a
// PROCEDURE DIVISION gets the same record first or after another.
TEST_F(map_core, each_source_starts_afresh) {
    const std::string plain = write("PLAIN.CBL", lines({" PROGRAM-ID. PLAIN.", " DATA DIVISION."}));
    const std::string other = write("OTHER.CBL", lines({" PROGRAM-ID. OTHER.", " PROCEDURE DIVISION.",
                                                        " MAIN SECTION.", "     PERFORM X."}));
    vmap::core_reader first({{}, "default"});
    const vmap::program_data alone = first.read(plain);
    vmap::core_reader second({{}, "default"});
    second.read(other);
    const vmap::program_data later = second.read(plain);
    ASSERT_EQ(alone.tree.size(), later.tree.size());
    ASSERT_EQ(alone.tree.size(), 1u);  // the root with the empty name
    EXPECT_EQ(alone.tree[0].name, later.tree[0].name);
    EXPECT_EQ(alone.counts[1], later.counts[1]);
    EXPECT_EQ(alone.entries.size(), later.entries.size());
}

// What vantrel -O writes for the source alone (the test's names hold no
// quote).
std::string vantrel_document(const std::string& source, const std::string& copy_dir, const char* dialect_flag,
                             const std::string& doc) {
    const std::string command = std::string("'") + VANTREL_BINARY + "' " + dialect_flag + " '-C" + copy_dir + "/' '-O" +
                                doc + "' '" + source + "' >/dev/null 2>&1";
    std::remove(doc.c_str());
    std::system(command.c_str());
    std::ifstream in(doc, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record holds vantrel's document of each source byte for byte, one
// source after another on one reader, up to a stop too; cut at the
// reader's limit with every byte counted; none for a source not read.
TEST_F(map_core, the_record_holds_vantrels_document) {
    write("lib/TOKUI.CPY", lines({"*    \x93\xBE\x88\xD3\x90\xE6", " 01  REC PIC X."}));  // title 得意先
    const std::string prog = write("PROG.CBL", lines({
        " IDENTIFICATION DIVISION.", " PROGRAM-ID. PROG.", " DATA DIVISION.", " WORKING-STORAGE SECTION.",
        "     COPY TOKUI.", "     COPY 'NOPE'.", " PROCEDURE DIVISION.", "*    \x8F\x88\x97\x9D",  // 処理
        " MAIN-PROC SECTION.", "     PERFORM A-PROC.", "     CALL 'SUB01'.", " A-PROC SECTION.",
        "     EXIT.", " C-PROC SECTION.", "     PERFORM A-PROC."}));
    std::string many = lines({" PROGRAM-ID. BIG.", " PROCEDURE DIVISION.", " MAIN SECTION."});
    for (int i = 0; i < 1000; ++i) many += "000000     PERFORM P" + std::to_string(i) + ".\r\n";
    const std::string big = write("BIG.CBL", many);
    const struct {
        const char* dialect;
        const char* flag;
    } dialects[] = {{"default", ""}, {"ibm", "-TI"}, {"hit", "-TH"}};
    for (const auto& d : dialects) {
        vmap::core_reader reader({{dir_ + "/lib"}, d.dialect});
        for (const std::string& source : {prog, big, prog}) {
            const vmap::program_data p = reader.read(source);
            const std::string want = vantrel_document(source, dir_ + "/lib", d.flag, dir_ + "/OUT.TXT");
            ASSERT_GT(want.size(), 40u) << source;  // the stopped one holds its title and a heading
            EXPECT_EQ(p.document, want) << source << " " << d.dialect;
            EXPECT_EQ(p.document_size, want.size()) << source << " " << d.dialect;
        }
    }
    const std::string want = vantrel_document(prog, dir_ + "/lib", "", dir_ + "/OUT.TXT");
    vmap::core_options cut{{dir_ + "/lib"}, "default"};
    for (size_t limit : {size_t{0}, size_t{1}, size_t{50}, want.size() - 1, want.size()}) {
        cut.document_limit = limit;
        vmap::core_reader reader(cut);
        const vmap::program_data p = reader.read(prog);
        EXPECT_EQ(p.document, want.substr(0, limit)) << limit;
        EXPECT_EQ(p.document_size, want.size()) << limit;
    }
    vmap::core_reader reader({{}, "default"});
    const vmap::program_data gone = reader.read(dir_ + "/NOT-THERE.CBL");
    EXPECT_EQ(gone.document, "");
    EXPECT_EQ(gone.document_size, 0u);
}

TEST(core_reader, refuses_more_copy_libraries_than_the_core_searches) {
    vmap::core_options many;
    many.copy_dirs.assign(vmap::copy_dir_limit + 1, "lib");
    EXPECT_THROW(vmap::core_reader{many}, std::invalid_argument);
}

}  // namespace
