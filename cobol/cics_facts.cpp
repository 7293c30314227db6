/*
 * Turns one EXEC CICS block into at most one call or one screen or transaction fact. The word two
 * tokens past the block's start picks the branch, and each branch fetches its operands by option
 * name, so the order of options in the source does not matter. A command outside these branches
 * gives an empty reading, which differs from one marked unreadable.
 */
#include "cobol/cics_facts.h"

namespace cobol {

namespace {

struct operand {
    bool found = false;
    bool literal = false;
    std::string text;  // a literal's value, or the word as written
};

// The operand of option name (NAME(value)) among the block's options,
// which stand at parenthesis depth 0 in any order.
operand option(const std::vector<token>& t, const exec_block& b, const char* name) {
    int depth = 0;
    // The scan starts at the command word itself; a name inside another option's parentheses is
    // passed over, so in LINK COMMAREA(PROGRAM) PROGRAM('PAY ') only the second PROGRAM counts,
    // giving PAY.
    for (size_t i = b.begin + 2; i < b.end; ++i) {
        if (t[i].kind == token_kind::open_paren) {
            ++depth;
        } else if (t[i].kind == token_kind::close_paren) {
            // A stray closing parenthesis must not take the depth below 0, or later options would
            // go unseen.
            if (depth > 0) --depth;
        } else if (depth == 0 && is_word(t[i], name)) {
            operand o;
            if (i + 2 < b.end && t[i + 1].kind == token_kind::open_paren &&
                (t[i + 2].kind == token_kind::literal || t[i + 2].kind == token_kind::word)) {
                o.found = true;
                o.literal = t[i + 2].kind == token_kind::literal;
                o.text = o.literal ? t[i + 2].value : t[i + 2].text;
                // CICS names are blank-padded to their length: the padding is no part of them.
                if (o.literal) o.text.erase(o.text.find_last_not_of(' ') + 1);
            }
            // The first match at depth 0 decides, even when no operand could be read from it.
            return o;
        }
    }
    return {};
}

bool has_option(const std::vector<token>& t, const exec_block& b, const char* name) {
    for (size_t i = b.begin + 2; i < b.end; ++i)
        if (is_word(t[i], name)) return true;
    return false;
}

}  // namespace

cics_reading read_cics_block(const std::vector<token>& t, const exec_block& b) {
    cics_reading r;
    if (b.begin + 2 >= b.end) return r;
    const token& command = t[b.begin + 2];
    if (is_word(command, "LINK") || is_word(command, "XCTL")) {
        const operand program = option(t, b, "PROGRAM");
        if (!program.found) {
            r.unreadable = true;
            return r;
        }
        r.has_call = true;
        r.call.via = is_word(command, "LINK") ? call_via::cics_link : call_via::cics_xctl;
        r.call.target = program.text;
        r.call.literal = program.literal;
        return r;
    }
    const bool is_return = is_word(command, "RETURN");
    if (is_return || is_word(command, "START")) {
        const operand transid = option(t, b, "TRANSID");
        if (!transid.found) {
            // A RETURN or START without TRANSID is an ordinary command, so only one that has the
            // word is marked.
            r.unreadable = has_option(t, b, "TRANSID");
            return r;
        }
        r.has_fact = true;
        r.fact.kind = is_return ? cics_kind::return_transid : cics_kind::start_transid;
        r.fact.name = transid.text;
        r.fact.literal = transid.literal;
        return r;
    }
    const bool is_send = is_word(command, "SEND");
    // MAP must come right after the command; other forms of SEND and RECEIVE give an empty
    // reading.
    if ((is_send || is_word(command, "RECEIVE")) && b.begin + 3 < b.end && is_word(t[b.begin + 3], "MAP")) {
        const operand map = option(t, b, "MAP");
        if (!map.found) {
            r.unreadable = true;
            return r;
        }
        r.has_fact = true;
        r.fact.kind = is_send ? cics_kind::send_map : cics_kind::receive_map;
        r.fact.name = map.text;
        r.fact.literal = map.literal;
        // MAPSET is optional: without it the name stays empty and the fact still stands.
        const operand mapset = option(t, b, "MAPSET");
        r.fact.mapset = mapset.text;
        r.fact.mapset_literal = mapset.literal;
    }
    return r;
}

}  // namespace cobol
