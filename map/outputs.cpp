#include "map/outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "map/map_json.h"
#include "map/site.h"

namespace vmap {

namespace {

// A run of files is made in one go, one run at a time: making a file takes
// its folder's lock in the kernel, where threads that wait for it spin;
// here they sleep, and the writing goes on side by side.
std::mutex making_files;

struct page_file {
    std::filesystem::path path;
    std::string text;
};

void write_files(std::vector<page_file>& files) {
    std::vector<int> fds(files.size(), -1);
    {
        std::lock_guard<std::mutex> hold(making_files);
        for (size_t k = 0; k < files.size(); ++k)
            fds[k] = open(files[k].path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    std::string failure;
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string& text = files[k].text;
        int error = fds[k] < 0 ? errno : 0;
        bool ok = fds[k] >= 0;
        for (size_t at = 0; ok && at < text.size();) {
            const ssize_t n = write(fds[k], text.data() + at, text.size() - at);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) at += static_cast<size_t>(n);
            else error = errno;
        }
        if (fds[k] >= 0 && close(fds[k]) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok && failure.empty()) failure = "cannot write " + files[k].path.string() + ": " + std::strerror(error);
    }
    if (!failure.empty()) throw std::runtime_error(failure);
}

void write_file(const std::filesystem::path& path, std::string text) {
    std::vector<page_file> one{{path, std::move(text)}};
    write_files(one);
}

constexpr size_t search_page = 4;  // as code_base_page_name numbers it

enum class task_kind { code_base_page, search_block, program_pages, member_pages, json_head, json_programs };

// One piece of work: a code-base page (begin names which), a block of the
// search page's data, a run of program or member pages, the head of
// map.json, or a run of map.json's programs (piece: where its text stands
// among map.json's pieces).
struct task {
    task_kind kind;
    size_t begin = 0, end = 0;
    size_t piece = 0;
};

// map.json is made in pieces (the head, then runs of programs) that may be
// finished in any order; each is written as soon as every piece before it
// is, so that the file is the same whatever the order.
class json_pieces {
public:
    json_pieces(const std::string& file, size_t count) : name_(file), texts_(count), done_(count, false) {
        out_ = std::fopen(file.c_str(), "wb");
        if (out_ == nullptr) throw std::runtime_error("cannot write " + file);
    }
    ~json_pieces() {
        if (out_ != nullptr) std::fclose(out_);
    }
    json_pieces(const json_pieces&) = delete;
    json_pieces& operator=(const json_pieces&) = delete;

    void finished(size_t piece, std::string text) {
        std::lock_guard<std::mutex> hold(lock_);
        texts_[piece] = std::move(text);
        done_[piece] = true;
        while (next_ < texts_.size() && done_[next_]) {
            std::string& t = texts_[next_++];
            if (std::fwrite(t.data(), 1, t.size(), out_) != t.size()) failed_ = true;
            std::string().swap(t);
        }
    }
    // After every piece: the tail, and the file closed.
    void close() {
        std::string tail;
        write_map_json_tail(tail);
        bool ok = next_ == texts_.size() && !failed_ && std::fwrite(tail.data(), 1, tail.size(), out_) == tail.size();
        ok = std::fclose(out_) == 0 && ok;
        out_ = nullptr;
        if (!ok) throw std::runtime_error("cannot write " + name_);
    }

private:
    std::string name_;
    FILE* out_ = nullptr;
    std::mutex lock_;
    std::vector<std::string> texts_;
    std::vector<bool> done_;
    size_t next_ = 0;
    bool failed_ = false;
};

// The tasks in the order they are taken: the search page's blocks, the
// head of map.json and the other code-base pages first, since each of the
// pages costs as much as many program pages, then runs of program pages
// and of map.json's programs side by side, then the member pages. With one
// thread this is also the order of the work.
std::vector<task> plan(const code_base& cb, const std::vector<size_t>& program_pages, size_t search_blocks,
                       size_t json_runs, size_t run_length) {
    std::vector<task> tasks;
    for (size_t b = 0; b < search_blocks; ++b) tasks.push_back({task_kind::search_block, b});
    tasks.push_back({task_kind::json_head, 0, 0, 0});
    constexpr size_t call_graph_page = 3;
    tasks.push_back({task_kind::code_base_page, call_graph_page});
    for (size_t k = 0; k < 3; ++k) tasks.push_back({task_kind::code_base_page, k});
    const size_t n = cb.programs.size();
    const size_t page_runs = (program_pages.size() + run_length - 1) / run_length;
    for (size_t r = 0; r < std::max(page_runs, json_runs); ++r) {
        if (r < json_runs) tasks.push_back({task_kind::json_programs, n * r / json_runs, n * (r + 1) / json_runs, r + 1});
        if (r < page_runs)
            tasks.push_back({task_kind::program_pages, r * run_length,
                             std::min(program_pages.size(), (r + 1) * run_length)});
    }
    for (size_t m = 0; m < cb.members.size(); m += run_length)
        tasks.push_back({task_kind::member_pages, m, std::min(cb.members.size(), m + run_length)});
    return tasks;
}

}  // namespace

void write_outputs(const code_base& cb, const output_places& places, const cp932_converter& c,
                   graph_drawer* drawer, int jobs) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(places.site_dir);
    fs::create_directories(root / "assets", error);
    if (error) throw std::runtime_error("cannot create " + places.site_dir + ": " + error.message());
    const fs::path json_path(places.json_file);
    if (json_path.has_parent_path()) {
        fs::create_directories(json_path.parent_path(), error);
        if (error) throw std::runtime_error("cannot write " + places.json_file + ": " + error.message());
    }
    write_file(root / "assets" / "map.css", site_css);
    write_file(root / "assets" / "map.js", site_js);

