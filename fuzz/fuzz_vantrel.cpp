// Coverage-guided fuzz target over the whole program, in process: the input
// is decoded into options, a source and a copy member, the files are written
// into a private directory and run_program runs on them exactly as the
// binary does, with a console that writes into buffers. A fatal stop comes
// back here as run_stopped; its status must be one that the run can end
// with.
//
// Every input is run five times, and the runs must agree:
//   1. as given. Its console begins with the banner and has one progress
//      line per source begun; every document begins with its title line
//      (unless -G) and has CR before every LF, also after a stop; every
//      line of standard error has one of the program's message forms, and
//      the messages fit the exit status;
//   2. again, the same bytes (no state leaks from one run to the next); with
//      the settled copy library (byte 1 bit 7), against a fresh copy of it,
//      so the member memo must change nothing;
//   3. with -M switched: the plain documents are the -M ones less the texts
//      that begin with "?" (fuzz_relations.h);
//   4. with -G switched: only the title lines, and each source's parts-list
//      count by one, differ;
//   5. with the source's and the member's line ends switched between LF
//      and CR LF: the same bytes.
//
// Input layout:
//   byte 0   bits 0-1 dialect (0 none, 1 -TI, 2 -TH, 3 -ti)
//            bit 2 -M, bit 3 -G, bit 4 -!
//            bit 5 the member file is also given as a second source
//            bit 6 a line "       COPY M." is put before the source
//            bit 7 the member named by the source's first COPY is stored
//                  under a case-flipped name with ".cpy" (found only by the
//                  case-blind lookup)
//   byte 1   bit 0 -C prefix ends in "\" instead of "/"
//            bit 1 -O prefix ends in "\" instead of "/"
//            bit 2 one document for all sources (-O<dir>/ALL.TXT)
//            bit 3 the second source (bit 5) is the source itself again
//            bit 4 the one document is ALL.CPY, so "COPY ALL" finds it
//            bits 5-6 where the run ends: 0 as usual; 1 the document is
//                  /dev/full (status 3); 2 the -O folder does not exist
//                  (status 8); 3 a missing source is named last (status 8)
//            bit 7 the copy library is a settled folder of fixed members
//                  (see library_members), so the member memo is used
//   rest     source bytes, then optionally "@@MEMBER@@" and the member bytes,
//            then optionally "@@ARG@@" and one more argument (up to a NUL
//            or LF, at most 300 bytes), given after the harness's own
//            options. It is used only when it begins with "-" and is no -O
//            option, so a fuzzed argument never names a file to write.
//
// The member is always stored as M.CPY; when the source's first " COPY "
// names a plain file name, it is also stored under that name for the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/run.h"
#include "common/stops.h"
#include "common/texts.h"
#include "fuzz/fuzz_relations.h"
#include "report/texts.h"

