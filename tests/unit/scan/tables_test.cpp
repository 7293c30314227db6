/*
 * Exercises the tables that collect PERFORM and CALL pairs and sections, checking what gets
 * recorded, refused, numbered, cut and emptied. The fixture holds one set of tables in a shared
 * pointer. Tests fill it through set_root, add_edge and add_section, then read the entries and
 * counters directly. A root must be set before pairs are compared, because it takes entry 0 and
 * starts the pair table over, while sections can be added before or after it. The full-table stop
 * is tested apart from the fixture, through a captured console and the exception that carries the
 * status.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scan/tables.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/console_capture.h"

namespace {

using pair_list = std::vector<std::pair<std::string, std::string>>;

// The tables of the test: new for every test, emptied as for the first
// source of a run.
std::unique_ptr<reference_tables> table_store;

// The fixture has no state of its own: the tables live in table_store, so recorded_pairs can read
// them without being a member.
class tables : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { table_store.reset(); }
    // Static and separate from SetUp so that a test looping over cases can start each one with new
    // tables; gtest runs SetUp once per test, not once per case. Resetting the pointer frees the
    // previous tables, so a pointer or reference into them must not be kept across this call.
    static void fresh() {
        table_store.reset(new reference_tables);
        reset_tables(*table_store, 1);
    }
};

// Reads up to perform_count only, so entries left over from before a set_root do not show. The
// root comes out first, as a pair with an empty caller.
pair_list recorded_pairs() {
    pair_list out;
    for (int i = 0; i < table_store->perform_count; ++i)
        out.emplace_back(table_store->perform_table[i].caller, table_store->perform_table[i].callee);
    return out;
}

std::string show(const pair_list& pairs) {
    std::string out;
    for (const auto& p : pairs) out += "(" + escaped(p.first) + "," + escaped(p.second) + ") ";
    return out;
}

// One row of the table-driven test: the pairs are added in order on new tables, and the whole
// result is compared, so a lost, extra or reordered entry fails the case.
struct edge_case {
    const char* what;
    pair_list added;     // after set_root(*table_store, "PROG")
    pair_list expected;  // the whole table afterwards, root first
};

// A pair is a repeat only if caller and callee both match byte for byte, wherever the earlier
// entry stands. The cases vary one thing at a time: position of the repeat, one side only, letter
// case, a trailing blank, and the order of the two names.
TEST_F(tables, add_edge_keeps_one_entry_per_pair) {
    const edge_case cases[] = {
        {"repeat of the newest entry", {{"A", "B"}, {"A", "C"}, {"A", "C"}},
         {{"", "PROG"}, {"A", "B"}, {"A", "C"}}},
        {"repeat of the oldest entry after others", {{"A", "B"}, {"A", "C"}, {"D", "E"}, {"A", "B"}},
         {{"", "PROG"}, {"A", "B"}, {"A", "C"}, {"D", "E"}}},
        {"the root's own pair", {{"", "PROG"}, {"", "X"}}, {{"", "PROG"}, {"", "X"}}},
        {"same callee from two callers", {{"A", "X"}, {"B", "X"}}, {{"", "PROG"}, {"A", "X"}, {"B", "X"}}},
        {"PERFORM and CALL of one name", {{"A", "X"}, {"A", "[X]"}}, {{"", "PROG"}, {"A", "X"}, {"A", "[X]"}}},
        {"case matters", {{"A", "x-proc"}, {"A", "X-PROC"}, {"a", "X-PROC"}},
         {{"", "PROG"}, {"A", "x-proc"}, {"A", "X-PROC"}, {"a", "X-PROC"}}},
        {"no blank trimming", {{"A", "X"}, {"A", "X "}}, {{"", "PROG"}, {"A", "X"}, {"A", "X "}}},
        {"swapped pair is another pair", {{"A", "B"}, {"B", "A"}}, {{"", "PROG"}, {"A", "B"}, {"B", "A"}}},
    };
    for (const edge_case& c : cases) {
        fresh();
        set_root(*table_store, "PROG");
        for (const auto& p : c.added) add_edge(*table_store, p.first.c_str(), p.second.c_str(), entry_perform);
        pair_list got = recorded_pairs();
        EXPECT_EQ(got, c.expected) << c.what << ": got " << show(got);
        // Entry 0 must keep the root kind even in the case that adds the root's own pair as a
        // PERFORM; that repeat must not overwrite it.
        EXPECT_EQ(table_store->perform_table[0].kind, entry_root) << c.what;
        for (int i = 1; i < table_store->perform_count; ++i)
            EXPECT_EQ(table_store->perform_table[i].kind, entry_perform) << c.what;
    }
}

TEST_F(tables, set_root_starts_the_table_over) {
    // Puts an old caller into entry 0, so the check for an empty caller below proves that set_root
    // clears the field and does not just find it empty.
    std::strcpy(table_store->perform_table[0].caller, "LEFT");
    set_root(*table_store, "FIRST");
    add_edge(*table_store, "FIRST", "A", entry_perform);
    add_edge(*table_store, "A", "B", entry_perform);
    set_root(*table_store, "SECOND");
    EXPECT_EQ(table_store->perform_count, 1);
    EXPECT_STREQ(table_store->perform_table[0].caller, "");
    EXPECT_STREQ(table_store->perform_table[0].callee, "SECOND");
    // The earlier pairs no longer count: the same pair is recorded again.
    add_edge(*table_store, "A", "B", entry_perform);
    EXPECT_EQ(recorded_pairs(), (pair_list{{"", "SECOND"}, {"A", "B"}}));
}

// Entries and sections carry the numbers of their names: equal exactly when
// the names as stored (cut to 31 bytes) are equal, also across set_root.
TEST_F(tables, names_are_numbered_as_stored) {
    // The two names differ only in byte 32, which the cut removes, so as stored they are one name
    // and must share one number.
    const std::string long_a = std::string(31, 'L') + "A";  // stored as 31 L
    const std::string long_b = std::string(31, 'L') + "B";
    // Added before the root on purpose: the section must survive set_root and get a number that
    // matches the one its name receives later as a callee.
    add_section(*table_store, "S1", "DESC");
    set_root(*table_store, "PROG");
    add_section(*table_store, "S2", "DESC");
    add_edge(*table_store, "PROG", "S1", entry_perform);
    add_edge(*table_store, "S1", "S2", entry_perform);
    add_edge(*table_store, "S2", long_a.c_str(), entry_perform);
    add_edge(*table_store, "S2", long_b.c_str(), entry_perform);  // the same pair once cut
    // Root, PROG to S1, S1 to S2 and S2 to the cut name make four; the fifth pair equals the
    // fourth after cutting and is not recorded.
    ASSERT_EQ(table_store->perform_count, 4);
    const perform_entry* e = table_store->perform_table;
    EXPECT_EQ(e[0].caller_number, empty_name);
    EXPECT_EQ(e[1].caller_number, e[0].callee_number);                // PROG
    EXPECT_EQ(e[1].callee_number, table_store->section_table[0].name_number);      // S1, renumbered by set_root
    EXPECT_EQ(e[2].caller_number, e[1].callee_number);                // S1
    EXPECT_EQ(e[2].callee_number, table_store->section_table[1].name_number);      // S2
    EXPECT_EQ(e[3].caller_number, e[2].callee_number);                // S2
    EXPECT_STREQ(e[3].callee, std::string(31, 'L').c_str());
    // Five different names, the empty one included, so no two numbers may match. With the
    // equalities above, this tests both directions of the rule.
    const int numbers[] = {e[0].callee_number, e[1].callee_number, e[2].callee_number, e[3].callee_number,
                           empty_name};
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) EXPECT_NE(numbers[a], numbers[b]) << a << " " << b;
}

// The most names one program can bring: 899 pairs of new names and 500
// sections of other names; every one keeps a number of its own.
TEST_F(tables, numbers_suffice_for_full_tables) {
    char name[name_size];
    for (int k = 0; k < 500; ++k) {
        std::snprintf(name, sizeof name, "SEC%d", k);
        add_section(*table_store, name, "D");
    }
    // Set after the sections, so the 500 section names have to be numbered again along with the
    // root before the pairs bring their own.
    set_root(*table_store, "PROG");
    char callee[name_size];
    for (int n = 1; n <= 899; ++n) {
        std::snprintf(name, sizeof name, "CALLER%d", n);
        std::snprintf(callee, sizeof callee, "CALLEE%d", n);
        add_edge(*table_store, name, callee, entry_perform);
    }
    ASSERT_EQ(table_store->perform_count, 900);
    // The empty name and PROG give 2, the sections 500 and the pairs 2 * 899 = 1798, so 2300
    // numbers in all.
    EXPECT_EQ(table_store->name_count, 2 + 500 + 2 * 899);
    // Marks the numbers already met, with the number as index. It relies on numbers lying from 0
    // to name_capacity - 1, since operator[] on a vector checks no range.
    std::vector<bool> seen(name_capacity, false);
    for (int k = 0; k < 500; ++k) seen[table_store->section_table[k].name_number] = true;
    // Starts at 1 because the root shares its empty caller with no pair here; from there each
    // caller and callee must bring a number not met before.
    for (int i = 1; i < table_store->perform_count; ++i) {
        EXPECT_FALSE(seen[table_store->perform_table[i].caller_number]) << i;
        seen[table_store->perform_table[i].caller_number] = true;
        EXPECT_FALSE(seen[table_store->perform_table[i].callee_number]) << i;
        seen[table_store->perform_table[i].callee_number] = true;
    }
}

TEST_F(tables, perform_table_holds_the_root_and_899_pairs) {
    set_root(*table_store, "PROG");
    char callee[name_size];
    for (int n = 1; n <= 899; ++n) {
        std::snprintf(callee, sizeof callee, "P%d", n);
        add_edge(*table_store, "PROG", callee, entry_perform);
    }
    EXPECT_EQ(table_store->perform_count, 900);
    EXPECT_STREQ(table_store->perform_table[899].callee, "P899");
    // Index 900 is the slot behind the last usable entry. It exists in the array but must stay
    // empty, which the refused additions below check again.
    EXPECT_EQ(table_store->perform_table[900].callee[0], 0);

    // Full: a new pair, a repeated pair and the root's pair all come back
    // as a full PERFORM table; the test comes before the search for a repeat.
    const pair_list next = {{"PROG", "P900"}, {"PROG", "P1"}, {"PROG", "P899"}, {"", "PROG"}};
    for (const auto& p : next) {
        EXPECT_EQ(add_edge(*table_store, p.first.c_str(), p.second.c_str(), entry_perform), full_table::perform)
            << p.second;
        EXPECT_EQ(table_store->perform_count, 900);
        EXPECT_EQ(table_store->perform_table[900].caller[0], 0);
        EXPECT_EQ(table_store->perform_table[900].callee[0], 0);
    }
}

// Unlike pairs, sections are not searched for repeats: the same name and description added twice
// fill two entries.
TEST_F(tables, add_section_records_repeats_and_holds_500) {
    add_section(*table_store, "A", "FIRST");
    add_section(*table_store, "A", "FIRST");
    add_section(*table_store, "A", "SECOND");
    EXPECT_EQ(table_store->section_count, 3);
    EXPECT_STREQ(table_store->section_table[1].name, "A");
    EXPECT_STREQ(table_store->section_table[1].desc, "FIRST");
    EXPECT_STREQ(table_store->section_table[2].desc, "SECOND");

    // Three entries stand already, and k from 3 to 498 adds 496 more, making 499. The next call
    // fills the 500th and must still succeed; the one after it is refused.
    for (int k = 3; k < 499; ++k) add_section(*table_store, "S", "D");
    EXPECT_EQ(add_section(*table_store, "S", "D"), full_table::none);
    EXPECT_EQ(table_store->section_count, 500);
    EXPECT_EQ(add_section(*table_store, "A", "FIRST"), full_table::section);
    EXPECT_EQ(table_store->section_count, 500);
    EXPECT_EQ(table_store->section_table[500].name[0], 0);
    EXPECT_EQ(table_store->section_table[500].desc[0], 0);
}

// The full-table stop writes the table's message on the console's error
// stream, after what the output stream held, and names the table.
TEST(table_overflow, names_the_table_in_message_and_stop) {
    const struct {
        full_table table;
        const char* message;
    } cases[] = {
        {full_table::perform, "\nOver Pointer ( PERFORM TABLE OVER ):"},
        {full_table::section, "\nOver Pointer ( SECTION TABLE OVER ):"},
    };
    for (const auto& c : cases) {
        console_capture console;
        std::fputs("before", console.sink.output);
        // Puts six bytes in the output stream, so the size check after the stop shows whether they
        // were flushed.
        run_stopped stop{-1, full_table::none};
        // The stop starts with values that no case expects, so if table_overflow returned without
        // throwing, the checks on status and table would fail.
        try {
            table_overflow(console.sink, c.table);
        } catch (const run_stopped& s) {
            stop = s;
        }
        EXPECT_EQ(console.output_size, 6u) << "the output is flushed first";
        EXPECT_EQ(stop.status, status_table_full) << c.message;
        EXPECT_EQ(stop.table, c.table) << c.message;
        EXPECT_EQ(console.errors(), c.message) << escaped(console.errors());
    }
}

TEST_F(tables, reset_tables_empties_every_slot) {
    // Fills every slot of the array, not just the counted ones, so that the checks below can tell
    // emptied slots from ones that were never used.
    for (perform_entry& e : table_store->perform_table) {
        std::strcpy(e.caller, "CALLER");
        std::strcpy(e.callee, "CALLEE");
        e.kind = entry_call;
    }
    for (section_entry& s : table_store->section_table) {
        std::strcpy(s.name, "NAME");
        std::strcpy(s.desc, "DESC");
    }
    // Counters that do not match the filled slots: a reset that cleared only the first 37 entries
    // would leave the later ones dirty and fail.
    table_store->perform_count = 37;
    table_store->perform_last = 12;
    table_store->section_count = 501;
    reset_tables(*table_store, 0);
    for (int i = 0; i < perform_slots; ++i) {
        EXPECT_EQ(table_store->perform_table[i].caller[0], 0) << i;
        EXPECT_EQ(table_store->perform_table[i].callee[0], 0) << i;
        EXPECT_EQ(table_store->perform_table[i].kind, entry_root) << i;
    }
    for (int k = 0; k < section_slots; ++k) {
        EXPECT_EQ(table_store->section_table[k].name[0], 0) << k;
        EXPECT_EQ(table_store->section_table[k].desc[0], 0) << k;
    }
    EXPECT_EQ(table_store->section_count, 0);
    // A later source of a run: no entries until its root is made.
    EXPECT_EQ(table_store->perform_count, 0);
    // With no entries the last index is -1, one less than the count; with the root standing it is
    // 0.
    EXPECT_EQ(table_store->perform_last, -1);
    // The first source: entry 0, emptied, stands as the root.
    reset_tables(*table_store, 1);
    EXPECT_EQ(table_store->perform_count, 1);
    EXPECT_EQ(table_store->perform_last, 0);
}

TEST_F(tables, entries_keep_their_kind) {
    set_root(*table_store, "PROG");
    add_edge(*table_store, "PROG", "A", entry_perform);
    add_edge(*table_store, "PROG", "[A]", entry_call);
    // Closes the table: perform_last becomes the index of the last entry, here 2 for three
    // entries.
    end_tables(*table_store);
    EXPECT_EQ(table_store->perform_last, 2);
    EXPECT_EQ(table_store->perform_table[0].kind, entry_root);
    EXPECT_EQ(table_store->perform_table[1].kind, entry_perform);
    EXPECT_EQ(table_store->perform_table[2].kind, entry_call);
}

std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

struct cut_case {
    std::string given;
    std::string stored;
};

// Names are cut to 31 bytes, descriptions to 63, never inside a character.
TEST_F(tables, long_names_and_descriptions_are_cut_to_their_fields) {
    // A two-byte character, used to place a pair just inside and just across the cut.
    const std::string kan = hex("8A BF");
    const cut_case names[] = {
        {std::string(31, 'N'), std::string(31, 'N')},
        {std::string(32, 'N'), std::string(31, 'N')},
        {std::string(300, 'N'), std::string(31, 'N')},
        {std::string(29, 'N') + kan, std::string(29, 'N') + kan},  // exactly 31
        {std::string(30, 'N') + kan, std::string(30, 'N')},        // the pair would cross the cut
        // Partners that look like lead bytes: the cut follows the characters
        // from the start, not the value of the last byte kept.
        {"N" + repeat(hex("81 81"), 15) + "X", "N" + repeat(hex("81 81"), 15)},
        {"NN" + repeat(hex("81 81"), 15), "NN" + repeat(hex("81 81"), 14)},
    };
    // The last name has 2 + 30 = 32 bytes. Keeping 31 would leave half of the fifteenth pair, so
    // 30 bytes remain: NN and 14 pairs. The one before it has 1 + 30 = 31 bytes ahead of the X and
    // keeps them all, although its last byte looks like a lead byte.
    for (const cut_case& c : names) {
        fresh();
        set_root(*table_store, c.given.c_str());
        // The same name serves as caller and callee, so one call tests both fields. The pair
        // differs from the root's, whose caller is empty, and is therefore recorded as entry 1.
        add_edge(*table_store, c.given.c_str(), c.given.c_str(), entry_perform);
        add_section(*table_store, c.given.c_str(), "D");
        EXPECT_EQ(std::string(table_store->perform_table[0].callee), c.stored) << escaped(table_store->perform_table[0].callee);
        EXPECT_EQ(std::string(table_store->perform_table[1].caller), c.stored) << escaped(table_store->perform_table[1].caller);
        EXPECT_EQ(std::string(table_store->perform_table[1].callee), c.stored) << escaped(table_store->perform_table[1].callee);
        EXPECT_EQ(std::string(table_store->section_table[0].name), c.stored) << escaped(table_store->section_table[0].name);
    }
    const cut_case descs[] = {
        {std::string(63, 'D'), std::string(63, 'D')},
        {std::string(64, 'D'), std::string(63, 'D')},
        {std::string(255, 'D'), std::string(63, 'D')},
        {std::string(61, 'D') + kan, std::string(61, 'D') + kan},
        {std::string(62, 'D') + kan + "TAIL", std::string(62, 'D')},
    };
    // The same rule at 63 bytes: 61 + 2 fits exactly, while 62 + 2 would cross the cut and drops
    // the whole character. The text behind it must not move up into the free byte.
    for (const cut_case& c : descs) {
        fresh();
        add_section(*table_store, "S", c.given.c_str());
        EXPECT_EQ(std::string(table_store->section_table[0].desc), c.stored) << escaped(table_store->section_table[0].desc);
    }
}

}  // namespace