    std::vector<size_t> program_pages;
    for (size_t i = 0; i < cb.programs.size(); ++i)
        if (cb.programs[i].status != read_status::unreadable) program_pages.push_back(i);
    // Runs short enough that the threads end together and that few of
    // map.json's pieces wait in memory for the ones before them, long enough
    // that taking one costs nothing beside it (runs of 128 programs for
    // map.json took 0.05 s longer on 15 threads, and 110 MB more memory).
    constexpr size_t run_length = 32, json_run_length = 32;
    const size_t json_runs = (cb.programs.size() + json_run_length - 1) / json_run_length;
    // The builder and the converter are only read while the pages are
    // made; the CALL graph page alone draws with Graphviz.
    site_builder site(cb, c, drawer);
    const std::vector<task> tasks = plan(cb, program_pages, site.search_blocks(), json_runs, run_length);
    json_pieces json(places.json_file, json_runs + 1);
    // The search page is written by the thread that makes its last block.
    std::vector<std::string> search_blocks(site.search_blocks());
    std::atomic<size_t> search_blocks_left{search_blocks.size()};
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failure_lock;
    std::string failure;
    auto work = [&] {
        for (;;) {
            const size_t at = next.fetch_add(1);
            if (at >= tasks.size() || stop.load()) return;
            const task& t = tasks[at];
            try {
                switch (t.kind) {
                case task_kind::code_base_page:
                    write_file(root / code_base_page_name(t.begin), site.code_base_page(t.begin));
                    break;
                case task_kind::search_block:
                    search_blocks[t.begin] = site.search_block_data(t.begin);
                    if (search_blocks_left.fetch_sub(1) == 1) {
                        write_file(root / code_base_page_name(search_page), site.search_page(search_blocks));
                        std::vector<std::string>().swap(search_blocks);
                    }
                    break;
                case task_kind::program_pages: {
                    std::vector<page_file> files;
                    for (size_t k = t.begin; k < t.end; ++k) {
                        const size_t i = program_pages[k];
                        files.push_back({root / cb.pages[i], site.program_page(i)});
                    }
                    write_files(files);
                    break;
                }
                case task_kind::member_pages: {
                    std::vector<page_file> files;
                    for (size_t m = t.begin; m < t.end; ++m)
                        files.push_back({root / cb.members[m].page, site.member_page(m)});
                    write_files(files);
                    break;
                }
                case task_kind::json_head: {
                    std::string text;
                    write_map_json_head(text, cb, c);
                    json.finished(0, std::move(text));
                    break;
                }
                case task_kind::json_programs: {
                    std::string text;
                    write_map_json_programs(text, cb, c, t.begin, t.end);
                    json.finished(t.piece, std::move(text));
                    break;
                }
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> hold(failure_lock);
                if (failure.empty()) failure = e.what();
                stop = true;
            }
        }
    };
    const size_t threads = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), tasks.size()));
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (!failure.empty()) throw std::runtime_error(failure);
    json.close();
}

}  // namespace vmap
