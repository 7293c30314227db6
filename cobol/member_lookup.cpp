#include "cobol/member_lookup.h"

namespace cobol {

int reading_run::file_index(const std::string& path) {
    const auto [at, added] = file_at.emplace(path, static_cast<int>(files.size()));
    if (added) files.push_back(path);
    return at->second;
}

const file_lines* reading_run::member_lines(int file) const {
    auto kept = by_file.find(file);
    return kept == by_file.end() ? nullptr : &members[static_cast<size_t>(kept->second)].lines;
}

const kept_member* reading_run::member(const member_request& request, diagnostic_list& diagnostics) {
    const auto key = std::make_pair(request.name, request.library);
    auto kept = by_request.find(key);
    if (kept == by_request.end()) {
        ++lookups;
        member_text text = lookup.find(request);
        int index = -1;
        if (text.found) {
            auto seen = by_path.find(text.path);
            if (seen != by_path.end()) {
                index = seen->second;
            } else {
                ++reads;
                kept_member m;
                m.file = file_index(text.path);
                m.lines = read_source_lines(text.bytes, format, limits, m.file, diagnostics);
                m.tokens = tokenize(m.lines, m.file, limits, diagnostics, m.texts);
                members.push_back(std::move(m));
                index = static_cast<int>(members.size() - 1);
                by_path.emplace(text.path, index);
                by_file.emplace(members.back().file, index);
            }
        }
        kept = by_request.emplace(key, index).first;
    }
    return kept->second < 0 ? nullptr : &members[static_cast<size_t>(kept->second)];
}

}  // namespace cobol
