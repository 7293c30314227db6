/*
 * Turns the operands of a replacement into rules and runs them over a list of tokens.
 * parse_replacements builds the rules; apply_replacements walks the text and asks replace_at at
 * each token not yet taken. Output is not scanned again, so one replacement cannot set off
 * another. Joining comes last, because only then is it settled which parts of words stand side by
 * side.
 */
#include "cobol/replacing.h"

#include <cstddef>

#include "cobol/words.h"

namespace cobol {

namespace {

bool same_token(const token& a, const token& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == token_kind::word) return same_word(a.text, b.text);
    return a.text == b.text;
}

// Larger than any token index, so it must be tested for before t[i] is read.
constexpr size_t incomplete = static_cast<size_t>(-1);

// The index after the identifier whose data name is t[i]: its qualifiers
// (IN/OF name) and its parenthesised subscripts or reference modifiers.
size_t identifier_end(const std::vector<token>& t, size_t i, size_t end) {
    // Steps over the data name first. For B IN C (1) BY, i goes from B to IN, past IN C to the
    // parenthesis, then past (1) to BY, whose index is returned.
    ++i;
    while (i + 1 < end && (is_word(t[i], "IN") || is_word(t[i], "OF")) && t[i + 1].kind == token_kind::word) i += 2;
    while (i < end && t[i].kind == token_kind::open_paren) {
        size_t k = i + 1;
        while (k < end && t[k].kind != token_kind::close_paren && t[k].kind != token_kind::open_paren) ++k;
        if (k == end || t[k].kind != token_kind::close_paren) break;
        i = k + 1;
    }
    return i;
}

// One operand from t[i]: pseudo-text, a literal, or a word or identifier
// (B IN C (1)). Returns the index after it, or incomplete.
size_t read_operand(const std::vector<token>& t, size_t i, size_t end, std::vector<token>& operand) {
    if (i >= end) return incomplete;
    if (t[i].kind != token_kind::pseudo_delimiter) {
        if (t[i].kind != token_kind::word && t[i].kind != token_kind::literal) return incomplete;
        const size_t after = t[i].kind == token_kind::word ? identifier_end(t, i, end) : i + 1;
        operand.insert(operand.end(), t.begin() + static_cast<std::ptrdiff_t>(i),
                       t.begin() + static_cast<std::ptrdiff_t>(after));
        return after;
    }
    for (size_t k = i + 1; k < end; ++k) {
        if (t[k].kind == token_kind::pseudo_delimiter) return k + 1;
        operand.push_back(t[k]);
    }
    // No closing delimiter was found, so the tokens gathered must not pass for an operand.
    operand.clear();
    return incomplete;
}

// A pattern of one word framed by colons (":TAG:") matches inside words,
// the colons acting as separators there.
bool is_tag(const replacement& r) {
    // The length test keeps out "::" and a lone colon, which is both the front and the back of its
    // word.
    if (r.mode != replace_mode::whole || r.from.size() != 1 || r.from[0].kind != token_kind::word) return false;
    const std::string_view w = r.from[0].text;
    return w.size() > 2 && w.front() == ':' && w.back() == ':';
}

// The word t with every occurrence of the tag replaced; false when none.
bool replace_tag(const token& t, const replacement& r, std::vector<token>& out, size_t max_bytes, text_store& texts) {
    if (t.kind != token_kind::word) return false;
    // Positions found in the folded copy cut the original text, so folding must keep each byte in
    // its place. With :TAG: replaced by WS, :TAG:-NO matches at 0, from becomes 5, and WS plus the
    // rest gives WS-NO.
    const std::string tag = fold_word(r.from[0].text);
    const std::string folded = fold_word(t.text);
    std::string by;
    for (const token& b : r.by) by.append(b.text);
    std::string changed;
    size_t from = 0;
    for (size_t at = folded.find(tag); at != std::string::npos; at = folded.find(tag, from)) {
        // Many matches with a long replacement could grow the word far past its limit, so
        // appending stops once that is reached; the resize below cuts what went over.
        if (changed.size() < max_bytes) {
            changed.append(t.text.substr(from, at - from));
            changed.append(by);
        }
        from = at + tag.size();
    }
    if (from == 0) return false;
    changed.append(t.text.substr(from));
    if (changed.size() > max_bytes) changed.resize(max_bytes);
    token result = t;
    result.text = texts.keep(std::move(changed));
    out.push_back(result);
    return true;
}

bool starts_with_word(std::string_view word, std::string_view part) {
    return part.size() <= word.size() && same_word(word.substr(0, part.size()), part);
}

bool ends_with_word(std::string_view word, std::string_view part) {
    return part.size() <= word.size() && same_word(word.substr(word.size() - part.size()), part);
}

// LEADING/TRAILING: the word t with its start or end replaced.
bool replace_part(const token& t, const replacement& r, std::vector<token>& out, size_t max_bytes,
                  text_store& texts) {
    if (t.kind != token_kind::word || r.from.size() != 1 || r.from[0].kind != token_kind::word) return false;
    const std::string_view part = r.from[0].text;
    // Only the first token of the replacement counts here; with none, the matched part is removed.
    const std::string_view by = r.by.empty() ? std::string_view() : r.by[0].text;
    std::string text;
    // The part must be shorter than the word, so a word equal to it is left alone. LEADING OLD- BY
    // NEW- turns OLD-RATE into NEW-RATE.
    if (r.mode == replace_mode::leading && starts_with_word(t.text, part) && part.size() < t.text.size()) {
        text.append(by);
        text.append(t.text.substr(part.size()));
    } else if (r.mode == replace_mode::trailing && ends_with_word(t.text, part) && part.size() < t.text.size()) {
        text.append(t.text.substr(0, t.text.size() - part.size()));
        text.append(by);
    } else {
        return false;
    }
    if (text.size() > max_bytes) text.resize(max_bytes);
    token changed = t;
    changed.text = texts.keep(std::move(text));
    out.push_back(changed);
    return true;
}

}  // namespace

