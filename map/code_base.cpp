/*
 * Turns a list of program records into one cross-referenced structure: who copies which member,
 * who calls whom, who uses which table and file, and a page name for each. build_code_base takes
 * the records over, names the program pages, then runs four gathering steps that read the records
 * and fill separate tables and separate fields of the per-program facts. Nearly everything is
 * linked by index into vectors, so the order in which entries are added matters, and the records
 * must stay in place while views into them are in use. Page names come after the gathering, and
 * the summary last, since it reads the finished tables.
 */
#include "map/code_base.h"

#include "map/cp932.h"
#include "map/task_pool.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <string_view>

namespace vmap {

// Peels the layers from the outside in, brackets before quotes: ['PAY01'] becomes 'PAY01' and then
// PAY01. A name with neither comes back unchanged.
std::string call_target(const std::string& callee) {
    std::string t = callee;
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
    // The size test keeps a lone quote, which is its own first and last character, out of this
    // branch; the next one drops it and leaves an empty name, which resolve matches to nothing.
    if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front())
        t = t.substr(1, t.size() - 2);
    else if (!t.empty() && (t.front() == '\'' || t.front() == '"'))
        t = t.substr(1);  // a literal cut at the field's end
    return t;
}

bool operator==(const part_entry& a, const part_entry& b) {
    return a.member == b.member && a.file == b.file && a.error == b.error && a.title == b.title && a.found == b.found;
}
bool operator==(const section_entry& a, const section_entry& b) { return a.name == b.name && a.desc == b.desc; }
bool operator==(const call_entry& a, const call_entry& b) {
    return a.caller == b.caller && a.callee == b.callee && a.kind == b.kind;
}
bool operator==(const tree_line& a, const tree_line& b) {
    return a.tree == b.tree && a.depth == b.depth && a.name == b.name && a.desc == b.desc && a.has_desc == b.has_desc &&
           a.kind == b.kind && a.repeated == b.repeated && a.has_children == b.has_children;
}
// The faithful facts take no part in this comparison, so two records that are equal here may still
// differ in them.
bool operator==(const program_data& a, const program_data& b) {
    return a.source == b.source && a.program_name == b.program_name && a.dialect == b.dialect && a.status == b.status &&
           a.error == b.error && a.parts == b.parts && a.data_sections == b.data_sections &&
           a.parts_not_kept == b.parts_not_kept && a.data_sections_not_kept == b.data_sections_not_kept &&
           a.sections == b.sections && a.entries == b.entries && a.tree == b.tree && a.unused_trees == b.unused_trees &&
           a.unperformed == b.unperformed && std::equal(std::begin(a.counts), std::end(a.counts), std::begin(b.counts)) &&
           a.table_overflow == b.table_overflow && a.document == b.document && a.document_size == b.document_size;
}

// The shared empty string lets an index out of range, negative or too large, still yield a valid
// reference. Otherwise the reference points into this program's own files and lasts only as long
// as they do.
const std::string& faithful_program::file_of(const fact_line& at) const {
    static const std::string none;
    return at.file >= 0 && static_cast<size_t>(at.file) < files.size() ? files[static_cast<size_t>(at.file)] : none;
}

std::string upper_ascii(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The second byte of a pair can have the value of a lower-case letter: in the bytes 83 61
        // the 61 must stay, while a 61 on its own becomes 41. Folding it would turn one character
        // into another and make different names match.
        if (is_cp932_lead_byte(c))
            ++i;  // the pair's second byte is no letter
        else if (c >= 'a' && c <= 'z')
            s[i] = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Cuts at the first dot of the last component, so src/PAY.01.cbl gives PAY. A name without a dot
// is kept whole, and one that starts with a dot gives an empty string, which callers must expect.
std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.substr(0, last.find('.'));
}

