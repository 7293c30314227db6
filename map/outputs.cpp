#include "map/outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "map/document_page.h"
#include "map/file_bytes.h"
#include "map/file_maker.h"
#include "map/map_json.h"
#include "map/map_of_code_base.h"
#include "map/site.h"
#include "map/site_assets.h"
#include "map/source_links.h"
#include "map/source_page.h"

namespace vmap {

ordered_pieces::ordered_pieces(const std::string& file, size_t count)
    : name_(file), texts_(count), done_(count, false) {
    out_ = std::fopen(file.c_str(), "wb");
    if (out_ == nullptr) throw std::runtime_error("cannot write " + file + ": " + std::strerror(errno));
}

ordered_pieces::~ordered_pieces() {
    if (out_ != nullptr) std::fclose(out_);
}

void ordered_pieces::finished(size_t piece, std::string text) {
    std::lock_guard<std::mutex> hold(lock_);
    texts_[piece] = std::move(text);
    done_[piece] = true;
    while (next_ < texts_.size() && done_[next_]) {
        std::string& t = texts_[next_++];
        errno = 0;
        if (std::fwrite(t.data(), 1, t.size(), out_) != t.size() && error_ == 0) error_ = errno ? errno : EIO;
        std::string().swap(t);
    }
}

void ordered_pieces::close(const std::string& tail) {
    if (next_ != texts_.size()) {
        std::fclose(out_);
        out_ = nullptr;
        throw std::runtime_error("cannot write " + name_ + ": a piece is missing");
    }
    errno = 0;
    if (error_ == 0 && std::fwrite(tail.data(), 1, tail.size(), out_) != tail.size()) error_ = errno ? errno : EIO;
    if (std::fclose(out_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
    out_ = nullptr;
    if (error_ != 0) throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(error_));
}

namespace {

// Writes the site's files. The files of the runs of pages are made ahead
// by a file_maker; a page opens its file as made. The few single pages are
// made here.
class file_writer {
public:
    using piece_sink = std::function<void(std::string_view)>;

    file_writer(std::function<int()> page_error, const std::string& folder, std::vector<std::string> run_files)
        : page_error_(std::move(page_error)), maker_(folder, std::move(run_files)) {}

    file_maker& maker() { return maker_; }

    // The texts of the made files from first on, in their order.
    void write(size_t first, std::vector<std::string>& texts) {
        std::string failure;
        for (size_t k = 0; k < texts.size(); ++k) {
            const size_t file = first + k;
            const int error = write_file(maker_.open_made(file), texts[k]);
            if (error != 0 && failure.empty())
                failure = "cannot write " + maker_.path(file) + ": " + std::strerror(error);
            std::string().swap(texts[k]);
        }
        if (!failure.empty()) throw std::runtime_error(failure);
    }
    void write(const std::filesystem::path& path, const std::string& text) {
        write(path, [&text](const piece_sink& put) { put(text); });
    }
    // One file written piece by piece as make puts them, none held whole.
    void write(const std::filesystem::path& path, const std::function<void(const piece_sink&)>& make) {
        const int error = write_file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), make);
        if (error != 0) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
    }

private:
    // 0, or the error that stopped the writing to fd (closed here; -1: the
    // open failed, errno says why).
    int write_file(int fd, const std::string& text) {
        return write_file(fd, [&text](const piece_sink& put) { put(text); });
    }
    int write_file(int fd, const std::function<void(const piece_sink&)>& make) {
        if (fd < 0) return errno;
        int error = page_error_ ? page_error_() : 0;
        make([&](std::string_view piece) {
            if (error == 0) error = write_all(fd, piece);
        });
        if (close(fd) != 0 && error == 0) error = errno;
        return error;
    }
    static int write_all(int fd, std::string_view text) {
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : EIO;
            at += static_cast<size_t>(n);
        }
        return 0;
    }

    const std::function<int()> page_error_;
    file_maker maker_;
};

// Per program: the file of its source's page of vantrel's document, when
// it has one. The page comes with the source's first program; the others
// of that source follow it and link the same page.
std::vector<std::string> document_files(const code_base& cb, const std::vector<std::string>& pages) {
    std::vector<std::string> files(std::min(pages.size(), cb.programs.size()));
    taken_names taken;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!pages[i].empty())
            files[i] = document_page_name(cb.programs[i].source, taken);
        else if (i > 0 && cb.programs[i].source == cb.programs[i - 1].source)
            files[i] = files[i - 1];
    }
    return files;
}

enum class task_kind {
    document_pages, code_base_page, search_block, program_pages, source_pages, member_pages, table_pages, file_pages,
    json_head, json_programs, thing_pages_input
};
const char* const task_kind_names[] = {"document pages", "code-base page", "search block",  "program pages",
                                       "source pages",   "member pages",   "table pages",   "file pages",
                                       "map.json head",  "map.json programs", "pages' input"};

