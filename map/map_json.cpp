/*
 * Writes a code_base as the text of map.json: in one string, to a stream, or in pieces.
 * put_program is the centre; it walks one program_data, calls a put_ helper for most members, and
 * serves the map's programs, their nested core records and the parts prepared ahead of the page
 * name. The head, the programs and the tail must be written in that order, since each continues
 * the punctuation the one before left open. Names and other texts from the sources pass through
 * the cp932 converter, and their bytes are added in hex where the conversion is not exact.
 */
#include "map/map_json.h"

#include "map/json_text.h"
#include "map/reached_from.h"

namespace vmap {

// These words are part of the map's format, so a reader of map.json depends on them. Any kind
// other than root and call is written as "perform", so a new enumerator needs its own case.
const char* kind_name(entry_kind k) {
    switch (k) {
    case entry_kind::root: return "root";
    case entry_kind::call: return "call";
    default: return "perform";
    }
}

// Any status but the two named here becomes "read".
const char* status_name(read_status s) {
    switch (s) {
    case read_status::unreadable: return "unreadable";
    case read_status::stopped: return "stopped";
    default: return "read";
    }
}

// The default takes in whatever is not named above it, so an edge without a known way of
// resolution is written as "unresolved".
const char* resolution_name(resolution r) {
    switch (r) {
    case resolution::program_id: return "program-id";
    case resolution::base_name: return "base-name";
    case resolution::ambiguous: return "ambiguous";
    default: return "unresolved";
    }
}

namespace {

// A program's object is some tens of KB: its buffer starts that large
// rather than growing to it.
constexpr size_t program_object_capacity = 32 * 1024;

// Every object below writes its members in the order of their names, as
// map.json promises; the unit tests check each object of a map.json.

// The text of the bytes as a JSON string; false when they do not convert
// exactly. Plain ASCII is its own UTF-8 (as convert finds it), so it is
// written as it stands, without a converted copy.
bool put_converted(json_writer& w, const std::string& bytes, const cp932_converter& c) {
    if (is_plain_ascii(bytes)) {
        w.String(bytes.data(), static_cast<rapidjson::SizeType>(bytes.size()));
        return true;
    }
    const utf8_text t = c.convert(bytes);
    // The text goes out even when it is inexact. The caller must then add the bytes, and can do so
    // only after this value is complete, as a member of its own.
    put_json(w, t.text);
    return t.exact;
}

// Puts key with the text of the bytes, and key + "_hex" with the bytes
// when they do not convert exactly (that name sorts right after key's).
void put_text(json_writer& w, const char* key, const std::string& bytes, const cp932_converter& c) {
    w.Key(key);
    if (put_converted(w, bytes, c)) return;
    const std::string hex_key = std::string(key) + "_hex";
    w.Key(hex_key.data(), static_cast<rapidjson::SizeType>(hex_key.size()));
    put_json(w, hex_bytes(bytes));
}

// The tree is written as a flat array of lines in their given order; depth is what tells a reader
// the nesting. has_desc decides whether "desc" appears, so an empty description stays distinct
// from none.
void put_tree(json_writer& w, const std::vector<tree_line>& lines, const cp932_converter& c) {
    w.StartArray();
    for (const tree_line& l : lines) {
        w.StartObject();
        put_member(w, "depth", l.depth);
        if (l.has_desc) put_text(w, "desc", l.desc, c);
        put_member(w, "has_children", l.has_children);
        put_member(w, "kind", kind_name(l.kind));
        put_text(w, "name", l.name, c);
        put_member(w, "repeated", l.repeated);
        put_member(w, "tree", l.tree);
        w.EndObject();
    }
    w.EndArray();
}

void put_sections(json_writer& w, const std::vector<section_entry>& sections, const cp932_converter& c) {
    w.StartArray();
    for (const section_entry& s : sections) {
        w.StartObject();
        put_text(w, "desc", s.desc, c);
        put_text(w, "name", s.name, c);
        w.EndObject();
    }
    w.EndArray();
}

// "file" is written only for a part that was found, while "error" depends on its own text alone,
// so a reader must not infer one from the other.
void put_parts(json_writer& w, const std::vector<part_entry>& parts, const cp932_converter& c) {
    w.StartArray();
    for (const part_entry& part : parts) {
        w.StartObject();
        if (!part.error.empty()) put_member(w, "error", part.error);
        if (part.found) put_text(w, "file", part.file, c);
        put_member(w, "found", part.found);
        put_text(w, "member", part.member, c);
        put_text(w, "title", part.title, c);
        w.EndObject();
    }
    w.EndArray();
}

// Each name gets an object rather than a bare string, which leaves room for "name_hex" beside it.
void put_data_sections(json_writer& w, const std::vector<std::string>& names, const cp932_converter& c) {
    w.StartArray();
    for (const std::string& name : names) {
        w.StartObject();
        put_text(w, "name", name, c);
        w.EndObject();
    }
    w.EndArray();
}

// Caller and callee pairs of the module tree. put_program places them under "entries" or
// "tree_entries", depending on whether the program has faithful facts.
void put_entries(json_writer& w, const std::vector<call_entry>& entries, const cp932_converter& c) {
    w.StartArray();
    for (const call_entry& e : entries) {
        w.StartObject();
        put_text(w, "callee", e.callee, c);
        put_text(w, "caller", e.caller, c);
        put_member(w, "kind", kind_name(e.kind));
        w.EndObject();
    }
    w.EndArray();
}

void put_line(json_writer& w, const char* key, const fact_line& at) {
    w.Key(key);
    w.StartObject();
    put_member(w, "file", at.file);  // an index into the program's files
    put_member(w, "line", at.line);
    w.EndObject();
}

// The files a program's line objects name by index, each as an object
// with its name (and name_hex when the name did not convert exactly).
void put_files(json_writer& w, const std::vector<std::string>& files, const cp932_converter& c) {
    w.Key("files");
    w.StartArray();
    for (const std::string& name : files) {
        w.StartObject();
        put_text(w, "name", name, c);
        w.EndObject();
    }
    w.EndArray();
}

// An array of texts; when any of them does not convert exactly, key +
// "_hex" beside it holds the bytes of every one, in the same order.
void put_texts(json_writer& w, const char* key, const std::vector<std::string>& texts, const cp932_converter& c) {
    w.Key(key);
    w.StartArray();
    bool exact = true;
    // put_converted must stand on the left of &&. The other way round, the first inexact text
    // would stop the later ones from being written. With three texts of which the second is
    // inexact, all three are still written, exact ends false, and the hex array below has three
    // entries too, so positions match.
    for (const std::string& t : texts) exact = put_converted(w, t, c) && exact;
    w.EndArray();
    if (exact) return;
    const std::string hex_key = std::string(key) + "_hex";
    w.Key(hex_key.data(), static_cast<rapidjson::SizeType>(hex_key.size()));
    w.StartArray();
    for (const std::string& t : texts) put_json(w, hex_bytes(t));
    w.EndArray();
}

void put_procedures(json_writer& w, const std::vector<procedure_fact>& list,
                     const cp932_converter& c) {
    w.Key("procedures");
    w.StartArray();
    for (const procedure_fact& h : list) {
        w.StartObject();
        put_member(w, "declarative", h.declarative);
        put_text(w, "desc", h.desc, c);
        put_member(w, "kind", h.is_section ? "section" : "paragraph");
        put_line(w, "last", h.last);
        put_line(w, "line", h.at);
        put_text(w, "name", h.name, c);
        // Only a paragraph names the section it stands in; a section's object goes without the
        // member.
        if (!h.is_section) put_text(w, "section", h.section, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_performs(json_writer& w, const std::vector<perform_record>& list,
                   const cp932_converter& c) {
    w.Key("performs");
    w.StartArray();
    for (const perform_record& s : list) {
        w.StartObject();
        put_member(w, "form", s.form);
        put_text(w, "from", s.from, c);
        put_line(w, "line", s.at);
        put_text(w, "target", s.first, c);
        // "thru" is left out for a PERFORM that names a single procedure, so its absence means
        // that "target" is the whole range.
        if (!s.last.empty()) put_text(w, "thru", s.last, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_go_tos(json_writer& w, const std::vector<go_to_record>& list,
                 const cp932_converter& c) {
    w.Key("go_tos");
    w.StartArray();
    for (const go_to_record& s : list) {
        w.StartObject();
        put_member(w, "depending", s.depending);
        put_text(w, "from", s.from, c);
        put_line(w, "line", s.at);
        put_texts(w, "targets", s.targets, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_call_facts(json_writer& w, const std::vector<call_record>& list,
                     const cp932_converter& c) {
    w.Key("calls");
    w.StartArray();
    for (const call_record& s : list) {
        w.StartObject();
        // Candidates belong to a CALL through an identifier. Such a call gets the array even when
        // no candidate is known, whereas a literal CALL has no such member: an empty array and a
        // missing one mean different things.
        if (!s.literal) {
            w.Key("candidates");
            w.StartArray();
            for (const call_candidate_record& k : s.candidates) {
                w.StartObject();
                put_line(w, "line", k.at);
                put_text(w, "name", k.name, c);
                w.EndObject();
            }
            w.EndArray();
        }
        put_text(w, "from", s.from, c);
        put_member(w, "kind", s.literal ? "literal" : "identifier");
        put_line(w, "line", s.at);
        put_text(w, "target", s.target, c);
        put_member(w, "via", via_name(s.via));
        w.EndObject();
    }
    w.EndArray();
}

void put_cancels(json_writer& w, const std::vector<cancel_record>& list, const cp932_converter& c) {
    w.Key("cancels");
    w.StartArray();
    for (const cancel_record& s : list) {
        w.StartObject();
        put_text(w, "from", s.from, c);
        put_member(w, "kind", s.literal ? "literal" : "identifier");
        put_line(w, "line", s.at);
        put_text(w, "target", s.target, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_cics(json_writer& w, const std::vector<cics_record>& list, const cp932_converter& c) {
    w.Key("cics");
    w.StartArray();
    for (const cics_record& s : list) {
        w.StartObject();
        put_text(w, "from", s.from, c);
        put_member(w, "kind", cics_name(s.kind));
        put_line(w, "line", s.at);
        put_member(w, "literal", s.literal);
        // "mapset_literal" only makes sense beside a mapset, so the two appear or stay out
        // together; "literal" above speaks of the name.
        if (!s.mapset.empty()) {
            put_text(w, "mapset", s.mapset, c);
            put_member(w, "mapset_literal", s.mapset_literal);
        }
        put_text(w, "name", s.name, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_file_uses(json_writer& w, const std::vector<file_io_record>& list, const cp932_converter& c) {
    w.Key("file_uses");
    w.StartArray();
    for (const file_io_record& s : list) {
        w.StartObject();
        put_text(w, "file", s.file, c);
        put_text(w, "from", s.from, c);
        put_line(w, "line", s.at);
        // Only an OPEN has a mode, so the mode field of other verbs is not written.
        if (s.verb == cobol::file_verb::open) put_member(w, "mode", mode_name(s.mode));
        if (!s.record.empty()) put_text(w, "record", s.record, c);
        put_member(w, "verb", verb_name(s.verb));
        w.EndObject();
    }
    w.EndArray();
}

void put_selected_files(json_writer& w, const std::vector<file_record>& list, const cp932_converter& c) {
    w.Key("selected_files");
    w.StartArray();
    for (const file_record& s : list) {
        w.StartObject();
        put_text(w, "assign", s.assign, c);
        put_member(w, "assign_literal", s.assign_literal);
        if (s.fd.line > 0) put_line(w, "fd", s.fd);
        put_line(w, "line", s.at);
        put_text(w, "name", s.name, c);
        put_texts(w, "records", s.records, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_sql_tables(json_writer& w, const std::vector<sql_table_record>& list, const cp932_converter& c) {
    w.Key("sql_tables");
    w.StartArray();
    for (const sql_table_record& s : list) {
        w.StartObject();
        // Left out when the use of the table is not tied to a cursor.
        if (!s.cursor.empty()) put_text(w, "cursor", s.cursor, c);
        put_text(w, "from", s.from, c);
        put_member(w, "kind", sql_name(s.kind));
        put_line(w, "line", s.at);
        put_text(w, "schema", s.schema, c);
        put_text(w, "table", s.table, c);
        w.EndObject();
    }
    w.EndArray();
}

// Has the key "entries" like the older shape of put_entries, but other members: a line and a name
// instead of caller and callee. A reader tells them apart by whether the program's object has the
// faithful members.
void put_entry_names(json_writer& w, const std::vector<entry_record>& list,
                      const cp932_converter& c) {
    w.Key("entries");
    w.StartArray();
    for (const entry_record& s : list) {
        w.StartObject();
        put_line(w, "line", s.at);
        put_text(w, "name", s.name, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_copies(json_writer& w, const std::vector<copy_record>& list,
                 const cp932_converter& c) {
    w.Key("copies");
    w.StartArray();
    for (const copy_record& s : list) {
        w.StartObject();
        put_member(w, "depth", s.depth);
        // A copy with no file recorded goes without "file"; "outcome" is written in either case
        // and tells how the copy went.
        if (!s.file.empty()) put_text(w, "file", s.file, c);
        put_text(w, "library", s.library, c);
        put_line(w, "line", s.at);
        put_text(w, "member", s.member, c);
        put_member(w, "outcome", s.outcome);
        w.EndObject();
    }
    w.EndArray();
}

void put_diagnostics(json_writer& w, const std::vector<diagnostic_record>& list,
                      const cp932_converter& c) {
    w.Key("diagnostics");
    w.StartArray();
    for (const diagnostic_record& s : list) {
        w.StartObject();
        put_member(w, "kind", s.kind);
        put_line(w, "line", s.at);
        put_text(w, "text", s.text, c);
        w.EndObject();
    }
    w.EndArray();
}

void put_reached(json_writer& w, const std::vector<performed_from>& list,
                  const cp932_converter& c) {
    w.Key("performed_from");
    w.StartArray();
    for (const performed_from& s : list) {
        w.StartObject();
        put_text(w, "from", s.from, c);
        put_member(w, "how", s.how);
        put_line(w, "line", s.at);
        put_text(w, "procedure", s.procedure, c);
        // When present, "range" is an array of exactly two names, first and last. A non-empty
        // first is the sign that there is a range.
        if (!s.first.empty()) put_texts(w, "range", {s.first, s.last}, c);
        w.EndObject();
    }
    w.EndArray();
}

// Declared ahead because put_core and put_program call each other.
void put_program(json_text& t, const program_data& p, const std::vector<int>* callers, const std::string* page,
                 size_t* page_at, const cp932_converter& c);

// The core's record of the source, when the run kept it.
void put_core(json_text& t, const program_data& core, const cp932_converter& c) {
    t.writer().Key("core");
    // The null pointers leave out callers and page, which belong to a program of the map, not to
    // its core record. A core record that held a core of its own would be written nested in the
    // same way.
    put_program(t, core, nullptr, nullptr, nullptr, c);
}

// A program's object, into t: with callers and page when given; without
// page, page_at gets the place in the text where its member would stand.
void put_program(json_text& t, const program_data& p, const std::vector<int>* callers, const std::string* page,
                 size_t* page_at, const cp932_converter& c) {
    json_writer& w = t.writer();
    // A program that was stopped still counts as read here, so what was gathered up to then is
    // written. For an unreadable one little more than error, source and status remain.
    const bool read = p.status != read_status::unreadable;
    const faithful_program& f = p.faithful;
    // Guards each block of faithful members. These blocks are split up and interleaved with the
    // others only to keep the members in name order, so a new member goes where its name sorts,
    // not beside related ones.
    const bool faithful = read && f.present;
    w.StartObject();
    if (callers != nullptr) put_member(w, "callers", *callers);
    if (faithful) {
        put_call_facts(w, f.calls, c);
        put_cancels(w, f.cancels, c);
        put_cics(w, f.cics, c);
        put_member(w, "common", f.common);
        put_copies(w, f.copies, c);
    }
    // Sorted place of "core": after "copies" and before "counts".
    if (p.core) put_core(t, *p.core, c);
    if (read) {
        w.Key("counts");
        w.StartObject();
        // The indexes look shuffled because counts is held as parts, module tree, unused, while
        // the members are written by name.
        put_member(w, "module_tree", p.counts[1]);
        put_member(w, "parts", p.counts[0]);
        put_member(w, "unused", p.counts[2]);
        w.EndObject();
        w.Key("data_sections");
        put_data_sections(w, p.data_sections, c);
        // Written only when something was dropped, so a missing member means the list is complete;
        // "parts_not_kept" works the same way.
        if (p.data_sections_not_kept > 0) put_member(w, "data_sections_not_kept", p.data_sections_not_kept);
        if (faithful) {
            put_member(w, "depth", f.depth);
            put_diagnostics(w, f.diagnostics, c);
        }
        put_member(w, "dialect", p.dialect);
        // "entries" has two meanings. With faithful facts it holds the program's entry names, and
        // the caller and callee pairs move to "tree_entries" further down; without them the pairs
        // stay here.
        if (faithful) {
            put_entry_names(w, f.entries, c);
        } else {
            w.Key("entries");
            put_entries(w, p.entries, c);
        }
    }
    if (!p.error.empty()) put_text(w, "error", p.error, c);
    if (faithful) {
        put_file_uses(w, f.file_uses, c);
        put_files(w, f.files, c);
        put_line(w, "first", f.first);
        put_go_tos(w, f.go_tos, c);
        put_member(w, "initial", f.initial);
        put_line(w, "last", f.last);
    }
    if (read) {
        w.Key("module_tree");
        put_tree(w, p.tree, c);
    }
    if (page != nullptr) put_member(w, "page", *page);
    else if (page_at != nullptr) *page_at = t.size();
    if (faithful) {
        w.Key("parent");
        // A negative parent means the program is not contained in another one. It is written as
        // null, so the member is present for every program with faithful facts.
        if (f.parent >= 0) w.Int(f.parent);
        else w.Null();
    }
    if (read) {
        w.Key("parts");
        put_parts(w, p.parts, c);
        if (p.parts_not_kept > 0) put_member(w, "parts_not_kept", p.parts_not_kept);
        if (faithful) {
            // Not stored in the program: reached_from works the list out from the faithful facts
            // at the time of writing.
            put_reached(w, reached_from(f), c);
            put_performs(w, f.performs, c);
            put_procedures(w, f.procedures, c);
        }
        put_text(w, "program_name", p.program_name, c);
        if (faithful) put_member(w, "recursive", f.recursive);
        w.Key("sections");
        put_sections(w, p.sections, c);
        if (faithful) put_selected_files(w, f.selected_files, c);
    }
    put_text(w, "source", p.source, c);
    if (faithful) put_sql_tables(w, f.sql_tables, c);
    put_member(w, "status", status_name(p.status));
    if (read) {
        if (!p.table_overflow.empty()) put_member(w, "table_overflow", p.table_overflow);
        if (faithful) {
            w.Key("tree_entries");
            put_entries(w, p.entries, c);
        }
        // Holds what is never performed: the sections on their own and the trees that hang below
        // such code, in the same shapes as "sections" and "module_tree".
        w.Key("unused");
        w.StartObject();
        w.Key("sections");
        put_sections(w, p.unperformed, c);
        w.Key("trees");
        put_tree(w, p.unused_trees, c);
        w.EndObject();
    }
    w.EndObject();
}

// One routine for two lists of the map. found speaks for the whole list: copy_members have file,
// page and title, missing_members have an error instead. Users refer to programs by number, that
// is by position in the "programs" array.
void put_members(json_writer& w, const std::vector<member_use>& list, bool found, const cp932_converter& c) {
    w.StartArray();
    for (const member_use& m : list) {
        w.StartObject();
        if (!found) put_member(w, "error", m.error);
        if (found) put_text(w, "file", m.file, c);
        put_text(w, "name", m.name, c);
        if (found) put_member(w, "page", m.page);
        put_member(w, "programs", m.programs);
        if (found) put_text(w, "title", m.title, c);
        w.Key("users");
        w.StartArray();
        for (const member_user& u : m.users) {
            w.StartObject();
            put_member(w, "depth", u.depth);
            put_member(w, "line", u.line);
            put_member(w, "program", u.program);
            if (!u.via.empty()) put_text(w, "via", u.via, c);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

void put_calls(json_writer& w, const code_base& cb, const cp932_converter& c) {
    w.StartArray();
    for (const call_link& l : cb.calls) {
        w.StartObject();
        // Candidates are written for an ambiguous link only, the one case where several programs
        // could be meant.
        if (l.how == resolution::ambiguous) put_member(w, "candidates", l.candidates);
        put_member(w, "from", l.from);
        if (!l.identifier.empty()) put_text(w, "identifier", l.identifier, c);
        put_member(w, "kind", call_kind_name(l.kind));
        put_member(w, "resolved_by", resolution_name(l.how));
        put_text(w, "target", l.target, c);
        w.Key("to");
        // A negative number means that no single program was found. "to" is then null rather than
        // left out, and "resolved_by" gives the reason.
        if (l.to >= 0) w.Int(l.to);
        else w.Null();
        w.EndObject();
    }
    w.EndArray();
}

// For words such as modes and kinds, which are written as they stand, without the converter; names
// from sources belong in put_texts.
void put_names(json_writer& w, const char* key, const std::vector<std::string>& names) {
    w.Key(key);
    w.StartArray();
    for (const std::string& n : names) put_json(w, n);
    w.EndArray();
}

// One object for each assigned file, with the programs that use it. The same file may have another
// SELECT name in each program, so "select" stands with the user and not with the file.
void put_code_base_files(json_writer& w, const code_base& cb, const cp932_converter& c) {
    w.StartArray();
    for (const file_use& d : cb.files) {
        w.StartObject();
        put_text(w, "assign", d.assign, c);
        put_member(w, "literal", d.literal);
        put_member(w, "page", d.page);
        w.Key("users");
        w.StartArray();
        for (const file_user& u : d.users) {
            w.StartObject();
            put_member(w, "deletes", u.deletes);
            put_names(w, "modes", u.modes);
            put_member(w, "program", u.program);
            put_member(w, "reads", u.reads);
            put_member(w, "rewrites", u.rewrites);
            put_text(w, "select", u.select, c);
            put_member(w, "writes", u.writes);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

void put_code_base_tables(json_writer& w, const code_base& cb, const cp932_converter& c) {
    w.StartArray();
    for (const sql_table_use& t : cb.sql_tables) {
        w.StartObject();
        put_member(w, "page", t.page);
        put_text(w, "schema", t.schema, c);
        put_text(w, "table", t.table, c);
        w.Key("users");
        w.StartArray();
        for (const sql_table_user& u : t.users) {
            w.StartObject();
            put_names(w, "kinds", u.kinds);
            put_member(w, "program", u.program);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

const char* call_kind_name(call_kind k) {
    switch (k) {
    case call_kind::dynamic: return "dynamic";
    case call_kind::cics_link: return "cics-link";
    case call_kind::cics_xctl: return "cics-xctl";
    case call_kind::unresolved_dynamic: return "unresolved-dynamic";
    // Leaves the switch for the return below. Without a default, a compiler can warn when a kind
    // is added and has no case here.
    case call_kind::static_call: break;
    }
    return "static";
}

// Appends to out, so the caller can put a separator before the object. The buffer is asked to
// start at the typical size of one object.
void write_program_object(std::string& out, const program_data& p, const std::string& page,
                          const std::vector<int>& callers, const cp932_converter& c) {
    json_text t(out, program_object_capacity);
    put_program(t, p, &callers, &page, nullptr, c);
}

// Lets the costly part of a program's object be made before its page name and callers are known;
// write_program_entry adds those two later.
program_json_parts make_program_json_parts(const program_data& p, const cp932_converter& c) {
    // The object without the two members, cut where "page" would stand.
    std::string whole;
    size_t page_at = 0;
    {
        json_text t(whole);
        put_program(t, p, nullptr, nullptr, &page_at, c);
    }
    program_json_parts parts;
    // Drops the opening brace. For {"error":"E","source":"S","status":"unreadable"} page_at is 12,
    // so the 11 characters from index 1 are kept: "error":"E".
    parts.before_page.assign(whole, 1, page_at - 1);
    size_t rest = page_at;
    // Skips the comma that followed the cut, as write_program_entry puts its own. In the example
    // rest goes from 12 to 13. If nothing stood before the cut, page_at is 1, before_page is empty
    // and there is no comma to skip.
    if (rest < whole.size() - 1 && whole[rest] == ',') ++rest;
    // Takes the rest up to but without the closing brace, which write_program_entry adds again.
    parts.after_page.assign(whole, rest, whole.size() - 1 - rest);
    return parts;
}

// Puts the object together again in name order: callers first, then the first part, page, and the
// second part. The parts carry no comma at either end, so one is written here before each that is
// not empty.
void write_program_entry(std::string& out, const program_json_parts& parts, const std::string& page,
                         const std::vector<int>& callers) {
    // Keys and punctuation are appended to out by hand while a json_text writes the values into
    // the same string. Each json_text therefore lives in a block of its own, which must end before
    // out is appended to again. The same holds for the head and the tail below.
    out += "{\"callers\":";
    {
        json_text t(out);
        put_json(t.writer(), callers);
    }
    if (!parts.before_page.empty()) {
        out += ',';
        out += parts.before_page;
    }
    out += ",\"page\":";
    {
        json_text t(out);
        put_json(t.writer(), page);
    }
    if (!parts.after_page.empty()) {
        out += ',';
        out += parts.after_page;
    }
    out += '}';
}

void write_map_json_head(std::string& out, const code_base& cb, const cp932_converter& c) {
    // The members of map.json's object in their (sorted) order, the
    // programs one at a time, so that the whole map never stands in memory
    // as JSON; a line break before each member of the top level.
    out += "{\"calls\":";
    {
        json_text t(out);
        put_calls(t.writer(), cb, c);
    }
    out += ",\n\"copy_members\":";
    {
        json_text t(out);
        // The flag picks the shape for found members; the missing ones further down pass false.
        put_members(t.writer(), cb.members, true, c);
    }
    out += ",\n\"files\":";
    {
        json_text t(out);
        put_code_base_files(t.writer(), cb, c);
    }
    out += ",\n\"format\":\"vantrel-map\",\n\"missing_members\":";
    {
        json_text t(out);
        put_members(t.writer(), cb.missing, false, c);
    }
    // The array stays open: write_map_json_programs fills it, and write_map_json_tail closes it.
    out += ",\n\"programs\":[";
}

// Writes the programs from begin up to but without end, so that the list can be made in pieces. An
// end past the last program is cut to the list's size. pages and callers are indexed like programs
// and must be as long.
void write_map_json_programs(std::string& out, const code_base& cb, const cp932_converter& c, size_t begin,
                             size_t end) {
    for (size_t i = begin; i < end && i < cb.programs.size(); ++i) {
        // The separator depends on the program's number in the whole map, not on its place in this
        // call. Pieces 0 to 2 and 2 to 4 thus join correctly: the second starts with a comma,
        // because its first program is number 2.
        out += i ? ",\n" : "\n";
        write_program_object(out, cb.programs[i], cb.pages[i], cb.callers[i], c);
    }
}

// Closes the array the head opened, which for a map without programs gives an empty one, and then
// the top object. Must come last.
void write_map_json_tail(std::string& out, const code_base& cb, const cp932_converter& c) {
    out += "],\n\"sql_tables\":";
    {
        json_text t(out);
        put_code_base_tables(t.writer(), cb, c);
    }
    out += ",\n\"version\":";
    out += std::to_string(map_schema_version);
    out += "}\n";
}

// Holds the whole text in memory at once; write_map_json produces the same text with only one
// program's share in memory at a time.
std::string map_json_text(const code_base& cb, const cp932_converter& c) {
    std::string text;
    write_map_json_head(text, cb, c);
    write_map_json_programs(text, cb, c, 0, cb.programs.size());
    write_map_json_tail(text, cb, c);
    return text;
}

void write_map_json(std::ostream& out, const code_base& cb, const cp932_converter& c) {
    std::string text;
    write_map_json_head(text, cb, c);
    out << text;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        // Each piece is cleared once it has gone to the stream. Reusing the one string lets its
        // storage serve the next program instead of being allocated anew.
        text.clear();
        write_map_json_programs(text, cb, c, i, i + 1);
        out << text;
    }
    text.clear();
    write_map_json_tail(text, cb, c);
    out << text;
}

}  // namespace vmap