// Fills an exact and a folded list for each of the two kinds of name, then sorts them. Each entry
// holds the program's index in the vector given, so the results of resolve mean something only
// against that same vector.
call_resolver::call_resolver(const std::vector<program_data>& programs) {
    for (size_t i = 0; i < programs.size(); ++i) {
        const program_data& p = programs[i];
        // An unreadable program is left out of the lists but still uses up its index, so the
        // indices stay those of the whole vector.
        if (p.status == read_status::unreadable) continue;
        const int at = static_cast<int>(i);
        if (!p.program_name.empty()) {
            by_id_.push_back({p.program_name, at});
            by_id_folded_.push_back({upper_ascii(p.program_name), at});
        }
        for (const entry_record& e : p.faithful.entries) {
            by_id_.push_back({e.name, at});
            by_id_folded_.push_back({upper_ascii(e.name), at});
        }
        // Only the first program of a source answers to the file's name; any further one in the
        // same source can be reached by its own names alone.
        const std::string base = p.faithful.source_program == 0 ? base_name(p.source) : std::string();
        if (!base.empty()) {
            by_base_.push_back({base, at});
            by_base_folded_.push_back({upper_ascii(base), at});
        }
    }
    // Stable: of equal names, the programs stay in source order.
    auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
    // matches searches by bisection, so no list may be used before this sort or added to after it.
    for (key_list* list : {&by_id_, &by_id_folded_, &by_base_, &by_base_folded_})
        std::stable_sort(list->begin(), list->end(), by_name);
}

// Finds the first entry not below key, then walks the run of equal names. With PAY at 2, PAY at 5
// and TAX at 1, the key PAY gives 2 and 5.
std::vector<int> call_resolver::matches(const key_list& list, const std::string& key) {
    auto from = std::lower_bound(list.begin(), list.end(), key,
                                 [](const auto& a, const std::string& k) { return a.first < k; });
    std::vector<int> found;
    for (; from != list.end() && from->first == key; ++from) found.push_back(from->second);
    return found;
}

// Tries the four levels from strongest to weakest and stops at the first that has a match. With
// programs Pay and PAY, the target PAY finds one exactly, while pay finds none exactly and both
// when folded, so it is ambiguous.
call_resolution call_resolver::resolve(const std::string& target) const {
    call_resolution r;
    if (target.empty()) return r;
    const std::string folded = upper_ascii(target);
    // The entries hold references to the lists and to the two local strings, so the table must not
    // outlive this call.
    const struct {
        const key_list& list;
        const std::string& key;
        resolution how;
    } levels[] = {{by_id_, target, resolution::program_id},
                  {by_id_folded_, folded, resolution::program_id},
                  {by_base_, target, resolution::base_name},
                  {by_base_folded_, folded, resolution::base_name}};
    for (const auto& level : levels) {
        std::vector<int> found = matches(level.list, level.key);
        if (found.empty()) continue;
        if (found.size() == 1) {
            r.to = found[0];
            r.how = level.how;
        } else {
            // An ambiguous level also ends the search: a weaker level is not asked to break the
            // tie, and to stays -1 so that no caller takes one of the candidates for the answer.
            r.how = resolution::ambiguous;
            r.candidates = std::move(found);
        }
        return r;
    }
    return r;
}

std::string line_href(const code_base& cb, size_t program, const fact_line& at) {
    // The list runs parallel to the program's faithful files, so the file number of a fact indexes
    // it directly. The page behind it is empty until build_code_base has named the text pages, so
    // links can be made only after that.
    const std::vector<int>& files = cb.facts[program].text_files;
    if (at.file < 0 || static_cast<size_t>(at.file) >= files.size() || at.line <= 0) return "";
    // Made at its size: the source pages make one for every link.
    const std::string& page = cb.text_files[files[at.file]].page;
    const std::string line = std::to_string(at.line);
    std::string href;
    href.reserve(page.size() + 2 + line.size());
    href += page;
    href += "#L";
    href += line;
    return href;
}

// Joins a readable part and a hash: the first 40 bytes of the name, made harmless for a file name,
// then ten hex digits taken from key. The readable part of PAY-CALC 1 is pay-calc_1.
std::string page_name_base(const std::string& prefix, const std::string& name, const std::string& key) {
    std::string safe;
    for (char c : name) {
        if (safe.size() >= 40) break;
        // Works byte by byte, so a double-byte character may give two underscores, or an
        // underscore and a letter. Names that become alike this way are told apart by the hash.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            safe += c;
        else if (c >= 'A' && c <= 'Z')
            safe += static_cast<char>(c - 'A' + 'a');
        else
            safe += '_';
    }
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the key's bytes
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    static const char hex[] = "0123456789abcdef";
    // Writes the highest four bits first, shifting by 60, 56 and so on down to 0. The name keeps
    // the first ten digits, which are the top 40 bits of the hash.
    for (int i = 0; i < 16; ++i) digits[i] = hex[(hash >> (60 - 4 * i)) & 15];
    digits[16] = 0;
    return prefix + safe + "-" + std::string(digits, 10);
}

