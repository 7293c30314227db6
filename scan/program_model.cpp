/*
 * Records parts and data sections in fixed arrays and a text pool, so that nothing is allocated
 * during a scan. begin_program_model must run before each source, since the add functions append
 * at the counts it sets to zero. What does not fit is counted and dropped, and the scan goes on.
 */
#include "scan/program_model.h"

#include <cstring>

#include "text/shift_jis.h"

namespace {

// Copies text into the pool; false when it does not fit.
bool pool_text(program_model& m, const char* text, size_t& at) {
    const size_t length = std::strlen(text) + 1;
    if (length > sizeof m.part_texts - m.part_texts_used) return false;
    at = m.part_texts_used;
    std::memcpy(m.part_texts + at, text, length);
    m.part_texts_used += length;
    return true;
}

}  // namespace

void begin_program_model(program_model& m, const char* source_name, const reference_tables& tables) {
    m.source_name = source_name;
    m.program_name[0] = 0;
    m.part_count = 0;
    m.parts_not_kept = 0;
    m.part_texts_used = 0;
    m.data_section_count = 0;
    m.data_sections_not_kept = 0;
    m.tables = &tables;
}

void add_part(program_model& m, const char* member, const char* title, const member_resolution& how) {
    // The three texts go in one after another; when a later one does not fit, going back to this
    // mark frees the earlier ones.
    const size_t pool_mark = m.part_texts_used;
    part_record p;
    if (m.part_count == part_capacity || !pool_text(m, member, p.member_at) || !pool_text(m, title, p.title_at) ||
        !pool_text(m, how.found ? how.file : "", p.file_at)) {
        m.part_texts_used = pool_mark;
        ++m.parts_not_kept;
        return;
    }
    p.found = how.found;
    p.error = how.found ? 0 : how.error;
    m.parts[m.part_count++] = p;
}

void add_data_section(program_model& m, const char* name) {
    if (m.data_section_count == data_section_capacity) {
        ++m.data_sections_not_kept;
        return;
    }
    copy_bounded(m.data_sections[m.data_section_count++], name_size, name);
}