namespace {

constexpr char member_separator[] = "@@MEMBER@@";
constexpr char argument_separator[] = "@@ARG@@";
constexpr size_t argument_max = 300;
constexpr char copy_line[] = "       COPY M.\r\n";
constexpr size_t input_max = 1 << 20;

// The settled copy library and its fresh twin: same members, names that
// differ in their last letter only (the stderr comparison relies on it).
struct library_member {
    const char* name;
    const char* bytes;
};
const library_member library_members[] = {
    {"M.CPY", "000100*  \x83\x89\x83\x43\x83\x75\x83\x89\x83\x8A\x95\x94\x95\x69\x82\xCC\x91\xE8\x96\xBC\r\n"
              "000200 01  LIB-REC PIC X.\r\n"},
    {"TOKUI.CPY", "000100*****************************************\r\n"
                  "000200*  \x93\xBE\x88\xD3\x90\xE6\x83\x7D\x83\x58\x83\x5E\x81\x40\x83\x8C\x83\x52\x81\x5B"
                  "\x83\x68\x92\xE8\x8B\x60\r\n"
                  "000300*****************************************\r\n"
                  "000400 01  TOKUI-REC.\r\n"},
    {"LOWER.cpy", "000100* \x8F\xAC\x95\xB6\x8E\x9A\x82\xCC\x95\x94\x95\x69\r\n"},
    {"lowname.CBL", "000100*  lowname title\r\n"},
    {"BARE", "000100*  \x8A\x67\x92\xA3\x8E\x71\x82\xC8\x82\xB5\r\n"},
    {"LF.CPY", "000100*\n000200*  \x89\xFC\x8D\x73\x82\xBE\x82\xAF\x82\xCC\x95\x94\x95\x69\n"},
    {"NOTITLE.CPY", "000100 01  NO-TITLE PIC X.\r\n"},
    {"EMPTY.CPY", ""},
    {"BIN.CPY", "\x81\r\n*\x1a" "000100*  after the end\r\n"},
};
constexpr char library_dir_member[] = "DIR.CPY";  // a folder: refused as a member
constexpr char settled_library[] = "LIB1";
constexpr char fresh_library[] = "LIB2";

char work_dir[256];
char source_path[320];
char member_path[320];
char missing_source_path[320];
char named_member_path[320];
char doc_path[320];
char all_doc_path[320];
char second_doc_path[320];
char all_member_doc_path[320];
char settled_library_path[320];
char fresh_library_path[320];
char option_buffers[16][360];
char extra_argument[argument_max + 1];
char title_lines[2][360];
bool trace;  // VANTREL_FUZZ_TRACE set: show each run's arguments and end

// The decoded input.
struct fuzz_input {
    uint8_t flags;
    uint8_t flags2;
    const uint8_t* source;
    size_t source_size;
    const uint8_t* member;
    size_t member_size;
    bool has_extra;
    char extra_option;  // the letter after "-" of the extra argument
};

enum end_mode { end_normal, end_full_device, end_missing_folder, end_missing_source };

end_mode end_of(const fuzz_input& in) { return static_cast<end_mode>((in.flags2 >> 5) & 3); }

// What the variant runs change.
struct run_switches {
    bool flip_debug;
    bool flip_title;
    bool fresh_library;
};

// What a run showed: status, console, standard error and the documents.
constexpr int document_kinds = 4;
struct captured_file {
    bool exists;
    size_t size;
    char bytes[1 << 22];
};
struct run_output {
    bool stopped;
    int status;
    size_t console_size;
    char console[1 << 16];
    bool errors_complete;
    size_t errors_size;
    char errors[1 << 20];
    captured_file documents[document_kinds];
    bool debug;
    bool titled;
};
run_output first_run;
run_output other_run;
const char* document_paths[document_kinds] = {doc_path, second_doc_path, all_doc_path, all_member_doc_path};

[[noreturn]] void finding(const char* what, int status) {
    std::fprintf(stderr, "fuzz_vantrel: %s (status %d)\n", what, status);
    std::fflush(stderr);
    std::abort();
}

void write_file(const char* path, const uint8_t* head, size_t head_size, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) finding("cannot write a fuzz input file", 0);
    if (head_size > 0) std::fwrite(head, 1, head_size, file);
    if (size > 0) std::fwrite(data, 1, size, file);
    if (std::fclose(file) != 0) finding("cannot write a fuzz input file", 0);
}

void remove_library(const char* dir) {
    char path[400];
    for (const library_member& m : library_members) {
        std::snprintf(path, sizeof path, "%s/%s", dir, m.name);
        unlink(path);
    }
    std::snprintf(path, sizeof path, "%s/%s", dir, library_dir_member);
    rmdir(path);
    rmdir(dir);
}

void remove_work_dir() {
    const char* files[] = {source_path,  member_path,     doc_path,
                           all_doc_path, second_doc_path, all_member_doc_path};
    for (const char* path : files)
        if (path[0] != 0) unlink(path);
    remove_library(settled_library_path);
    remove_library(fresh_library_path);
    rmdir(work_dir);
}

void make_library(const char* dir) {
    if (mkdir(dir, 0700) != 0) finding("cannot make the copy library", 0);
    char path[400];
    for (const library_member& m : library_members) {
        std::snprintf(path, sizeof path, "%s/%s", dir, m.name);
        write_file(path, nullptr, 0, reinterpret_cast<const uint8_t*>(m.bytes), std::strlen(m.bytes));
    }
    std::snprintf(path, sizeof path, "%s/%s", dir, library_dir_member);
    if (mkdir(path, 0700) != 0) finding("cannot make the copy library", 0);
}