bool parse_replacements(const std::vector<token>& t, size_t begin, size_t end, std::vector<replacement>& out) {
    size_t i = begin;
    while (i < end) {
        replacement r;
        if (is_word(t[i], "LEADING")) { r.mode = replace_mode::leading; ++i; }
        else if (is_word(t[i], "TRAILING")) { r.mode = replace_mode::trailing; ++i; }
        i = read_operand(t, i, end, r.from);
        // An empty pattern would match everywhere and take nothing, so it is refused; an empty
        // replacement is accepted and deletes what matched.
        if (i == incomplete || i >= end || !is_word(t[i], "BY") || r.from.empty()) return false;
        i = read_operand(t, i + 1, end, r.by);
        if (i == incomplete) return false;
        out.push_back(std::move(r));
    }
    return !out.empty();
}

size_t replace_at(const std::vector<token>& t, size_t at, const std::vector<replacement>& rules,
                  std::vector<token>& out, size_t max_bytes, text_store& texts) {
    for (const replacement& r : rules) {
        if (is_tag(r)) {
            if (replace_tag(t[at], r, out, max_bytes, texts)) return 1;
            continue;
        }
        if (r.mode != replace_mode::whole) {
            if (replace_part(t[at], r, out, max_bytes, texts)) return 1;
            continue;
        }
        if (at + r.from.size() > t.size()) continue;
        bool match = true;
        for (size_t k = 0; k < r.from.size() && match; ++k) match = same_token(t[at + k], r.from[k]);
        if (!match) continue;
        for (size_t k = 0; k < r.by.size(); ++k) {
            token b = r.by[k];
            // New tokens get the place of the first token they stand for, so they point into the
            // text and not at the rule. Only the first inherits its glued mark, since it alone
            // touches what stood before; the others keep the spacing of the rule.
            b.where = t[at].where;
            b.column = t[at].column;
            if (k == 0) b.glued = t[at].glued;
            out.push_back(std::move(b));
        }
        return r.from.size();
    }
    return 0;
}

std::vector<token> apply_replacements(const std::vector<token>& text, const std::vector<replacement>& rules,
                                      size_t max_bytes, text_store& texts) {
    std::vector<token> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t taken = replace_at(text, i, rules, out, max_bytes, texts);
        if (taken > 0) {
            i += taken;
        } else {
            out.push_back(text[i++]);
        }
    }
    join_glued_words(out, max_bytes, texts);
    return out;
}

void join_glued_words(std::vector<token>& t, size_t max_bytes, text_store& texts) {
    // o ends the finished part and never passes i, so the list is packed in place. FLG-, X and
    // -OK, the last two glued, become FLG-X and then FLG-X-OK, as each part joins the word before
    // o.
    size_t o = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (o > 0 && t[i].glued && t[i].kind == token_kind::word && t[o - 1].kind == token_kind::word) {
            std::string_view& joined = t[o - 1].text;
            // At the limit a part loses its bytes but is still used up, so it does not stay behind
            // as a word of its own.
            if (joined.size() < max_bytes) joined = texts.joined(joined, t[i].text.substr(0, max_bytes - joined.size()));
            continue;
        }
        if (o != i) t[o] = t[i];
        ++o;
    }
    t.resize(o);
}

}  // namespace cobol