// The insertion both tests and claims the name. For a base x the results are x.html, then
// x-2.html, then x-3.html, so which page gets the number depends on the order of the calls.
std::string take_page_name(const std::string& base, taken_names& taken) {
    std::string file = base + ".html";
    for (int n = 2; !taken.insert(file).second; ++n) file = base + "-" + std::to_string(n) + ".html";
    return file;
}

std::string page_name(const std::string& prefix, const std::string& name, const std::string& key,
                      taken_names& taken) {
    return take_page_name(page_name_base(prefix, name, key), taken);
}

namespace {

// Compares with the last entry only, which is enough to keep the list free of duplicates as long
// as programs are visited in ascending order, as the loops that call it do.
void add_program(std::vector<int>& programs, int p) {
    if (programs.empty() || programs.back() != p) programs.push_back(p);
}

// Drops quotes wherever they stand, not just at the ends, so that a member written with and
// without them gets the same name.
std::string unquoted(const std::string& member) {
    std::string bare;
    for (char c : member)
        if (c != '"' && c != '\'') bare += c;
    return bare;
}

}  // namespace

std::set<std::string> section_names(const program_data& p) {
    std::set<std::string> names;
    for (const section_entry& s : p.sections) names.insert(s.name);
    for (const call_entry& e : p.entries) {
        if (e.kind == entry_kind::root) continue;
        if (!e.caller.empty()) names.insert(e.caller);
        // The callee of a CALL is a program and is left out, but its caller, taken above, is a
        // section of this one.
        if (e.kind == entry_kind::perform) names.insert(e.callee);
    }
    names.erase(p.program_name);
    return names;
}

// Sorts and removes duplicates in one vector instead of building a set. The views point into p, so
// the result must not outlive the record or be used after its names change.
std::vector<std::string_view> section_name_list(const program_data& p) {
    std::vector<std::string_view> names;
    // An upper bound: one name per section and at most two per entry, so the vector never grows
    // while it is filled.
    names.reserve(p.sections.size() + 2 * p.entries.size());
    for (const section_entry& s : p.sections) names.push_back(s.name);
    for (const call_entry& e : p.entries) {
        if (e.kind == entry_kind::root) continue;
        if (!e.caller.empty()) names.push_back(e.caller);
        if (e.kind == entry_kind::perform) names.push_back(e.callee);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // The duplicates are already gone, so the program's own name can occur once at most and a
    // single erase is enough.
    auto own = std::lower_bound(names.begin(), names.end(), std::string_view(p.program_name));
    if (own != names.end() && *own == p.program_name) names.erase(own);
    return names;
}

size_t section_count(const program_data& p) { return section_name_list(p).size(); }

// Counts the names on the unused side that the module tree lacks. With A and B reached, and B, C,
// C and D on the unused side, the result is 2, for C and D.
size_t unused_section_count(const program_data& p) {
    // Sorted lists of views into the record: no node or copy per name.
    auto sorted = [](std::vector<std::string_view>& names) {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    };
    std::vector<std::string_view> reached, unused;
    reached.reserve(p.tree.size());
    for (const tree_line& l : p.tree)
        if (l.kind == entry_kind::perform) reached.push_back(l.name);
    sorted(reached);
    unused.reserve(p.unused_trees.size() + p.unperformed.size());
    // The test differs from the one on the module tree: here a root line counts too, since the
    // root of an unused tree is itself a section.
    for (const tree_line& l : p.unused_trees)
        if (l.kind != entry_kind::call) unused.push_back(l.name);
    for (const section_entry& s : p.unperformed) unused.push_back(s.name);
    sorted(unused);
    size_t count = 0;
    for (std::string_view name : unused)
        if (!std::binary_search(reached.begin(), reached.end(), name)) ++count;
    return count;
}

namespace {

// The program each CALL line of the lines calls, else -1: the call of the
// program's own entries that names the same target.
// links: per line, that entry of code_base::calls, else -1.
std::vector<int> line_calls(const code_base& cb, const std::vector<size_t>& calls, const std::vector<tree_line>& lines,
                            std::vector<int>& links) {
    // Both results have one element per line, with -1 on lines that are no CALL or find no entry.
    // A line can have a link and still no program, when its call is unresolved or ambiguous.
    std::vector<int> to(lines.size(), -1);
    links.assign(lines.size(), -1);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].kind != entry_kind::call) continue;
        const std::string target = call_target(lines[k].name);
        // Only calls by literal name are compared, since those through an identifier have it
        // filled in. The first match wins, so a target called in two ways links to the edge that
        // was added first.
        for (size_t c : calls)
            if (cb.calls[c].identifier.empty() && cb.calls[c].target == target) {
                to[k] = cb.calls[c].to;
                links[k] = static_cast<int>(c);
                break;
            }
    }
    return to;
}

