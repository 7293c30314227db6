#include "cobol/copy_expansion.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "cobol/exec_blocks.h"
#include "cobol/replacing.h"
#include "cobol/words.h"

namespace cobol {

namespace {

// The index of the period that ends the statement begun at t[begin], or
// t.size() when none comes within the directive bound. Pseudo-text is
// passed over whole, so a period in it does not end the statement.
size_t statement_end(const std::vector<token>& t, size_t begin, size_t bound) {
    bool in_pseudo = false;
    const size_t last = std::min(t.size(), begin + bound);
    for (size_t i = begin + 1; i < last; ++i) {
        if (t[i].kind == token_kind::pseudo_delimiter) in_pseudo = !in_pseudo;
        else if (!in_pseudo && t[i].kind == token_kind::period) return i;
    }
    return t.size();
}

// The first index from i of an EXEC, a pseudo-text delimiter or a COPY
// (t.size() when none): the tokens the expansion acts on.
size_t next_stop(const std::vector<token>& t, size_t i) {
    for (; i < t.size(); ++i)
        if (t[i].kind == token_kind::pseudo_delimiter || is_word(t[i], "COPY") || is_word(t[i], "EXEC")) return i;
    return i;
}

std::string name_of(const token& t) { return std::string(t.kind == token_kind::literal ? t.value : t.text); }

struct expander {
    expander(reading_run& run, std::vector<copy_fact>& copies, diagnostic_list& diagnostics, int source_file,
             text_store& texts)
        : run(run), copies(copies), diagnostics(diagnostics), texts(texts), chain{source_file} {}

    reading_run& run;
    std::vector<copy_fact>& copies;
    diagnostic_list& diagnostics;
    text_store& texts;
    std::vector<int> chain;     // files being expanded, outermost first
    std::vector<int> reported;  // members whose reading's diagnostics this source has
    bool full = false;
    // The source's tokens when the caller gives them up: moved out, not
    // copied (a member's tokens are kept for its next COPY and copied).
    std::vector<token>* owned = nullptr;

    void put(const std::vector<token>& t, size_t i, std::vector<token>& out) {
        if (&t == owned) out.push_back(std::move((*owned)[i]));
        else out.push_back(t[i]);
    }

    bool room(const std::vector<token>& out, location where) {
        if (out.size() < run.limits.max_expanded_tokens) return true;
        if (!full) diagnostics.add(problem::limit_reached, where, "max_expanded_tokens");
        full = true;
        return false;
    }

    // false: a member without REPLACING expanded straight into out, and
    // the tokens between the ones the expansion acts on put in one insert
    // (the plain form: every member into a text of its own, then copied
    // in; every token put on its own).
    bool in_steps = false;

    // A member without REPLACING expanded straight into out. When no
    // bound is met this is what copying its expanded text in gives (out
    // only grows, so a bound met in the member's own text is met in out
    // first); when one is, out and what the expansion added are put back
    // as they were, and false says to expand the member on its own.
    bool expand_in_place(const std::vector<token>& member, std::vector<token>& out) {
        if (full) return false;
        const size_t tokens = out.size(), facts = copies.size(), notes = diagnostics.entries.size();
        const size_t seen = reported.size();
        expand(member, out);
        if (!full) return true;
        out.resize(tokens);
        copies.resize(facts);
        diagnostics.entries.resize(notes);
        reported.resize(seen);
        full = false;
        return false;
    }

    // Reads the COPY statement t[at .. end]; the fact's fields but outcome.
    copy_fact read_statement(const std::vector<token>& t, size_t at, size_t end, std::vector<replacement>& rules) {
        copy_fact f;
        f.where = t[at].where;
        f.depth = static_cast<int>(chain.size());
        size_t i = at + 1;
        if (i < end && (t[i].kind == token_kind::word || t[i].kind == token_kind::literal)) {
            f.member = name_of(t[i]);
            f.from_literal = t[i].kind == token_kind::literal;
            ++i;
        }
        for (; i < end; ++i) {
            if ((is_word(t[i], "OF") || is_word(t[i], "IN")) && i + 1 < end) {
                f.library = name_of(t[++i]);
            } else if (is_word(t[i], "SUPPRESS")) {
                f.suppress = true;
                if (i + 1 < end && is_word(t[i + 1], "PRINTING")) ++i;
            } else if (is_word(t[i], "REPLACING")) {
                f.replacing = true;
                parse_replacements(t, i + 1, end, rules);
                break;
            }
        }
        return f;
    }

