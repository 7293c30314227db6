#include "map/reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "map/document_page.h"
#include "cobol/reading.h"
#include "map/faithful.h"
#include "map/file_bytes.h"
#include "map/fitted.h"
#include "map/member_files.h"

namespace vmap {

opened_source open_source(const std::string& name) {
    opened_source out;
    if (read_with_slash(name)) {
        out.refusal = "a name with \"\\\" is read by vantrel as \"/\"";
        return out;
    }
    int fd;
    do {
        fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.refusal = std::strerror(errno);
        return out;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        out.refusal = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        out.refusal = "not a regular file";
    } else {
        // A regular file is read with blocking reads, as the core reads.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            out.fd = fd;
            return out;
        }
        out.refusal = std::strerror(errno);
    }
    close(fd);
    return out;
}

namespace {

// The page of the record's document; the record keeps no bytes of it.
std::string take_document_page(program_data& record, const cp932_converter& c) {
    std::string page;
    if (record.status != read_status::unreadable)
        page = document_page(record.document, record.document_size, record.source, c);
    std::string().swap(record.document);
    return page;
}

// The records done and not yet shown, handed from the reading threads to
// the one that shows the progress.
class finished_records {
public:
    void add(size_t index, bool read) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (read) ready_.push_back(index);
            ++finished_;
        }
        changed_.notify_one();
    }
    // A task failed: the pool takes no more, so not every record comes.
    void failed() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            failed_ = true;
        }
        changed_.notify_one();
    }
    // The records done so far, without waiting.
    void take(std::deque<size_t>& out) {
        std::lock_guard<std::mutex> hold(lock_);
        out.clear();
        out.swap(ready_);
    }
    // Waits for records to show; false once every one of count is done
    // (or one failed) and all are shown.
    bool next(size_t count, std::deque<size_t>& out) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return !ready_.empty() || finished_ == count || failed_; });
        out.clear();
        out.swap(ready_);
        return !out.empty();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<size_t> ready_;
    size_t finished_ = 0;
    bool failed_ = false;
};

}  // namespace