// One piece of work: a code-base page (begin names which), a block of the
// search page's data, a run of pages of vantrel's documents, of program or
// member pages, the head of map.json, a run of map.json's programs (piece:
// where its text stands among map.json's pieces), or making what the pages
// of programs, members, tables and files read beyond the code base. The
// files of the runs of pages are made ahead in the order of the tasks.
struct task {
    task_kind kind;
    size_t begin = 0, end = 0;
    size_t piece = 0;
    size_t file = 0;  // a run of pages: where its files begin among the run files
};

// The tasks in the order they are taken, which is also the order the files
// of their runs of pages are made in, ahead of them, by one thread: first
// the input of the pages of single things, the search page's blocks, the
// head of map.json and the other code-base pages, which make no such files
// (and each of the pages costs as much as many program pages); then side by
// side runs of map.json's programs, program pages, source pages and the
// pages of vantrel's documents, so that the pages are built more slowly
// than their files are made; then the pages of the members, tables and
// files. With one thread this is also the order of the work.
std::vector<task> plan(const code_base& cb, const std::vector<size_t>& program_pages, size_t search_blocks,
                       size_t json_runs, size_t run_length) {
    std::vector<task> tasks;
    tasks.push_back({task_kind::thing_pages_input});
    for (size_t b = 0; b < search_blocks; ++b) tasks.push_back({task_kind::search_block, b});
    tasks.push_back({task_kind::json_head, 0, 0, 0});
    // The search page is written with its blocks; the CALL graph, laid out
    // by Graphviz, costs most of the others.
    const size_t call_graph = page_number(page_kind::call_graph), search = page_number(page_kind::search);
    tasks.push_back({task_kind::code_base_page, call_graph});
    for (size_t k = 0; k < code_base_page_count; ++k)
        if (k != call_graph && k != search) tasks.push_back({task_kind::code_base_page, k});
    const size_t n = cb.programs.size();
    const auto runs = [run_length](size_t count) { return (count + run_length - 1) / run_length; };
    const auto run = [run_length](task_kind kind, size_t r, size_t count) {
        return task{kind, r * run_length, std::min(count, (r + 1) * run_length)};
    };
    const size_t page_runs = runs(program_pages.size()), source_runs = runs(cb.text_files.size());
    for (size_t r = 0; r < std::max({page_runs, json_runs, source_runs}); ++r) {
        if (r < json_runs) tasks.push_back({task_kind::json_programs, n * r / json_runs, n * (r + 1) / json_runs, r + 1});
        if (r < page_runs) tasks.push_back(run(task_kind::program_pages, r, program_pages.size()));
        if (r < source_runs) tasks.push_back(run(task_kind::source_pages, r, cb.text_files.size()));
        if (r < page_runs) tasks.push_back(run(task_kind::document_pages, r, program_pages.size()));
    }
    for (size_t r = 0; r < runs(cb.members.size()); ++r) tasks.push_back(run(task_kind::member_pages, r, cb.members.size()));
    for (size_t r = 0; r < runs(cb.sql_tables.size()); ++r)
        tasks.push_back(run(task_kind::table_pages, r, cb.sql_tables.size()));
    for (size_t r = 0; r < runs(cb.files.size()); ++r) tasks.push_back(run(task_kind::file_pages, r, cb.files.size()));
    return tasks;
}

// What the pages of programs, members, tables and files read beyond the
// code base, its view and the document pages' files: what a change to each
// thing reaches. Made once per run (0.05-0.1 s for 10,000 programs), after
// the code base, by a task of the writing that runs beside the document
// pages, the code-base pages and the search.
struct thing_pages_input {
    thing_pages_input(const code_base& cb, const code_base_view& view, graph_drawer* drawer,
                      const std::vector<std::string>& document_files, const cp932_converter& c)
        : impact_map(map_of_code_base(cb, c)), impact(impact_map), site{cb, view, drawer, &document_files, &impact} {}
    const read_map impact_map;
    const map_impact impact;
    const site_input site;
};

