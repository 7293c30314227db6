// Fuzz target of the faithful reading (cobol::read_source), with members
// served from a table. Byte 0 of the input chooses:
//   bit 0  1: the rest writes a program (program_writer.h); 0: the rest is
//          a source as it is
//   bit 1  ibm_columns, bit 2 debug_lines, bit 3 hit_columns
// The input is split at "@@M@@": after the first one stand the texts of the
// members M1, M2, M3 (a program written from the bytes copies the first as
// RAWM). The fixed members of program_writer.h are in the table too.
//
// Every reading must stay within the target's small bounds, and its facts'
// text (facts_text.h) must be well formed. The facts must not change when
//   - LF becomes CR LF (any input, lines included);
// and, for a written program:
//   - they are the facts the program was written with (unless it copies
//     bytes the fuzzer gave);
//   - sequence numbers fill columns 1-6 and bytes stand after column 72
//     (lines included);
//   - its words change case (lines included, names folded);
//   - its statements are re-flowed over lines and continuation lines (no
//     line numbers);
//   - some lines of its statements come from a member it copies (no
//     locations, no COPY records);
//   - it is written in free format (lines included), or in free format up
//     to a directive that sets fixed format again (no line numbers).
// A fault is reported on standard error and ends the run with abort().
// With VANTREL_FUZZ_TRACE set, each written program and its changed forms
// are shown there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cobol/fuzz/expected_check.h"
#include "cobol/fuzz/facts_text.h"
#include "cobol/fuzz/program_writer.h"
#include "cobol/fuzz/variants.h"
#include "cobol/reading.h"

namespace {

using cobol_fuzz::text_options;

constexpr std::string_view member_marker = "@@M@@";
constexpr size_t input_max = 1 << 16;
constexpr int raw_members = 3;

cobol::reading_limits small_limits() {
    cobol::reading_limits l;
    l.max_lines_per_file = 2000;
    l.max_tokens_per_file = 20000;
    l.max_expanded_tokens = 40000;
    l.max_token_bytes = 64;
    l.max_directive_tokens = 200;
    l.max_copy_depth = 4;
    l.max_programs = 16;
    l.max_program_nesting = 4;
    l.max_procedures = 60;
    l.max_facts = 200;
    l.max_diagnostics = 40;
    l.max_exec_tokens = 200;
    l.max_call_candidates = 8;
    l.max_fd_records = 8;
    return l;
}

[[noreturn]] void fail(const std::string& what, const std::string& a = {}, const std::string& b = {}) {
    std::fprintf(stderr, "cobol_reading_fuzz: %s\n", what.c_str());
    if (!a.empty() || !b.empty()) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
        std::fprintf(stderr, "--- first differing record:\n%s\n+++\n%s\n",
                     a.substr(from, a.find('\n', at) - from).c_str(), b.substr(from, b.find('\n', at) - from).c_str());
    }
    std::abort();
}

using member_table = std::vector<std::pair<std::string, std::string>>;

// Members by name, case-blind; the member's file is named by the table's name.
class table_lookup : public cobol::member_lookup {
public:
    explicit table_lookup(const member_table& members) : members(members) {}
    cobol::member_text find(const cobol::member_request& request) override {
        cobol::member_text text;
        for (const auto& m : members) {
            if (cobol_fuzz::folded(m.first) != cobol_fuzz::folded(request.name)) continue;
            text.found = true;
            text.path = m.first + ".CPY";
            text.bytes = m.second;
            break;
        }
        return text;
    }

private:
    const member_table& members;
};

