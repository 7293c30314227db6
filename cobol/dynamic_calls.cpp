/*
 * Collects the literals a data item may hold and gives them to the calls that name the item.
 * data_value_at and note_move_literal make notes of token indexes; resolve_dynamic_calls turns
 * these back into names, so it needs the same token vector the notes were made from. When a bound
 * stops a note or a candidate, what was gathered before it is kept.
 */
#include "cobol/dynamic_calls.h"

#include <string>

#include "cobol/statements.h"
#include "cobol/words.h"

namespace cobol {

namespace {

bool is_digits(std::string_view s) {
    if (s.empty() || s.size() > 2) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A literal's value as a program's name: trailing blanks dropped.
std::string name_value(const token& literal) {
    const size_t last = literal.value.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(literal.value.substr(0, last + 1));
}

// A literal that may hold a program's name (no numeric literal).
bool is_name_literal(const token& k) {
    if (k.kind != token_kind::literal) return false;
    // The first character decides: a literal that begins with a digit or a prefix letter is
    // refused, and one with an empty text counts as quoted.
    const char c = k.text.empty() ? '"' : k.text.front();
    return c == '"' || c == '\'';
}

}  // namespace

bool is_item_level(const token& k) {
    if (k.kind != token_kind::word || !is_digits(k.text)) return false;
    int level = 0;
    for (char c : k.text) level = level * 10 + (c - '0');
    return (level >= 1 && level <= 49) || level == 77;
}

bool data_value_at(const std::vector<token>& t, size_t i, value_note& note) {
    if (i + 1 >= t.size() || !is_item_level(t[i]) || t[i + 1].kind != token_kind::word ||
        is_word(t[i + 1], "FILLER"))
        return false;
    for (size_t k = i + 2; k < t.size() && t[k].kind != token_kind::period; ++k) {
        if (!is_word(t[k], "VALUE") && !is_word(t[k], "VALUES")) continue;
        size_t v = k + 1;
        if (v < t.size() && (is_word(t[v], "IS") || is_word(t[v], "ARE"))) ++v;
        // The first VALUE settles the entry: if no quoted literal follows it, the search ends
        // without a note.
        if (v >= t.size() || !is_name_literal(t[v])) return false;
        note.item = i + 1;
        note.value = v;
        return true;
    }
    return false;
}

bool note_move_literal(const std::vector<token>& t, size_t i, std::vector<value_note>& notes, size_t max) {
    const size_t v = i + 1;
    // A MOVE of anything else is no failure, so it returns true; false is kept for the bound.
    if (v + 2 >= t.size() || !is_name_literal(t[v]) || !is_word(t[v + 1], "TO")) return true;
    size_t k = v + 2;
    // In MOVE 'X' TO A OF R (1) B, A is noted, OF R and (1) are skipped, then B is noted. A
    // reserved word or a token that is no word ends the list.
    while (k < t.size() && t[k].kind == token_kind::word && !is_reserved_word(t[k].text)) {
        if (notes.size() >= max) return false;
        notes.push_back(value_note{k, v});
        ++k;
        // Qualifiers and a subscript go with the item.
        while (k + 1 < t.size() && (is_word(t[k], "OF") || is_word(t[k], "IN")) && t[k + 1].kind == token_kind::word)
            k += 2;
        // The skip also stops at a period, so an unclosed parenthesis cannot swallow the next
        // sentence.
        if (k < t.size() && t[k].kind == token_kind::open_paren) {
            while (k < t.size() && t[k].kind != token_kind::close_paren && t[k].kind != token_kind::period) ++k;
            if (k < t.size() && t[k].kind == token_kind::close_paren) ++k;
        }
    }
    return true;
}

bool resolve_dynamic_calls(std::vector<call_fact>& calls, const std::vector<token>& t,
                           const std::vector<value_note>& notes, size_t max_candidates) {
    bool within = true;
    for (call_fact& c : calls) {
        if (c.literal) continue;
        for (const value_note& n : notes) {
            if (!same_word(t[n.item].text, c.target)) continue;
            std::string name = name_value(t[n.value]);
            if (name.empty()) continue;
            bool seen = false;
            for (const call_candidate& k : c.candidates) seen = seen || k.name == name;
            if (seen) continue;
            // Checked after the duplicates are dropped, so a repeated name never counts against
            // the bound. The break ends this call's notes only; later calls are still resolved.
            if (c.candidates.size() >= max_candidates) {
                within = false;
                break;
            }
            c.candidates.push_back(call_candidate{std::move(name), t[n.value].where});
        }
    }
    return within;
}

}  // namespace cobol