// The identity of a table: schema and name, letters folded.
std::string table_key(const sql_table_record& t) { return upper_ascii(t.schema) + '\0' + upper_ascii(t.table); }

// The identity of a file: its ASSIGN name, a word's letters folded.
std::string file_key(const file_record& f) { return (f.assign_literal ? "'" + f.assign : upper_ascii(f.assign)); }

// Keeps the list in the given order whatever order the names arrive in: adding input to a list
// that holds output gives input, output. A name missing from order is placed past its end and so
// sorts last.
void add_once(std::vector<std::string>& list, const std::string& name, const char* const* order, size_t order_size) {
    if (std::find(list.begin(), list.end(), name) != list.end()) return;
    list.push_back(name);
    auto place = [&](const std::string& n) {
        return static_cast<size_t>(std::find(order, order + order_size, n) - order);
    };
    std::stable_sort(list.begin(), list.end(), [&](const std::string& a, const std::string& b) { return place(a) < place(b); });
}

// Every file the programs' facts stand in, once; bases: per file, its
// page's name before a clash is numbered (page_name_base).
void gather_text_files(code_base& cb, std::vector<std::string>& bases) {
    // The keys are views of the paths in the records, not of those in cb.text_files, whose strings
    // may move as that vector grows.
    std::unordered_map<std::string_view, int> file_at;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        std::vector<int>& pages = cb.facts[i].text_files;
        for (const std::string& path : cb.programs[i].faithful.files) {
            auto at = file_at.find(path);
            if (at == file_at.end()) {
                at = file_at.emplace(path, static_cast<int>(cb.text_files.size())).first;
                cb.text_files.push_back({path, ""});
            }
            // Pushed for every path, also one met before, which keeps this list parallel to the
            // program's files as line_href needs.
            pages.push_back(at->second);
        }
    }
    bases.reserve(cb.text_files.size());
    for (const text_file& f : cb.text_files) bases.push_back(page_name_base("src-", base_name(f.path), f.path));
}