// A text on standard error as it is, NUL bytes too.
void show(const char* title, const std::string& text) {
    std::fprintf(stderr, "--- %s:\n", title);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

cobol::source_facts read(const std::string& source, const member_table& members, const cobol::format_settings& format) {
    table_lookup lookup(members);
    cobol::reading_run run(lookup, format, small_limits());
    return cobol::read_source(run, "SRC.CBL", source);
}

void check_size(size_t size, size_t bound, const char* what) {
    if (size > bound) fail(std::string("over the bound: ") + what + " " + std::to_string(size));
}

// Lines past the bound are not read, so no fact stands on one.
void check_line(const cobol::location& where, const cobol::reading_limits& l) {
    if (where.line < 0 || static_cast<size_t>(where.line) > l.max_lines_per_file)
        fail("a fact on a line past the bound: " + std::to_string(where.line));
}

void check_lines(const cobol::source_facts& facts, const cobol::reading_limits& l) {
    for (const cobol::program& p : facts.programs) {
        for (const auto& where : {p.first, p.program_id, p.last, p.procedure_division}) check_line(where, l);
        for (const auto& h : p.procedures) { check_line(h.header, l); check_line(h.last, l); }
        for (const auto& f : p.performs) check_line(f.where, l);
        for (const auto& g : p.go_tos) check_line(g.where, l);
        for (const auto& c : p.calls) check_line(c.where, l);
        for (const auto& e : p.entries) check_line(e.where, l);
        for (const auto& c : p.calls)
            for (const auto& k : c.candidates) check_line(k.where, l);
        for (const auto& c : p.cancels) check_line(c.where, l);
        for (const auto& c : p.cics) check_line(c.where, l);
        for (const auto& s : p.sql_tables) check_line(s.where, l);
        for (const auto& f : p.files) { check_line(f.where, l); check_line(f.fd, l); }
        for (const auto& u : p.file_ios) check_line(u.where, l);
    }
    for (const auto& c : facts.copies) check_line(c.where, l);
}

void check_bounds(const cobol::source_facts& facts) {
    const cobol::reading_limits l = small_limits();
    check_lines(facts, l);
    check_size(facts.programs.size(), l.max_programs, "programs");
    check_size(facts.diagnostics.size(), l.max_diagnostics, "diagnostics");
    for (const cobol::program& p : facts.programs) {
        check_size(static_cast<size_t>(p.depth), l.max_program_nesting - 1, "program depth");
        check_size(p.name.size(), l.max_token_bytes, "program name bytes");
        check_size(p.procedures.size(), l.max_procedures, "procedures");
        check_size(p.data_sections.size(), l.max_facts, "data sections");
        check_size(p.performs.size(), l.max_facts, "performs");
        check_size(p.go_tos.size(), l.max_facts, "go tos");
        check_size(p.calls.size(), l.max_facts, "calls");
        check_size(p.entries.size(), l.max_facts, "entries");
        check_size(p.copies.size(), l.max_facts, "copies of a program");
        for (const auto& h : p.procedures) check_size(h.name.size(), l.max_token_bytes, "procedure name bytes");
        for (const auto& f : p.performs) check_size(f.first.size(), l.max_token_bytes, "perform target bytes");
        for (const auto& c : p.calls) check_size(c.target.size(), l.max_token_bytes, "call target bytes");
        for (const auto& e : p.entries) check_size(e.name.size(), l.max_token_bytes, "entry name bytes");
        for (const auto& g : p.go_tos)
            for (const auto& t : g.targets) check_size(t.size(), l.max_token_bytes, "go to target bytes");
        check_size(p.cancels.size(), l.max_facts, "cancels");
        check_size(p.cics.size(), l.max_facts, "cics commands");
        // A FETCH adds its cursor's tables once the program is read.
        check_size(p.sql_tables.size(), 2 * l.max_facts, "sql tables");
        check_size(p.files.size(), l.max_facts, "files");
        check_size(p.file_ios.size(), l.max_facts, "file statements");
        for (const auto& c : p.calls) {
            check_size(c.candidates.size(), l.max_call_candidates, "call candidates");
            for (const auto& k : c.candidates) check_size(k.name.size(), l.max_token_bytes, "candidate bytes");
        }
        for (const auto& c : p.cics) {
            check_size(c.name.size(), l.max_token_bytes, "cics name bytes");
            check_size(c.mapset.size(), l.max_token_bytes, "cics mapset bytes");
        }
        for (const auto& s : p.sql_tables) {
            check_size(s.schema.size() + s.table.size(), l.max_token_bytes, "sql table bytes");
            check_size(s.cursor.size(), l.max_token_bytes, "sql cursor bytes");
        }
        for (const auto& f : p.files) {
            check_size(f.assign.size(), l.max_token_bytes, "assign bytes");
            check_size(f.records.size(), l.max_fd_records, "fd records");
        }
    }
    for (const cobol::copy_fact& c : facts.copies) {
        check_size(c.member.size(), l.max_token_bytes, "member name bytes");
        check_size(static_cast<size_t>(c.depth), static_cast<size_t>(l.max_copy_depth) + 1, "copy depth");
        if (c.outcome == cobol::copy_outcome::read)
            check_size(static_cast<size_t>(c.depth), static_cast<size_t>(l.max_copy_depth), "depth of a copy read");
    }
}

// The facts' text under options, checked to be well formed.
std::string text_of(const cobol::source_facts& facts, const text_options& options) {
    const std::string text = cobol_fuzz::facts_text(facts, options);
    const std::string problem = cobol_fuzz::text_problem(text);
    if (!problem.empty()) fail("the facts' text is not well formed: " + problem);
    return text;
}

// Reads the source, checks bounds and text; the facts' text under options.
std::string checked_text(const std::string& source, const member_table& members, const cobol::format_settings& format,
                         const text_options& options, cobol::source_facts* facts_out = nullptr) {
    cobol::source_facts facts = read(source, members, format);
    check_bounds(facts);
    const std::string text = text_of(facts, options);
    if (facts_out != nullptr) *facts_out = std::move(facts);
    return text;
}

void check_same(const char* relation, const std::string& original, const std::string& changed) {
    if (original != changed) fail(std::string("the facts differ ") + relation, original, changed);
}

member_table with_cr_lf(const member_table& members) {
    member_table out = members;
    for (auto& m : out) m.second = cobol_fuzz::with_cr_lf(m.second);
    return out;
}

// The source and the members after the first marker, M1.. in order.
std::string split_members(std::string_view rest, member_table& members, const char* first_name) {
    const size_t marker = rest.find(member_marker);
    const std::string source(rest.substr(0, marker));
    for (const auto& m : cobol_fuzz::fixed_members()) members.push_back(m);
    size_t at = marker;
    for (int k = 0; k < raw_members && at != std::string_view::npos; ++k) {
        const size_t begin = at + member_marker.size();
        at = rest.find(member_marker, begin);
        const std::string name = k == 0 ? first_name : "M" + std::to_string(k + 1);
        members.emplace_back(name, std::string(rest.substr(begin, at == std::string_view::npos ? at : at - begin)));
    }
    return source;
}

void raw_source(std::string_view rest, const cobol::format_settings& format) {
    member_table members;
    const std::string source = split_members(rest, members, "M1");
    const std::string text = checked_text(source, members, format, {});
    check_same("with CR LF line ends", text,
               checked_text(cobol_fuzz::with_cr_lf(source), with_cr_lf(members), format, {}));
}

// The table's fixed members in free format, the others as they are.
member_table free_members(const member_table& members, const cobol::format_settings& format, cobol_fuzz::choices& c) {
    member_table out = members;
    for (auto& m : out) {
        bool fixed = false;
        for (const auto& f : cobol_fuzz::fixed_members()) fixed = fixed || f.first == m.first;
        if (!fixed) continue;
        std::vector<cobol_fuzz::written_line> lines;
        for (size_t at = 0; at < m.second.size();) {
            const size_t end = m.second.find('\n', at);
            lines.push_back(cobol_fuzz::written_line{m.second.substr(at, end - at)});
            at = end == std::string::npos ? m.second.size() : end + 1;
        }
        m.second = cobol_fuzz::free_rendered(lines, format.debug_lines, false, c);
    }
    return out;
}

uint64_t seed_of(std::string_view bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return h;
}

void written_program(std::string_view rest, const cobol::format_settings& format) {
    member_table members;
    const std::string program_bytes = split_members(rest, members, cobol_fuzz::raw_member_name);
    cobol_fuzz::byte_source in{reinterpret_cast<const uint8_t*>(program_bytes.data()), program_bytes.size(), 0};
    const cobol_fuzz::written_source written = cobol_fuzz::write_programs(in);
    const std::string source = cobol_fuzz::joined(written.lines);
    const bool trace = std::getenv("VANTREL_FUZZ_TRACE") != nullptr;
    if (trace) show("written", source);

    cobol::source_facts facts;
    const std::string text = checked_text(source, members, format, {}, &facts);
    if (written.facts.known) {
        const std::string problem = cobol_fuzz::expected_problem(facts, written.facts);
        if (!problem.empty()) fail("the facts are not the ones written: " + problem + "\n--- source:\n" + source + "--- facts:\n" + text);
    }
    cobol_fuzz::choices choose(seed_of(rest));
    const std::string margins = cobol_fuzz::with_margins(written.lines, format.ibm_columns, choose);
    const std::string flipped = cobol_fuzz::with_case_flipped(written.lines);
    const std::string flowed = cobol_fuzz::reflowed(written.lines, choose);
    if (trace) {
        show("margins", margins);
        show("case flipped", flipped);
        show("re-flowed", flowed);
    }
    check_same("with sequence numbers and text after column 72", text, checked_text(margins, members, format, {}));
    const text_options folded{true, true};
    // The program's own facts are read once, their text made under each option.
    check_same("with the words' case flipped", text_of(facts, folded),
               checked_text(flipped, members, format, folded));
    const text_options no_lines{false, false};
    check_same("re-flowed over lines", text_of(facts, no_lines),
               checked_text(flowed, members, format, no_lines));
    check_same("with CR LF line ends", text, checked_text(cobol_fuzz::with_cr_lf(source), with_cr_lf(members), format, {}));

    // One of three changes an input, so that each input reads the program
    // but once more: lines of statements copied in from a member; free
    // format from the first line; free then fixed again by directives (two
    // lines more, two directive records). The fuzzer's own member cannot be
    // copied from elsewhere nor given in free format.
    const int change = written.facts.known ? choose.below(3) : 2;
    if (change == 0) {
        const auto part = cobol_fuzz::with_part_copied(written.lines, choose);
        if (trace) show("part copied", part.first);
        member_table with_part = members;
        with_part.emplace_back(cobol_fuzz::part_member_name, part.second);
        const text_options no_places{false, false, true, false, false};
        if (!part.second.empty())
            check_same("with lines copied in", text_of(facts, no_places), checked_text(part.first, with_part, format, no_places));
    } else if (change == 1) {
        // The setting holds for members too: the table's are given in free
        // format as well.
        cobol::format_settings free_format = format;
        free_format.free_format = true;
        const std::string free_text = cobol_fuzz::free_rendered(written.lines, format.debug_lines, false, choose);
        if (trace) show("free", free_text);
        check_same("in free format", text, checked_text(free_text, free_members(members, format, choose), free_format, {}));
    } else {
        const std::string switched = cobol_fuzz::free_rendered(written.lines, format.debug_lines, true, choose);
        if (trace) show("free, then fixed", switched);
        const text_options no_lines_or_directives{false, false, false};
        check_same("in free format, then fixed", text_of(facts, no_lines_or_directives),
                   checked_text(switched, members, format, no_lines_or_directives));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > input_max) return 0;
    const uint8_t mode = data[0];
    cobol::format_settings format;
    format.ibm_columns = (mode & 2) != 0;
    format.debug_lines = (mode & 4) != 0;
    format.hit_columns = (mode & 8) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((mode & 1) != 0) written_program(rest, format);
    else raw_source(rest, format);
    return 0;
}
