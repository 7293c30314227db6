#include "cobol/sql_facts.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "cobol/words.h"

namespace cobol {

namespace {

// The words that end a table reference: no table or correlation name is
// one of them.
constexpr std::string_view keywords[] = {
    "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN", "INNER", "LEFT", "RIGHT",
    "FULL", "CROSS", "OUTER", "ON", "USING", "FETCH", "FOR", "WITH", "OPTIMIZE", "SET", "VALUES", "SELECT",
    "INTO", "FROM", "AS", "WHEN", "AND", "OR", "NOT", "EXISTS", "IN", "END-EXEC", "QUERYNO", "SKIP",
    "ISOLATION", "LIMIT", "OFFSET", "WINDOW", "READ", "ONLY", "UPDATE", "OF", "NATURAL",
};

// The words between FETCH and its cursor.
constexpr std::string_view fetch_words[] = {
    "NEXT", "PRIOR", "FIRST", "LAST", "CURRENT", "BEFORE", "AFTER", "ABSOLUTE", "RELATIVE", "FROM",
    "ROWSET", "STARTING", "AT", "SENSITIVE", "INSENSITIVE", "CONTINUE", "WITH",
};

bool listed(std::string_view word, const std::string_view* begin, const std::string_view* end) {
    for (const std::string_view* w = begin; w != end; ++w)
        if (same_word(word, *w)) return true;
    return false;
}

bool is_keyword(std::string_view word) { return listed(word, std::begin(keywords), std::end(keywords)); }

// One piece of the block: a token, or a part of a word that a comma glued
// to its neighbours ("A,B").
struct piece {
    token_kind kind = token_kind::word;
    std::string_view text;  // a word's spelling, a literal's value
    bool comma_before = false;
    location where;
};

std::vector<piece> pieces_of(const std::vector<token>& t, const exec_block& b) {
    std::vector<piece> out;
    for (size_t i = b.begin + 2; i < b.end; ++i) {
        const token& k = t[i];
        if (k.kind != token_kind::word) {
            out.push_back(piece{k.kind, k.kind == token_kind::literal ? std::string_view(k.value) : std::string_view(),
                                k.comma_before, k.where});
            continue;
        }
        std::string_view rest = k.text;
        bool comma = k.comma_before;
        for (;;) {
            const size_t cut = rest.find(',');
            const std::string_view part = rest.substr(0, cut);
            if (!part.empty()) out.push_back(piece{token_kind::word, part, comma, k.where});
            if (cut == std::string_view::npos) break;
            rest = rest.substr(cut + 1);
            comma = true;
        }
    }
    return out;
}

bool word_is(const std::vector<piece>& p, size_t i, const char* upper) {
    return i < p.size() && p[i].kind == token_kind::word && same_word(p[i].text, upper);
}

// A table's name: a word that is no keyword and no host variable, or a
// delimited (quoted) name.
bool is_table_name(const std::vector<piece>& p, size_t i) {
    if (i >= p.size()) return false;
    if (p[i].kind == token_kind::literal) return !p[i].text.empty();
    if (p[i].kind != token_kind::word || p[i].text.empty() || is_keyword(p[i].text)) return false;
    const char c = p[i].text.front();
    return c != ':' && !(c >= '0' && c <= '9');
}

// DECLARE c [ASENSITIVE|INSENSITIVE|SENSITIVE ...] [NO] [SCROLL] CURSOR:
// the index of CURSOR, 0 when p declares no cursor.
size_t declared_cursor_word(const std::vector<piece>& p) {
    constexpr std::string_view attributes[] = {"ASENSITIVE", "INSENSITIVE", "SENSITIVE", "STATIC",
                                               "DYNAMIC", "NO", "SCROLL"};
    if (!word_is(p, 0, "DECLARE") || p.size() < 3 || p[1].kind != token_kind::word) return 0;
    for (size_t k = 2; k < p.size(); ++k) {
        if (word_is(p, k, "CURSOR")) return k;
        if (p[k].kind != token_kind::word || !listed(p[k].text, std::begin(attributes), std::end(attributes))) return 0;
    }
    return 0;
}

struct sql_reader {
    const std::vector<piece>& p;
    sql_reading& r;
    std::string_view cursor;

