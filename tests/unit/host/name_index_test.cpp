// The index of folded names: what it finds is what a full scan with the
// plain comparison finds (the first match in byte order), in a directory of
// any size; a kept listing follows its directory when that changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/directory_listings.h"
#include "host/name_index.h"

namespace {

// The plain form: every name compared, the least in byte order kept.
const char* scan_names(const std::vector<std::string>& names, const char* leaf) {
    const char* best = nullptr;
    for (const std::string& n : names)
        if (same_name_case_blind(leaf, n.c_str()) && (best == nullptr || std::strcmp(n.c_str(), best) < 0))
            best = n.c_str();
    return best;
}

void build(name_index& index, const std::vector<std::string>& names) {
    clear_name_index(index);
    for (const std::string& n : names) ASSERT_TRUE(add_index_name(index, n.c_str()));
    sort_name_index(index);
}

// An index given back when the test leaves it.
struct held_index {
    name_index index;
    ~held_index() { release_name_index(index); }
};

struct lookup_case {
    const char* leaf;
    const char* found;  // nullptr: no match
    const char* why;
};

TEST(name_index, folds_single_bytes_and_keeps_double_bytes_exact) {
    // 83 41 is one double-byte character: its second byte 'A' must match
    // exactly. "\x83" "a" "B" folds to 83 61 42, not 83 41 42.
    const std::vector<std::string> names = {
        "cust.cpy", "Cust.cpy", "cUST.CPY", "\x83" "Ab.cpy", "\x83" "aB.CPY", "X\x81", "x\x81",
        "zz", "\xB1" "b", ".", "..", "\x95\\a"};
    held_index held;
    name_index& index = held.index;
    build(index, names);
    EXPECT_EQ(index.count, names.size());
    const lookup_case cases[] = {
        {"CUST.CPY", "Cust.cpy", "three spellings: the first in byte order"},
        {"cust.CPY", "Cust.cpy", "the leaf's own case plays no part"},
        {"\x83" "AB.CPY", "\x83" "Ab.cpy", "second byte of a lead byte compared exactly"},
        {"\x83" "ab.cpy", "\x83" "aB.CPY", "the other double-byte spelling"},
        {"\x83" "Cb.cpy", nullptr, "no entry with that double-byte character"},
        {"X\x81", "X\x81", "a lead byte last has no partner"},
        {"ZZ", "zz", "plain fold"},
        {"\xB1" "B", "\xB1" "b", "half-width katakana is a single byte"},
        {"\x95\\A", "\x95\\a", "\\ after a lead byte is its partner; the letter after it folds"},
        {"\x96\\a", nullptr, "another double-byte character with the same partner"},
        {"CUST", nullptr, "a prefix is no match"},
        {"CUST.CPYX", nullptr, "nor a longer name"},
        {"", nullptr, "the empty name matches nothing"},
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(c.why);
        const char* got = find_in_index(index, c.leaf);
        if (c.found == nullptr) {
            EXPECT_EQ(got, nullptr) << got;
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.found);
        }
        const char* plain = scan_names(names, c.leaf);
        EXPECT_EQ(got == nullptr, plain == nullptr);
        if (got != nullptr && plain != nullptr) {
            EXPECT_STREQ(got, plain);
        }
    }
}

// Random names over a small alphabet of case pairs, lead bytes and their
// partners, so that many names fold alike: the index agrees with the scan.
TEST(name_index, agrees_with_the_full_scan) {
    const char alphabet[] = {'a', 'A', 'b', 'B', 'z', '.', '\x83', '\x81', '\x9F', '\xE0', '\x5C', '\xB1', '1'};
    std::mt19937 random(14);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> names;
        const int count = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) {
            std::string n;
            const int length = 1 + static_cast<int>(random() % 5);
            for (int k = 0; k < length; ++k) n += alphabet[random() % sizeof alphabet];
            names.push_back(n);
        }
        held_index held;
        name_index& index = held.index;
        build(index, names);
        for (int probe = 0; probe < 200; ++probe) {
            std::string leaf = probe < count ? names[static_cast<size_t>(probe)] : names[random() % names.size()];
            for (char& c : leaf)
                if (random() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            const char* got = find_in_index(index, leaf.c_str());
            const char* plain = scan_names(names, leaf.c_str());
            ASSERT_EQ(got == nullptr, plain == nullptr) << "leaf " << leaf;
            if (got != nullptr) {
                ASSERT_STREQ(got, plain) << "leaf " << leaf;
            }
        }
    }
}

