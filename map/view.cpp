/*
 * Turns the records of programs and of the whole code base into views whose text is UTF-8. Within
 * a program, names and descriptions that recur are held once and referred to by an int: first the
 * procedures, then a list of other names, with -1 for no text. make_program_view therefore fills
 * the procedures first, indexes the remaining texts through one view_names, and calls finish()
 * last; name_of() turns an index back into text. make_code_base_view converts its texts directly,
 * without indexes.
 */
#include "map/view.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "map/reached_from.h"

namespace vmap {

std::string table_name(const std::string& schema, const std::string& table) {
    return schema.empty() ? table : schema + "." + table;
}

namespace {

// The readable form, and for plain ASCII (nearly every name) the bytes
// themselves, copied once.
std::string utf8(const cp932_converter& c, const std::string& raw) {
    return is_plain_ascii(raw) ? raw : readable(c, raw);
}
// Takes temporaries, such as the result of table_name(), so that plain ASCII is moved rather than
// copied.
std::string utf8(const cp932_converter& c, std::string&& raw) {
    return is_plain_ascii(raw) ? std::move(raw) : readable(c, raw);
}


// The indexes name_of() reads back: a shown name to the first
// procedure of that name, else to its place among the other names.
class view_names {
public:
    // v.procedures must be complete by now and must not grow or be renamed until finish(): the
    // keys view its strings, and its size is where the other names start. emplace keeps the first
    // of several procedures with one name.
    view_names(program_view& v, const cp932_converter& c) : v_(v), c_(c) {
        index_.reserve(2 * v.procedures.size() + 16);
        for (size_t k = 0; k < v.procedures.size(); ++k) index_.emplace(v.procedures[k].name, static_cast<int>(k));
    }
    // The index of a record's text, converted: plain ASCII (nearly every
    // name) is looked up as it stands, without a copy.
    int index(const std::string& raw) {
        if (raw.empty()) return -1;
        return is_plain_ascii(raw) ? add(raw) : add(readable(c_, raw));
    }
    // The other names into the view, once every text is indexed.
    void finish() {
        // Moving the strings out can leave the keys dangling, so the index is dropped with them.
        // Call index() no more after this: numbering would start over and clash with the names
        // already stored.
        v_.other_names.assign(std::make_move_iterator(others_.begin()), std::make_move_iterator(others_.end()));
        others_.clear();
        index_.clear();
    }

private:
    int add(std::string_view text) {
        auto at = index_.find(text);
        if (at != index_.end()) return at->second;
        // With 3 procedures the first other name gets 3 and the next 4; name_of() reads 4 back as
        // other_names[1].
        const int k = static_cast<int>(v_.procedures.size() + others_.size());
        others_.emplace_back(text);  // a deque: the texts the keys view stay where they are
        // The key views the stored copy, because text may belong to a temporary that ends with the
        // call.
        index_.emplace(others_.back(), k);
        return k;
    }