    void copy_member(copy_fact& f, const std::vector<replacement>& rules, std::vector<token>& out) {
        const kept_member* m = run.member(member_request{f.member, f.library});
        if (m != nullptr && std::find(reported.begin(), reported.end(), m->file) == reported.end()) {
            reported.push_back(m->file);
            for (const diagnostic& d : m->diagnostics) diagnostics.add(d.kind, d.where, d.text);
        }
        if (m == nullptr && f.system_member) {
            f.outcome = copy_outcome::system;
            return;
        }
        if (m == nullptr) {
            f.outcome = copy_outcome::missing;
            diagnostics.add(problem::missing_member, f.where, f.member);
            return;
        }
        f.member_file = m->file;
        if (std::find(chain.begin(), chain.end(), m->file) != chain.end()) {
            f.outcome = copy_outcome::cycle;
            diagnostics.add(problem::copy_cycle, f.where, f.member);
            return;
        }
        if (f.depth > run.limits.max_copy_depth) {
            f.outcome = copy_outcome::too_deep;
            diagnostics.add(problem::copy_depth, f.where, f.member);
            return;
        }
        f.outcome = copy_outcome::read;
        chain.push_back(m->file);
        if (!in_steps && rules.empty() && expand_in_place(m->tokens, out)) {
            chain.pop_back();
            return;
        }
        std::vector<token> text;
        expand(m->tokens, text);
        chain.pop_back();
        if (!rules.empty()) text = apply_replacements(text, rules, run.limits.max_token_bytes, texts);
        for (token& k : text) {
            if (!room(out, f.where)) break;
            out.push_back(std::move(k));
        }
    }

    // Places the COPY or INCLUDE fact f (its mark at the statement's first
    // token) and copies its member in.
    void copy_in(copy_fact f, const token& first, const std::vector<replacement>& rules, std::vector<token>& out) {
        // The fact's place is taken first, so that marks count in source
        // order, nested COPYs after their container.
        const size_t index = copies.size();
        copies.push_back(f);
        token mark = first;
        mark.kind = token_kind::copy_mark;
        mark.mark = static_cast<int>(index);
        if (room(out, mark.where)) out.push_back(mark);
        copy_member(f, rules, out);
        copies[index] = std::move(f);
    }

    // EXEC SQL INCLUDE name END-EXEC copies its member in as COPY does; other
    // blocks go through whole, so that no COPY is seen in them. The index
    // after the block.
    size_t exec_block_at(const std::vector<token>& t, size_t i, std::vector<token>& out) {
        const exec_block b = find_exec_block(t, i, run.limits.max_exec_tokens);
        const bool include = b.language == exec_language::sql && i + 2 < b.end && is_word(t[i + 2], "INCLUDE");
        if (!include) {
            for (size_t k = i; k < b.next && room(out, t[k].where); ++k) out.push_back(t[k]);
            return b.next;
        }
        if (!b.terminated) diagnostics.add(problem::unterminated_exec, t[i].where, "INCLUDE");
        if (i + 3 >= b.end || (t[i + 3].kind != token_kind::word && t[i + 3].kind != token_kind::literal)) {
            diagnostics.add(problem::copy_without_name, t[i].where, "INCLUDE");
            return b.next;
        }
        copy_fact f;
        f.where = t[i].where;
        f.depth = static_cast<int>(chain.size());
        f.sql_include = true;
        f.member = name_of(t[i + 3]);
        f.from_literal = t[i + 3].kind == token_kind::literal;
        f.system_member = same_word(f.member, "SQLCA") || same_word(f.member, "SQLDA");
        copy_in(std::move(f), t[i], {}, out);
        return b.next;
    }

    // Puts t[i, end) into out in one insert, as far as out has room; the
    // token that finds none is reported as put() would report it.
    void put_run(const std::vector<token>& t, size_t i, size_t end, std::vector<token>& out) {
        const size_t max = run.limits.max_expanded_tokens;
        const size_t count = std::min(end - i, out.size() < max ? max - out.size() : 0);
        const auto first = t.begin() + static_cast<std::ptrdiff_t>(i);
        out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(count));
        if (i + count < end) room(out, t[i + count].where);
    }

    void expand(const std::vector<token>& t, std::vector<token>& out) {
        for (size_t i = 0; i < t.size() && !full;) {
            if (!in_steps) {
                // The tokens up to the next EXEC, pseudo-text or COPY go
                // through as they are.
                const size_t stop = next_stop(t, i);
                if (stop > i) {
                    put_run(t, i, stop, out);
                    i = stop;
                    continue;
                }
            }
            if (is_exec(t, i)) {
                i = exec_block_at(t, i, out);
                continue;
            }
            if (t[i].kind == token_kind::pseudo_delimiter) {
                // Pseudo-text (of a REPLACE) goes through as it is.
                size_t k = i + 1;
                while (k < t.size() && t[k].kind != token_kind::pseudo_delimiter) ++k;
                const size_t stop = std::min(t.size(), k + 1);
                for (; i < stop && room(out, t[i].where); ++i) put(t, i, out);
                continue;
            }
            if (!is_word(t[i], "COPY")) {
                if (room(out, t[i].where)) put(t, i, out);
                ++i;
                continue;
            }
            const size_t end = statement_end(t, i, run.limits.max_directive_tokens);
            if (end == t.size()) diagnostics.add(problem::unterminated_directive, t[i].where, "COPY");
            std::vector<replacement> rules;
            copy_fact f = read_statement(t, i, end, rules);
            if (f.member.empty()) {
                diagnostics.add(problem::copy_without_name, t[i].where, "");
            } else {
                copy_in(std::move(f), t[i], rules, out);
            }
            i = end == t.size() ? end : end + 1;
        }
    }
};

}  // namespace