// The program keeps what it learns about a member only from files and
// folders unchanged for two seconds: wait until the settled library is.
void wait_until_settled(const char* dir) {
    struct stat st;
    if (stat(dir, &st) != 0) finding("cannot stat the copy library", 0);
    time_t ready = (st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec) + 3;
    while (time(nullptr) < ready) usleep(100 * 1000);
}

const uint8_t* find_bytes(const uint8_t* data, size_t size, const char* what, size_t what_size) {
    if (size < what_size) return nullptr;
    for (size_t i = 0; i + what_size <= size; ++i)
        if (std::memcmp(data + i, what, what_size) == 0) return data + i;
    return nullptr;
}

// The member name of the first " COPY " in the source, as the scan takes
// it (blanks and full stops skipped, up to a blank or line end, one final
// full stop and the quotes dropped), when it is a plain file name without
// a full stop. Writes it into name (64 bytes) and returns its length, or 0.
size_t first_copy_name(const uint8_t* data, size_t size, char* name) {
    const uint8_t* hit = find_bytes(data, size, " COPY ", 6);
    if (hit == nullptr) return 0;
    size_t i = static_cast<size_t>(hit - data) + 6;
    while (i < size && (data[i] == ' ' || data[i] == '.')) ++i;
    size_t length = 0;
    for (; i < size && data[i] != ' ' && data[i] != '\r' && data[i] != '\n'; ++i) {
        if (data[i] == '"' || data[i] == '\'') continue;
        if (length == 63) return 0;
        name[length++] = static_cast<char>(data[i]);
    }
    if (length > 0 && name[length - 1] == '.') --length;
    if (length == 0 || length > 40) return 0;
    for (size_t k = 0; k < length; ++k) {
        unsigned char c = static_cast<unsigned char>(name[k]);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '$' || c == '#' || c == '@';
        if (!plain) return 0;
    }
    name[length] = 0;
    return length;
}

void flip_case(char* name) {
    for (; *name != 0; ++name) {
        if (*name >= 'a' && *name <= 'z')
            *name = static_cast<char>(*name - 'a' + 'A');
        else if (*name >= 'A' && *name <= 'Z')
            *name = static_cast<char>(*name - 'A' + 'a');
    }
}

// The same text with every LF's line end switched: a CR alone before it
// is dropped, a bare LF gets one. LFs after two or more CRs keep them (the
// reader drops only one, so the line would change). The reader sees the
// same lines either way.
size_t switch_line_ends(const uint8_t* data, size_t size, uint8_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            bool one_cr = i >= 1 && data[i - 1] == '\r' && !(i >= 2 && data[i - 2] == '\r');
            bool no_cr = i == 0 || data[i - 1] != '\r';
            if (one_cr)
                --n;
            else if (no_cr)
                out[n++] = '\r';
        }
        out[n++] = data[i];
    }
    return n;
}

uint8_t switched_source[2 * input_max];
uint8_t switched_member[2 * input_max];

void write_inputs(const fuzz_input& in, bool switched) {
    const uint8_t* source = in.source;
    size_t source_size = in.source_size;
    const uint8_t* member = in.member;
    size_t member_size = in.member_size;
    bool copy_line_first = (in.flags & 0x40) != 0;
    const uint8_t* head = reinterpret_cast<const uint8_t*>(copy_line);
    size_t head_size = copy_line_first ? sizeof copy_line - 1 : 0;
    if (switched) {
        // The copy line goes through the switch with the source, so that a
        // CR the source begins with is seen after the copy line's LF.
        static uint8_t joined[input_max + sizeof copy_line];
        std::memcpy(joined, head, head_size);
        std::memcpy(joined + head_size, source, source_size);
        source_size = switch_line_ends(joined, head_size + source_size, switched_source);
        source = switched_source;
        head_size = 0;
        member_size = switch_line_ends(member, member_size, switched_member);
        member = switched_member;
    }
    write_file(source_path, head, head_size, source, source_size);
    write_file(member_path, nullptr, 0, member, member_size);
    if (named_member_path[0] != 0) write_file(named_member_path, nullptr, 0, member, member_size);
}

