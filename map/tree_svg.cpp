#include "map/tree_svg.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "map/html.h"

namespace vmap {

namespace {

// The pages draw picture text in IPAGothic at 10 px: 5 px a half-width
// column, 10 px a wide character. A column is reckoned at 6 px so that a
// fallback font still fits its box.
constexpr int column_px = 6;
constexpr int box_padding = 10;  // left and right of the label together
constexpr int box_height = 18;
constexpr int row_pitch = 24;    // box height and the gap under it
constexpr int depth_gap = 28;    // between the columns of two depths
constexpr int column_gap = 48;   // between the columns of a neighbourhood
constexpr int margin = 4;

int box_width(const picture_box& b) { return label_columns(b.label) * column_px + box_padding; }

void put(std::string& out, int n) {
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr);
}

// Coordinates as SVG writes them: "x,y x,y ...", made in a buffer and
// appended a run at a time rather than a number at a time.
void put_points(std::string& out, std::initializer_list<int> xy) {
    char text[96];
    constexpr long room = 12;  // a separator and the longest int
    char* to = text;
    bool x = true;
    bool first = true;
    for (int n : xy) {
        if (text + sizeof text - to < room) {
            out.append(text, to);
            to = text;
        }
        if (!first) *to++ = x ? ' ' : ',';
        to = std::to_chars(to, text + sizeof text, n).ptr;
        x = !x;
        first = false;
    }
    out.append(text, to);
}

// A curve through the points "M x,y C x,y x,y x,y" and an arrow head, a
// triangle at the given corners.
void put_curve_and_head(std::string& out, const int (&p)[8], const int (&h)[6]) {
    out += "<path fill=\"none\" stroke=\"#000\" d=\"M";
    put_points(out, {p[0], p[1]});
    out += 'C';
    put_points(out, {p[2], p[3], p[4], p[5], p[6], p[7]});
    out += "\"/><polygon fill=\"#000\" points=\"";
    put_points(out, {h[0], h[1], h[2], h[3], h[4], h[5]});
    out += "\"/>\n";
}

void open_svg(std::string& out, int width, int height) {
    out += "<svg width=\"";
    put(out, width);
    out += "\" height=\"";
    put(out, height);
    out += "\" viewBox=\"0 0 ";
    put(out, width);
    out += ' ';
    put(out, height);
    out += "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "font-size=\"10\">\n";
}

// A box with its top left corner at (x, y).
void draw_box(std::string& out, const picture_box& b, int x, int y, int width) {
    if (!b.url.empty()) {
        out += "<a xlink:href=\"";
        append_safe_href(out, b.url);  // a safe target has nothing to escape
        out += "\">";
    }
    const box_look& look = look_of(b.style);
    out += "<g>";
    if (!b.tip.empty()) {
        out += "<title>";
        append_escaped(out, b.tip);
        out += "</title>";
    }
    out += "<polygon ";
    out += look.svg_box;
    out += " points=\"";
    put_points(out, {x, y, x + width, y, x + width, y + box_height, x, y + box_height});
    out += "\"/><text x=\"";
    put(out, x + box_padding / 2);
    out += "\" y=\"";
    put(out, y + box_height / 2 + 4);
    out += '"';
    out += look.svg_text;
    out += '>';
    append_escaped(out, b.label);
    out += "</text></g>";
    if (!b.url.empty()) out += "</a>";
    out += '\n';
}

// An arrow from (x1, y1) to (x2, y2), left to right, as a curve.
void draw_arrow(std::string& out, int x1, int y1, int x2, int y2) {
    const int middle = (x1 + x2) / 2;
    put_curve_and_head(out, {x1, y1, middle, y1, middle, y2, x2 - 5, y2}, {x2, y2, x2 - 6, y2 - 3, x2 - 6, y2 + 3});
}

}  // namespace

int label_columns(const std::string& utf8) {
    int columns = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned long code = c < 0x80 ? c : c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // Half-width katakana and the narrow forms stay narrow.
        const bool wide = code >= 0x1100 && !(code >= 0xFF61 && code <= 0xFFDC) && !(code >= 0xFFE8 && code <= 0xFFEE);
        columns += wide ? 2 : 1;
    }
    return columns;
}

std::string tree_svg(const std::vector<picture_box>& boxes, const std::vector<int>& depths) {
    std::string out;
    put_tree_svg(out, boxes, depths);
    return out;
}