// One run of the writing: the tasks and what they share. The code base, its
// view and the converter are only read while the pages are made; the CALL
// graph page alone draws with Graphviz.
class output_run {
public:
    output_run(const code_base& cb, const code_base_view& view, const output_places& places, const cp932_converter& c,
               graph_drawer* drawer, std::vector<std::string> document_pages)
        : cb_(cb), root_(places.site_dir), stopped_(places.stopped), times_(places.times), c_(c),
          document_pages_(std::move(document_pages)), document_files_(document_files(cb, document_pages_)), view_(view),
          drawer_(drawer), site_{cb, view, drawer},
          source_format_(places.source_format), source_links_(cb), json_runs_(json_run_count(cb)),
          json_(places.json_file, json_runs_ + 1),
          search_blocks_(search_block_count(cb)), search_blocks_left_(search_blocks_.size()),
          program_pages_(readable_programs(cb)),
          tasks_(plan(cb, program_pages_, search_blocks_.size(), json_runs_, run_length)),
          files_(places.page_error, places.site_dir, run_files()) {
        files_.write(root_ / "assets" / "map.css", std::string(site_css, site_css_size));
        files_.write(root_ / "assets" / "map.js", std::string(site_js, site_js_size));
    }

    size_t task_count() const { return tasks_.size(); }

    // Makes the files of the runs of pages ahead of their writing, until
    // all are made or the writing stops.
    void make_files() noexcept { files_.maker().make_all(stop_); }

    // One task; after a failure or a stop signal the rest are passed over.
    void work(size_t at, size_t worker) {
        if (stop_.load()) return;
        if (stopped_ && stopped_()) {
            std::lock_guard<std::mutex> hold(failure_lock_);
            if (failure_.empty()) failure_ = "stopped by a signal";
            stop_ = true;
            return;
        }
        const task_times::stamp from = task_times::now();
        try {
            run(tasks_[at]);
            const task& t = tasks_[at];
            if (times_ != nullptr) times_->add(worker, task_kind_names[static_cast<size_t>(t.kind)], t.begin, from);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> hold(failure_lock_);
            if (failure_.empty()) failure_ = e.what();
            stop_ = true;
        }
    }

    // After every thread's work: the first failure, or map.json closed.
    void finish() {
        if (!failure_.empty()) throw std::runtime_error(failure_);
        std::string tail;
        write_map_json_tail(tail, cb_, c_);
        json_.close(tail);
    }

private:
    // Runs short enough that the threads end together and that few of
    // map.json's pieces wait in memory for the ones before them, long enough
    // that taking one costs nothing beside it (runs of 128 programs for
    // map.json took 0.05 s longer on 15 threads, and 110 MB more memory).
    static constexpr size_t run_length = 32, json_run_length = 32;
    static size_t json_run_count(const code_base& cb) {
        return (cb.programs.size() + json_run_length - 1) / json_run_length;
    }
    static std::vector<size_t> readable_programs(const code_base& cb) {
        std::vector<size_t> programs;
        for (size_t i = 0; i < cb.programs.size(); ++i)
            if (cb.programs[i].status != read_status::unreadable) programs.push_back(i);
        return programs;
    }

    // The k-th page of a run of pages of that kind: its file's name, or
    // null when it makes none (a program without a page of vantrel's
    // document; a task that writes no run of pages).
    const std::string* run_page(task_kind kind, size_t k) const {
        switch (kind) {
        case task_kind::document_pages: {
            const size_t i = program_pages_[k];
            return i < document_files_.size() && !document_pages_[i].empty() ? &document_files_[i] : nullptr;
        }
        case task_kind::program_pages: return &cb_.pages[program_pages_[k]];
        case task_kind::source_pages: return &cb_.text_files[k].page;
        case task_kind::member_pages: return &cb_.members[k].page;
        case task_kind::table_pages: return &cb_.sql_tables[k].page;
        case task_kind::file_pages: return &cb_.files[k].page;
        default: return nullptr;
        }
    }

    // The files of the runs of pages in the order of the tasks; each task
    // is told where its own begin.
    std::vector<std::string> run_files() {
        std::vector<std::string> files;
        for (task& t : tasks_) {
            t.file = files.size();
            for (size_t k = t.begin; k < t.end; ++k)
                if (const std::string* page = run_page(t.kind, k)) files.push_back(*page);
        }
        return files;
    }

    // The text of the k-th page of a run (a page of vantrel's document is
    // held here no longer).
    std::string run_text(task_kind kind, size_t k) {
        switch (kind) {
        case task_kind::document_pages: {
            std::string text = std::move(document_pages_[program_pages_[k]]);
            std::string().swap(document_pages_[program_pages_[k]]);
            return text;
        }
        case task_kind::program_pages: return program_page(thing_pages().site, program_pages_[k]);
        case task_kind::source_pages: return text_file_page(k);
        case task_kind::member_pages: return member_page(thing_pages().site, k);
        case task_kind::table_pages: return sql_table_page(thing_pages().site, k);
        case task_kind::file_pages: return file_page(thing_pages().site, k);
        default: return {};
        }
    }

    // A run of pages, written to the files made for it.
    void write_run(const task& t) {
        std::vector<std::string> texts;
        for (size_t k = t.begin; k < t.end; ++k)
            if (run_page(t.kind, k) != nullptr) texts.push_back(run_text(t.kind, k));
        files_.write(t.file, texts);
    }

