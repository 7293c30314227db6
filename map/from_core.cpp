// The map's record of a source from the core's program model: the core
// runs its own process_source into a document in memory (the bytes of
// vantrel's document, kept up to a limit) with a console that discards,
// and this file copies
// the model (parts, data sections, tables) and the report's drawing (the
// module tree and the unused chapter, line by line as the document shows
// them) into a program_data. A fatal stop of the core (a full table, which
// it names) comes back as run_stopped.
#include "map/from_core.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "map/procedure_tree.h"
#include "common/doc_writer.h"
#include "common/settings.h"
#include "common/stops.h"
#include "driver/run.h"
#include "host/console.h"
#include "host/paths.h"
#include "host/text_input.h"
#include "report/drawing.h"
#include "scan/carried_state.h"
#include "scan/program_model.h"
#include "scan/tables.h"

static_assert(vmap::copy_dir_limit == static_cast<size_t>(copy_dir_capacity), "the map's limit is the core's");
static_assert(vmap::parts_kept_max == part_capacity && vmap::part_texts_kept_max == part_text_pool_size &&
                  vmap::data_sections_kept_max == data_section_capacity,
              "the record says what the core's model keeps");

namespace {

vmap::entry_kind kind_of(entry_kind kind) {
    switch (kind) {
    case entry_root:
        return vmap::entry_kind::root;
    case entry_call:
        return vmap::entry_kind::call;
    case entry_perform:
        break;
    }
    return vmap::entry_kind::perform;
}

void take_model(const program_model& m, vmap::program_data& record) {
    record.program_name = m.program_name;
    for (int i = 0; i < m.part_count; ++i) {
        const part_record& p = m.parts[i];
        vmap::part_entry part;
        part.member = part_text(m, p.member_at);
        part.title = part_text(m, p.title_at);
        part.found = p.found;
        if (p.found)
            part.file = part_text(m, p.file_at);
        else
            part.error = std::strerror(p.error);
        record.parts.push_back(std::move(part));
    }
    for (int k = 0; k < m.data_section_count; ++k) record.data_sections.push_back(m.data_sections[k]);
    record.parts_not_kept = m.parts_not_kept;
    record.data_sections_not_kept = m.data_sections_not_kept;
}

// Lines [from, to) of the drawing, as the document shows them: a "?" name
// empty (the map shows no debug lines).
std::vector<vmap::tree_line> take_lines(const report_drawing& d, int from, int to, bool in_unused) {
    return vmap::drawn_lines(
        d, from, to, in_unused, [](const char* drawn) { return drawn[0] == '?' ? std::string() : std::string(drawn); },
        [&](int k) { return tidied_description(d, k); });
}

void take_report(const report_drawing& d, vmap::program_data& record) {
    const reference_tables& t = *d.tables;
    for (int i = 0; i <= t.perform_last; ++i) {
        const perform_entry& e = t.perform_table[i];
        record.entries.push_back({e.caller, e.callee, kind_of(e.kind)});
    }
    for (int k = 0; k < t.section_count; ++k)
        record.sections.push_back({t.section_table[k].name, tidied_description(d, k)});
    record.tree = take_lines(d, 0, d.tree_end, false);
    record.unused_trees = take_lines(d, d.tree_end, d.line_count, true);
    for (int j = 0; j < d.unperformed_count; ++j) {
        const int k = d.unperformed[j];
        record.unperformed.push_back({t.section_table[k].name, tidied_description(d, k)});
    }
    record.counts[0] = d.counts.parts;
    record.counts[1] = d.counts.module_tree;
    record.counts[2] = d.counts.unused;
}

const char* table_name(full_table table) {
    switch (table) {
    case full_table::perform:
        return "perform";
    case full_table::section:
        return "section";
    case full_table::none:
        break;
    }
    return "";
}

}  // namespace

namespace vmap {

bool read_with_slash(const std::string& name) {
    for (size_t i = 0; i < name.size(); i += name_character_length(name.c_str(), i))
        if (name[i] == '\\') return true;
    return false;
}

core_reader::core_reader(const core_options& options) : options_(options), run_(nullptr), memory_(nullptr) {
    if (options_.copy_dirs.size() > copy_dir_limit)
        throw std::invalid_argument("at most " + std::to_string(copy_dir_limit) + " copy libraries");
    for (const std::string& dir : options_.copy_dirs)
        prefixes_.push_back(dir.empty() || dir.back() == '/' ? dir : dir + "/");
    memory_ = new document_memory;
    memory_->limit = options_.document_limit;
    run_ = new_run_state();
    if (run_ == nullptr) {
        delete memory_;
        throw std::bad_alloc();
    }
    run_->console = console_sink{};  // the map shows none of the core's console
    settings& s = run_->run_settings;
    s.target = options_.dialect == "ibm" ? target_ibm : options_.dialect == "hit" ? target_hit : target_mf_cobol2;
    s.single_document = true;  // the memory stands for every document
    if (!prefixes_.empty()) s.copy_dir_count = static_cast<int>(prefixes_.size());
    for (size_t d = 0; d < prefixes_.size(); ++d) s.copy_dirs[d] = prefixes_[d].c_str();
    if (!open_document_memory(run_->doc, *memory_)) {
        const int error = errno;
        delete_run_state(run_);
        delete memory_;
        throw std::runtime_error(std::string("cannot open a document in memory: ") + std::strerror(error));
    }
}

core_reader::~core_reader() {
    delete_run_state(run_);  // closes the document first
    release_document_memory(*memory_);
    delete memory_;
}

program_data core_reader::read(const std::string& source) {
    return read_opened(source, open_text_input(run_->source_input, source.c_str()) ? 0 : errno);
}

program_data core_reader::read(const std::string& source, int fd) {
    return read_opened(source, open_text_input_fd(run_->source_input, fd) ? 0 : errno);
}

program_data core_reader::read_opened(const std::string& source, int open_error) {
    program_data record;
    record.source = source;
    record.dialect = options_.dialect;
    run_state& run = *run_;
    run.carried = carried_state{};
    run.source_name = source.c_str();
    if (open_error != 0) {
        record.status = read_status::unreadable;
        record.error = std::strerror(open_error);
        run.source_name = "";
        return record;
    }
    bool reported = false;
    clear_document_memory(*memory_);
    try {
        process_source(run);
        reported = true;
    } catch (const run_stopped& stop) {
        record.status = read_status::stopped;
        record.error = "stopped with status " + std::to_string(stop.status);
        record.table_overflow = table_name(stop.table);
    }
    // What the stream holds is the document's end (vantrel's is flushed
    // when it closes, after a stop too).
    (void)flush_document_memory(run.doc);  // never fails: the memory takes every write
    record.document.assign(memory_->bytes != nullptr ? memory_->bytes : "", memory_->kept);
    record.document_size = memory_->written;
    clear_document_memory(*memory_);
    // A stop may leave a member open.
    close_text_input(run.source_input);
    close_text_input(run.copies.member_input);
    run.source_name = "";
    take_model(run.model, record);
    if (reported) take_report(run.drawing, record);
    return record;
}

}  // namespace vmap
