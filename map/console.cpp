#include "map/console.h"

#include <algorithm>

namespace vmap {

progress_display::progress_display(FILE* out, size_t total, bool bar)
    : out_(out), total_(total), bar_(bar), start_(std::chrono::steady_clock::now()), last_(start_) {}

void progress_display::update(const program_data& record, size_t done, const cp932_converter& c) {
    const auto now = std::chrono::steady_clock::now();
    if (!bar_) {
        if (record.status == read_status::unreadable)
            std::fprintf(out_, "[%zu/%zu] skipped %s: %s\n", done, total_, readable(c, record.source).c_str(),
                         record.error.c_str());
        else
            std::fprintf(out_, "[%zu/%zu] %s\n", done, total_, readable(c, record.source).c_str());
        return;
    }
    if (drawn_ && done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    constexpr int width = 30;
    const int filled = total_ ? static_cast<int>(width * done / total_) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    std::fprintf(out_, "\r\033[K[%s] %zu/%zu  %.1f/s  %d:%02d left", bar.c_str(), done, total_, rate,
                 static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    std::fflush(out_);
    drawn_ = true;
}

void progress_display::finish() {
    if (bar_ && drawn_) std::fputc('\n', out_);
    drawn_ = false;
}

std::string summary_text(const code_base& cb, const cp932_converter& c, const std::string& site_dir,
                         const std::string& json_file) {
    const map_summary& s = cb.summary;
    std::string out = "programs read: " + std::to_string(s.programs_read) + ", skipped: " + std::to_string(s.skipped);
    if (s.stopped > 0) out += ", stopped on a full table: " + std::to_string(s.stopped);
    out += "\nsections: " + std::to_string(s.sections) + "\ncopy members used: " + std::to_string(s.members_used) +
           ", missing: " + std::to_string(s.members_missing) + "\n";
    const size_t shown = std::min<size_t>(cb.missing.size(), 10);
    if (shown > 0) {
        out += "most needed missing members:\n";
        for (size_t i = 0; i < shown; ++i)
            out += "  " + readable(c, cb.missing[i].name) + " (" + std::to_string(cb.missing[i].programs.size()) +
                   (cb.missing[i].programs.size() == 1 ? " program)\n" : " programs)\n");
    }
    out += "unresolved CALL targets: " + std::to_string(s.unresolved_calls) + "\n";
    out += "ambiguous CALL targets: " + std::to_string(s.ambiguous_calls) + "\n";
    out += "site: " + site_dir + "/index.html\njson: " + json_file + "\n";
    return out;
}

}  // namespace vmap