void capture_file(const char* path, captured_file& file) {
    file.exists = false;
    file.size = 0;
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return;
    file.exists = true;
    file.size = std::fread(file.bytes, 1, sizeof file.bytes, stream);
    if (file.size == sizeof file.bytes) finding("a document outgrew its check buffer", 0);
    std::fclose(stream);
}

// The arguments of a run: the input's options with the switches applied.
int make_arguments(const fuzz_input& in, const run_switches& sw, char** argv, bool* debug, bool* titled) {
    int argc = 0;
    int options = 0;
    auto add = [&](const char* format, const char* a, char b) {
        std::snprintf(option_buffers[options], sizeof option_buffers[options], format, a, b);
        argv[argc++] = option_buffers[options++];
    };
    add("%s", "vantrel", 0);
    switch (in.flags & 3) {
    case 1: add("%s", "-TI", 0); break;
    case 2: add("%s", "-TH", 0); break;
    case 3: add("%s", "-ti", 0); break;
    default: break;
    }
    // The extra argument may set the flags too (its bytes after the second
    // are ignored for these options); a run switch never takes it away.
    bool extra_debug = in.extra_option == 'M' || in.extra_option == 'm';
    bool extra_untitled = in.extra_option == 'G' || in.extra_option == 'g';
    *debug = ((in.flags & 0x04) != 0) != sw.flip_debug || extra_debug;
    *titled = ((in.flags & 0x08) == 0) != sw.flip_title && !extra_untitled;
    if (*debug) add("%s", "-M", 0);
    if (!*titled) add("%s", "-G", 0);
    if ((in.flags & 0x10) != 0) add("%s", "-!", 0);
    char separator = (in.flags2 & 1) ? '\\' : '/';
    if (in.flags2 & 0x80)
        add("-C%s%c", sw.fresh_library ? fresh_library_path : settled_library_path, separator);
    else
        add("-C%s%c", work_dir, separator);
    bool single = (in.flags2 & 4) != 0;
    const char* single_path = (in.flags2 & 0x10) != 0 ? all_member_doc_path : all_doc_path;
    char out_separator = (in.flags2 & 2) ? '\\' : '/';
    switch (end_of(in)) {
    case end_full_device: add("%s", "-O/dev/full", 0); break;
    case end_missing_folder:
        if (single)
            add("-O%s/NODIR/ALL.TXT", work_dir, 0);
        else
            add("-O%s/NODIR%c", work_dir, out_separator);
        break;
    default:
        if (single)
            add("-O%s", single_path, 0);
        else
            add("-O%s%c", work_dir, out_separator);
        break;
    }
    if (in.has_extra) argv[argc++] = extra_argument;
    argv[argc++] = source_path;
    if (in.flags & 0x20) argv[argc++] = (in.flags2 & 0x08) ? source_path : member_path;
    if (end_of(in) == end_missing_source) argv[argc++] = missing_source_path;
    argv[argc] = nullptr;
    return argc;
}

// One run of the program in process. Its standard output and standard
// error go to memory buffers; libFuzzer and the sanitizers keep writing to
// the real standard error (they do not use these FILE variables).
void run_once(const fuzz_input& in, const run_switches& sw, run_output& out) {
    char* argv[16];
    int argc = make_arguments(in, sw, argv, &out.debug, &out.titled);
    for (const char* path : document_paths) unlink(path);
    if (sw.fresh_library) utimensat(AT_FDCWD, fresh_library_path, nullptr, 0);  // never settled

    FILE* console = fmemopen(out.console, sizeof out.console, "w");
    FILE* errors = fmemopen(out.errors, sizeof out.errors, "w");
    if (console == nullptr || errors == nullptr) finding("cannot open the console buffers", 0);
    out.stopped = false;
    out.status = 0;
    // Every run makes its own state, so nothing is carried from one run to
    // the next; the state of a stopped run is released here with what it
    // left open.
    run_state* run = new_run_state();
    if (run == nullptr) finding("cannot make the run state", 0);
    run->console = console_sink{console, errors};
    try {
        out.status = run_program(*run, argc, argv, true);
    } catch (const run_stopped& stop) {
        out.stopped = true;
        out.status = stop.status;
    }
    delete_run_state(run);
    std::fflush(console);
    std::fflush(errors);
    long console_size = std::ftell(console);
    long errors_size = std::ftell(errors);
    std::fclose(console);
    std::fclose(errors);
    if (console_size < 0 || static_cast<size_t>(console_size) >= sizeof out.console - 1)
        finding("the console output overflowed its check buffer", 0);
    out.console_size = static_cast<size_t>(console_size);
    out.errors_complete = errors_size >= 0 && static_cast<size_t>(errors_size) < sizeof out.errors - 1;
    out.errors_size = out.errors_complete ? static_cast<size_t>(errors_size) : 0;
    for (int k = 0; k < document_kinds; ++k) capture_file(document_paths[k], out.documents[k]);
    if (trace) {
        for (int i = 0; i < argc; ++i) std::fprintf(stderr, "%s ", argv[i]);
        std::fprintf(stderr, "| member %s | %s %d\n", named_member_path[0] ? named_member_path : "M.CPY",
                     out.stopped ? "stopped" : "returned", out.status);
    }
}

