#include "cobol/member_lookup.h"

#include <cstdint>

namespace cobol {

int file_table::index(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto [at, added] = at_.emplace(path, static_cast<int>(names_.size()));
    if (added) names_.push_back(path);
    return at->second;
}

std::string file_table::name(int file) const {
    std::lock_guard<std::mutex> hold(lock_);
    return file < 0 || static_cast<size_t>(file) >= names_.size() ? std::string() : names_[static_cast<size_t>(file)];
}

size_t file_table::size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_.size();
}

const file_lines* member_cache::member_lines(int file) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto kept = by_file_.find(file);
    return kept == by_file_.end() ? nullptr : &members_[static_cast<size_t>(kept->second)].lines;
}

size_t member_cache::lookups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lookups_;
}

size_t member_cache::reads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return reads_;
}

// The index of the member read from path: the one kept already, else text
// read and tokenized (outside the lock) and kept. Called without the lock.
int member_cache::kept(const std::string& path, member_text& text) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto seen = by_path_.find(path);
        if (seen != by_path_.end()) return seen->second;
    }
    kept_member m;
    m.file = files.index(path);
    // One entry more than a source's list takes, so that every entry a
    // source could take is kept and its own bound decides.
    const size_t room = limits.max_diagnostics + (limits.max_diagnostics < SIZE_MAX ? 1 : 0);
    diagnostic_list diagnostics(room);
    m.lines = read_source_lines(text.bytes, format, limits, m.file, diagnostics);
    m.tokens = tokenize(m.lines, m.file, limits, diagnostics, m.texts);
    // Kept for the whole run: without the room they grew by. (The lines
    // keep theirs: tokens and comments view their text.)
    m.tokens.shrink_to_fit();
    std::string().swap(text.bytes);
    if (diagnostics.entries.size() == room && room > limits.max_diagnostics) diagnostics.entries.pop_back();
    m.diagnostics = std::move(diagnostics.entries);
    std::lock_guard<std::mutex> hold(lock_);
    // Two requests of other names may have found the same file at once:
    // the first one kept stays.
    const auto [at, added] = by_path_.emplace(path, static_cast<int>(members_.size()));
    if (added) {
        ++reads_;
        members_.push_back(std::move(m));
        by_file_.emplace(members_.back().file, at->second);
    }
    return at->second;
}

const kept_member* member_cache::member(const member_request& request) {
    std::unique_lock<std::mutex> hold(lock_);
    const auto [at, added] = by_request_.try_emplace(std::make_pair(request.name, request.library));
    request_state& state = at->second;  // map entries never move
    if (!added) {
        done_.wait(hold, [&] { return state.done; });
        return state.member < 0 ? nullptr : &members_[static_cast<size_t>(state.member)];
    }
    ++lookups_;
    hold.unlock();
    int index = -1;
    try {
        member_text text = lookup.find(request);
        if (text.found) index = kept(text.path, text);
    } catch (...) {
        // The request stays unanswered for good: a waiting thread gets none.
        hold.lock();
        state.done = true;
        done_.notify_all();
        throw;
    }
    hold.lock();
    state.member = index;
    state.done = true;
    done_.notify_all();
    return index < 0 ? nullptr : &members_[static_cast<size_t>(index)];
}

}  // namespace cobol