TEST(name_index, cleared_index_is_reused) {
    held_index held;
    name_index& index = held.index;
    build(index, {"ONE", "two"});
    EXPECT_STREQ(find_in_index(index, "TWO"), "two");
    build(index, {"three"});
    EXPECT_EQ(find_in_index(index, "TWO"), nullptr);
    EXPECT_STREQ(find_in_index(index, "THREE"), "three");
    EXPECT_EQ(index.count, 1u);
}

// A real directory: kept once it has settled, answered from the listing,
// and read again when the name leads to another directory or the
// directory changes.
class kept_listing : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-listing-XXXXXX";
        const char* tmp = std::getenv("TMPDIR");
        std::string base = (tmp != nullptr && *tmp != 0) ? std::string(tmp) + "/vantrel-listing-XXXXXX" : pattern;
        std::vector<char> name(base.begin(), base.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name.data();
        forget_directory_listings();
    }
    void TearDown() override {
        forget_directory_listings();
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    void touch(const std::string& name) {
        FILE* f = std::fopen((root + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::string find(const std::string& name) {
        char dest[path_max];
        if (!find_case_blind(dest, (root + "/" + name).c_str())) return "";
        return std::string(dest).substr(root.size() + 1);
    }
    std::string root;
};

TEST_F(kept_listing, follows_a_changed_directory) {
    ASSERT_EQ(mkdir((root + "/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/b").c_str(), 0700), 0);
    touch("a/cust.cpy");
    touch("b/Cust.cpy");
    touch("b/cust.cpy");
    for (int i = 0; i < 3000; ++i) touch("b/m" + std::to_string(i));  // larger than any fixed table
    ASSERT_EQ(symlink("a", (root + "/lib").c_str()), 0);
    // Only a directory unchanged for two seconds is kept.
    sleep(3);
    file_stamp stamp;
    EXPECT_EQ(find("lib/CUST.CPY"), "lib/cust.cpy");
    EXPECT_TRUE(kept_listing_stamp((root + "/lib/").c_str(), stamp));
    const file_stamp first = stamp;

    // lib now leads to another directory: its listing is read, and kept.
    ASSERT_EQ(unlink((root + "/lib").c_str()), 0);
    ASSERT_EQ(symlink("b", (root + "/lib").c_str()), 0);
    EXPECT_EQ(find("lib/CUST.CPY"), "lib/Cust.cpy");
    EXPECT_EQ(find("lib/M2999"), "lib/m2999");
    EXPECT_TRUE(kept_listing_stamp((root + "/lib/").c_str(), stamp));
    EXPECT_FALSE(same_stamp(stamp, first));

    // A change just made is seen at once (the directory is scanned in full
    // until it settles), never answered from the old listing.
    touch("b/CUST.CPY");
    EXPECT_EQ(find("lib/cust.cpy"), "lib/CUST.CPY");
    EXPECT_FALSE(kept_listing_stamp((root + "/lib/").c_str(), stamp));
    ASSERT_EQ(unlink((root + "/b/CUST.CPY").c_str()), 0);
    ASSERT_EQ(unlink((root + "/b/Cust.cpy").c_str()), 0);
    EXPECT_EQ(find("lib/CUST.CPY"), "lib/cust.cpy");
    EXPECT_EQ(find("lib/M1"), "lib/m1");
    EXPECT_EQ(find("lib/M3000"), "");
}

}  // namespace