    void run(const task& t) {
        switch (t.kind) {
        case task_kind::code_base_page:
            files_.write(root_ / code_base_pages[t.begin].file, code_base_pages[t.begin].write(site_));
            break;
        case task_kind::thing_pages_input: thing_pages(); break;
        case task_kind::search_block: search_block(t.begin); break;
        case task_kind::document_pages:
        case task_kind::program_pages:
        case task_kind::source_pages:
        case task_kind::member_pages:
        case task_kind::table_pages:
        case task_kind::file_pages: write_run(t); break;
        case task_kind::json_head: {
            std::string text;
            write_map_json_head(text, cb_, c_);
            json_.finished(0, std::move(text));
            break;
        }
        case task_kind::json_programs: {
            std::string text;
            write_map_json_programs(text, cb_, c_, t.begin, t.end);
            json_.finished(t.piece, std::move(text));
            break;
        }
        }
    }

    // The page of a source's or member's lines: the file read again here,
    // so that no source is held through the run.
    std::string text_file_page(size_t file) {
        source_page_input in;
        in.path = readable(c_, cb_.text_files[file].path);
        in.format = source_format_;
        in.links = source_links(cb_, source_links_, file, c_);
        std::string bytes;
        errno = 0;
        if (!read_path_bytes(cb_.text_files[file].path, bytes)) {
            in.unread = std::strerror(errno ? errno : EIO);
            bytes.clear();
        }
        return source_page(bytes, in, c_);
    }

    // Made by its own task, or by the first page that needs it when that
    // comes first; a thread that asks while another makes it waits.
    const thing_pages_input& thing_pages() {
        std::call_once(thing_pages_made_, [this] {
            thing_pages_ = std::make_unique<thing_pages_input>(cb_, view_, drawer_, document_files_, c_);
        });
        return *thing_pages_;
    }

    // The search page is written by the thread that makes its last block.
    void search_block(size_t block) {
        search_blocks_[block] = search_block_data(site_, block);
        if (search_blocks_left_.fetch_sub(1) != 1) return;
        files_.write(root_ / code_base_pages[page_number(page_kind::search)].file,
                     [this](const file_writer::piece_sink& put) { put_search_page(search_blocks_, put); });
        std::vector<std::string>().swap(search_blocks_);
    }

    const code_base& cb_;
    const std::filesystem::path root_;
    const std::function<bool()> stopped_;
    task_times* const times_;
    const cp932_converter& c_;
    std::vector<std::string> document_pages_;         // per program, until written
    const std::vector<std::string> document_files_;  // per program
    const code_base_view& view_;
    graph_drawer* const drawer_;
    const site_input site_;  // for the code-base pages and the search
    std::once_flag thing_pages_made_;
    std::unique_ptr<thing_pages_input> thing_pages_;
    const cobol::format_settings source_format_;
    const source_link_index source_links_;
    const size_t json_runs_;
    ordered_pieces json_;
    std::vector<std::string> search_blocks_;
    std::atomic<size_t> search_blocks_left_;
    std::vector<size_t> program_pages_;
    std::vector<task> tasks_;
    file_writer files_;
    std::atomic<bool> stop_{false};
    std::mutex failure_lock_;
    std::string failure_;
};

}  // namespace

void write_outputs(const code_base& cb, const code_base_view& view, const output_places& places,
                   const cp932_converter& c, graph_drawer* drawer, task_pool& pool,
                   std::vector<std::string> document_pages) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(places.site_dir) / "assets", error);
    if (error) throw std::runtime_error("cannot create " + places.site_dir + ": " + error.message());
    const fs::path json_path(places.json_file);
    if (json_path.has_parent_path()) {
        fs::create_directories(json_path.parent_path(), error);
        if (error) throw std::runtime_error("cannot write " + places.json_file + ": " + error.message());
    }
    task_times::stamp from = task_times::now();
    {
        output_run run(cb, view, places, c, drawer, std::move(document_pages));
        if (places.times != nullptr) places.times->add(pool.threads(), "site setup", 0, from);
        pool.start(run.task_count(), [&run](size_t at, size_t worker) { run.work(at, worker); });
        from = task_times::now();
        run.make_files();
        if (places.times != nullptr) places.times->add(pool.threads(), "making files", 0, from);
        pool.wait(true);
        from = task_times::now();
        run.finish();
        if (places.times != nullptr) places.times->add(pool.threads(), "map.json tail", 0, from);
        from = task_times::now();
    }
    if (places.times != nullptr) places.times->add(pool.threads(), "site freed", 0, from);
}

}  // namespace vmap