byte_view view(const captured_file& f) { return {f.bytes, f.size}; }
byte_view console_of(const run_output& r) { return {r.console, r.console_size}; }
byte_view errors_of(const run_output& r) { return {r.errors, r.errors_size}; }

// A text document has CR before every LF; and it begins with the title
// line unless -G. What a stopped run wrote is checked the same way.
void check_document(const captured_file& file, bool titled, bool required) {
    if (!file.exists) {
        if (required) finding("a document is missing", 0);
        return;
    }
    if (titled && (file.size < 7 || std::memcmp(file.bytes, "@TITLE=", 7) != 0))
        finding("the document does not begin with its title line", 0);
    for (size_t i = 0; i < file.size; ++i)
        if (file.bytes[i] == '\n' && (i == 0 || file.bytes[i - 1] != '\r'))
            finding("a line feed without CR in the document", 0);
}

// The console must begin with the banner; returns its progress lines.
int count_progress_lines(const run_output& r) {
    size_t length = r.console_size;
    size_t banner_length = sizeof TEXT_BANNER - 1;
    if (length < banner_length || std::memcmp(r.console, TEXT_BANNER, banner_length) != 0)
        finding("the console does not begin with the banner", 0);
    static const char progress_head[] = "\x8F\x88\x97\x9D\x92\x86\x81" "F";
    int count = 0;
    for (size_t at = 0; at < length;) {
        if (length - at >= sizeof progress_head - 1 &&
            std::memcmp(r.console + at, progress_head, sizeof progress_head - 1) == 0)
            ++count;
        const void* lf = std::memchr(r.console + at, '\n', length - at);
        if (lf == nullptr) break;
        at = static_cast<size_t>(static_cast<const char*>(lf) - r.console) + 1;
    }
    return count;
}

// The sources whose report was written to its end: the console's lines
// of the unused-section count.
int finished_sources(const run_output& r) {
    static const char label[] = TEXT_UNUSED_LABEL " (";
    int count = 0;
    for (size_t at = 0; at < r.console_size;) {
        if (r.console_size - at >= sizeof label - 1 && std::memcmp(r.console + at, label, sizeof label - 1) == 0)
            ++count;
        const void* lf = std::memchr(r.console + at, '\n', r.console_size - at);
        if (lf == nullptr) break;
        at = static_cast<size_t>(static_cast<const char*>(lf) - r.console) + 1;
    }
    return count;
}

// Whether the document of kind k has its chapters: the source that wrote
// it last was finished (SRC.TXT is written again when the source is named
// twice; M.TXT and the one -O document of two sources end with the second).
bool is_finished(const fuzz_input& in, int k, int finished) {
    bool second = (in.flags & 0x20) != 0;
    int writer = k == 1 || (second && (k >= 2 || (in.flags2 & 0x08) != 0)) ? 1 : 0;
    return finished > writer;
}

int source_count(const fuzz_input& in) { return ((in.flags & 0x20) ? 2 : 1) + (end_of(in) == end_missing_source); }

