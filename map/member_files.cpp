/*
 * Finds a COPY member in a list of folders, reads its bytes and notes its title, using the core's
 * own lookup. find takes the lock, counts the request and leaves the search to look_up, which
 * stops at the first file that opens. The lock also covers the listing cache, the title reader's
 * input and the titles, so title knows a path only after find has read it.
 */
#include "map/member_files.h"

#include <unistd.h>

#include <cerrno>

#include "map/file_bytes.h"
#include "host/directory_listings.h"
#include "host/name_index.h"
#include "host/paths.h"
#include "host/text_input.h"
#include "scan/copy_members.h"
#include "scan/scanner.h"

namespace vmap {

namespace {

// "lib/cpy//" gives "cpy", and a name without a slash gives itself. "/" keeps its one slash in the
// loop and gives "".
std::string last_component(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? dir : dir.substr(slash + 1);
}


}  // namespace

member_files::member_files(std::vector<std::string> copy_dirs, bool hit_columns)
    : hit_columns_(hit_columns), listings_(std::make_unique<listing_cache>()), copies_(std::make_unique<copy_lookup>()) {
    if (copy_dirs.empty()) copy_dirs.push_back("");  // the core's default: the current directory
    for (const std::string& dir : copy_dirs) {
        // prefixes_ and leaves_ grow together, so one index means the same folder in both, as
        // look_up needs. "src/cpy" becomes "src/cpy/", while "" stays "" and leaves the member's
        // name relative to the current directory.
        prefixes_.push_back(dir.empty() || dir.back() == '/' ? dir : dir + "/");
        leaves_.push_back(last_component(dir));
    }
}

// Defined here because the unique_ptrs need the complete types, which the header only declares.
// The cache's contents are released before its struct is deleted.
member_files::~member_files() { release_listing_cache(*listings_); }

cobol::member_text member_files::find(const cobol::member_request& request) {
    std::lock_guard<std::mutex> hold(lock_);
    ++lookups_;
    return look_up(request);
}

std::string member_files::title(const std::string& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto kept = titles_.find(path);
    return kept == titles_.end() ? std::string() : kept->second;
}

size_t member_files::lookups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lookups_;
}

cobol::member_text member_files::look_up(const cobol::member_request& request) {
    std::vector<const std::string*> dirs;
    if (!request.library.empty())
        for (size_t d = 0; d < leaves_.size() && dirs.empty(); ++d)
            if (same_name_case_blind(leaves_[d].c_str(), request.library.c_str())) dirs.push_back(&prefixes_[d]);
    if (dirs.empty())
        for (const std::string& prefix : prefixes_) dirs.push_back(&prefix);
    cobol::member_text out;
    for (const std::string* prefix : dirs) {
        // The extensions are gone through within one folder before the next folder, so a later
        // extension in the first folder wins over the plain name in the second.
        for (const char* extension : member_extensions) {
            int error = 0;
            char opened[path_max];
            const int fd = open_member_name(listings_.get(), prefix->c_str(), request.name.c_str(), extension, &error,
                                            opened);
            if (fd < 0) continue;
            out.path = opened;
            out.found = read_file_bytes(fd, out.bytes);
            // A file that opens but cannot be read still ends the search: found is false, the path
            // is set and no partial bytes are left.
            if (!out.found) out.bytes.clear();
            // The title as the core reads it, from the same open file.
            attach_text_input(copies_->member_input, fd);
            char title[pending_size] = "";
            if (out.found && read_member_title(*copies_, hit_columns_, title)) titles_.emplace(out.path, title);
            close_text_input(copies_->member_input);
            return out;
        }
    }
    return out;
}

}  // namespace vmap
