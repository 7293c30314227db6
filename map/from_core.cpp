// The one place where the map touches the core, and the one file to rewire
// when the core hands out a program model: until then the core keeps its
// state in process-wide tables and writes its document as it scans, so
// this file runs the core's own process_source for one source into a
// document on /dev/null and takes what the map needs on the way, without
// reading a byte of that document:
//  - the parts list and the DATA DIVISION's sections, by wrapping the
//    core's copy_step and extract_word at link time (--wrap, see
//    map/CMakeLists.txt); the copy directory that holds a member is chosen
//    by looking the member up the way the core does, over every copy
//    directory in turn, and the core then looks it up there: a member the
//    core reports missing (wrapped report_system_error) is missing;
//  - the PERFORM and SECTION tables, copied when the core begins its
//    module tree (wrapped write_module_tree), and drawn again by
//    tree_drawing.cpp, whose line counts must equal the core's;
//  - the three counts from the document writer's line count;
//  - a full table as the core's stop, which the map's stop_run throws.
#include "map/from_core.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "driver/stops.h"
#include "host/paths.h"
#include "host/text_input.h"
#include "report/report.h"
#include "report/tree.h"
#include "scan/copy_members.h"
#include "scan/member_memo.h"
#include "scan/scanner.h"
#include "scan/tables.h"
#include "source_text/line_reader.h"
#include "source_text/shift_jis.h"
#include "map/tree_drawing.h"

namespace {

struct core_stopped {
    int status;
};

// What the wrapped routines fill while one source is scanned.
struct capture_state {
    vmap::core_options options;
    std::vector<std::string> prefixes;  // the copy directories as -C prefixes
    vmap::program_data* record = nullptr;
    vmap::table_copy tables;
    bool tables_taken = false;
    bool in_copy_step = false;
    bool member_reported = false;  // the core reported the member missing
    std::string member_error;
};
capture_state capture;

std::string unquoted(const std::string& member) {
    std::string bare;
    for (char c : member)
        if (c != '"' && c != '\'') bare += c;
    return bare;
}

// The first copy directory holding the member under one of its names, the
// way the core opens them; sets file, or error when none does.
const std::string& find_member_directory(const std::string& bare, vmap::part_entry& part) {
    int error = ENOENT;
    for (const std::string& prefix : capture.prefixes) {
        copy_dir = prefix.c_str();
        for (const char* extension : member_extensions) {
            char opened[path_max];
            if (!member_host_name(opened, bare.c_str(), extension)) {
                error = ENAMETOOLONG;
                continue;
            }
            int fd = open_host_file(opened);
            if (fd < 0 && errno == ENOENT) {
                char found[path_max];
                if (find_case_blind(found, opened)) {
                    std::memcpy(opened, found, sizeof opened);
                    fd = open_host_file(opened);
                }
            }
            if (fd >= 0) {
                close(fd);
                part.found = true;
                part.file = opened;
                return prefix;
            }
            error = errno;
        }
    }
    part.error = std::strerror(error);
    return capture.prefixes.front();
}

}  // namespace

// The core's fatal stop, thrown back to read_program.
void stop_run(int status) { throw core_stopped{status}; }