// The checks of a single run against what its input must give. Returns
// false when the run ended in the usage text (nothing more to compare).
bool check_run(const fuzz_input& in, const run_output& r) {
    int status = r.status;
    int sources = source_count(in);
    int progress_lines = count_progress_lines(r);
    error_kinds kinds{};
    if (r.errors_complete) {
        const char* broken = check_error_lines(errors_of(r), &kinds);
        if (broken != nullptr) finding(broken, status);
        if ((kinds.table_full > 0) != (status == status_table_full))
            finding("the table stop message and status 255 do not go together", status);
        if ((kinds.document_write > 0) != (status == status_write_failed))
            finding("the write failure message and status 3 do not go together", status);
        if (kinds.source_open > 0 && status != status_open_failed)
            finding("a source open failure without status 8", status);
        if ((kinds.bad_option > 0) && status != status_usage) finding("a bad option without status 1", status);
    }
    if (!r.stopped) {
        if (status != status_ok) finding("the run ended with a status other than 0", status);
        if (progress_lines != sources) finding("a source of a normal run has no progress line", status);
        if (end_of(in) != end_normal) finding("a run that had to fail ended normally", status);
    } else if (status == status_usage) {
        // Only a fuzzed option can ask for the usage text, before any source.
        if (!in.has_extra) finding("the usage text without a bad option", status);
        if (progress_lines != 0) finding("the usage text after a source was begun", status);
        return false;
    } else {
        bool copy_stop = (in.flags & 0x10) != 0 || in.extra_option == '!';
        switch (status) {
        case status_table_full: break;
        case status_copy_missing:
            if (!copy_stop) finding("a missing copy member stopped the run without -!", status);
            if (r.errors_complete && kinds.member_open == 0) finding("status 4 without its message", status);
            break;
        case status_write_failed:
            if (end_of(in) != end_full_device) finding("a document write failed in a writable folder", status);
            break;
        case status_open_failed:
            if (end_of(in) == end_missing_folder) {
                if (progress_lines != 0) finding("a document that cannot be opened after a progress line", status);
                return true;
            }
            if (end_of(in) != end_missing_source) finding("a source or document open failed unasked", status);
            if (r.errors_complete && kinds.source_open != 1) finding("status 8 without the source message", status);
            if (progress_lines != sources - 1) finding("the missing source stopped the run early", status);
            break;
        default: finding("the run stopped with an undocumented status", status);
        }
        if (status != status_open_failed && (progress_lines < 1 || progress_lines > sources))
            finding("a stopped run shows a wrong number of progress lines", status);
    }
    if (end_of(in) == end_full_device || end_of(in) == end_missing_folder) return true;
    bool single = (in.flags2 & 4) != 0;
    bool second_source = (in.flags & 0x20) != 0;
    bool source_twice = (in.flags2 & 0x08) != 0;
    // The first source's document is opened before anything can stop.
    check_document(r.documents[single ? ((in.flags2 & 0x10) ? 3 : 2) : 0], r.titled, true);
    if (second_source && !single && !source_twice) check_document(r.documents[1], r.titled, !r.stopped);
    return true;
}

// The same outputs; what (a run again, switched line ends) names the run.
void check_same_run(const char* what, const run_output& a, const run_output& b, bool other_library) {
    char message[128];
    auto differs = [&](const char* part) {
        std::snprintf(message, sizeof message, "%s: another %s", what, part);
        finding(message, b.status);
    };
    if (a.stopped != b.stopped || a.status != b.status) differs("status");
    if (!std::equal(a.console, a.console + a.console_size, b.console, b.console + b.console_size))
        differs("console");
    if (a.errors_complete && b.errors_complete) {
        bool same = other_library ? equal_but_for(errors_of(a), errors_of(b), "/LIB", '1', '2')
                                  : equal_but_for(errors_of(a), errors_of(b), "", 0, 0);
        if (!same) differs("standard error");
    }
    for (int k = 0; k < document_kinds; ++k) {
        const captured_file& x = a.documents[k];
        const captured_file& y = b.documents[k];
        if (x.exists != y.exists || !std::equal(x.bytes, x.bytes + x.size, y.bytes, y.bytes + y.size))
            differs("document");
    }
}

