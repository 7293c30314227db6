#include "map/map_db.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "map/map_json.h"
#include "map/reached_from.h"

namespace vmap {

namespace {

// SQLite's reason, and the system's when a system call failed.
[[noreturn]] void db_fail(sqlite3* db, const std::string& what) {
    if (db == nullptr) throw std::runtime_error(what + ": out of memory");
    std::string reason = sqlite3_errmsg(db);
    if (const int error = sqlite3_system_errno(db)) reason += std::string(" (") + std::strerror(error) + ")";
    throw std::runtime_error(what + ": " + reason);
}

// The connection, closed when it goes.
class connection {
public:
    explicit connection(const std::string& file) {
        constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) == SQLITE_OK) return;
        // A handle comes back even from a failed open, with the reason.
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open it: " + reason);
    }
    ~connection() { sqlite3_close(db_); }
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    sqlite3* get() const { return db_; }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) db_fail(db_, sql);
    }
    // Closes it now, so that a failure to finish the file is seen.
    void close() {
        if (sqlite3_close(db_) != SQLITE_OK) db_fail(db_, "cannot close the database");
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// A text to bind: bytes the record keeps (ASCII, the same in UTF-8), or
// UTF-8 made from CP932.
struct db_text {
    const std::string* kept = nullptr;
    std::string made;
    bool empty() const { return kept != nullptr ? kept->empty() : made.empty(); }
};

// One prepared INSERT: each put binds the next parameter, run steps it
// and makes it ready for the next row.
class insert {
public:
    insert(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) db_fail(db, sql);
        slots_.resize(static_cast<size_t>(sqlite3_bind_parameter_count(s_)));
    }
    ~insert() { sqlite3_finalize(s_); }
    insert(const insert&) = delete;
    insert& operator=(const insert&) = delete;

    // The text is kept in the parameter's slot until the row is run, so
    // SQLite reads it there instead of copying it.
    insert& put(std::string text) {
        if (static_cast<size_t>(at_) >= slots_.size()) throw std::logic_error("more values than the insert has");
        std::string& slot = slots_[static_cast<size_t>(at_)];
        slot.swap(text);
        return check(sqlite3_bind_text(s_, ++at_, slot.data(), static_cast<int>(slot.size()), SQLITE_STATIC));
    }
    insert& put(const char* text) { return put(std::string(text)); }
    // Kept bytes are read where they are: they outlive the row.
    insert& put(db_text text) {
        if (text.kept == nullptr) return put(std::move(text.made));
        const std::string& t = *text.kept;
        return check(sqlite3_bind_text(s_, ++at_, t.data(), static_cast<int>(t.size()), SQLITE_STATIC));
    }
    insert& put(std::int64_t n) { return check(sqlite3_bind_int64(s_, ++at_, n)); }
    insert& put(int n) { return put(static_cast<std::int64_t>(n)); }
    insert& put(size_t n) { return put(static_cast<std::int64_t>(n)); }
    insert& put(bool b) { return put(static_cast<std::int64_t>(b ? 1 : 0)); }
    insert& null() { return check(sqlite3_bind_null(s_, ++at_)); }
    // NULL for an empty text.
    insert& put_or_null(db_text text) { return text.empty() ? null() : put(std::move(text)); }
    // An id, or NULL for none (a negative one).
    insert& id(std::int64_t n) { return n < 0 ? null() : put(n); }

    // The row's id.
    std::int64_t run() {
        if (sqlite3_step(s_) != SQLITE_DONE) db_fail(db_, "cannot insert");
        if (sqlite3_reset(s_) != SQLITE_OK) db_fail(db_, "cannot insert");
        at_ = 0;
        return sqlite3_last_insert_rowid(db_);
    }

private:
    insert& check(int rc) {
        if (rc != SQLITE_OK) db_fail(db_, "cannot bind a value");
        return *this;
    }

    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    int at_ = 0;
    std::vector<std::string> slots_;  // per parameter: the text bound
};

// The statement's first 12 bytes, past blanks and "--" comments.
std::string statement_start(const std::string& sql) {
    size_t at = 0;
    while (at < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
        else if (sql.compare(at, 2, "--") == 0) at = std::min(sql.size(), sql.find('\n', at));
        else break;
    }
    return sql.substr(at, 12);
}