extern "C" {
void __real__Z9copy_stepPKhii(const unsigned char* line, int length, int copy_at);
int __real__Z12extract_wordPhPKhii(unsigned char* word, const unsigned char* line, int length, int position);
void __real__Z17write_module_treev();
void __real__Z21write_unused_sectionsv();
void __real__Z19report_system_errorPKcS0_(const char* head, const char* tail);

// report_system_error: within copy_step, the core's report of a member it
// cannot open.
void __wrap__Z19report_system_errorPKcS0_(const char* head, const char* tail) {
    if (capture.in_copy_step) {
        capture.member_reported = true;
        capture.member_error = std::strerror(errno);
    }
    __real__Z19report_system_errorPKcS0_(head, tail);
}

// copy_step: one parts-list line. The core looks the member up under the
// copy directory that holds it.
void __wrap__Z9copy_stepPKhii(const unsigned char* line, int length, int copy_at) {
    if (capture.record == nullptr) return __real__Z9copy_stepPKhii(line, length, copy_at);
    unsigned char word[word_size];
    __real__Z12extract_wordPhPKhii(word, line, length, copy_at + 6);
    vmap::part_entry part;
    part.member = reinterpret_cast<const char*>(word);
    const std::string bare = unquoted(part.member);
    copy_dir = find_member_directory(bare, part).c_str();
    // A member that is missing or has no title leaves the pending comment
    // as the title, as the core writes it.
    char title[pending_size];
    copy_bounded(title, sizeof title, pending_comment);
    capture.in_copy_step = true;
    capture.member_reported = false;
    __real__Z9copy_stepPKhii(line, length, copy_at);
    capture.in_copy_step = false;
    if (capture.member_reported) {
        part.found = false;
        part.file.clear();
        part.error = capture.member_error;
    } else if (const member_memo* m = recall_member(bare.c_str())) {
        part.found = true;
        part.error.clear();
        part.file = m->opened;
        if (m->title != nullptr) copy_bounded(title, sizeof title, m->title);
    } else {
        part.found = true;
        part.error.clear();
        lookup_copy_title(title, part.member.c_str());
    }
    part.title = title;
    capture.record->parts.push_back(std::move(part));
}

// extract_word: in the DATA DIVISION the word at column 8 of a line, cut
// outside copy_step, is a data section's name.
int __wrap__Z12extract_wordPhPKhii(unsigned char* word, const unsigned char* line, int length, int position) {
    int n = __real__Z12extract_wordPhPKhii(word, line, length, position);
    if (capture.record != nullptr && !capture.in_copy_step && division_state == division_data &&
        position == text_index) {
        char name[name_size];
        copy_bounded(name, sizeof name, reinterpret_cast<const char*>(word));
        capture.record->data_sections.push_back(name);
    }
    return n;
}

// write_module_tree: the tables as the report begins to draw (tidied and
// indexed), and the first two counts.
void __wrap__Z17write_module_treev() {
    if (capture.record != nullptr) {
        capture.record->counts[0] = doc_line_count;
        vmap::table_copy& t = capture.tables;
        t = vmap::table_copy{};
        for (int i = 0; i <= perform_last; ++i) {
            const perform_entry& e = perform_table[i];
            t.entries.push_back({e.caller, e.callee, e.caller_number, e.callee_number});
        }
        for (int k = 0; k < section_count; ++k) {
            const section_entry& s = section_table[k];
            t.sections.push_back({s.name, s.desc, s.name_number});
        }
        t.name_count = name_count;
        capture.tables_taken = true;
    }
    __real__Z17write_module_treev();
    if (capture.record != nullptr) capture.record->counts[1] = doc_line_count;
}

void __wrap__Z21write_unused_sectionsv() {
    __real__Z21write_unused_sectionsv();
    if (capture.record != nullptr) capture.record->counts[2] = doc_line_count;
}
}

namespace vmap {

void begin_core(const core_options& options) {
    reset_program_state();
    capture.options = options;
    capture.prefixes.clear();
    for (const std::string& dir : options.copy_dirs)
        capture.prefixes.push_back(dir.empty() || dir.back() == '/' ? dir : dir + "/");
    if (capture.prefixes.empty()) capture.prefixes.push_back("");
    copy_dir = capture.prefixes.front().c_str();
    out_spec = "";
    target = options.dialect == "ibm" ? target_ibm : options.dialect == "hit" ? target_hit : target_mf_cobol2;
    single_document = 1;
    document_stream = open_for_writing("/dev/null");
    document_open = document_stream != nullptr;
}

program_data read_program(const std::string& source) {
    program_data record;
    record.source = source;
    record.dialect = capture.options.dialect;
    source_name = source.c_str();
    if (!open_text_input(source_input, source_name)) {
        record.status = read_status::unreadable;
        record.error = std::strerror(errno);
        source_name = "";
        return record;
    }
    capture.record = &record;
    capture.tables_taken = false;
    capture.in_copy_step = false;
    // Every source is read as if it were named alone: what the core carries
    // from one source to the next of a run starts afresh.
    reset_scanner_run_state();
    reset_table_counts();
    reset_tree_state();
    try {
        process_source();
    } catch (const core_stopped& stop) {
        record.status = read_status::stopped;
        record.error = "stopped with status " + std::to_string(stop.status);
        if (stop.status == status_table_full)
            record.table_overflow = section_count >= section_capacity ? "section" : "perform";
    }
    record.program_name = program_name;
    capture.record = nullptr;
    close_text_input(source_input);
    source_name = "";
    if (!capture.tables_taken) return record;

    const table_copy& t = capture.tables;
    for (size_t i = 0; i < t.entries.size(); ++i) {
        const table_row& e = t.entries[i];
        const bool call = e.callee.size() >= 2 && e.callee.front() == '[' && e.callee.back() == ']';
        record.entries.push_back(
            {e.caller, e.callee, i == 0 ? entry_kind::root : call ? entry_kind::call : entry_kind::perform});
    }
    for (const section_row& s : t.sections) record.sections.push_back({s.name, s.desc});
    drawing d = draw_tables(t);
    if (d.tree_chapter_lines != record.counts[1] || d.unused_chapter_lines != record.counts[2])
        record.warning = "the drawn tree disagrees with the core's line counts";
    record.tree = std::move(d.tree);
    record.unused_trees = std::move(d.unused_trees);
    record.unperformed = std::move(d.unperformed);
    return record;
}

void end_core() {
    if (document_stream != nullptr) std::fclose(document_stream);
    document_stream = nullptr;
    document_open = 0;
    reset_program_state();
}

}  // namespace vmap
