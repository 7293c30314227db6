/*
 * Gives back the spare capacity of the vectors in a finished record or view. It belongs after the
 * last push, since a later one could make a vector grow its spare room again.
 */
#include "map/fitted.h"

#include <vector>

namespace vmap {

namespace {

template <typename T>
void fit(std::vector<T>& v) {
    // A non-binding request by the standard; the elements stay the same, but pointers and
    // iterators into the vector may become invalid.
    v.shrink_to_fit();
}

void fit_faithful(faithful_program& f) {
    fit(f.files);
    fit(f.procedures);
    fit(f.performs);
    fit(f.go_tos);
    // Shrinking the outer vector promises nothing about the vectors inside its elements, so they
    // are fitted one by one.
    for (go_to_record& g : f.go_tos) fit(g.targets);
    fit(f.calls);
    for (call_record& c : f.calls) fit(c.candidates);
    fit(f.cancels);
    fit(f.cics);
    fit(f.sql_tables);
    fit(f.selected_files);
    for (file_record& r : f.selected_files) fit(r.records);
    fit(f.file_uses);
    fit(f.entries);
    fit(f.copies);
    fit(f.diagnostics);
}

}  // namespace

void fit_record(program_data& p) {
    fit(p.parts);
    fit(p.data_sections);
    fit(p.sections);
    fit(p.entries);
    fit(p.tree);
    fit(p.unused_trees);
    fit(p.unperformed);
    fit_faithful(p.faithful);
}

void fit_view(program_view& v) {
    fit(v.parts);
    fit(v.data_sections);
    fit(v.sections);
    fit(v.undescribed_sections);
    fit(v.tree);
    fit(v.unused_trees);
    fit(v.unperformed);
    fit(v.files);
    fit(v.attributes);
    fit(v.procedures);
    fit(v.other_names);
    for (procedure_view& h : v.procedures) fit(h.reached);
    fit(v.diagnostics);
    fit(v.cics);
    fit(v.sql_tables);
    fit(v.selected_files);
}

}  // namespace vmap