void check_debug_switch(const fuzz_input& in, const run_output& a, const run_output& b) {
    const run_output& with = a.debug ? a : b;
    const run_output& without = a.debug ? b : a;
    if (a.stopped != b.stopped || a.status != b.status) finding("-M: another status", b.status);
    if (a.errors_complete && b.errors_complete && !equal_but_for(errors_of(a), errors_of(b), "", 0, 0))
        finding("-M: another standard error", b.status);
    int parts_growth, unused_growth;
    if (const char* broken = check_debug_console(console_of(with), console_of(without), &parts_growth, &unused_growth))
        finding(broken, b.status);
    // One document per source (the one -O document of two sources is not
    // split here). A document has its chapters when its source was finished.
    bool two_in_one = (in.flags2 & 4) != 0 && (in.flags & 0x20) != 0;
    int finished = finished_sources(without);
    bool completed = !a.stopped;
    int dropped_before = 0, dropped_after = 0;
    for (int k = 0; k < document_kinds; ++k) {
        const captured_file& x = with.documents[k];
        const captured_file& y = without.documents[k];
        if (x.exists != y.exists) finding("-M: a document is made in one run only", b.status);
        if (!x.exists || two_in_one) continue;
        int before, after;
        if (const char* broken = check_debug_document(view(x), view(y), is_finished(in, k, finished), &before, &after))
            finding(broken, b.status);
        dropped_before += before;
        dropped_after += after;
    }
    // One source, one document: the counts grow by exactly the lines held back.
    if (source_count(in) == 1 && completed && (parts_growth != dropped_before || unused_growth != dropped_after))
        finding("-M: the console counts do not match the debug lines", b.status);
}

void check_title_switch(const fuzz_input&, const run_output& a, const run_output& b) {
    const run_output& titled = a.titled ? a : b;
    const run_output& untitled = a.titled ? b : a;
    if (a.stopped != b.stopped || a.status != b.status) finding("-G: another status", b.status);
    if (a.errors_complete && b.errors_complete && !equal_but_for(errors_of(a), errors_of(b), "", 0, 0))
        finding("-G: another standard error", b.status);
    if (const char* broken = check_title_console(console_of(titled), console_of(untitled)))
        finding(broken, b.status);
    const char* titles[2] = {title_lines[0], title_lines[1]};
    for (int k = 0; k < document_kinds; ++k) {
        const captured_file& x = titled.documents[k];
        const captured_file& y = untitled.documents[k];
        if (x.exists != y.exists) finding("-G: a document is made in one run only", b.status);
        if (!x.exists) continue;
        if (const char* broken = check_title_document(view(x), view(y), titles, 2)) finding(broken, b.status);
    }
}

