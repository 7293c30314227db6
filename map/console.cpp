/*
 * Turns names, progress and totals into lines for a terminal or a log. Names held as CP932 bytes
 * pass through readable and then console_text, so control characters are looked for in the
 * finished UTF-8. A progress_display takes one update per source and then finish, which closes the
 * bar's line; it writes to a stream it neither opens nor closes. The summary is built as one
 * string from the counts in the code base, and printing it is left to the caller.
 */
#include "map/console.h"

#include <algorithm>

namespace vmap {

namespace {

// The length of the control character at text[at], 0 when there is none.
size_t control_at(const std::string& text, size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x20 || b == 0x7f) return 1;
    // C1 controls are two bytes in UTF-8: U+0085 is C2 85, giving 2. A byte 80-9F after another
    // lead belongs to an ordinary character and gives 0.
    if (b == 0xc2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}

}  // namespace

std::string console_text(const std::string& text) {
    bool any = false;
    // The whole text is searched before anything is written, since a control character at its end
    // decides whether a backslash at its start is doubled.
    for (size_t at = 0; at < text.size() && !any; ++at) any = control_at(text, at) > 0;
    if (!any) return text;
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        const size_t n = control_at(text, at);
        if (n == 0) {
            out += ch == '\\' ? "\\\\" : std::string(1, ch);
            continue;
        }
        if (ch == '\n') out += "\\n";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\r') out += "\\r";
        else
            for (size_t k = 0; k < n; ++k) {
                char hex[5];
                // Four characters and the closing zero fill hex: ESC gives \x1b, and U+0085 gives
                // \xc2\x85 in two rounds.
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[at + k]));
                out += hex;
            }
        at += n - 1;
    }
    return out;
}

progress_display::progress_display(FILE* out, size_t total, bool bar)
    : out_(out), total_(total), bar_(bar), start_(std::chrono::steady_clock::now()), last_(start_) {}

void progress_display::update(const program_data& record, size_t done, const cp932_converter& c) {
    const auto now = std::chrono::steady_clock::now();
    if (!bar_) {
        if (record.status == read_status::unreadable)
            std::fprintf(out_, "[%zu/%zu] skipped %s: %s\n", done, total_,
                         console_text(readable(c, record.source)).c_str(), console_text(record.error).c_str());
        else
            std::fprintf(out_, "[%zu/%zu] %s\n", done, total_, console_text(readable(c, record.source)).c_str());
        return;
    }
    // At most one redraw per 100 ms, but the first call and the one with done equal to total_ get
    // through, so the bar ends full.
    if (drawn_ && done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    // Unsigned subtraction: done must not exceed total_. With 50 of 200 done in 10 s, the rate is
    // 5/s and 150 / 5 leaves 0:30.
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    constexpr int width = 30;
    // 50 of 200 fills 30 * 50 / 200 = 7 places, rounded down; a total of 0 shows a full bar
    // instead of dividing by zero.
    const int filled = total_ ? static_cast<int>(width * done / total_) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    std::fprintf(out_, "\r\033[K[%s] %zu/%zu  %.1f/s  %d:%02d left", bar.c_str(), done, total_, rate,
                 static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    // The bar's line has no line feed, so a buffered stream could hold it back without this.
    std::fflush(out_);
    drawn_ = true;
}

void progress_display::finish() {
    // Moves later output off the bar's line; clearing drawn_ makes a second call write nothing.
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
    // The first ten are taken in the order of cb.missing, so the heading relies on that list being
    // sorted by need already.
    const size_t shown = std::min<size_t>(cb.missing.size(), 10);
    if (shown > 0) {
        out += "most needed missing members:\n";
        for (size_t i = 0; i < shown; ++i)
            out += "  " + console_text(readable(c, cb.missing[i].name)) + " (" + std::to_string(cb.missing[i].programs.size()) +
                   (cb.missing[i].programs.size() == 1 ? " program)\n" : " programs)\n");
    }
    out += "unresolved CALL targets: " + std::to_string(s.unresolved_calls) + "\n";
    out += "ambiguous CALL targets: " + std::to_string(s.ambiguous_calls) + "\n";
    out += "dynamic CALLs resolved: " + std::to_string(s.dynamic_resolved) +
           ", unresolved: " + std::to_string(s.dynamic_unresolved) + "\n";
    out += "CICS LINKs: " + std::to_string(s.cics_links) + ", XCTLs: " + std::to_string(s.cics_xctls) + "\n";
    out += "SQL tables: " + std::to_string(s.sql_tables) + ", files: " + std::to_string(s.files) + "\n";
    out += "site: " + console_text(site_dir) + "/index.html\njson: " + console_text(json_file) + "\n";
    return out;
}

}  // namespace vmap
