// The files of a site made ahead of their writing: each made once, in
// order, whether one thread makes them all while others write, the writers
// make them themselves, or both race; an existing file is made empty; a
// file that cannot be made gives its own error to its writer alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "map/file_maker.h"
#include "map/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Tests a file maker that creates a list of files in a folder, which are then opened for writing
// by their index in the list. make_all works ahead through the list, and open_made makes what is
// still needed up to the file asked for, so the two can run side by side on one maker. Each test
// starts with an empty scratch folder, and write_name plays the writer, putting the file's own
// name in it so that mixed-up descriptors show in the contents.
class file_maker_test : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = map_test::make_scratch_folder("map-file-maker");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::vector<std::string> names(size_t count) {
        std::vector<std::string> out;
        for (size_t k = 0; k < count; ++k) out.push_back("page-" + std::to_string(k) + ".html");
        return out;
    }
    std::string bytes(const std::string& name) const {
        std::ifstream in(fs::path(dir_) / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Writes the file's own name into it through the maker; the errno of
    // a failure, else 0.
    static int write_name(vmap::file_maker& maker, size_t file, const std::string& name) {
        // The descriptor passes to the caller, who has to close it; errno is read at once on
        // failure, before another call can change it.
        const int fd = maker.open_made(file);
        if (fd < 0) return errno;
        // A short write sets no errno, so it is reported as EIO, and the file is closed in either
        // case.
        const bool whole = ::write(fd, name.data(), name.size()) == static_cast<ssize_t>(name.size());
        close(fd);
        return whole ? 0 : EIO;
    }

    std::string dir_;
};

TEST_F(file_maker_test, every_file_made_once_and_written_whoever_makes_it) {
    const size_t count = 600;
    const struct {
        const char* what;
        bool maker_thread;
        size_t writers;
        bool backwards;  // writers come to the files last first
    } cases[] = {
        {"made ahead, then written", true, 0, false},
        {"the writers make their own", false, 1, false},
        {"the writers make their own, last first", false, 1, true},
        {"a maker beside four writers", true, 4, false},
        {"a maker beside four writers, last first", true, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made anew for each row, so the file count below holds nothing from the row
        // before.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::vector<std::string> files = names(count);
        vmap::file_maker maker(dir_, files);
        std::atomic<bool> stop{false};
        std::thread making;
        if (c.maker_thread) making = std::thread([&] { maker.make_all(stop); });
        std::vector<std::thread> writers;
        // -1 is no errno, so a file that no writer came to fails the check for 0. Each thread
        // writes only its own elements, which needs no lock.
        std::vector<int> errors(count, -1);
        for (size_t w = 0; w < c.writers; ++w)
            writers.emplace_back([&, w] {
                // Each writer takes every c.writers-th file from its own number on: with four,
                // writer 1 takes 1, 5, 9 and so on. No file goes to two writers and none is left
                // out.
                for (size_t k = w; k < count; k += c.writers) {
                    const size_t file = c.backwards ? count - 1 - k : k;
                    errors[file] = write_name(maker, file, files[file]);
                }
            });
        for (std::thread& t : writers) t.join();
        if (making.joinable()) making.join();
        // Without writer threads the files are written here, after the maker's thread has been
        // joined, so all of them were made ahead.
        if (c.writers == 0)
            for (size_t k = 0; k < count; ++k) errors[k] = write_name(maker, k, files[k]);
        size_t in_folder = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) in_folder += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(in_folder, count);
        for (size_t k = 0; k < count; ++k) {
            EXPECT_EQ(errors[k], 0) << files[k];
            EXPECT_EQ(bytes(files[k]), files[k]);
        }
    }
}

TEST_F(file_maker_test, files_made_in_order_up_to_the_one_asked_for) {
    const std::vector<std::string> files = names(5);
    vmap::file_maker maker(dir_, files);
    const int fd = maker.open_made(2);
    ASSERT_GE(fd, 0);
    close(fd);
    // Asking for file 2 makes 0, 1 and 2 and leaves 3 and 4 unmade.
    for (size_t k = 0; k < files.size(); ++k) EXPECT_EQ(fs::exists(fs::path(dir_) / files[k]), k <= 2) << k;
    // With stop already set make_all makes nothing, and a later call with it cleared goes on from
    // file 3.
    std::atomic<bool> stop{true};
    maker.make_all(stop);
    EXPECT_FALSE(fs::exists(fs::path(dir_) / files[3]));
    stop = false;
    maker.make_all(stop);
    EXPECT_TRUE(fs::exists(fs::path(dir_) / files[4]));
}

TEST_F(file_maker_test, an_existing_file_is_made_empty) {
    // Longer than the "new" written later, so any old text left in place would show behind it.
    std::ofstream(fs::path(dir_) / "old.html", std::ios::binary) << "the text of an earlier page, longer";
    vmap::file_maker maker(dir_, {"old.html"});
    std::atomic<bool> stop{false};
    maker.make_all(stop);
    EXPECT_EQ(bytes("old.html"), "");
    EXPECT_EQ(write_name(maker, 0, "new"), 0);
    EXPECT_EQ(bytes("old.html"), "new");
}

TEST_F(file_maker_test, a_file_that_cannot_be_made_fails_alone) {
    const std::vector<std::string> files{"a.html", "missing-folder/b.html", "c.html"};
    vmap::file_maker maker(dir_, files);
    std::atomic<bool> stop{false};
    // The failure at b.html does not end the run; its error is kept for the writer that asks for
    // that file.
    maker.make_all(stop);
    EXPECT_EQ(write_name(maker, 0, "a"), 0);
    EXPECT_EQ(write_name(maker, 1, "b"), ENOENT);
    EXPECT_EQ(write_name(maker, 2, "c"), 0);
    EXPECT_EQ(bytes("c.html"), "c");
    EXPECT_EQ(maker.path(1), (fs::path(dir_) / "missing-folder/b.html").string());

    // The maker does not create its folder, so here even the first file fails, with the same
    // error.
    vmap::file_maker nowhere(dir_ + "/not-there", {"a.html"});
    nowhere.make_all(stop);
    EXPECT_EQ(write_name(nowhere, 0, "a"), ENOENT);
}

}  // namespace
