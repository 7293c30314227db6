// The words of a source or member page that link, from the records of the
// programs that read the file: PERFORM and GO TO targets to their
// procedure's line, COPY to the member's page, CALL of a literal to the
// called program's page.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/source_page.h"

namespace vmap {

// What every source page's links are looked up in, made once a run.
struct source_link_index {
    explicit source_link_index(const code_base& cb);
    // Per entry of code_base::text_files: the programs that read it, each
    // with the file's index among its faithful files.
    std::vector<std::vector<std::pair<int, int>>> readers;
    std::unordered_map<std::string, int> member_by_file;  // a found member's file: its entry of code_base::members
};

// The procedures of a program by name, for the PERFORM and GO TO targets.
class procedure_finder {
public:
    explicit procedure_finder(const faithful_program& f);
    // The procedure a PERFORM or GO TO names ("P", "P OF S", "P IN S"),
    // standing in the procedure from: of a bare name, a paragraph of from's
    // section before any other procedure of that name, else the first;
    // nullptr when none has the name.
    const procedure_fact* find(const std::string& name, const std::string& from) const;
    // The same in its two steps, for statements that stand in one procedure
    // after another: the section a statement of from stands in ("" when
    // none), and the procedure of a name split at its qualifier (upper
    // case) seen from that section.
    std::string section_of(const std::string& from) const;
    const procedure_fact* find_in(const std::string& bare, const std::string& qualifier, const std::string& here) const;

private:
    struct entry {
        std::string name, section;  // ASCII letters in upper case
        const procedure_fact* procedure;
    };
    // The entries of a name (upper case), in the program's order.
    std::pair<std::vector<entry>::const_iterator, std::vector<entry>::const_iterator> named(const std::string& upper) const;
    std::vector<entry> by_name_;  // by name, then the program's order
};

// The links of the text file's page, in line order, one per word of a line.
std::vector<source_link> source_links(const code_base& cb, const source_link_index& index, size_t text_file,
                                      const cp932_converter& c);

}  // namespace vmap