read_sources_result read_sources(const std::vector<std::string>& sources, const core_options& options,
                                 const cobol::format_settings& format, const cp932_converter& c, task_pool& pool,
                                 const stop_signals& stop, const run_hooks& hooks, const progress_fn& progress,
                                 task_times* times) {
    const size_t n = sources.size();
    read_sources_result out;
    // Per source in order: its name, status and error, for the progress
    // lines; held only while the sources are read.
    std::vector<program_data> core_records(n);
    std::vector<std::vector<program_data>> programs(n);
    std::vector<std::vector<program_view>> views(n);
    std::vector<std::vector<record_counts>> counts(n);
    member_files members(options.copy_dirs, format.hit_columns);
    member_source member_texts(members);
    // The members are read and tokenized once for all the threads; each
    // thread's reading run holds only its own buffers.
    cobol::member_cache kept_members(member_texts, format, cobol::reading_limits{});
    std::vector<std::string> document_pages(n);  // per source
    std::vector<std::unique_ptr<core_reader>> readers(pool.workers());
    std::vector<std::unique_ptr<cobol::reading_run>> faithful(pool.workers());
    std::vector<std::unique_ptr<procedure_drawer>> drawers(pool.workers());
    std::vector<int> signals(pool.workers(), 0);
    finished_records finished;
    pool.start(n, [&](size_t i, size_t worker) {
        // Once a stop signal is pending, the sources left are passed over.
        int& signal = signals[worker];
        if (signal == 0) signal = stop.pending();
        if (signal != 0) {
            finished.add(i, false);
            return;
        }
        const task_times::stamp from = task_times::now();
        try {
            std::unique_ptr<core_reader>& reader = readers[worker];
            if (!reader) reader = std::make_unique<core_reader>(options);
            std::unique_ptr<cobol::reading_run>& second = faithful[worker];
            if (!second) second = std::make_unique<cobol::reading_run>(kept_members);
            std::unique_ptr<procedure_drawer>& drawer = drawers[worker];
            if (!drawer) drawer = std::make_unique<procedure_drawer>();
            program_data& record = core_records[i];
            const opened_source opened = open_source(sources[i]);
            std::string bytes;
            bool have_bytes = false;
            int read_error = 0;
            if (opened.fd >= 0) {
                have_bytes = read_file_bytes(opened.fd, bytes);
                read_error = errno;
                record = reader->read(sources[i], opened.fd);
            } else {
                record.source = sources[i];
                record.dialect = options.dialect;
                record.status = read_status::unreadable;
                record.error = opened.refusal;
            }
            document_pages[i] = take_document_page(record, c);
            if (have_bytes && record.status != read_status::unreadable) {
                const cobol::source_facts facts = cobol::read_source(*second, sources[i], bytes);
                programs[i] = faithful_records(facts, kept_members.files, record, *drawer);
                // A member the core's parts list has not titled (one copied
                // by a member, or by a COPY the core does not see) gets its
                // title by the core's rule here.
                for (program_data& p : programs[i])
                    for (part_entry& part : p.parts)
                        if (part.found && part.title.empty()) part.title = members.title(part.file);
                if (options.keep_record) programs[i].front().core = std::make_shared<const program_data>(record);
            } else {
                programs[i].push_back(record);
                if (record.status != read_status::unreadable) {
                    programs[i].back().status = read_status::unreadable;
                    programs[i].back().error = std::strerror(read_error);
                }
            }
            for (program_data& p : programs[i]) {
                views[i].push_back(make_program_view(p, c));
                counts[i].push_back(count_record(p));
                fit_record(p);
                fit_view(views[i].back());
            }
            // Of the core's record only what the progress line shows is kept.
            program_data shown;
            shown.source = std::move(record.source);
            shown.status = record.status;
            shown.error = std::move(record.error);
            record = std::move(shown);
        } catch (...) {
            finished.failed();
            throw;
        }
        if (times != nullptr) times->add(worker, "source", i, from);
        finished.add(i, true);
        hooks.at("source");
    });
    // This thread reads too, one source at a time, and shows what is done
    // between two; once no source is left it waits for the rest.
    std::deque<size_t> ready;
    size_t done = 0;
    auto show = [&] {
        for (size_t i : ready)
            if (progress) progress(core_records[i], ++done);
    };
    while (pool.take_one()) {
        finished.take(ready);
        show();
    }
    while (finished.next(n, ready)) show();
    pool.wait(false);
    for (int s : signals)
        if (s != 0) out.signal = s;
    // The programs of all sources in one list; a parent's index becomes
    // its index there. The lists are made at their size: grown by
    // doubling, the old and the new room of all records would be held at
    // once.
    size_t total = 0;
    for (const std::vector<program_data>& p : programs) total += p.size();
    out.records.reserve(total);
    out.views.reserve(total);
    out.counts.reserve(total);
    out.document_pages.reserve(total);
    for (size_t i = 0; i < n; ++i) {
        const int base = static_cast<int>(out.records.size());
        for (program_data& p : programs[i]) {
            if (p.faithful.parent >= 0) p.faithful.parent += base;
            // The source's page of vantrel's document goes with its first program.
            out.document_pages.push_back(out.records.size() == static_cast<size_t>(base) ? std::move(document_pages[i])
                                                                                          : std::string());
            out.records.push_back(std::move(p));
        }
        for (program_view& v : views[i]) out.views.push_back(std::move(v));
        for (const record_counts& k : counts[i]) out.counts.push_back(k);
        // What was moved out leaves its room behind: freed as it goes.
        std::vector<program_data>().swap(programs[i]);
        std::vector<program_view>().swap(views[i]);
    }
    return out;
}

}  // namespace vmap
