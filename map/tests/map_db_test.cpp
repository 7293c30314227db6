// The database written from records made by hand, read back through
// SQLite: names of quotes, SQL and bytes beyond CP932 come back as the
// text they are; a stop and a file that cannot be opened end the writing
// with the reason. The two writers give the rows of the one, over the
// test code bases and the shared corpus, and a stop of the second one, or
// its file taken, ends the writing and leaves its file behind nowhere.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/map_db.h"
#include "map/reading.h"
#include "map/stop_signals.h"
#include "map/task_pool.h"

namespace fs = std::filesystem;

namespace {

// A read program with one section and one COPY of member.
vmap::program_data program(const std::string& source, const std::string& id, const std::string& section,
                           const std::string& member) {
    vmap::program_data p;
    p.source = source;
    p.program_name = id;
    p.dialect = "default";
    vmap::faithful_program& f = p.faithful;
    f.present = true;
    f.files = {source};
    f.first = {0, 1};
    f.last = {0, 9};
    vmap::procedure_fact s;
    s.name = section;
    s.is_section = true;
    s.at = {0, 3};
    s.last = {0, 4};
    f.procedures.push_back(s);
    vmap::copy_record c;
    c.member = member;
    c.outcome = "missing";
    c.at = {0, 2};
    f.copies.push_back(c);
    return p;
}

class temp_db {
public:
    temp_db() {
        char name[] = "/tmp/map-db-test-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
    }
    ~temp_db() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

    // Each row of a query, its columns joined by "|".
    std::vector<std::string> rows(const char* sql) const {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::string row;
                for (int k = 0; k < sqlite3_column_count(s); ++k) {
                    if (k > 0) row += "|";
                    const unsigned char* t = sqlite3_column_text(s, k);
                    row += t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : "NULL";
                }
                out.push_back(row);
            }
        } else {
            out.push_back(std::string("error: ") + sqlite3_errmsg(db));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

private:
    std::string path_;
};

TEST(map_db, names_of_quotes_sql_and_stray_bytes_stay_text) {
    struct name_case {
        const char* raw;
        const char* text;
    };
    const name_case names[] = {
        {"O'HARA", "O'HARA"},
        {"A\"B`C", "A\"B`C"},
        {"X'); DROP TABLE programs; --", "X'); DROP TABLE programs; --"},
        {"\x8f\x57\x8c\x76", "\xe9\x9b\x86\xe8\xa8\x88"},  // CP932 of a two-character word
        {"BAD\xff", "BAD\xef\xbf\xbd"},                     // a byte that does not convert
    };
    std::vector<vmap::program_data> ps;
    for (size_t i = 0; i < std::size(names); ++i)
        ps.push_back(program("SRC/P" + std::to_string(i) + ".CBL", names[i].raw, names[i].raw, names[i].raw));
    const vmap::code_base cb = vmap::build_code_base(ps);
    const vmap::cp932_converter c;
    temp_db db;
    vmap::write_map_db(cb, c, db.path());
    const std::vector<std::string> programs = db.rows("SELECT id, name, typeof(name) FROM programs ORDER BY id");
    const std::vector<std::string> sections = db.rows("SELECT program_id, name, line FROM sections ORDER BY id");
    const std::vector<std::string> members =
        db.rows("SELECT m.name, c.program_id FROM copies c JOIN members m ON m.id = c.member_id ORDER BY c.id");
    ASSERT_EQ(programs.size(), std::size(names));
    ASSERT_EQ(sections.size(), std::size(names));
    ASSERT_EQ(members.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string id = std::to_string(i + 1);
        EXPECT_EQ(programs[i], id + "|" + names[i].text + "|text") << names[i].raw;
        EXPECT_EQ(sections[i], id + "|" + names[i].text + "|3") << names[i].raw;
        EXPECT_EQ(members[i], std::string(names[i].text) + "|" + id) << names[i].raw;
    }
    EXPECT_EQ(db.rows("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), std::vector<std::string>{"12"});
}

TEST(map_db, a_stop_or_a_file_that_cannot_be_opened_ends_the_writing) {
    const vmap::code_base cb = vmap::build_code_base({program("SRC/A.CBL", "A", "MAIN", "M")});
    const vmap::cp932_converter c;
    temp_db db;
    EXPECT_THROW(vmap::write_map_db(cb, c, db.path(), [] { return true; }), std::runtime_error);
    try {
        vmap::write_map_db(cb, c, "/nonexistent-folder/map.db");
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open it: unable to open database file");
    }
    // Through the thread: the reason, after what.
    vmap::db_thread thread(cb, c, "/nonexistent-folder/map.db", {});
    try {
        thread.finish("cannot write the database X");
        ADD_FAILURE() << "the thread's failure was not told";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write the database X: cannot open it: unable to open database file");
    }
}

// Every row of every table, and the schema, as text: a table's name, then
// each value with its type (i: integer, t: text, n: NULL).
std::vector<std::string> all_rows(const std::string& path) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"cannot open " + path};
    }
    auto each_row = [&](const std::string& sql, const std::string& prefix) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            out.push_back("error: " + sql + ": " + sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row = prefix;
            for (int k = 0; k < sqlite3_column_count(s); ++k) {
                const int type = sqlite3_column_type(s, k);
                const unsigned char* t = sqlite3_column_text(s, k);
                row += type == SQLITE_NULL ? "|n" : type == SQLITE_INTEGER ? "|i" : "|t";
                if (t != nullptr) row.append(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, k)));
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
    };
    each_row("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", "schema");
    std::vector<std::string> tables;
    for (const std::string& row : out)
        if (row.rfind("schema|ttable|t", 0) == 0) tables.push_back(row.substr(15, row.find('|', 15) - 15));
    for (const std::string& table : tables) each_row("SELECT * FROM " + table + " ORDER BY id", table);
    sqlite3_close(db);
    return out;
}

