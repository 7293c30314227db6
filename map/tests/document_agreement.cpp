// The map's record holds vantrel's document byte for byte: over every
// folder of a corpus that holds programs (*.CBL; the folder is the copy
// library), in the three dialects, one reader reads the folder's sources
// one after the other, as the map does, and each is run through vantrel
// on its own (-C<folder>/ -T... -O<file>).
//   document_agreement VANTREL CORPUS WORK   (exit 77: no corpus)
// VANTREL_CORPUS, when set, names the corpus instead of CORPUS.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/from_core.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// vantrel's exit status, or -1 when it could not be run.
int run(std::vector<std::string> args) {
    // posix_spawn wants writable pointers. They point into args, which is this function's own copy
    // and outlives the call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of the child go to /dev/null, so its messages do not mix with the test's
    // figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // The error comes back as the result and not in errno. The program is taken as a path; PATH is
    // not searched.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and counts as not run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as empty, so a run that wrote no document is compared as
    // one of 0 bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folders holding *.CBL, each with its sources, sorted.
std::vector<std::pair<std::string, std::vector<std::string>>> program_folders(const std::string& corpus) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    // The corpus folder is put in by hand, as the iterator lists what lies below it and not the
    // folder itself.
    std::vector<fs::path> folders{corpus};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(corpus))
        if (e.is_directory()) folders.push_back(e.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& f : folders) {
        std::vector<std::string> sources;
        for (const fs::directory_entry& e : fs::directory_iterator(f))
            if (e.is_regular_file() && e.path().extension() == ".CBL") sources.push_back(e.path().string());
        std::sort(sources.begin(), sources.end());
        // The slash at the end is part of the name handed on, both to the reader as copy library
        // and to vantrel after -C.
        if (!sources.empty()) out.push_back({f.string() + "/", sources});
    }
    return out;
}

}  // namespace

// Ends with 0 when all documents agree, 1 when one differs or none was compared, 2 for wrong
// arguments and 77 without a corpus.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: document_agreement VANTREL CORPUS WORK\n");
        return 2;
    }
    const std::string vantrel = argv[1];
    const char* named = std::getenv("VANTREL_CORPUS");
    // A variable that is set but empty counts as not set, and the argument is used.
    const std::string corpus = named != nullptr && *named ? named : argv[2];
    if (!fs::is_directory(corpus)) {
        std::printf("document agreement: no corpus at %s (set VANTREL_CORPUS to its folder); SKIPPED\n", corpus.c_str());
        return 77;
    }
    fs::create_directories(argv[3]);
    const std::string doc = std::string(argv[3]) + "/doc.TXT";
    const struct {
        const char* name;
        const char* flag;
    } dialects[] = {{"default", nullptr}, {"ibm", "-TI"}, {"hit", "-TH"}};
    const auto start = std::chrono::steady_clock::now();
    size_t compared = 0, bytes = 0;
    std::vector<std::string> failures;
    for (const auto& [folder, sources] : program_folders(corpus)) {
        for (const auto& d : dialects) {
            // The reader is kept over the folder's sources, so anything it carried from one source
            // into the next would show as a difference, since vantrel starts afresh for each.
            vmap::core_reader reader({{folder}, d.name});
            for (const std::string& source : sources) {
                const vmap::program_data p = reader.read(source);
                std::vector<std::string> args{vantrel, "-C" + folder, "-O" + doc, source};
                // Goes in right after the program's name and before the other options; the default
                // dialect passes no flag.
                if (d.flag != nullptr) args.insert(args.begin() + 1, d.flag);
                // All runs write to this one path. Without the removal, a run that made no
                // document would be compared with the one before.
                fs::remove(doc);
                const int status = run(args);
                const std::string want = read_file(doc);
                const std::string name = source + " [" + d.name + "]";
                // An exit status of 0 or more is no failure by itself; the documents decide. The
                // sizes must be equal, the text the record kept must be the start of vantrel's,
                // and a document of up to document_kept_max bytes must be kept whole.
                if (status < 0) failures.push_back(name + ": vantrel could not be run");
                else if (p.document_size != want.size() || p.document != want.substr(0, p.document.size()) ||
                         (want.size() <= vmap::document_kept_max && p.document.size() != want.size()))
                    failures.push_back(name + ": the record's document (" + std::to_string(p.document_size) +
                                       " bytes) is not vantrel's (" + std::to_string(want.size()) + " bytes)");
                ++compared;
                bytes += want.size();
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("document agreement: %zu documents compared (%zu bytes), %zu disagree, %.1f s\n", compared, bytes,
                failures.size(), seconds);
    // Lists the first 40 failures; the line above has given their full number.
    for (size_t k = 0; k < failures.size() && k < 40; ++k) std::printf("FAIL: %s\n", failures[k].c_str());
    // A corpus that held no program also fails, since nothing was shown to agree.
    return failures.empty() && compared > 0 ? 0 : 1;
}
