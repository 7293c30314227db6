/*
 * Turns the PERFORM, GO TO, COPY and CALL records of the programs that read a file into the word
 * links of that file's page. source_link_index inverts the programs' file lists once, so a page
 * visits only its own readers. For each reader, source_links keeps the records standing in this
 * file, resolves procedure names through a procedure_finder and collects line, word and href. The
 * collected links are then sorted by line and thinned to one per word of a line.
 */
#include "map/source_links.h"

#include <algorithm>
#include <optional>

namespace vmap {

source_link_index::source_link_index(const code_base& cb) : readers(cb.text_files.size()) {
    for (size_t p = 0; p < cb.facts.size(); ++p) {
        const std::vector<int>& files = cb.facts[p].text_files;
        // If program 2 lists the text files {7, 4}, readers[4] gains {2, 1}. Each listed number
        // must be an index into cb.text_files, since readers is sized once and does not grow here.
        for (size_t k = 0; k < files.size(); ++k) readers[files[k]].push_back({static_cast<int>(p), static_cast<int>(k)});
    }
    // emplace keeps the first member when several have the same file.
    for (size_t m = 0; m < cb.members.size(); ++m) member_by_file.emplace(cb.members[m].file, static_cast<int>(m));
}

namespace {

// The name before " OF " or " IN ", and the qualifier after it ("" when none).
std::pair<std::string, std::string> qualified(const std::string& name) {
    std::string upper = upper_ascii(name);
    for (const char* word : {" OF ", " IN "}) {
        const size_t at = upper.find(word);
        // Both words are four bytes long, hence at + 4: "calc in main" gives {"CALC", "MAIN"}. "
        // OF " is tried over the whole name before " IN ".
        if (at != std::string::npos) return {upper.substr(0, at), upper.substr(at + 4)};
    }
    return {std::move(upper), ""};
}

}  // namespace

procedure_finder::procedure_finder(const faithful_program& f) {
    by_name_.reserve(f.procedures.size());
    // The entries point into f.procedures, so the program must outlive the finder and its
    // procedures must not move.
    for (const procedure_fact& p : f.procedures) by_name_.push_back({upper_ascii(p.name), upper_ascii(p.section), &p});
    // A stable sort, because taking the first of several equal names relies on the program's
    // order.
    std::stable_sort(by_name_.begin(), by_name_.end(), [](const entry& a, const entry& b) { return a.name < b.name; });
}

std::pair<std::vector<procedure_finder::entry>::const_iterator, std::vector<procedure_finder::entry>::const_iterator>
procedure_finder::named(const std::string& upper) const {
    // Only the name is compared, so the probe's empty section and null procedure are never looked
    // at. An unknown name gives an empty range.
    return std::equal_range(by_name_.begin(), by_name_.end(), entry{upper, "", nullptr},
                            [](const entry& a, const entry& b) { return a.name < b.name; });
}

const procedure_fact* procedure_finder::find(const std::string& name, const std::string& from) const {
    const auto [bare, qualifier] = qualified(name);
    return find_in(bare, qualifier, section_of(from));
}

std::string procedure_finder::section_of(const std::string& from) const {
    const auto [from_begin, from_end] = named(upper_ascii(from));
    if (from_begin == from_end) return "";
    // A section stands in itself; a paragraph stands in the section recorded for it.
    return from_begin->procedure->is_section ? from_begin->name : from_begin->section;
}

const procedure_fact* procedure_finder::find_in(const std::string& bare, const std::string& qualifier,
                                                const std::string& here) const {
    const procedure_fact* found = nullptr;
    const auto [begin, end] = named(bare);
    for (auto e = begin; e != end; ++e) {
        if (!qualifier.empty() && e->section != qualifier) continue;
        // With A in S1 and again in S2, a bare A seen from S2 passes the first entry, held in
        // found, and returns the second. Seen from S3 it falls back to the one in S1.
        if (qualifier.empty() && !e->procedure->is_section && !here.empty() && e->section == here) return e->procedure;
        if (found == nullptr) found = e->procedure;
    }
    return found;
}

std::vector<source_link> source_links(const code_base& cb, const source_link_index& index, size_t text_file,
                                      const cp932_converter& c) {
    std::vector<source_link> links;
    for (const std::pair<int, int>& reader : index.readers[text_file]) {
        const size_t p = static_cast<size_t>(reader.first);
        const int file = reader.second;  // the file's index among the program's
        const faithful_program& f = cb.programs[p].faithful;
        // Made for the first PERFORM or GO TO of the file only: most
        // readers of a member have none in it.
        std::optional<procedure_finder> procedures;
        // The section of the last statement's procedure: the statements of
        // a procedure come one after another.
        const std::string* last_from = nullptr;
        std::string section;
        // A record counts files by its own program's list, so it is compared with the reader's
        // index and not with text_file.
        auto here = [&](const fact_line& at) { return at.file == file && at.line > 0; };
        auto to_procedure = [&](const fact_line& at, const std::string& name, const std::string& from) {
            if (!procedures) procedures.emplace(f);
            // The section depends on from alone, so it is looked up again only when the text
            // changes. last_from points at a string inside f, which outlasts this pass.
            if (last_from == nullptr || *last_from != from) {
                section = procedures->section_of(from);
                last_from = &from;
            }
            auto [bare, qualifier] = qualified(name);
            const procedure_fact* target = procedures->find_in(bare, qualifier, section);
            if (target == nullptr) return;
            std::string href = line_href(cb, p, target->at);
            if (href.empty()) return;
            // Plain ASCII is its own readable text.
            links.push_back({at.line, is_plain_ascii(bare) ? std::move(bare) : readable(c, bare), std::move(href)});
        };
        for (const perform_record& r : f.performs) {
            if (!here(r.at)) continue;
            to_procedure(r.at, r.first, r.from);
            if (!r.last.empty()) to_procedure(r.at, r.last, r.from);
        }
        for (const go_to_record& g : f.go_tos)
            if (here(g.at))
                for (const std::string& target : g.targets) to_procedure(g.at, target, g.from);
        for (const copy_record& k : f.copies) {
            if (!here(k.at) || k.file.empty()) continue;  // before the look-up: most copies are of other files
            const auto m = index.member_by_file.find(k.file);
            if (m != index.member_by_file.end()) links.push_back({k.at.line, readable(c, k.member), cb.members[m->second].page});
        }
        const std::vector<size_t>& calls = cb.facts[p].calls;
        for (const call_record& r : f.calls) {
            if (!here(r.at) || !r.literal) continue;
            for (size_t e : calls) {
                const call_link& l = cb.calls[e];
                // A negative to has no entry in cb.pages, so such a call gets no link.
                if (l.identifier.empty() && l.target == r.target && l.to >= 0) {
                    links.push_back({r.at.line, readable(c, r.target), cb.pages[l.to]});
                    break;
                }
            }
        }
    }
    // In line order; a word a second program's record names again on the
    // same line keeps the first link.
    std::stable_sort(links.begin(), links.end(), [](const source_link& a, const source_link& b) { return a.line < b.line; });
    std::vector<source_link> once;
    for (source_link& l : links) {
        bool seen = false;
        // Sorted input puts the links of this line at the end of once, so the walk back stops at
        // the first other line.
        for (auto k = once.rbegin(); k != once.rend() && k->line == l.line && !seen; ++k)
            seen = k->word.size() == l.word.size() && upper_ascii(k->word) == upper_ascii(l.word);  // upper_ascii keeps the size
        if (!seen) once.push_back(std::move(l));
    }
    return once;
}

}  // namespace vmap