// Runs the schema's statements: the tables now, the indexes (returned)
// after the rows, which makes them in one go.
std::vector<std::string> make_tables(sqlite3* db) {
    std::vector<std::string> indexes;
    const char* at = map_db_schema;
    while (*at != '\0') {
        sqlite3_stmt* s = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(db, at, -1, &s, &rest) != SQLITE_OK) db_fail(db, "the schema");
        if (s != nullptr) {
            const std::string sql = sqlite3_sql(s);
            if (statement_start(sql) == "CREATE INDEX") {
                indexes.push_back(sql);
            } else if (sqlite3_step(s) != SQLITE_DONE) {
                sqlite3_finalize(s);
                db_fail(db, "the schema");
            }
            sqlite3_finalize(s);
        }
        at = rest;
    }
    return indexes;
}

// The ids every writer must agree on, made before the rows in the order
// one writer would meet them: the sources (each program's, then each
// found member's, then the members' files the programs' facts read) and
// the members (the found ones, then the others as their COPY statements
// name them).
class db_ids {
public:
    struct source_row {
        const std::string* path;
        const char* kind;
    };
    struct member_row {
        const std::string* name;
        bool missing;
        std::int64_t source;  // -1: none
        const std::string* title;  // nullptr: none
    };

    explicit db_ids(const code_base& cb) {
        for (const program_data& p : cb.programs) add_source(p.source, "program");
        for (const member_use& m : cb.members) {
            members_.push_back({&m.name, false, add_source(m.file, "member"), &m.title});
            member_by_file_.emplace(m.file, static_cast<std::int64_t>(members_.size()));
        }
        for (const program_data& p : cb.programs) {
            if (p.status == read_status::unreadable || !p.faithful.present) continue;
            for (size_t k = 1; k < p.faithful.files.size(); ++k) add_source(p.faithful.files[k], "member");
            for (const copy_record& k : p.faithful.copies) add_member(k);
        }
    }

    const std::vector<source_row>& sources() const { return sources_; }
    const std::vector<member_row>& members() const { return members_; }
    std::int64_t source(const std::string& path) const { return source_by_path_.at(path); }

    // The member a COPY names: by its file when one was read, by its name
    // as the COPY writes it when missing; -1 for none.
    std::int64_t member(const copy_record& k) const {
        if (!k.file.empty()) return member_by_file_.at(k.file);
        return k.outcome == "missing" ? missing_by_name_.at(k.member) : -1;
    }

private:
    std::int64_t add_source(const std::string& path, const char* kind) {
        const auto added = source_by_path_.emplace(path, static_cast<std::int64_t>(sources_.size()) + 1);
        if (added.second) sources_.push_back({&path, kind});
        return added.first->second;
    }

    void add_member(const copy_record& k) {
        if (!k.file.empty()) {
            if (member_by_file_.count(k.file) != 0) return;
            members_.push_back({&k.member, false, add_source(k.file, "member"), nullptr});
            member_by_file_.emplace(k.file, static_cast<std::int64_t>(members_.size()));
        } else if (k.outcome == "missing" && missing_by_name_.count(k.member) == 0) {
            members_.push_back({&k.member, true, -1, nullptr});
            missing_by_name_.emplace(k.member, static_cast<std::int64_t>(members_.size()));
        }
    }

    std::vector<source_row> sources_;
    std::vector<member_row> members_;
    std::unordered_map<std::string, std::int64_t> source_by_path_, member_by_file_, missing_by_name_;
};

// Which tables a writer fills: all of them, the procedures' (sections,
// paragraphs, performs: more than half the rows) or all the others.
enum class db_tables { all, procedures, others };

// The tables of db_tables::procedures, as the schema names them.
constexpr const char* procedure_tables[] = {"sections", "paragraphs", "performs"};