    program_view& v_;
    const cp932_converter& c_;
    std::deque<std::string> others_;
    std::unordered_map<std::string_view, int> index_;
};

// An empty description also gets index -1, so has_desc is carried along to tell it from none at
// all.
std::vector<line_view> lines_view(const std::vector<tree_line>& lines, view_names& names) {
    std::vector<line_view> out;
    out.reserve(lines.size());
    for (const tree_line& l : lines)
        out.push_back({l.tree, l.depth, names.index(l.name), l.has_desc ? names.index(l.desc) : -1,
                       l.kind, l.has_desc, l.repeated, l.has_children});
    return out;
}

std::vector<section_view> sections_view(const std::vector<section_entry>& sections, view_names& names) {
    std::vector<section_view> out;
    out.reserve(sections.size());
    for (const section_entry& s : sections) out.push_back({names.index(s.name), names.index(s.desc)});
    return out;
}

// The procedures, without what names them by index.
void procedures_view(const faithful_program& f, const cp932_converter& c, program_view& v) {
    if (!f.present) return;
    v.procedures.reserve(f.procedures.size());
    for (const procedure_fact& h : f.procedures)
        v.procedures.push_back({utf8(c, h.name), -1, h.at.file, h.at.line, h.is_section, h.declarative, -1, {}});
}

// Needs procedures_view() to have run on the same program: entry k of v.procedures is taken to be
// entry k of f.procedures. Without a faithful program only the flag is set.
void faithful_view(const program_data& p, const cp932_converter& c, view_names& names, program_view& v) {
    const faithful_program& f = p.faithful;
    v.faithful = f.present;
    if (!f.present) return;
    for (const std::string& file : f.files) v.files.push_back(utf8(c, file));
    v.first_line = f.first.line;
    v.last_line = f.last.line;
    if (f.common) v.attributes.push_back("COMMON");
    if (f.initial) v.attributes.push_back("INITIAL");
    if (f.recursive) v.attributes.push_back("RECURSIVE");
    for (size_t k = 0; k < f.procedures.size(); ++k) {
        v.procedures[k].desc = names.index(f.procedures[k].desc);
        v.procedures[k].section = names.index(f.procedures[k].section);
    }
    // reached_from stands in procedure order: each entry to the first
    // procedure of its name.
    size_t at = 0;
    // One pass over both lists, comparing the raw names. at stays put on a match, so for
    // procedures A, B, A the entries A, A, B go to places 0, 0 and 1, and the second A gets none.
    for (const performed_from& r : reached_from(f)) {
        while (at < f.procedures.size() && f.procedures[at].name != r.procedure) ++at;
        if (at == f.procedures.size()) break;  // the rest name no procedure of the program
        v.procedures[at].reached.push_back({names.index(r.from), names.index(r.first),
                                            names.index(r.last), r.how == "go-to" ? "go-to" : "perform",
                                            r.at.file, r.at.line});
    }
    for (const diagnostic_record& d : f.diagnostics)
        v.diagnostics.push_back({d.kind, utf8(c, d.text), d.at.file, d.at.line});
    for (const cics_record& r : f.cics) v.cics.push_back({cics_name(r.kind), utf8(c, r.name), utf8(c, r.mapset), r.at.file, r.at.line});
    for (const sql_table_record& r : f.sql_tables)
        v.sql_tables.push_back({sql_name(r.kind), utf8(c, table_name(r.schema, r.table)), utf8(c, r.cursor), r.at.file, r.at.line});
    for (const file_record& r : f.selected_files) v.selected_files.push_back({utf8(c, r.name), utf8(c, r.assign), r.at.line});
}

}  // namespace

// An index outside both lists gives the empty string, as -1 does. Otherwise the reference points
// into p and lasts only as long as p's names are left alone.
const std::string& name_of(const program_view& p, int name) {
    static const std::string none;
    if (name < 0) return none;
    const size_t k = static_cast<size_t>(name);
    if (k < p.procedures.size()) return p.procedures[k].name;
    return k - p.procedures.size() < p.other_names.size() ? p.other_names[k - p.procedures.size()] : none;
}

program_view make_program_view(const program_data& p, const cp932_converter& c) {
    program_view v;
    v.name = utf8(c, p.program_name);
    v.title = p.program_name.empty() ? utf8(c, base_name(p.source)) : v.name;
    v.source = utf8(c, p.source);
    v.error = utf8(c, p.error);
    v.status = p.status;
    v.dialect = p.dialect;
    v.table_overflow = p.table_overflow;
    std::copy(std::begin(p.counts), std::end(p.counts), std::begin(v.counts));
    v.parts_not_kept = p.parts_not_kept;
    v.data_sections_not_kept = p.data_sections_not_kept;
    v.data_sections.reserve(p.data_sections.size());
    for (const std::string& s : p.data_sections) v.data_sections.push_back(utf8(c, s));
    // Views into p's own strings, sorted for the binary search below. Raw names are compared, and
    // only those without a match are converted, in the order of section_name_list().
    std::vector<std::string_view> described;
    described.reserve(p.sections.size());
    for (const section_entry& s : p.sections) described.push_back(s.name);
    std::sort(described.begin(), described.end());
    for (std::string_view s : section_name_list(p))
        if (!std::binary_search(described.begin(), described.end(), s))
            v.undescribed_sections.push_back(utf8(c, std::string(s)));
    // Has to come before view_names is made, which indexes these names and counts on their number.
    procedures_view(p.faithful, c, v);
    view_names names(v, c);
    v.parts.reserve(p.parts.size());
    // A part has either a file or an error: the index of the other is -1, even if the record holds
    // a text for it.
    for (const part_entry& part : p.parts)
        v.parts.push_back({names.index(part.member), names.index(part.title),
                           part.found ? names.index(part.file) : -1,
                           part.found ? -1 : names.index(part.error), part.found});
    v.sections = sections_view(p.sections, names);
    v.tree = lines_view(p.tree, names);
    v.unused_trees = lines_view(p.unused_trees, names);
    v.unperformed = sections_view(p.unperformed, names);
    faithful_view(p, c, names, v);
    names.finish();
    return v;
}

// Views already made are used if there is one for each program, else all are made anew, so an
// empty vector will do. Only the number is compared: the caller must pass them in the order of
// cb.programs.
code_base_view make_code_base_view(const code_base& cb, const cp932_converter& c, std::vector<program_view> programs) {
    code_base_view v;
    v.programs = std::move(programs);
    if (v.programs.size() != cb.programs.size()) {
        v.programs.clear();
        v.programs.reserve(cb.programs.size());
        for (const program_data& p : cb.programs) v.programs.push_back(make_program_view(p, c));
    }
    v.members.reserve(cb.members.size());
    for (const member_use& m : cb.members) {
        member_view mv{utf8(c, m.name), utf8(c, m.file), utf8(c, m.title), {}};
        // One entry for each user, in the order of m.users, repeats included.
        for (const member_user& u : m.users) mv.via.push_back(utf8(c, u.via));
        v.members.push_back(std::move(mv));
    }
    v.missing.reserve(cb.missing.size());
    for (const member_use& m : cb.missing) v.missing.push_back(utf8(c, m.name));
    // Targets and identifiers both follow cb.calls, empty texts included, so place k in either
    // list belongs to call k.
    v.call_targets.reserve(cb.calls.size());
    for (const call_link& l : cb.calls) v.call_targets.push_back(utf8(c, l.target));
    v.call_identifiers.reserve(cb.calls.size());
    for (const call_link& l : cb.calls) v.call_identifiers.push_back(utf8(c, l.identifier));
    for (const sql_table_use& t : cb.sql_tables) v.sql_tables.push_back(utf8(c, table_name(t.schema, t.table)));
    // files and file_selects grow together: the selects at place k belong to the file at place k.
    for (const file_use& d : cb.files) {
        v.files.push_back(utf8(c, d.assign));
        std::vector<std::string> selects;
        for (const file_user& u : d.users) selects.push_back(utf8(c, u.select));
        v.file_selects.push_back(std::move(selects));
    }
    return v;
}

}  // namespace vmap
