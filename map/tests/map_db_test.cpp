// The database written from records made by hand, read back through
// SQLite: names of quotes, SQL and bytes beyond CP932 come back as the
// text they are; a stop and a file that cannot be opened end the writing
// with the reason.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/map_db.h"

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

}  // namespace
