/*
 * Keeps the drawing attributes in one constant table and hands out references into it. The enum
 * value of a style is its row number, so a new style needs its row at the same position.
 */
#include "map/box_style.h"

namespace vmap {

namespace {

// In the order of box_style.
constexpr box_look looks[] = {
    {"fill=\"#fff\" stroke=\"#000\"", "", ""},
    {"fill=\"#dbe8ff\" stroke=\"#000\" stroke-width=\"2\"", "", ",style=\"filled,bold\",fillcolor=\"#dbe8ff\""},
    {"fill=\"#fff2cc\" stroke=\"#000\"", "", ",shape=box3d,fillcolor=\"#fff2cc\",style=filled"},
    {"fill=\"#fff\" stroke=\"#666\" stroke-dasharray=\"5,2\"", " fill=\"#666\"", ",style=\"dashed\",fontcolor=\"#666666\""},
    {"fill=\"#ffd6d6\" stroke=\"#a00\" stroke-dasharray=\"5,2\"", "", ",style=\"dashed,filled\",fillcolor=\"#ffd6d6\""},
    {"fill=\"#dbe8ff\" stroke=\"#000\" stroke-width=\"2\"", "", ",style=\"filled,bold\",fillcolor=\"#dbe8ff\""},
};
// Counts rows only (self is 5, so six are needed); rows in the wrong order still compile.
static_assert(sizeof looks / sizeof looks[0] == static_cast<int>(box_style::self) + 1, "a look for every style");

}  // namespace

const box_look& look_of(box_style style) { return looks[static_cast<int>(style)]; }

}  // namespace vmap
