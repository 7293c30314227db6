// The text-mode reader: CR LF, lone CR, 0x1A, reads of at most 255 bytes.
// Tables of file bytes -> lines, then random files (block boundaries
// included) and pipes with short reads against a plain model of the rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/text_input.h"
#include "tests/unit/byte_dump.h"

namespace {

using lines = std::vector<std::string>;

text_input reader;  // large: one for the whole test binary

std::string shown(const lines& l) {
    std::string out;
    for (const std::string& s : l) out += "[" + (s.size() > 80 ? escaped(s.substr(0, 20)) + "...(" +
                                                     std::to_string(s.size()) + " bytes)..." +
                                                     escaped(s.substr(s.size() - 20))
                                                               : escaped(s)) + "]";
    return out;
}

// The rules applied to the whole file at once: cut at the first 0x1A, drop
// every CR that stands directly before a LF, then cut reads of at most 255
// bytes that end after a LF.
lines model(const std::string& file) {
    std::string text = file.substr(0, file.find('\x1A'));
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    lines out;
    std::string piece;
    for (char c : plain) {
        piece += c;
        if (c == '\n' || piece.size() == 255) {
            out.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

lines read_all(int fd) {
    attach_text_input(reader, fd);
    lines out;
    unsigned char line[text_read_max + 1 + 8];
    for (;;) {
        std::memset(line, 0x5A, sizeof line);
        const text_line got = read_text_line(reader, line);
        const int n = got.length;
        EXPECT_GE(n, 0);
        EXPECT_LE(n, text_read_max);
        EXPECT_EQ(line[n], 0) << "no terminator after " << n << " bytes";
        // Nothing is written past the room of text_read_max + 1 bytes.
        for (size_t k = text_read_max + 1; k < sizeof line; ++k) EXPECT_EQ(line[k], 0x5A);
        if (n <= 0) break;
        out.emplace_back(reinterpret_cast<const char*>(line), static_cast<size_t>(n));
        // A line without a zero byte is its own string length.
        EXPECT_EQ(got.holds_zero, out.back().find('\0') != std::string::npos) << out.size();
        if (out.size() > 1000000) break;  // a reader that never ends
    }
    // Once at the end, the reader stays there.
    EXPECT_EQ(read_text_line(reader, line).length, 0);
    close_text_input(reader);
    return out;
}

std::string temp_file(const std::string& bytes) {
    char name[] = "/tmp/vantrel_text_input_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return name;
}

lines read_file(const std::string& bytes) {
    std::string name = temp_file(bytes);
    EXPECT_TRUE(open_text_input(reader, name.c_str()));
    lines out = read_all(reader.fd);
    unlink(name.c_str());
    return out;
}

// Feeds the bytes through a pipe in the given pieces, with a pause after
// each, so that the reader's reads end where the pieces end.
lines read_pipe(const std::string& bytes, const std::vector<size_t>& cuts) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    pid_t child = fork();
    if (child == 0) {
        close(p[0]);
        size_t from = 0;
        for (size_t cut : cuts) {
            if (cut > from && write(p[1], bytes.data() + from, cut - from) < 0) _exit(1);
            from = cut;
            usleep(300);
        }
        if (from < bytes.size() && write(p[1], bytes.data() + from, bytes.size() - from) < 0) _exit(1);
        _exit(0);
    }
    close(p[1]);
    lines out = read_all(p[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

struct read_case {
    const char* what;
    std::string file;
    lines expected;
};

const std::string x255(255, 'X');

TEST(read_text_line, reads_text_mode_lines) {
    const read_case cases[] = {
        {"CR LF becomes LF", "AB\r\nCD\r\n", {"AB\n", "CD\n"}},
        {"a lone CR stays", "A\rB\n", {"A\rB\n"}},
        {"a CR before CR LF stays", "A\r\r\n", {"A\r\n"}},
        {"a CR as the very last byte stays", "A\nB\r", {"A\n", "B\r"}},
        {"a CR alone", "\r", {"\r"}},
        {"a LF alone", "\n", {"\n"}},
        {"the last line without LF", "A\nBC", {"A\n", "BC"}},
        {"an empty file", "", {}},
        {"0x1A ends the file", "A\n\x1A" "B\n", {"A\n"}},
        {"0x1A inside a line", "AB\x1A\nC", {"AB"}},
        {"0x1A first", "\x1A" "ABC\n", {}},
        {"a CR before 0x1A stays", "A\r\x1A\n", {"A\r"}},
        {"NUL bytes are line bytes", std::string("A\0B\n\0\n", 6), {std::string("A\0B\n", 4), std::string("\0\n", 2)}},
        {"299 bytes arrive as 255 and 44", std::string(299, 'P') + "\n",
         {std::string(255, 'P'), std::string(44, 'P') + "\n"}},
        {"255 bytes then the LF alone", x255 + "\n", {x255, "\n"}},
        {"254 bytes and CR LF fit in one read", std::string(254, 'Q') + "\r\n", {std::string(254, 'Q') + "\n"}},
        {"a CR LF split by the 255-byte cut", x255 + "\r\n", {x255, "\n"}},
        {"a CR as the 256th byte", x255 + "\rA\n", {x255, "\rA\n"}},
        {"510 bytes without LF", std::string(510, 'R'), {std::string(255, 'R'), std::string(255, 'R')}},
    };
    for (const read_case& c : cases) {
        lines got = read_file(c.file);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << shown(got) << " expected " << shown(c.expected);
        EXPECT_EQ(got, model(c.file)) << c.what << ": the model disagrees";
    }
}

struct boundary_case {
    const char* what;
    std::string file;
};

TEST(read_text_line, block_boundaries) {
    const size_t b = input_block_size;
    const boundary_case cases[] = {
        {"CR last of a block, LF first of the next", std::string(b - 1, 'A') + "\r\nB\n"},
        {"CR last of a block, then a byte", std::string(b - 1, 'A') + "\rB\n"},
        {"a full block of lines, then a CR as the last byte", std::string(b - 1, 'A') + "\n\r"},
        {"CR last of a block and of the file", std::string(b - 1, 'A') + "\r"},
        {"CR last of a block, then 0x1A", std::string(b - 1, 'A') + "\r\x1A\n"},
        {"CR last of a block, then CR LF", std::string(b - 1, 'A') + "\r\r\n"},
        {"0x1A first of a block", std::string(b, 'A') + "\x1A" "B\n"},
        {"a file of two blocks exactly", std::string(2 * b - 2, 'A') + "\r\n"},
    };
    for (const boundary_case& c : cases) {
        lines got = read_file(c.file);
        lines expected = model(c.file);
        EXPECT_EQ(got, expected) << c.what << ": got " << got.size() << " lines, expected " << expected.size()
                                 << "; last got " << (got.empty() ? "" : escaped(got.back()))
                                 << ", last expected " << (expected.empty() ? "" : escaped(expected.back()));
    }
    // The model's ends, checked by hand for three of them.
    EXPECT_EQ(model(std::string(b - 1, 'A') + "\n\r").back(), "\r");
    EXPECT_EQ(model(std::string(b - 1, 'A') + "\r\nB\n").back(), "B\n");
    // 131071 bytes are 514 reads of 255 and one byte.
    static_assert(input_block_size - 1 == 514 * 255 + 1, "block size as the check assumes");
    EXPECT_EQ(model(std::string(b - 1, 'A') + "\r\r\n").back(), "A\r\n");
}

std::string random_file(std::mt19937& random, size_t size) {
    // Mostly ordinary text with CR LF line ends, now and then a lone CR, a
    // long line, a NUL or (rarely) a 0x1A.
    std::string s;
    while (s.size() < size) {
        unsigned pick = random() % 100;
        if (pick < 40) {
            s += std::string(random() % 90, 'a' + static_cast<char>(random() % 26));
        } else if (pick < 70) {
            s += "\r\n";
        } else if (pick < 80) {
            s += '\r';
        } else if (pick < 88) {
            s += '\n';
        } else if (pick < 92) {
            s += std::string(200 + random() % 200, 'L');
        } else if (pick < 96) {
            s += std::string(1, '\0');
        } else if (pick < 99) {
            s += "\x82\xA0";
        } else if (random() % 20 == 0) {
            s += '\x1A';
        }
    }
    s.resize(size);
    return s;
}

TEST(read_text_line, agrees_with_the_model_on_random_files) {
    std::mt19937 random(4242);
    const size_t b = input_block_size;
    std::vector<size_t> sizes = {1, 2, 3, 254, 255, 256, 257, 1000, 5000};
    for (size_t base : {b, 2 * b})
        for (size_t delta = 0; delta < 5; ++delta) {
            sizes.push_back(base - delta);
            sizes.push_back(base + delta);
        }
    for (int round = 0; round < 3; ++round)
        for (size_t size : sizes) {
            std::string file = random_file(random, size);
            // Put a CR at the block's end now and then, with varied followers.
            if (size > b) file[b - 1] = '\r';
            if (size > b && round == 1) file[b] = '\n';
            if (size == b + 1) file[b] = '\r';
            lines got = read_file(file);
            lines expected = model(file);
            ASSERT_EQ(got, expected) << "size " << size << " round " << round << ": got " << got.size()
                                     << " lines, expected " << expected.size();
        }
}

TEST(read_text_line, short_reads_from_a_pipe) {
    std::mt19937 random(77);
    for (int round = 0; round < 30; ++round) {
        std::string file = random_file(random, 600 + random() % 400);
        std::vector<size_t> cuts;
        // Pieces of one CR alone, and cuts right after a CR.
        for (size_t i = 0; i < file.size() && cuts.size() < 40; ++i) {
            if (file[i] == '\r' && random() % 2 == 0) {
                if (cuts.empty() || cuts.back() < i) cuts.push_back(i);
                cuts.push_back(i + 1);
            }
        }
        lines got = read_pipe(file, cuts);
        lines expected = model(file);
        ASSERT_EQ(got, expected) << "round " << round << ": got " << shown(got) << "\nexpected " << shown(expected);
    }
    // A piece that is only the last CR of a line.
    EXPECT_EQ(read_pipe("AB\r", {2}), (lines{"AB\r"}));
    EXPECT_EQ(read_pipe("AB\r\nC", {2, 3}), (lines{"AB\n", "C"}));
    EXPECT_EQ(read_pipe("AB\n\r", {3}), (lines{"AB\n", "\r"}));
}

TEST(open_text_input, refuses_directories_and_missing_files) {
    errno = 0;
    EXPECT_FALSE(open_text_input(reader, "/tmp"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(open_text_input(reader, "/tmp\\"));  // the "\" is a separator when opened
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(open_text_input(reader, "/nonexistent/vantrel/A.CBL"));
    EXPECT_EQ(errno, ENOENT);
    std::string long_name(4096, 'N');
    EXPECT_FALSE(open_text_input(reader, long_name.c_str()));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

// A descriptor handed in open follows the same rules: a file reads as by
// name, a directory is refused and closed.
TEST(open_text_input_fd, reads_as_by_name_and_refuses_directories) {
    const std::string bytes = "A\r\nB\x1A" "C";
    const lines by_name = read_file(bytes);
    EXPECT_EQ(by_name, (lines{"A\n", "B"}));
    const std::string name = temp_file(bytes);
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(open_text_input_fd(reader, fd));
    EXPECT_EQ(read_all(reader.fd), by_name);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed with the reader";
    unlink(name.c_str());

    fd = open("/tmp", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(open_text_input_fd(reader, fd));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "a refused descriptor is closed";
    errno = 0;
    EXPECT_FALSE(open_text_input_fd(reader, -1));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