// The SQL tables and the files the programs name, by identity, with their
// users; table_bases and file_bases: their pages' names before a clash is
// numbered.
void gather_tables_and_files(code_base& cb, std::vector<std::string>& table_bases,
                             std::vector<std::string>& file_bases) {
    // The first pass only collects the keys; the zeros are placeholders. Numbering them in map
    // order then fixes each entry's final index before any program's facts store it.
    std::map<std::string, size_t> table_at, file_at;  // key: entry (keys sorted for a stable order)
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        const faithful_program& f = cb.programs[i].faithful;
        for (const sql_table_record& t : f.sql_tables) table_at.emplace(table_key(t), 0);
        for (const file_record& d : f.selected_files) file_at.emplace(file_key(d), 0);
    }
    size_t k = 0;
    for (auto& e : table_at) e.second = k++;
    k = 0;
    for (auto& e : file_at) e.second = k++;
    cb.sql_tables.resize(table_at.size());
    cb.files.resize(file_at.size());
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        const faithful_program& f = cb.programs[i].faithful;
        program_facts& facts = cb.facts[i];
        const int program = static_cast<int>(i);
        std::vector<int> tables_seen, files_seen;
        for (const sql_table_record& t : f.sql_tables) {
            const size_t at = table_at[table_key(t)];
            sql_table_use& use = cb.sql_tables[at];
            // No users yet means that this is the first mention, whose spelling is kept for
            // display; later ones may differ in case.
            if (use.users.empty()) {
                use.schema = t.schema;
                use.table = t.table;
            }
            // Programs come in ascending order, so looking at the last user is enough to give each
            // program one entry per table, however many statements name it.
            if (use.users.empty() || use.users.back().program != program) use.users.push_back({program, {}});
            add_once(use.users.back().kinds, sql_name(t.kind), sql_kind_order, 6);
            // One index per record, repeats included, to stay parallel to the SQL records. The
            // distinct tables are counted apart, through tables_seen.
            facts.sql_tables.push_back(static_cast<int>(at));
            if (std::find(tables_seen.begin(), tables_seen.end(), static_cast<int>(at)) == tables_seen.end())
                tables_seen.push_back(static_cast<int>(at));
        }
        // A SELECT name's file in this program (names of COBOL words: letters folded).
        std::map<std::string, std::pair<size_t, size_t>> by_select;  // entry, user
        for (const file_record& d : f.selected_files) {
            const size_t at = file_at[file_key(d)];
            file_use& use = cb.files[at];
            if (use.users.empty()) {
                use.assign = d.assign;
                use.literal = d.assign_literal;
            }
            // Each SELECT adds a user of its own, so a program that selects the same file under
            // two names appears twice.
            use.users.push_back({program, d.name, {}, 0, 0, 0, 0});
            // Stores positions rather than a pointer, because a later SELECT of the same file can
            // make the users vector move. If a SELECT name is repeated, the first one keeps the
            // uses.
            by_select.emplace(upper_ascii(d.name), std::make_pair(at, use.users.size() - 1));
            facts.files.push_back(static_cast<int>(at));
            if (std::find(files_seen.begin(), files_seen.end(), static_cast<int>(at)) == files_seen.end())
                files_seen.push_back(static_cast<int>(at));
        }
        for (const file_io_record& io : f.file_uses) {
            auto of = by_select.find(upper_ascii(io.file));
            // A use that names no file, or one without a SELECT in this program, is counted
            // nowhere.
            if (io.file.empty() || of == by_select.end()) continue;
            file_user& u = cb.files[of->second.first].users[of->second.second];
            switch (io.verb) {
            case cobol::file_verb::open: add_once(u.modes, mode_name(io.mode), open_mode_order, 4); break;
            case cobol::file_verb::read: ++u.reads; break;
            case cobol::file_verb::write: ++u.writes; break;
            case cobol::file_verb::rewrite: ++u.rewrites; break;
            case cobol::file_verb::delete_record: ++u.deletes; break;
            }
        }
        facts.table_count = tables_seen.size();
        facts.file_count = files_seen.size();
    }
    for (const sql_table_use& t : cb.sql_tables) {
        const std::string shown = t.schema.empty() ? t.table : t.schema + "." + t.table;
        // The key holds the spelling shown rather than the folded identity, so the page's name
        // follows the first mention. The zero byte keeps A with BC apart from AB with C.
        table_bases.push_back(page_name_base("table-", shown, t.schema + '\0' + t.table));
    }
    for (const file_use& d : cb.files)
        file_bases.push_back(page_name_base("file-", d.assign, (d.literal ? "'" : "") + d.assign));
}

map_summary summarise(const code_base& cb) {
    map_summary s;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        const program_data& p = cb.programs[i];
        // An unreadable program counts as skipped and nothing else, while a stopped one counts
        // both as read and as stopped.
        if (p.status == read_status::unreadable) {
            ++s.skipped;
            continue;
        }
        ++s.programs_read;
        if (p.status == read_status::stopped) ++s.stopped;
        s.sections += static_cast<int>(cb.section_counts[i]);
    }
    s.members_used = static_cast<int>(cb.members.size());
    s.members_missing = static_cast<int>(cb.missing.size());
    for (const call_link& l : cb.calls) {
        // Such an edge names an identifier and was never resolved, so it must not reach the count
        // of unresolved calls below, although its how still says unresolved.
        if (l.kind == call_kind::unresolved_dynamic) {
            ++s.dynamic_unresolved;
            continue;
        }
        if (l.how == resolution::unresolved) ++s.unresolved_calls;
        else if (l.how == resolution::ambiguous) ++s.ambiguous_calls;
        // The counts overlap on purpose of their terms: a CICS LINK through an identifier that
        // reaches a program adds to this one and to cics_links.
        if (!l.identifier.empty() && l.to >= 0) ++s.dynamic_resolved;
        if (l.kind == call_kind::cics_link) ++s.cics_links;
        if (l.kind == call_kind::cics_xctl) ++s.cics_xctls;
    }
    s.sql_tables = static_cast<int>(cb.sql_tables.size());
    s.files = static_cast<int>(cb.files.size());
    return s;
}

}  // namespace

// The lengths 6 and 4 are also written out where add_once is called, so a longer list needs both
// places changed.
const char* const sql_kind_order[6] = {"select", "cursor", "fetch", "insert", "update", "delete"};
const char* const open_mode_order[4] = {"input", "output", "i-o", "extend"};

call_kind call_kind_of(const call_record& c) {
    return c.via == cobol::call_via::cics_link   ? call_kind::cics_link
           : c.via == cobol::call_via::cics_xctl ? call_kind::cics_xctl
           : c.literal                           ? call_kind::static_call
                                                 : call_kind::dynamic;
}

std::vector<call_link> program_call_links(const program_data& p, int from) {
    std::vector<call_link> links;
    // Drops an edge whose kind, target and identifier are all present already. The same name
    // called by literal and through an identifier therefore stays as two edges.
    auto add = [&](call_kind kind, const std::string& target, const std::string& identifier) {
        for (const call_link& l : links)
            if (l.kind == kind && l.target == target && l.identifier == identifier) return;
        call_link l;
        l.from = from;
        l.target = target;
        l.kind = kind;
        l.identifier = identifier;
        links.push_back(std::move(l));
    };
    // Without faithful facts only the core's entries remain, and these do not tell how a call is
    // made, so each becomes a static edge with its target cleaned by call_target.
    if (!p.faithful.present) {
        for (const call_entry& e : p.entries)
            if (e.kind == entry_kind::call) add(call_kind::static_call, call_target(e.callee), "");
        return links;
    }
    for (const call_record& c : p.faithful.calls) {
        const call_kind kind = call_kind_of(c);
        // An identifier that may hold A or B gives two edges, one per name, both carrying the
        // identifier. With no known names it gives a single edge that has the identifier as its
        // target too.
        if (c.literal) add(kind, c.target, "");
        else if (c.candidates.empty()) add(call_kind::unresolved_dynamic, c.target, c.target);
        else
            for (const call_candidate_record& k : c.candidates) add(kind, k.name, c.target);
    }
    return links;
}

record_counts count_record(const program_data& p) { return {section_count(p), unused_section_count(p)}; }

namespace {

// The copy members found and missing, with their users; bases: per found
// member, its page's name before a clash is numbered.
void gather_members(code_base& cb, std::vector<std::string>& bases) {
    // Members by file and missing ones by bare name, the keys views into
    // the records (which stay where they are from here on), or into
    // bare_names for a name written with quotes.
    std::unordered_map<std::string_view, size_t> member_at, missing_at;
    // A deque leaves its elements in place when it grows at the end; in a vector the strings could
    // move and the views used as keys would dangle.
    std::deque<std::string> bare_names;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        program_facts& facts = cb.facts[i];
        facts.part_members.reserve(cb.programs[i].parts.size());
        for (const part_entry& part : cb.programs[i].parts) {
            auto& index = part.found ? member_at : missing_at;
            auto& list = part.found ? cb.members : cb.missing;
            // A found member is identified by its file, so two spellings that lead to one file
            // share an entry. A missing one has no file and goes by its name without quotes.
            std::string_view key = part.file;
            if (!part.found) {
                key = part.member;
                if (part.member.find_first_of("\"'") != std::string::npos) key = bare_names.emplace_back(unquoted(part.member));
            }
            auto at = index.find(key);
            if (at == index.end()) {
                at = index.emplace(key, list.size()).first;
                list.push_back({unquoted(part.member), part.file, part.title, part.error, {}, "", {}});
            }
            add_program(list[at->second].programs, static_cast<int>(i));
            member_user user{static_cast<int>(i), 1, "", 0};
            const size_t k = facts.part_members.size();
            const std::vector<copy_record>& copies = cb.programs[i].faithful.copies;
            if (k < copies.size()) {
                user.depth = copies[k].depth;
                if (user.depth > 1) user.via = cb.programs[i].faithful.file_of(copies[k].at);
                user.line = copies[k].at.line;
            }
            list[at->second].users.push_back(std::move(user));
            // A missing part gets -1 and no index, which also leaves the sort of cb.missing below
            // free to reorder that list. cb.members must keep its order, as its indices are stored
            // here.
            facts.part_members.push_back(part.found ? static_cast<int>(at->second) : -1);
            if (!part.found) ++facts.missing_parts;
        }
    }
    // Ranks by the number of programs, not of COPY statements; members needed equally often stay
    // in the order they were first met.
    std::stable_sort(cb.missing.begin(), cb.missing.end(), [](const member_use& a, const member_use& b) {
        return a.programs.size() > b.programs.size();
    });
    bases.reserve(cb.members.size());
    for (const member_use& m : cb.members) bases.push_back(page_name_base("member-", m.name, m.file));
}

