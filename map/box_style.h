// The styles of the boxes in the pictures (module trees, CALL
// neighbourhoods, the CALL graph), and how each is drawn, in one table: in
// the SVG the map writes itself and in the attributes it gives Graphviz.
#pragma once

namespace vmap {

enum class box_style { plain, root, call, repeated, missing, self };

struct box_look {
    const char* svg_box;   // the attributes of the box's polygon
    const char* svg_text;  // attributes of its label's text, each after a blank; "" for none
    const char* graphviz;  // the node's DOT attributes, each after a comma; "" for none
};

const box_look& look_of(box_style style);

}  // namespace vmap