void expand_copies_into(reading_run& run, std::vector<token>& source, int source_file, std::vector<copy_fact>& copies,
                        diagnostic_list& diagnostics, text_store& texts, std::vector<token>& out) {
    expander e(run, copies, diagnostics, source_file, texts);
    e.owned = &source;
    out.clear();
    out.reserve(source.size());
    e.expand(source, out);
}

std::vector<token> expand_copies(reading_run& run, const std::vector<token>& source, int source_file,
                                 std::vector<copy_fact>& copies, diagnostic_list& diagnostics, text_store& texts) {
    expander e(run, copies, diagnostics, source_file, texts);
    std::vector<token> out;
    out.reserve(source.size());
    e.expand(source, out);
    return out;
}

std::vector<token> expand_copies_in_steps(reading_run& run, const std::vector<token>& source, int source_file,
                                          std::vector<copy_fact>& copies, diagnostic_list& diagnostics,
                                          text_store& texts) {
    expander e(run, copies, diagnostics, source_file, texts);
    e.in_steps = true;
    std::vector<token> out;
    out.reserve(source.size());
    e.expand(source, out);
    return out;
}

namespace {

bool has_replace(const std::vector<token>& text) {
    return std::any_of(text.begin(), text.end(), [](const token& t) { return is_word(t, "REPLACE"); });
}

// join_glued_words and then take_copy_marks in one walk: a mark keeps the
// word before it from being joined with the word after it, as it does when
// the marks are taken out after the join.
void join_and_take_marks(std::vector<token>& t, size_t max_bytes, text_store& texts, std::vector<copy_place>& places) {
    size_t kept = 0;
    bool after_word = false;  // the last token that is not a mark is a word, and no mark came since
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == token_kind::copy_mark) {
            places.push_back(copy_place{kept, t[i].mark});
            after_word = false;
            continue;
        }
        if (after_word && t[i].glued && t[i].kind == token_kind::word) {
            std::string_view& joined = t[kept - 1].text;
            if (joined.size() < max_bytes) joined = texts.joined(joined, t[i].text.substr(0, max_bytes - joined.size()));
            continue;
        }
        after_word = t[i].kind == token_kind::word;
        if (kept != i) t[kept] = t[i];
        ++kept;
    }
    t.resize(kept);
}

}  // namespace

std::vector<token> apply_replace_statements(std::vector<token> text, const reading_limits& limits,
                                            diagnostic_list& diagnostics, text_store& texts) {
    if (has_replace(text)) return apply_replace_statements_in_full(text, limits, diagnostics, texts);
    join_glued_words(text, limits.max_token_bytes, texts);
    return text;
}

std::vector<token> replaced_text_without_marks(std::vector<token> text, const reading_limits& limits,
                                               diagnostic_list& diagnostics, text_store& texts,
                                               std::vector<copy_place>& places) {
    if (has_replace(text))
        return take_copy_marks(apply_replace_statements_in_full(text, limits, diagnostics, texts), places);
    join_and_take_marks(text, limits.max_token_bytes, texts, places);
    return text;
}

std::vector<token> apply_replace_statements_in_full(const std::vector<token>& text, const reading_limits& limits,
                                                    diagnostic_list& diagnostics, text_store& texts) {
    std::vector<std::vector<replacement>> active;  // ALSO stacks a set on the last
    std::vector<token> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (is_word(text[i], "REPLACE")) {
            const size_t end = statement_end(text, i, limits.max_directive_tokens);
            if (end == text.size()) diagnostics.add(problem::unterminated_directive, text[i].where, "REPLACE");
            size_t k = i + 1;
            const bool also = k < end && is_word(text[k], "ALSO");
            if (also) ++k;
            if (k < end && is_word(text[k], "LAST") && k + 1 < end && is_word(text[k + 1], "OFF")) {
                if (!active.empty()) active.pop_back();
            } else if (k < end && is_word(text[k], "OFF")) {
                active.clear();
            } else {
                std::vector<replacement> rules;
                parse_replacements(text, k, end, rules);
                if (!also) active.clear();
                active.push_back(std::move(rules));
            }
            i = end == text.size() ? end : end + 1;
            continue;
        }
        size_t taken = 0;
        for (auto set = active.rbegin(); set != active.rend() && taken == 0; ++set)
            taken = replace_at(text, i, *set, out, limits.max_token_bytes, texts);
        if (taken > 0) {
            i += taken;
        } else {
            out.push_back(text[i++]);
        }
    }
    join_glued_words(out, limits.max_token_bytes, texts);
    return out;
}

}  // namespace cobol