// The rules of fuzz_relations.h's check_document_rules on every finished
// document, with the console's counts when the run wrote one document.
void check_rules(const fuzz_input& in, const run_output& r) {
    int counts[3];
    const bool one_set = console_counts(console_of(r), counts);
    int documents = 0;
    for (int k = 0; k < document_kinds; ++k) documents += r.documents[k].exists ? 1 : 0;
    const int finished = finished_sources(r);
    for (int k = 0; k < document_kinds; ++k) {
        if (!r.documents[k].exists || !is_finished(in, k, finished)) continue;
        if (const char* broken = check_document_rules(view(r.documents[k]), one_set && documents == 1 ? counts : nullptr))
            finding(broken, r.status);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp == nullptr || tmp[0] == 0 || std::strlen(tmp) > 200) tmp = "/tmp";
    std::snprintf(work_dir, sizeof work_dir, "%s/vantrel-fuzz-XXXXXX", tmp);
    if (mkdtemp(work_dir) == nullptr) {
        std::perror(work_dir);
        std::exit(2);
    }
    std::snprintf(source_path, sizeof source_path, "%s/SRC.CBL", work_dir);
    std::snprintf(member_path, sizeof member_path, "%s/M.CPY", work_dir);
    std::snprintf(missing_source_path, sizeof missing_source_path, "%s/MISSING.CBL", work_dir);
    std::snprintf(doc_path, sizeof doc_path, "%s/SRC.TXT", work_dir);
    std::snprintf(all_doc_path, sizeof all_doc_path, "%s/ALL.TXT", work_dir);
    std::snprintf(all_member_doc_path, sizeof all_member_doc_path, "%s/ALL.CPY", work_dir);
    std::snprintf(second_doc_path, sizeof second_doc_path, "%s/M.TXT", work_dir);
    std::snprintf(settled_library_path, sizeof settled_library_path, "%s/%s", work_dir, settled_library);
    std::snprintf(fresh_library_path, sizeof fresh_library_path, "%s/%s", work_dir, fresh_library);
    std::snprintf(title_lines[0], sizeof title_lines[0], "@TITLE=%s", source_path);
    std::snprintf(title_lines[1], sizeof title_lines[1], "@TITLE=%s", member_path);
    trace = std::getenv("VANTREL_FUZZ_TRACE") != nullptr;
    std::atexit(remove_work_dir);
    make_library(settled_library_path);
    make_library(fresh_library_path);
    wait_until_settled(settled_library_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > input_max) return 0;
    fuzz_input in{};
    in.flags = size > 0 ? data[0] : 0;
    in.flags2 = size > 1 ? data[1] : 0;
    size_t skip = size < 2 ? size : 2;
    data += skip;
    size -= skip;

    extra_argument[0] = 0;
    const uint8_t* argument = find_bytes(data, size, argument_separator, sizeof argument_separator - 1);
    if (argument != nullptr) {
        size_t at = static_cast<size_t>(argument - data) + sizeof argument_separator - 1;
        size_t length = 0;
        // Up to a NUL or LF: a message that shows the argument stays one line.
        while (at + length < size && length < argument_max && data[at + length] != 0 && data[at + length] != '\n')
            ++length;
        std::memcpy(extra_argument, data + at, length);
        extra_argument[length] = 0;
        size = static_cast<size_t>(argument - data);
        bool usable = extra_argument[0] == '-' && extra_argument[1] != 'O' && extra_argument[1] != 'o';
        if (!usable) extra_argument[0] = 0;
    }
    in.has_extra = extra_argument[0] != 0;
    in.extra_option = in.has_extra ? extra_argument[1] : 0;

    in.source = data;
    in.source_size = size;
    const uint8_t* cut = find_bytes(data, size, member_separator, sizeof member_separator - 1);
    if (cut != nullptr) {
        in.source_size = static_cast<size_t>(cut - data);
        in.member = cut + sizeof member_separator - 1;
        in.member_size = size - in.source_size - (sizeof member_separator - 1);
    }

    named_member_path[0] = 0;
    char name[64];
    if (first_copy_name(in.source, in.source_size, name) > 0) {
        if (in.flags & 0x80) {
            flip_case(name);
            std::snprintf(named_member_path, sizeof named_member_path, "%s/%s.cpy", work_dir, name);
        } else {
            std::snprintf(named_member_path, sizeof named_member_path, "%s/%s", work_dir, name);
        }
    }
    write_inputs(in, false);

    run_once(in, run_switches{false, false, false}, first_run);
    if (check_run(in, first_run)) {
        int finished = finished_sources(first_run);
        for (int k = 0; k < document_kinds; ++k) {
            if (!first_run.documents[k].exists || !is_finished(in, k, finished)) continue;
            if (const char* broken = check_chapters(view(first_run.documents[k]))) finding(broken, first_run.status);
        }
        check_rules(in, first_run);
        bool library = (in.flags2 & 0x80) != 0;
        run_once(in, run_switches{false, false, library}, other_run);
        check_same_run(library ? "the run again with a fresh library" : "the run again", first_run, other_run,
                       library);

        // A document that cannot be written fails where its buffer is
        // handed on, which depends on what was written before.
        if (end_of(in) != end_full_device) {
            bool debug_from_argument = in.extra_option == 'M' || in.extra_option == 'm';
            if (!debug_from_argument) {
                run_once(in, run_switches{true, false, false}, other_run);
                check_run(in, other_run);
                check_rules(in, other_run);
                check_debug_switch(in, first_run, other_run);
            }
            bool untitled_from_argument = in.extra_option == 'G' || in.extra_option == 'g';
            if (!untitled_from_argument) {
                run_once(in, run_switches{false, true, false}, other_run);
                check_run(in, other_run);
                check_title_switch(in, first_run, other_run);
            }
        }

        write_inputs(in, true);
        run_once(in, run_switches{false, false, false}, other_run);
        check_same_run("line ends switched", first_run, other_run, false);
    }
    if (named_member_path[0] != 0) unlink(named_member_path);
    return 0;
}