void put_tree_svg(std::string& out, const std::vector<picture_box>& boxes, const std::vector<int>& depths) {
    const size_t n = std::min(boxes.size(), depths.size());
    if (n == 0) return;
    // The parent of each line, and each line's depth made to step by at most
    // one level below its parent.
    std::vector<int> parent(n, -1), depth(n, 0), first_child(n, -1), last_child(n, -1);
    std::vector<size_t> open;  // the lines of the path to the current line
    for (size_t i = 0; i < n; ++i) {
        const int wanted = std::max(0, depths[i]);
        while (!open.empty() && depth[open.back()] >= wanted) open.pop_back();
        if (!open.empty()) {
            parent[i] = static_cast<int>(open.back());
            depth[i] = depth[open.back()] + 1;
            if (first_child[open.back()] < 0) first_child[open.back()] = static_cast<int>(i);
            last_child[open.back()] = static_cast<int>(i);
        }
        open.push_back(i);
    }
    // Columns: the widest box of each depth.
    int deepest = 0;
    for (size_t i = 0; i < n; ++i) deepest = std::max(deepest, depth[i]);
    std::vector<int> column_width(static_cast<size_t>(deepest) + 1, 0), column_x(column_width.size(), margin);
    std::vector<int> width(n);
    for (size_t i = 0; i < n; ++i) {
        width[i] = box_width(boxes[i]);
        column_width[depth[i]] = std::max(column_width[depth[i]], width[i]);
    }
    for (size_t d = 1; d < column_x.size(); ++d) column_x[d] = column_x[d - 1] + column_width[d - 1] + depth_gap;
    // Rows: each leaf takes the next row; a parent stands midway between its
    // first and its last child, whose subtrees come after it in the lines.
    std::vector<int> centre(n, 0);
    int rows = 0;
    for (size_t i = 0; i < n; ++i)
        if (first_child[i] < 0) centre[i] = margin + rows++ * row_pitch + box_height / 2;
    for (size_t i = n; i-- > 0;)
        if (first_child[i] >= 0) centre[i] = (centre[first_child[i]] + centre[last_child[i]]) / 2;

    const int total_width = column_x.back() + column_width.back() + margin;
    const int total_height = 2 * margin + rows * row_pitch - (row_pitch - box_height);
    out.reserve(out.size() + n * 260 + 200);
    open_svg(out, total_width, total_height);
    for (size_t i = 0; i < n; ++i)
        if (parent[i] >= 0) {
            const size_t p = static_cast<size_t>(parent[i]);
            draw_arrow(out, column_x[depth[p]] + width[p], centre[p], column_x[depth[i]], centre[i]);
        }
    for (size_t i = 0; i < n; ++i) draw_box(out, boxes[i], column_x[depth[i]], centre[i] - box_height / 2, width[i]);
    out += "</svg>";
}

std::string neighbourhood_svg(const std::vector<picture_box>& callers, const picture_box& self,
                              const std::vector<picture_box>& callees, bool calls_itself) {
    auto widest = [](const std::vector<picture_box>& list) {
        int w = 0;
        for (const picture_box& b : list) w = std::max(w, box_width(b));
        return w;
    };
    const int left_width = widest(callers);
    const int self_width = box_width(self);
    const int right_width = widest(callees);
    const int rows = static_cast<int>(std::max<size_t>({callers.size(), callees.size(), 1}));
    const int loop_room = calls_itself ? 16 : 0;  // above the boxes, for the loop over self
    const int top = margin + loop_room;
    const int left_x = margin;
    const int self_x = left_x + (callers.empty() ? 0 : left_width + column_gap);
    const int right_x = self_x + self_width + column_gap;
    const int total_width = (callees.empty() ? self_x + self_width : right_x + right_width) + margin;
    const int total_height = top + rows * row_pitch - (row_pitch - box_height) + margin;
    const int self_centre = top + (rows * row_pitch - (row_pitch - box_height)) / 2;
    auto centre_of = [&](size_t k, size_t count) {
        return top + static_cast<int>(rows - static_cast<int>(count)) * row_pitch / 2 + static_cast<int>(k) * row_pitch +
               box_height / 2;
    };

    std::string out;
    out.reserve((callers.size() + callees.size() + 1) * 300 + 300);
    open_svg(out, total_width, total_height);
    for (size_t k = 0; k < callers.size(); ++k)
        draw_arrow(out, left_x + box_width(callers[k]), centre_of(k, callers.size()), self_x, self_centre);
    for (size_t k = 0; k < callees.size(); ++k)
        draw_arrow(out, self_x + self_width, self_centre, right_x, centre_of(k, callees.size()));
    if (calls_itself) {
        const int y = self_centre - box_height / 2;
        const int from = self_x + self_width * 2 / 3, to = self_x + self_width / 3;
        put_curve_and_head(out, {from, y, from, y - loop_room, to, y - loop_room, to, y - 5},
                           {to, y, to - 3, y - 6, to + 3, y - 6});
    }
    for (size_t k = 0; k < callers.size(); ++k)
        draw_box(out, callers[k], left_x, centre_of(k, callers.size()) - box_height / 2, box_width(callers[k]));
    draw_box(out, self, self_x, self_centre - box_height / 2, self_width);
    for (size_t k = 0; k < callees.size(); ++k)
        draw_box(out, callees[k], right_x, centre_of(k, callees.size()) - box_height / 2, box_width(callees[k]));
    out += "</svg>";
    return out;
}

}  // namespace vmap