// The CALL graph: each program's calls resolved, the callers of each
// program, and the program each CALL line of its trees calls.
void resolve_calls(code_base& cb) {
    // Built from all the records before the loop, so a call can resolve to a program that comes
    // later in the list.
    const call_resolver resolver(cb.programs);
    cb.callers.assign(cb.programs.size(), {});
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        for (call_link& link : program_call_links(cb.programs[i], static_cast<int>(i))) {
            if (link.kind != call_kind::unresolved_dynamic) {
                call_resolution r = resolver.resolve(link.target);
                link.to = r.to;
                link.how = r.how;
                link.candidates = std::move(r.candidates);
            }
            if (link.to >= 0) add_program(cb.callers[link.to], link.from);
            // The size before the push below is the index that this link is about to get, so both
            // lists refer to the right entry. Pushing first would put them off by one.
            for (int candidate : link.candidates) cb.facts[candidate].ambiguous_in.push_back(cb.calls.size());
            cb.facts[i].calls.push_back(cb.calls.size());
            cb.calls.push_back(link);
        }
        program_facts& facts = cb.facts[i];
        // Must follow the loop above, because line_calls looks through this program's edges, which
        // have only just been added.
        facts.tree_calls = line_calls(cb, facts.calls, cb.programs[i].tree, facts.tree_links);
        facts.unused_calls = line_calls(cb, facts.calls, cb.programs[i].unused_trees, facts.unused_links);
    }
}

}  // namespace

code_base build_code_base(std::vector<program_data> programs, std::vector<record_counts> counts, task_pool* pool) {
    code_base cb;
    cb.programs = std::move(programs);
    const size_t n = cb.programs.size();
    // Any count that does not match the number of programs, not just an empty list, makes all of
    // them be counted afresh.
    if (counts.size() != n) {
        counts.clear();
        for (const program_data& p : cb.programs) counts.push_back(count_record(p));
    }
    taken_names taken;
    taken.reserve(cb.programs.size() * 2);
    // Programs claim their names first, so a clash with any later page never changes a program's
    // page.
    for (const program_data& p : cb.programs) {
        const std::string& shown = p.program_name.empty() ? base_name(p.source) : p.program_name;
        cb.pages.push_back(page_name("prog-", shown, p.source, taken));
    }

    // Four parts, each reading the records and writing tables and fields of
    // the programs' facts of its own, so that they may run side by side.
    cb.facts.resize(n);
    std::vector<std::string> member_bases, table_bases, file_bases, text_bases;
    const auto part = [&](size_t k) {
        switch (k) {
        case 0: gather_members(cb, member_bases); break;
        case 1: resolve_calls(cb); break;
        case 2: gather_tables_and_files(cb, table_bases, file_bases); break;
        case 3: gather_text_files(cb, text_bases); break;
        }
    };
    // Must equal the number of cases above: a case added without raising it would never run.
    constexpr size_t parts = 4;
    if (pool != nullptr)
        pool->run(parts, [&part](size_t k, size_t) { part(k); }, true);
    else
        for (size_t k = 0; k < parts; ++k) part(k);
    // The pages are named in one order, whatever part was done first: a
    // clash of names numbers the later one. The pages of the sources' and
    // members' lines come last, so that the others' names do not depend on them.
    for (size_t k = 0; k < cb.members.size(); ++k) cb.members[k].page = take_page_name(member_bases[k], taken);
    for (size_t k = 0; k < cb.sql_tables.size(); ++k) cb.sql_tables[k].page = take_page_name(table_bases[k], taken);
    for (size_t k = 0; k < cb.files.size(); ++k) cb.files[k].page = take_page_name(file_bases[k], taken);
    for (size_t k = 0; k < cb.text_files.size(); ++k) cb.text_files[k].page = take_page_name(text_bases[k], taken);
    cb.section_counts.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        cb.section_counts.push_back(counts[i].sections);
        cb.facts[i].unused_sections = counts[i].unused_sections;
    }
    // Comes last because it reads the section counts and the sizes of the finished tables.
    cb.summary = summarise(cb);
    return cb;
}

}  // namespace vmap
