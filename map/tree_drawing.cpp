/*
 * Draws a table of caller and callee entries as indented trees, then gathers what those trees did
 * not reach. The drawer links each caller's entries in table order and walks them depth first, one
 * line per entry. One drawer serves the whole job, because the callers emptied and the names
 * marked by one tree decide what later ones show. Entry 0 is overwritten to head each unused tree.
 */
#include "map/tree_drawing.h"

namespace vmap {

namespace {

class drawer {
public:
    explicit drawer(table_copy& t) : t_(t) {
        const int names = t.name_count;
        first_child_.assign(names, -1);
        last_child_.assign(names, -1);
        next_child_.assign(t.entries.size(), -1);
        is_callee_.assign(names, false);
        first_description_.assign(names, -1);
        drawn_.assign(names, false);
        // An entry without a caller still marks its callee, but hangs under nobody.
        for (size_t i = 1; i < t.entries.size(); ++i) {
            const table_row& e = t.entries[i];
            is_callee_[e.callee_number] = true;
            if (e.caller.empty()) continue;
            const int n = e.caller_number;
            if (first_child_[n] < 0)
                first_child_[n] = static_cast<int>(i);
            else
                next_child_[last_child_[n]] = static_cast<int>(i);
            last_child_[n] = static_cast<int>(i);
        }
        // Backwards, so that the first of several sections with one name wins.
        for (int k = static_cast<int>(t.sections.size()) - 1; k >= 0; --k)
            first_description_[t.sections[k].name_number] = k;
        used_.assign(t.entries.size(), false);
    }

    // The entries of the tree under entry, into out; leaves collects the
    // entries met at the depth limit.
    void draw(int entry, int depth, int limit, int tree, std::vector<tree_line>& out,
              std::vector<int>* leaves) {
        table_row& e = t_.entries[entry];
        tree_line line;
        line.tree = tree;
        line.depth = depth;
        if (t_.debug || e.callee.empty() || e.callee[0] != '?') line.name = e.callee;
        line.kind = entry == 0 ? entry_kind::root
                               : (is_call(e.callee) ? entry_kind::call : entry_kind::perform);
        const int k = first_description_[e.callee_number];
        if (k >= 0) {
            line.has_desc = true;
            line.desc = t_.sections[k].desc;
        }
        // The marks outlast a tree: a name expanded in the module tree is repeated in an unused
        // one.
        line.repeated = drawn_[e.callee_number] && e.callee_number != 0;
        // An index, not a reference: the recursion grows out and may move its lines.
        const size_t at = out.size();
        out.push_back(line);
        // A leaf keeps its caller and stays unused and undrawn, ready to head a part later.
        if (depth >= limit) {
            if (leaves) leaves->push_back(entry);
            return;
        }
        drawn_[e.callee_number] = true;
        // Emptied before the children are walked, which ends recursion: under an entry from A to
        // A, the walk meets that same entry and skips it.
        e.caller.clear();
        e.caller_number = 0;
        used_[entry] = true;
        for (int i = first_child_[e.callee_number]; i >= 0; i = next_child_[i]) {
            if (t_.entries[i].caller.empty()) continue;
            out[at].has_children = true;
            draw(i, depth + 1, limit, tree, out, leaves);
        }
    }

    // Reads the callers as they stand now: a name whose entries are all expanded no longer counts
    // as a caller.
    bool is_caller_or_callee(int name) const {
        const table_row& root = t_.entries[0];
        if (root.caller_number == name || root.callee_number == name) return true;
        if (is_callee_[name]) return true;
        for (int i = first_child_[name]; i >= 0; i = next_child_[i])
            if (!t_.entries[i].caller.empty()) return true;
        return false;
    }

    bool used(size_t entry) const { return used_[entry]; }

    static bool is_call(const std::string& callee) {
        return callee.size() >= 2 && callee.front() == '[' && callee.back() == ']';
    }

private:
    table_copy& t_;
    std::vector<int> first_child_, last_child_, next_child_, first_description_;
    std::vector<bool> is_callee_, used_, drawn_;
};

}  // namespace

drawing draw_tables(table_copy t) {
    drawing d;
    d.tree_chapter_lines = 1;  // the heading
    if (t.entries.empty()) return d;
    drawer w(t);
    const int last = static_cast<int>(t.entries.size()) - 1;
    if (last + 1 <= single_tree_max) {
        w.draw(0, 0, 1 << 30, 0, d.tree, nullptr);
    } else {
        std::vector<int> leaves;
        // Limit 1 writes the root and its direct children. Three children give 1 + 3 + 1 chapter
        // lines besides the tree lines.
        w.draw(0, 0, 1, 0, d.tree, &leaves);
        for (size_t j = 0; j < leaves.size(); ++j) {
            w.draw(leaves[j], 0, 1 << 30, static_cast<int>(j) + 1, d.tree, nullptr);
            ++d.tree_chapter_lines;  // the blank line before each part
        }
        ++d.tree_chapter_lines;  // and the one after the last
    }
    d.tree_chapter_lines += static_cast<int>(d.tree.size());

    bool unreached = false;
    for (int j = 0; j <= last; ++j) unreached = unreached || !w.used(j);
    bool unperformed = false;
    for (const section_row& s : t.sections) unperformed = unperformed || !w.is_caller_or_callee(s.name_number);
    if (!unreached && !unperformed) return d;

    int tree = 0;
    for (int j = 0; j <= last; ++j) {
        if (w.used(j)) continue;
        // A non-empty caller has j in its list, so this draw also uses up j's unexpanded siblings,
        // which then get no tree of their own.
        t.entries[0].callee = t.entries[j].caller;
        t.entries[0].callee_number = t.entries[j].caller_number;
        w.draw(0, 0, 1 << 30, tree++, d.unused_trees, nullptr);
    }
    for (tree_line& line : d.unused_trees)
        if (line.kind == entry_kind::root) line.kind = entry_kind::perform;
    // Has to follow the draws above: they emptied callers, so a section that was a caller in the
    // first scan can be unperformed here.
    for (const section_row& s : t.sections)
        if (!w.is_caller_or_callee(s.name_number)) d.unperformed.push_back({s.name, s.desc});
    d.unused_chapter_lines =
        2 + static_cast<int>(d.unused_trees.size()) + static_cast<int>(d.unperformed.size());
    return d;
}

}  // namespace vmap