    // The table named at p[i], its schema apart; the index after it.
    size_t table(size_t i, sql_kind kind) {
        sql_table_fact f;
        f.kind = kind;
        f.where = p[i].where;
        f.cursor = std::string(cursor);
        const std::string_view name = p[i].text;
        const size_t dot = p[i].kind == token_kind::word ? name.rfind('.') : std::string_view::npos;
        if (dot == std::string_view::npos) {
            f.table = std::string(name);
        } else {
            f.schema = std::string(name.substr(0, dot));
            f.table = std::string(name.substr(dot + 1));
        }
        if (f.table.empty()) {
            r.unreadable = true;
        } else {
            r.tables.push_back(std::move(f));
        }
        return i + 1;
    }

    // A table reference: its name, AS and a correlation name; the index
    // after it.
    size_t reference(size_t i, sql_kind kind) {
        i = table(i, kind);
        if (word_is(p, i, "AS")) ++i;
        if (is_table_name(p, i) && !p[i].comma_before && p[i].kind == token_kind::word) ++i;
        return i;
    }

    // FROM's comma list, from p[i]; the index after it.
    size_t table_list(size_t i, sql_kind kind) {
        if (!is_table_name(p, i)) {
            // A subquery or a table expression in parentheses is read as
            // the rest of the block is.
            if (i >= p.size() || p[i].kind != token_kind::open_paren) r.unreadable = true;
            return i;
        }
        i = reference(i, kind);
        while (i < p.size() && p[i].comma_before && is_table_name(p, i)) i = reference(i, kind);
        return i;
    }
};

}  // namespace

sql_reading read_sql_block(const std::vector<token>& t, const exec_block& b) {
    sql_reading r;
    const std::vector<piece> p = pieces_of(t, b);
    if (p.empty()) return r;
    sql_reader reader{p, r, {}};
    sql_kind from_kind = sql_kind::select;
    size_t i = 1;
    const size_t cursor_word = declared_cursor_word(p);
    if (cursor_word > 0) {
        r.declared_cursor = std::string(p[1].text);
        reader.cursor = p[1].text;
        from_kind = sql_kind::cursor;
        i = cursor_word + 1;
    } else if (word_is(p, 0, "DECLARE")) {
        return r;  // a table's or statement's declaration: no table is read or written
    } else if (word_is(p, 0, "FETCH")) {
        size_t k = 1;
        while (k < p.size() && p[k].kind == token_kind::word &&
               listed(p[k].text, std::begin(fetch_words), std::end(fetch_words)))
            ++k;
        if (k < p.size() && p[k].kind == token_kind::word && p[k].text.front() != ':') {
            r.fetched_cursor = std::string(p[k].text);
        } else {
            r.unreadable = true;
        }
        return r;
    } else if (word_is(p, 0, "INSERT") && word_is(p, 1, "INTO")) {
        i = is_table_name(p, 2) ? reader.table(2, sql_kind::insert) : 2;
        if (!is_table_name(p, 2)) r.unreadable = true;
    } else if (word_is(p, 0, "UPDATE")) {
        i = is_table_name(p, 1) ? reader.reference(1, sql_kind::update) : 1;
        if (!is_table_name(p, 1)) r.unreadable = true;
    } else if (word_is(p, 0, "DELETE") && word_is(p, 1, "FROM")) {
        i = is_table_name(p, 2) ? reader.reference(2, sql_kind::delete_from) : 2;
        if (!is_table_name(p, 2)) r.unreadable = true;
    } else if (!word_is(p, 0, "SELECT") && !word_is(p, 0, "WITH")) {
        return r;  // OPEN, CLOSE, COMMIT, WHENEVER, ...: no table named
    }
    // FROM and JOIN at the top level or directly inside a subquery's
    // parentheses; a FROM inside a function's (SUBSTR(X FROM 2)) is none.
    std::vector<bool> subquery;  // the open parentheses, innermost last
    while (i < p.size()) {
        if (p[i].kind == token_kind::open_paren) {
            subquery.push_back(word_is(p, i + 1, "SELECT"));
            ++i;
        } else if (p[i].kind == token_kind::close_paren) {
            if (!subquery.empty()) subquery.pop_back();
            ++i;
        } else if ((word_is(p, i, "FROM") || word_is(p, i, "JOIN")) && (subquery.empty() || subquery.back())) {
            i = std::max(reader.table_list(i + 1, from_kind), i + 1);
        } else {
            ++i;
        }
    }
    return r;
}

}  // namespace cobol