class db_writer {
public:
    db_writer(sqlite3* db, const code_base& cb, const cp932_converter& c, const db_ids& ids, db_tables tables)
        : cb_(cb), c_(c), ids_(ids), resolver_(cb.programs),
          procedures_(tables != db_tables::others), others_(tables != db_tables::procedures),
          sources_(db, "INSERT INTO sources(path, kind) VALUES (?, ?)"),
          programs_(db, "INSERT INTO programs(id, name, source_id, status, error, parent_id, line, last_line) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          sections_(db, "INSERT INTO sections(program_id, name, description, declarative, source_id, line, "
                        "last_line) VALUES (?, ?, ?, ?, ?, ?, ?)"),
          paragraphs_(db, "INSERT INTO paragraphs(program_id, section_id, name, description, declarative, "
                          "source_id, line, last_line) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          performs_(db, "INSERT INTO performs(program_id, procedure, how, first, last, from_procedure, source_id, "
                        "line) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          calls_(db, "INSERT INTO calls(program_id, via, kind, target, identifier, callee_id, resolution, "
                     "from_procedure, source_id, line, name_source_id, name_line) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          members_(db, "INSERT INTO members(name, missing, source_id, title) VALUES (?, ?, ?, ?)"),
          copies_(db, "INSERT INTO copies(program_id, member_id, member, library, depth, outcome, source_id, line) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          files_(db, "INSERT INTO files(assign, literal) VALUES (?, ?)"),
          file_uses_(db, "INSERT INTO file_uses(program_id, file_id, select_name, verb, mode, record, "
                         "from_procedure, source_id, line) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          tables_(db, "INSERT INTO sql_tables(schema_name, name) VALUES (?, ?)"),
          table_uses_(db, "INSERT INTO table_uses(program_id, table_id, kind, cursor, from_procedure, source_id, "
                          "line) VALUES (?, ?, ?, ?, ?, ?, ?)") {}

    void write(const std::function<bool()>& stopped) {
        if (others_) {
            for (size_t k = 0; k < ids_.sources().size(); ++k) {
                const db_ids::source_row& s = ids_.sources()[k];
                expect_id(sources_.put(text(*s.path)).put(s.kind).run(), k);
            }
            for (size_t k = 0; k < ids_.members().size(); ++k) {
                const db_ids::member_row& m = ids_.members()[k];
                members_.put(text(*m.name)).put(m.missing).id(m.source);
                if (m.title != nullptr) members_.put_or_null(text(*m.title));
                else members_.null();
                expect_id(members_.run(), k);
            }
            for (const file_use& f : cb_.files) files_.put(text(f.assign)).put(f.literal).run();
            for (const sql_table_use& t : cb_.sql_tables)
                tables_.put_or_null(text(t.schema)).put(text(t.table)).run();
        }
        for (size_t i = 0; i < cb_.programs.size(); ++i) {
            if (stopped && stopped()) throw std::runtime_error("stopped");
            program(i);
        }
    }

private:
    // The record's bytes as they are when ASCII (most names), else converted.
    db_text text(const std::string& bytes) const {
        for (const char b : bytes)
            if (static_cast<unsigned char>(b) >= 0x80) return {nullptr, c_.convert(bytes).text};
        return {&bytes, {}};
    }

    // The kth row of sources or of members takes the id db_ids gave it.
    static void expect_id(std::int64_t id, size_t k) {
        if (id != static_cast<std::int64_t>(k) + 1) throw std::logic_error("a row's id is not the one db_ids gave it");
    }

    void program(size_t i) {
        const program_data& p = cb_.programs[i];
        const faithful_program& f = p.faithful;
        const bool facts = p.status != read_status::unreadable && f.present;
        const std::int64_t id = static_cast<std::int64_t>(i) + 1;
        const std::int64_t source = ids_.source(p.source);
        if (others_) {
            programs_.put(id).put(text(p.program_name)).put(source).put(status_name(p.status));
            programs_.put_or_null(text(p.error));
            programs_.id(facts && f.parent >= 0 ? f.parent + 1 : -1);
            if (facts) programs_.put(f.first.line).put(f.last.line);
            else programs_.null().null();
            programs_.run();
        }
        if (!facts) return;
        file_ids_.assign(1, source);
        for (size_t k = 1; k < f.files.size(); ++k) file_ids_.push_back(ids_.source(f.files[k]));
        if (procedures_) {
            procedures(id, f);
            for (const performed_from& r : reached_from(f))
                at(performs_.put(id).put(text(r.procedure)).put(r.how).put_or_null(text(r.first))
                       .put_or_null(text(r.last)).put(text(r.from)), r.at).run();
        }
        if (!others_) return;
        calls(id, f);
        for (const copy_record& k : f.copies) {
            copies_.put(id).id(ids_.member(k)).put(text(k.member)).put_or_null(text(k.library));
            at(copies_.put(k.depth).put(k.outcome), k.at).run();
        }
        file_uses(id, f, cb_.facts[i]);
        for (size_t k = 0; k < f.sql_tables.size() && k < cb_.facts[i].sql_tables.size(); ++k) {
            const sql_table_record& t = f.sql_tables[k];
            table_uses_.put(id).put(cb_.facts[i].sql_tables[k] + 1).put(sql_name(t.kind));
            at(table_uses_.put_or_null(text(t.cursor)).put(text(t.from)), t.at).run();
        }
    }

    // Binds a place: its file's source id and its line.
    insert& at(insert& row, const fact_line& where) const {
        const bool known = where.file >= 0 && static_cast<size_t>(where.file) < file_ids_.size();
        return row.put(known ? file_ids_[static_cast<size_t>(where.file)] : file_ids_[0]).put(where.line);
    }

    void procedures(std::int64_t program, const faithful_program& f) {
        std::string section;  // the last section's name and id
        std::int64_t section_id = -1;
        for (const procedure_fact& h : f.procedures) {
            if (h.is_section) {
                sections_.put(program).put(text(h.name)).put(text(h.desc)).put(h.declarative);
                section_id = at(sections_, h.at).put(h.last.line).run();
                section = h.name;
                continue;
            }
            paragraphs_.put(program).id(!h.section.empty() && h.section == section ? section_id : -1);
            paragraphs_.put(text(h.name)).put(text(h.desc)).put(h.declarative);
            at(paragraphs_, h.at).put(h.last.line).run();
        }
    }

    // A row for each name a statement may call.
    void calls(std::int64_t program, const faithful_program& f) {
        for (const call_record& s : f.calls) {
            auto add = [&](const std::string* target, call_kind kind, const fact_line* name_at) {
                const call_resolution r = target != nullptr ? resolver_.resolve(*target) : call_resolution{};
                calls_.put(program).put(via_name(s.via)).put(call_kind_name(kind));
                if (target != nullptr) calls_.put(text(*target));
                else calls_.null();
                if (s.literal) calls_.null();
                else calls_.put(text(s.target));
                calls_.id(r.to >= 0 ? r.to + 1 : -1).put(resolution_name(r.how)).put(text(s.from));
                at(calls_, s.at);
                if (name_at != nullptr) at(calls_, *name_at);
                else calls_.null().null();
                calls_.run();
            };
            if (s.literal) add(&s.target, call_kind_of(s), nullptr);
            else if (s.candidates.empty()) add(nullptr, call_kind::unresolved_dynamic, nullptr);
            else
                for (const call_candidate_record& k : s.candidates) add(&k.name, call_kind_of(s), &k.at);
        }
    }

    void file_uses(std::int64_t program, const faithful_program& f, const program_facts& facts) {
        auto file_id = [&](size_t k) { return k < facts.files.size() ? facts.files[k] + 1 : -1; };
        for (size_t k = 0; k < f.selected_files.size(); ++k) {
            const file_record& s = f.selected_files[k];
            file_uses_.put(program).id(file_id(k)).put(text(s.name)).put("select").null().null().null();
            at(file_uses_, s.at).run();
        }
        for (const file_io_record& u : f.file_uses) {
            std::int64_t file = -1;
            const std::string name = upper_ascii(u.file);
            for (size_t k = 0; k < f.selected_files.size() && file < 0; ++k)
                if (upper_ascii(f.selected_files[k].name) == name) file = file_id(k);
            file_uses_.put(program).id(file).put(text(u.file)).put(verb_name(u.verb));
            if (u.verb == cobol::file_verb::open) file_uses_.put(mode_name(u.mode));
            else file_uses_.null();
            at(file_uses_.put_or_null(text(u.record)).put(text(u.from)), u.at).run();
        }
    }

    const code_base& cb_;
    const cp932_converter& c_;
    const db_ids& ids_;
    std::vector<std::int64_t> file_ids_;  // the program's files' source ids
    const call_resolver resolver_;
    const bool procedures_, others_;  // the tables it fills
    insert sources_, programs_, sections_, paragraphs_, performs_, calls_, members_, copies_, files_, file_uses_,
        tables_, table_uses_;
};

// Starts writing into the connection's file: set up, in a transaction,
// the schema's tables made; returns its indexes, to be made after the rows.
std::vector<std::string> start_file(connection& db) {
    // The file is a temporary that is renamed only when whole: no journal
    // and no waiting for the disk are needed to keep it consistent.
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("BEGIN");
    return make_tables(db.get());
}

// The file the second writer fills, beside the database: made new, locked
// as the run's temporaries are (one found unlocked is a killed run's, which
// a later run removes), removed when it goes.
class part_file {
public:
    explicit part_file(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) throw std::runtime_error("cannot make " + path_ + ": " + std::strerror(errno));
        if (flock(fd_, LOCK_EX) != 0) {
            const int error = errno;
            unlink(path_.c_str());
            close(fd_);
            throw std::runtime_error("cannot lock " + path_ + ": " + std::strerror(error));
        }
    }
    ~part_file() {
        unlink(path_.c_str());
        close(fd_);
    }
    part_file(const part_file&) = delete;
    part_file& operator=(const part_file&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Fills the procedures' tables of the file part (its own transaction,
// committed, no indexes) on a thread of its own while the other tables are
// filled through db here: the two take about the same time. A failure of
// either, or a stop, ends both; the part's reason is told first.
void write_two(sqlite3* db, const std::string& part, const code_base& cb, const cp932_converter& c,
               const db_ids& ids, const std::function<bool()>& stopped) {
    std::atomic<bool> part_failed{false}, others_failed{false};
    std::string part_failure, others_failure;
    std::thread procedures([&] {
        try {
            connection part_db(part);
            start_file(part_db);
            db_writer(part_db.get(), cb, c, ids, db_tables::procedures).write([&] {
                return others_failed.load() || (stopped && stopped());
            });
            part_db.exec("COMMIT");
            part_db.close();
        } catch (const std::exception& e) {
            part_failure = e.what();
            part_failed = true;
        }
    });
    try {
        db_writer(db, cb, c, ids, db_tables::others).write([&] { return part_failed.load() || (stopped && stopped()); });
    } catch (const std::exception& e) {
        others_failure = e.what();
        others_failed = true;
    }
    procedures.join();
    if (!part_failure.empty()) throw std::runtime_error(part_failure);
    if (!others_failure.empty()) throw std::runtime_error(others_failure);
}

// Copies the procedures' tables from the file part into db's empty ones,
// in a transaction left open: with tables made by the same schema and no
// indexes yet, SQLite moves the records as they are, without decoding them.
void copy_part(connection& db, const std::string& part) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.get(), "ATTACH DATABASE ? AS part", -1, &s, nullptr) != SQLITE_OK)
        db_fail(db.get(), "cannot attach the procedures' rows");
    const bool attached = sqlite3_bind_text(s, 1, part.data(), static_cast<int>(part.size()), SQLITE_STATIC) == SQLITE_OK &&
                          sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!attached) db_fail(db.get(), "cannot attach the procedures' rows");
    db.exec("BEGIN");
    for (const char* table : procedure_tables)
        db.exec(("INSERT INTO main." + std::string(table) + " SELECT * FROM part." + table).c_str());
}

}  // namespace

bool configure_sqlite() {
    return sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK &&
           sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

void write_map_db(const code_base& cb, const cp932_converter& c, const std::string& file,
                  const std::function<bool()>& stopped, db_writers writers) {
    const db_ids ids(cb);
    // The second file goes after the connection that reads it is closed.
    std::optional<part_file> part;
    connection db(file);
    if (writers == db_writers::two) part.emplace(file + "-part");
    const std::vector<std::string> indexes = start_file(db);
    if (!part) {
        db_writer(db.get(), cb, c, ids, db_tables::all).write(stopped);
    } else {
        write_two(db.get(), part->path(), cb, c, ids, stopped);
        db.exec("COMMIT");
        copy_part(db, part->path());
    }
    for (const std::string& sql : indexes) db.exec(sql.c_str());
    db.exec("COMMIT");
    db.close();
}

db_thread::db_thread(const code_base& cb, const cp932_converter& c, const std::string& file,
                     std::function<bool()> stopped) {
    if (file.empty()) return;
    thread_ = std::thread([this, &cb, &c, file, stopped = std::move(stopped)] {
        try {
            write_map_db(cb, c, file, [&] { return abandoned_.load() || (stopped && stopped()); });
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    });
}

db_thread::~db_thread() {
    abandoned_ = true;
    if (thread_.joinable()) thread_.join();
}

void db_thread::finish(const std::string& what) {
    if (thread_.joinable()) thread_.join();
    if (!failure_.empty()) throw std::runtime_error(what + ": " + failure_);
}

}  // namespace vmap