// The code base of the sources under folder (*.CBL, *.cbl), read as the
// map reads them.
vmap::code_base read_code_base(const fs::path& folder, const std::vector<std::string>& copy_dirs) {
    std::vector<std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".CBL" || ext == ".cbl")) sources.push_back(entry.path().string());
    }
    std::sort(sources.begin(), sources.end());
    const vmap::cp932_converter c;
    vmap::task_pool pool(2);
    vmap::read_sources_result read = vmap::read_sources(sources, {copy_dirs, "default"}, {}, c, pool,
                                                        vmap::stop_signals{}, {}, {});
    return vmap::build_code_base(std::move(read.records), std::move(read.counts));
}

// Both ways of writing cb; every row the same.
void expect_same_rows(const vmap::code_base& cb, const std::string& what) {
    const vmap::cp932_converter c;
    temp_db one, two;
    vmap::write_map_db(cb, c, one.path(), {}, vmap::db_writers::one);
    vmap::write_map_db(cb, c, two.path(), {}, vmap::db_writers::two);
    const std::vector<std::string> rows = all_rows(one.path());
    EXPECT_GT(rows.size(), 21u) << what;  // the schema's 21 entries and rows
    EXPECT_EQ(rows, all_rows(two.path())) << what;
    EXPECT_FALSE(fs::exists(two.path() + "-part")) << what;
}

TEST(map_db, two_writers_give_the_rows_of_one) {
    const fs::path tests = VANTREL_MAP_TESTS_DIR;
    expect_same_rows(read_code_base(tests / "codebase/SRC", {(tests / "codebase/COPYLIB1").string(),
                                                              (tests / "codebase/COPYLIB2").string()}),
                     "codebase");
    expect_same_rows(read_code_base(tests / "beyond/SRC", {}), "beyond");
    expect_same_rows(read_code_base(tests / "database/SRC", {(tests / "database/COPYLIB").string()}), "database");
    // Programs without facts, and no program at all.
    std::vector<vmap::program_data> unreadable(2);
    unreadable[0].source = "SRC/A.CBL";
    unreadable[0].status = vmap::read_status::unreadable;
    unreadable[0].error = "cannot read it";
    unreadable[1] = program("SRC/B.CBL", "B", "MAIN", "M");
    unreadable[1].faithful.present = false;
    expect_same_rows(vmap::build_code_base(unreadable), "no facts");
}

TEST(map_db, two_writers_give_the_rows_of_one_over_the_corpus) {
    const fs::path corpus = VANTREL_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    for (const auto& folder : fs::directory_iterator(corpus))
        if (folder.is_directory()) expect_same_rows(read_code_base(folder.path(), {folder.path().string()}),
                                                    folder.path().filename().string());
}

TEST(map_db, the_second_writer_stopped_or_its_file_taken_ends_the_writing) {
    std::vector<vmap::program_data> ps;
    for (int i = 0; i < 50; ++i) ps.push_back(program("SRC/P" + std::to_string(i) + ".CBL", "P", "MAIN", "M"));
    const vmap::code_base cb = vmap::build_code_base(ps);
    const vmap::cp932_converter c;
    {
        // A stop seen by the second writer's thread only, after ten programs.
        temp_db db;
        const std::thread::id first = std::this_thread::get_id();
        std::atomic<int> asked{0};
        try {
            vmap::write_map_db(cb, c, db.path(), [&] { return std::this_thread::get_id() != first && ++asked > 10; });
            ADD_FAILURE() << "the second writer's stop was not told";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "stopped");
        }
        EXPECT_EQ(asked.load(), 11);
        EXPECT_FALSE(fs::exists(db.path() + "-part"));
    }
    {
        // Something at the second file's place is no file of this run: told, and left.
        temp_db db;
        const std::string part = db.path() + "-part";
        ASSERT_TRUE(fs::create_directory(part));
        try {
            vmap::write_map_db(cb, c, db.path());
            ADD_FAILURE() << "a taken place of the second file was written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot make " + part + ": File exists");
        }
        EXPECT_TRUE(fs::is_directory(part));
        fs::remove(part);
    }
}

TEST(map_db, sqlite_failing_in_the_second_writer_ends_the_writing) {
    // One program of 3,000 paragraphs: past a limit of 64 KB in the second
    // writer's file while the first one's stays under it.
    vmap::program_data p = program("SRC/A.CBL", "A", "MAIN", "M");
    for (int i = 0; i < 3000; ++i) {
        vmap::procedure_fact h;
        h.name = "PARAGRAPH-" + std::to_string(i);
        h.section = "MAIN";
        h.at = {0, 5 + i};
        h.last = {0, 5 + i};
        p.faithful.procedures.push_back(h);
    }
    const vmap::code_base cb = vmap::build_code_base({p});
    const vmap::cp932_converter c;
    temp_db db;
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit limit = was;
    limit.rlim_cur = 64 * 1024;
    void (*xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string failure;
    try {
        vmap::write_map_db(cb, c, db.path());
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, xfsz);
    // The second writer's reason (its pages are written when it commits),
    // not the first writer's stop.
    EXPECT_EQ(failure, "COMMIT: disk I/O error");
    EXPECT_FALSE(fs::exists(db.path() + "-part"));
    EXPECT_LT(fs::file_size(db.path()), 64u * 1024);
    // Without the limit the same code base is written whole.
    temp_db whole;
    vmap::write_map_db(cb, c, whole.path());
    EXPECT_EQ(whole.rows("SELECT count(*) FROM paragraphs"), std::vector<std::string>{"3000"});
}

}  // namespace
