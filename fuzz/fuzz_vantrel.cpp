// Coverage-guided fuzz target over the whole program, in process: the input
// is decoded into options, a source and a copy member, the files are written
// into a private directory and run_program runs on them exactly as the
// binary does. A fatal stop comes back here as fuzz_run_stopped (see
// fuzz_stop_run.cpp); its status must be one that the run can end with.
// Checked besides: the console begins with the banner and has one progress
// line per source begun; every document begins with its title line (unless
// -G) and ends each line with CR LF, also after a stop.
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
//   rest     source bytes, then optionally "@@MEMBER@@" and the member bytes,
//            then optionally "@@ARG@@" and one more argument (up to a NUL,
//            at most 300 bytes), given after the harness's own options. It
//            is used only when it begins with "-" and is no -O option, so
//            a fuzzed argument never names a file to write.
//
// The member is always stored as M.CPY; when the source's first " COPY "
// names a plain file name, it is also stored under that name for the run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/run.h"
#include "common/stops.h"
#include "common/texts.h"
#include "fuzz/fuzz_stop_run.h"

namespace {

constexpr char member_separator[] = "@@MEMBER@@";
constexpr char argument_separator[] = "@@ARG@@";
constexpr size_t argument_max = 300;
constexpr char copy_line[] = "       COPY M.\r\n";

char work_dir[256];
char source_path[320];
char member_path[320];
char named_member_path[320];
char doc_path[320];
char all_doc_path[320];
char second_doc_path[320];
char copy_option[320];
char out_option[320];
char all_option[320];
char all_member_doc_path[320];
char all_member_option[320];
char option_buffers[8][16];
char extra_argument[argument_max + 1];
FILE* null_stream;     // the program's standard error during a run
FILE* console_stream;  // its standard output, kept to check the progress lines
char console_buffer[1 << 16];
FILE* real_stderr;
bool trace;  // VANTREL_FUZZ_TRACE set: show each run's arguments and end

[[noreturn]] void finding(const char* what, int status) {
    std::fprintf(real_stderr, "fuzz_vantrel: %s (status %d)\n", what, status);
    std::fflush(real_stderr);
    std::abort();
}

void write_file(const char* path, const uint8_t* head, size_t head_size, const uint8_t* data,
                size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) finding("cannot write a fuzz input file", 0);
    if (head_size > 0) std::fwrite(head, 1, head_size, file);
    if (size > 0) std::fwrite(data, 1, size, file);
    if (std::fclose(file) != 0) finding("cannot write a fuzz input file", 0);
}

void remove_work_dir() {
    const char* files[] = {source_path,  member_path,     doc_path,
                           all_doc_path, second_doc_path, all_member_doc_path};
    for (const char* path : files)
        if (path[0] != 0) unlink(path);
    rmdir(work_dir);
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
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '$' || c == '#' || c == '@';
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

// A text document ends every line with CR LF: no LF may stand alone; and it
// begins with the title line unless -G. What a stopped run wrote is checked
// the same way.
void check_document(const char* path, bool titled, bool required) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        if (required) finding("a document is missing", 0);
        return;
    }
    static char buffer[1 << 16];
    bool first_block = true;
    char previous = 0;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (first_block && titled && (got < 7 || std::memcmp(buffer, "@TITLE=", 7) != 0))
            finding("the document does not begin with its title line", 0);
        first_block = false;
        for (size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n' && previous != '\r') finding("a line feed without CR in the document", 0);
            previous = buffer[i];
        }
    }
    std::fclose(file);
    if (first_block && titled) finding("the document does not begin with its title line", 0);
}

