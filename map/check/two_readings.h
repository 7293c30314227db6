// One source read by both readers and compared in vantrel's terms: the
// faithful facts put in vantrel's tables (cobol::project), and the trees
// drawn from them by vantrel's rules (vmap::draw_procedure_tree), against
// the map's record of the source from the core. For the agreement test and
// the differential fuzz target.
#pragma once

#include <filesystem>
#include <string>

#include "cobol/agreement.h"
#include "cobol/member_lookup.h"
#include "cobol/reading.h"
#include "map/from_core.h"
#include "map/program_data.h"

namespace vmap_check {

// Members in one folder, found as the core finds them in one copy
// library: the bare name, then ".CPY", then ".CBL", each exact before
// case-blind (of several, the first name in byte order).
class folder_lookup : public cobol::member_lookup {
public:
    explicit folder_lookup(std::filesystem::path folder) : folder_(std::move(folder)) {}
    cobol::member_text find(const cobol::member_request& request) override;

private:
    std::filesystem::path folder_;
};

cobol::format_settings format_of(const std::string& dialect);

std::string file_bytes(const std::filesystem::path& path);

// The first difference between the projection and the record's tables
// (program name, data sections, parts, entries, described sections), ""
// when none.
std::string table_difference(const cobol::projected_tables& p, const vmap::program_data& r);

// The trees drawn from the projection against the record's: the module
// tree, the unreached trees, the unperformed sections; "" when the same.
std::string tree_difference(const cobol::projected_tables& p, const vmap::program_data& r);

struct both_readings {
    cobol::disagreement reason = cobol::disagreement::none;
    std::string difference;  // where reason is none: the first difference, "" when none
};

// Reads source with both readers, members from folder, in dialect.
both_readings read_both(const std::filesystem::path& source, const std::filesystem::path& folder,
                        const std::string& dialect, vmap::core_reader& core);

}  // namespace vmap_check
