/*
 * Turns the arguments that begin with "-" into the global settings. parse_options passes them one
 * by one to apply_option and skips the rest; the first refusal ends the parse, leaving earlier
 * options applied. A repeated option overwrites the value set before.
 */
#include "driver/settings.h"

#include <cstdio>
#include <cstring>

#include "driver/texts.h"
#include "host/console.h"
#include "host/paths.h"

int debug_flag = 0;
int copy_stop_flag = 0;
int no_title_flag = 0;
int target = target_mf_cobol2;
int single_document = 0;
const char* copy_dir = "";
const char* out_spec = "";

void reset_settings() {
    debug_flag = copy_stop_flag = no_title_flag = 0;
    target = target_mf_cobol2;
    single_document = 0;
    copy_dir = out_spec = "";
}

namespace {

// Applies one option argument. Returns false when it asks for the usage text.
bool apply_option(const char* arg) {
    // For a lone "-", arg[1] is the terminator, so the default case refuses it and value is never
    // read.
    const char* value = arg + 2;
    switch (arg[1]) {
    case '!':
        copy_stop_flag = 1;
        return true;
    case '?':
    case 'V':
    case 'v':
        return false;
    case 'C':
    case 'c':
        copy_dir = value;
        if (ends_in_separator(value)) return true;
        std::fprintf(error_stream(), FORMAT_BAD_DIR_LETTER, arg[1]);
        std::fprintf(error_stream(), FORMAT_BAD_DIR_OPTION, arg);
        return false;
    case 'G':
    case 'g':
        no_title_flag = 1;
        return true;
    case 'M':
    case 'm':
        debug_flag = 1;
        return true;
    case 'O':
    case 'o':
        out_spec = value;
        // A value ending in a separator is a prefix for one document per source; otherwise it
        // names the one shared document.
        single_document = ends_in_separator(value) ? 0 : 1;
        return true;
    case 'T':
    case 't':
        // Only this letter decides: "-TI" and "-TIBM" are the same, while "-T" alone falls through
        // to the bad option message.
        if (arg[2] == 'I' || arg[2] == 'i') {
            target = target_ibm;
            return true;
        }
        if (arg[2] == 'H' || arg[2] == 'h') {
            target = target_hit;
            return true;
        }
        break;
    default:
        break;
    }
    std::fprintf(error_stream(), FORMAT_BAD_OPTION, arg);
    return false;
}

}  // namespace

int parse_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') continue;
        if (!apply_option(argv[i])) return -1;
    }
    return 0;
}