// The console must begin with the banner; returns its progress lines.
int count_progress_lines(long size) {
    if (size < 0 || static_cast<size_t>(size) >= sizeof console_buffer)
        finding("the console output overflowed its check buffer", 0);
    size_t length = static_cast<size_t>(size);
    size_t banner_length = sizeof TEXT_BANNER - 1;
    if (length < banner_length || std::memcmp(console_buffer, TEXT_BANNER, banner_length) != 0)
        finding("the console does not begin with the banner", 0);
    static const char progress_head[] = "\x8F\x88\x97\x9D\x92\x86\x81" "F";
    int count = 0;
    for (size_t at = 0; at < length;) {
        if (length - at >= sizeof progress_head - 1 &&
            std::memcmp(console_buffer + at, progress_head, sizeof progress_head - 1) == 0)
            ++count;
        const void* lf = std::memchr(console_buffer + at, '\n', length - at);
        if (lf == nullptr) break;
        at = static_cast<size_t>(static_cast<const char*>(lf) - console_buffer) + 1;
    }
    return count;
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
    std::snprintf(doc_path, sizeof doc_path, "%s/SRC.TXT", work_dir);
    std::snprintf(all_doc_path, sizeof all_doc_path, "%s/ALL.TXT", work_dir);
    std::snprintf(all_option, sizeof all_option, "-O%s", all_doc_path);
    std::snprintf(all_member_doc_path, sizeof all_member_doc_path, "%s/ALL.CPY", work_dir);
    std::snprintf(all_member_option, sizeof all_member_option, "-O%s", all_member_doc_path);
    std::snprintf(second_doc_path, sizeof second_doc_path, "%s/M.TXT", work_dir);
    null_stream = std::fopen("/dev/null", "w");
    console_stream = fmemopen(console_buffer, sizeof console_buffer, "w");
    if (null_stream == nullptr || console_stream == nullptr) {
        std::perror("console streams");
        std::exit(2);
    }
    real_stderr = stderr;
    trace = std::getenv("VANTREL_FUZZ_TRACE") != nullptr;
    std::atexit(remove_work_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t flags = size > 0 ? data[0] : 0;
    uint8_t flags2 = size > 1 ? data[1] : 0;
    size_t skip = size < 2 ? size : 2;
    data += skip;
    size -= skip;

    extra_argument[0] = 0;
    const uint8_t* argument = find_bytes(data, size, argument_separator, sizeof argument_separator - 1);
    if (argument != nullptr) {
        size_t at = static_cast<size_t>(argument - data) + sizeof argument_separator - 1;
        size_t length = 0;
        while (at + length < size && length < argument_max && data[at + length] != 0) ++length;
        std::memcpy(extra_argument, data + at, length);
        extra_argument[length] = 0;
        size = static_cast<size_t>(argument - data);
        bool usable = extra_argument[0] == '-' && extra_argument[1] != 'O' && extra_argument[1] != 'o';
        if (!usable) extra_argument[0] = 0;
    }
    bool has_extra = extra_argument[0] != 0;

    const uint8_t* source = data;
    size_t source_size = size;
    const uint8_t* member = nullptr;
    size_t member_size = 0;
    const uint8_t* cut = find_bytes(data, size, member_separator, sizeof member_separator - 1);
    if (cut != nullptr) {
        source_size = static_cast<size_t>(cut - data);
        member = cut + sizeof member_separator - 1;
        member_size = size - source_size - (sizeof member_separator - 1);
    }

    bool copy_line_first = (flags & 0x40) != 0;
    write_file(source_path, reinterpret_cast<const uint8_t*>(copy_line),
               copy_line_first ? sizeof copy_line - 1 : 0, source, source_size);
    write_file(member_path, nullptr, 0, member, member_size);

    named_member_path[0] = 0;
    char name[64];
    if (first_copy_name(source, source_size, name) > 0) {
        if (flags & 0x80) {
            flip_case(name);
            std::snprintf(named_member_path, sizeof named_member_path, "%s/%s.cpy", work_dir, name);
        } else {
            std::snprintf(named_member_path, sizeof named_member_path, "%s/%s", work_dir, name);
        }
        write_file(named_member_path, nullptr, 0, member, member_size);
    }

    char* argv[16];
    int argc = 0;
    int options = 0;
    auto add_option = [&](const char* text) {
        std::snprintf(option_buffers[options], sizeof option_buffers[options], "%s", text);
        argv[argc++] = option_buffers[options++];
    };
    add_option("vantrel");
    switch (flags & 3) {
    case 1: add_option("-TI"); break;
    case 2: add_option("-TH"); break;
    case 3: add_option("-ti"); break;
    default: break;
    }
    if (flags & 0x04) add_option("-M");
    if (flags & 0x08) add_option("-G");
    // The extra argument may set the flags too (its bytes after the second
    // are ignored for these options).
    char extra_option = has_extra ? extra_argument[1] : 0;
    bool copy_stop = (flags & 0x10) != 0 || extra_option == '!';
    if (copy_stop) add_option("-!");
    std::snprintf(copy_option, sizeof copy_option, "-C%s%c", work_dir, (flags2 & 1) ? '\\' : '/');
    argv[argc++] = copy_option;
    bool single = (flags2 & 4) != 0;
    bool single_as_member = (flags2 & 0x10) != 0;
    const char* single_path = single_as_member ? all_member_doc_path : all_doc_path;
    if (single) {
        argv[argc++] = single_as_member ? all_member_option : all_option;
    } else {
        std::snprintf(out_option, sizeof out_option, "-O%s%c", work_dir, (flags2 & 2) ? '\\' : '/');
        argv[argc++] = out_option;
    }
    if (has_extra) argv[argc++] = extra_argument;
    argv[argc++] = source_path;
    bool second_source = (flags & 0x20) != 0;
    bool source_twice = (flags2 & 0x08) != 0;
    if (second_source) argv[argc++] = source_twice ? source_path : member_path;
    argv[argc] = nullptr;

    unlink(doc_path);
    unlink(all_doc_path);
    unlink(second_doc_path);
    unlink(all_member_doc_path);

    // The program's standard output goes to a memory buffer and its standard
    // error to /dev/null; libFuzzer and the sanitizers keep writing to the
    // real standard error (they do not use these FILE variables).
    FILE* saved_stdout = stdout;
    FILE* saved_stderr = stderr;
    std::fseek(console_stream, 0, SEEK_SET);
    std::clearerr(console_stream);
    stdout = console_stream;
    stderr = null_stream;
    int status = 0;
    bool stopped = false;
    // Every run makes its own state, so nothing is carried from one input
    // to the next; a stopped run's state is released here.
    run_state* run = new_run_state();
    try {
        status = run_program(*run, argc, argv, true);
    } catch (const fuzz_run_stopped& stop) {
        stopped = true;
        status = stop.status;
    }
    delete_run_state(run);
    std::fflush(null_stream);
    std::fflush(console_stream);
    long console_size = std::ftell(console_stream);
    stdout = saved_stdout;
    stderr = saved_stderr;
    if (named_member_path[0] != 0) unlink(named_member_path);
    if (trace) {
        for (int i = 0; i < argc; ++i) std::fprintf(real_stderr, "%s ", argv[i]);
        std::fprintf(real_stderr, "| member %s | %s %d\n", named_member_path[0] ? named_member_path : "M.CPY",
                     stopped ? "stopped" : "returned", status);
    }

    int sources = second_source ? 2 : 1;
    int progress_lines = count_progress_lines(console_size);
    bool titled = (flags & 0x08) == 0 && extra_option != 'G' && extra_option != 'g';
    if (!stopped) {
        if (status != status_ok) finding("the run ended with a status other than 0", status);
        if (progress_lines != sources) finding("a source of a normal run has no progress line", status);
    } else if (status == status_usage) {
        // Only a fuzzed option can ask for the usage text, before any source.
        if (!has_extra) finding("the usage text without a bad option", status);
        if (progress_lines != 0) finding("the usage text after a source was begun", status);
        return 0;
    } else {
        switch (status) {
        case status_table_full:
            break;
        case status_copy_missing:
            if (!copy_stop) finding("a missing copy member stopped the run without -!", status);
            break;
        case status_write_failed:
        case status_open_failed:
            // Every file is in a private, writable directory, so neither a
            // document nor a source can fail here.
            finding("the run stopped on a failed open or write", status);
        default:
            finding("the run stopped with an undocumented status", status);
        }
        if (progress_lines < 1 || progress_lines > sources)
            finding("a stopped run shows a wrong number of progress lines", status);
    }
    // The first source's document is opened before anything can stop.
    check_document(single ? single_path : doc_path, titled, true);
    if (second_source && !single && !source_twice) check_document(second_doc_path, titled, !stopped);
    return 0;
}
