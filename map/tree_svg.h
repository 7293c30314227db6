// Pictures that need no general graph layout: a module tree as a tidy tree
// (depth left to right, each leaf on a row of its own, a parent centred on
// its children) and a program's CALL neighbourhood as three columns
// (callers, the program, its callees). Both are computed straight from the
// lines and written as SVG text, in integer pixels.
#pragma once

#include <string>
#include <vector>

#include "map/box_style.h"

namespace vmap {

// One box of a picture; url a page of the site (or "#id" on the page
// itself), or empty; tip what the box shows when pointed at (its <title>),
// or empty.
struct picture_box {
    std::string label;  // UTF-8
    std::string url;
    box_style style = box_style::plain;
    std::string tip;  // UTF-8
};

// The drawn width of a UTF-8 label in half-width columns: a wide
// character (CJK, full-width forms) counts two.
int label_columns(const std::string& utf8);

// The tree whose lines are boxes[i] at depths[i], in drawing order (a
// line's parent is the last line before it one level up), as an <svg>
// element; empty for no lines.
std::string tree_svg(const std::vector<picture_box>& boxes, const std::vector<int>& depths);
// The same appended to out.
void put_tree_svg(std::string& out, const std::vector<picture_box>& boxes, const std::vector<int>& depths);

// self between its callers (left, each with an arrow to self) and its
// callees (right, an arrow from self to each); calls_itself draws a loop
// over self.
std::string neighbourhood_svg(const std::vector<picture_box>& callers, const picture_box& self,
                              const std::vector<picture_box>& callees, bool calls_itself);

}  // namespace vmap
