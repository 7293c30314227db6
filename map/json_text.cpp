#include "map/json_text.h"

namespace vmap {

namespace {

// How many bytes of a well-formed UTF-8 character start at text[at]
// (1 to 4), or the negated count of bytes that begin one and stop short
// (0 when text[at] begins none): the rows of Unicode's table of
// well-formed byte sequences.
int utf8_length(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (int k = 1; k < length; ++k) {
        if (at + k >= text.size()) return -k;
        const unsigned char c = static_cast<unsigned char>(text[at + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return -k;
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const int n = utf8_length(bytes, at);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    for (size_t at = 0; at < bytes.size();) {
        const int n = utf8_length(bytes, at);
        if (n > 0) {
            out.append(bytes, at, static_cast<size_t>(n));
            at += static_cast<size_t>(n);
        } else {
            out += "\xEF\xBF\xBD";
            at += n == 0 ? 1 : static_cast<size_t>(-n);
        }
    }
    return out;
}

void put_json(json_writer& w, std::string_view text) {
    if (is_valid_utf8(text)) {
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        return;
    }
    const std::string valid = valid_utf8(text);
    w.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

void put_json(json_writer& w, const std::vector<int>& numbers) {
    w.StartArray();
    for (int n : numbers) w.Int(n);
    w.EndArray();
}

std::string json_for_html(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 16);
    // Runs between the three characters are copied whole.
    size_t from = 0;
    for (size_t at = 0; at < json.size(); ++at) {
        const char ch = json[at];
        if (ch != '<' && ch != '>' && ch != '&') continue;
        out.append(json, from, at - from);
        out += ch == '<' ? "\\u003c" : ch == '>' ? "\\u003e" : "\\u0026";
        from = at + 1;
    }
    out.append(json, from, std::string::npos);
    return out;
}

}  // namespace vmap
