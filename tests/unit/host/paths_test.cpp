// Path forms: "\" "/" ":" separate, "\" becomes "/" when opening, and a "\"
// byte that is the second byte of a double-byte character ("ソ" 83 5C,
// "表" 95 5C) is part of that character; "/" ":" "." never are.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/paths.h"

namespace {

struct path_case {
    const char* name;
    const char* host;        // as opened
    size_t component_start;  // where the last component begins
    bool directory_prefix;   // last character is a separator
};

template <size_t n>
void check_cases(const path_case (&cases)[n]) {
    for (const path_case& c : cases) {
        char host[path_max];
        ASSERT_TRUE(host_path(host, c.name)) << c.name;
        EXPECT_EQ(std::string(host), c.host) << c.name;
        EXPECT_EQ(last_component_start(c.name), c.component_start) << c.name;
        EXPECT_EQ(ends_in_separator(c.name), c.directory_prefix) << c.name;
    }
}

TEST(paths, separators_are_characters_of_their_own) {
    const path_case cases[] = {
        {"A.CBL", "A.CBL", 0, false},
        {"OUT\\", "OUT/", 4, true},
        {"LIB\\SUB\\X", "LIB/SUB/X", 8, false},
        {"D:", "D:", 2, true},
        {"a/b", "a/b", 2, false},
        {"\x83\\\x81[\x83X.CBL", "\x83\\\x81[\x83X.CBL", 0, false},  // ソース.CBL
        {"\x95\\", "\x95\\", 0, false},                              // 表 alone
        {"\x95\\\\", "\x95\\/", 3, true},                            // 表 then a separator
        {"SRC\\\x95\\.CBL", "SRC/\x95\\.CBL", 4, false},
        {"A\x81", "A\x81", 0, false},  // a lead byte last has no partner
        {"A\x81\\", "A\x81\\", 0, false},
        {"", "", 0, false},
    };
    check_cases(cases);
}

// A lead byte forms a character only with a byte that can be a second byte
// (0x40-0x7E, 0x80-0xFC): "\\" can, "/", ":", "." and the end cannot.
TEST(paths, a_lead_byte_pairs_only_with_a_second_byte) {
    const path_case cases[] = {
        {"SRC\x81/A.CBL", "SRC\x81/A.CBL", 5, false},
        {"OUT\x81/", "OUT\x81/", 5, true},
        {"A\x81:B.CBL", "A\x81:B.CBL", 3, false},
        {"D\x81:", "D\x81:", 3, true},
        {"A\x81.CBL", "A\x81.CBL", 0, false},
        {"A\x81\\B", "A\x81\\B", 0, false},   // 81 5C is one character
        {"OUT\x81\\", "OUT\x81\\", 0, false},  // ... so this is no prefix
        {"OUT\x81\\\\", "OUT\x81\\/", 6, true},
        {"\xFC/", "\xFC/", 2, true},  // the last lead byte
        // A lead byte taken as a second byte is not a lead byte again, so
        // the "\\" after it separates.
        {"\x81\x81\\", "\x81\x81/", 3, true},
        {"\x81\x9F\\", "\x81\x9F/", 3, true},
        {"\x9F\xE0\\", "\x9F\xE0/", 3, true},
        {"\xE0\xFC\\", "\xE0\xFC/", 3, true},
        {"\x81\xFC\\\x81/", "\x81\xFC/\x81/", 5, true},
        {"\xA0\\", "\xA0/", 2, true},  // 0xA0 and half-width katakana lead nothing
        {"\xB1\\", "\xB1/", 2, true},
        {"A\x81", "A\x81", 0, false},               // at the end
        {"A/\x81", "A/\x81", 2, false},
    };
    check_cases(cases);
}

TEST(paths, names_longer_than_the_host_allows_are_refused) {
    char host[path_max];
    std::string fits(path_max - 1, 'a');
    EXPECT_TRUE(host_path(host, fits.c_str()));
    std::string too_long(path_max, 'a');
    errno = 0;
    EXPECT_FALSE(host_path(host, too_long.c_str()));
    EXPECT_EQ(errno, ENAMETOOLONG);
    // A double-byte character that would straddle the limit does not fit.
    std::string straddles(path_max - 2, 'a');
    straddles += "\x95\\";
    EXPECT_FALSE(host_path(host, straddles.c_str()));
}

// Joined names (copy directory + member + extension) up to 4095 bytes fit;
// one more byte in any of the three parts does not.
TEST(paths, joined_names_fit_in_path_max) {
    char joined[path_max];
    ASSERT_TRUE(join_names(joined, "LIB/", "MEMBER", ".CPY"));
    EXPECT_STREQ(joined, "LIB/MEMBER.CPY");
    ASSERT_TRUE(join_names(joined, "", "A"));
    EXPECT_STREQ(joined, "A");
    const std::string third(path_max / 3, 'x');
    const std::string rest(path_max - 1 - 2 * third.size(), 'y');
    ASSERT_TRUE(join_names(joined, third.c_str(), third.c_str(), rest.c_str()));
    EXPECT_EQ(std::string(joined), third + third + rest);
    const std::string one_more = rest + "z";
    EXPECT_FALSE(join_names(joined, third.c_str(), third.c_str(), one_more.c_str()));
    EXPECT_FALSE(join_names(joined, one_more.c_str(), third.c_str(), third.c_str()));
    EXPECT_FALSE(join_names(joined, std::string(path_max, 'a').c_str(), "", ""));
}

// Only a regular file opens as a copy member, and the open never waits: a
// FIFO without a writer would block a plain open for ever (the alarm ends
// the test binary then). The member that opens reads with blocking reads.
TEST(paths, members_must_be_regular_files) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vantrel-member-XXXXXX";
    ASSERT_NE(mkdtemp(&root[0]), nullptr);
    const std::string fifo = root + "/FIFO.CPY";
    const std::string zero = root + "/ZERO.CPY";
    const std::string dir = root + "/DIR.CPY";
    const std::string file = root + "/FILE.CPY";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    int made = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(made, 0);
    close(made);

    struct refused {
        const std::string& name;
        int error;
    };
    alarm(20);
    for (const refused& r : {refused{fifo, ENXIO}, refused{zero, ENXIO}, refused{dir, EISDIR}}) {
        SCOPED_TRACE(r.name);
        errno = 0;
        EXPECT_EQ(open_member_file(r.name.c_str()), -1);
        EXPECT_EQ(errno, r.error);
    }
    alarm(0);
    int fd = open_member_file(file.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    // A source still opens a device (and a FIFO: tests/scripts/fifo_source.sh).
    fd = open_host_file(zero.c_str());
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace
