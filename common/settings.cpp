/*
 * Reads the command line's options into the settings, reporting bad ones on the console. Arguments
 * are applied from left to right, so a repeated option overrides the earlier one, and the first
 * refused argument ends the parsing with those before it already applied.
 */
#include "common/settings.h"

#include <cstring>

#include "common/texts.h"
#include "host/console.h"
#include "host/paths.h"

namespace {

// Applies one option argument. Returns false when it asks for the usage text.
bool apply_option(settings& s, const console_sink& console, const char* arg) {
    const char* value = arg + 2;
    switch (arg[1]) {
    case '!':
        s.copy_stop_flag = true;
        return true;
    case '?':
    case 'V':
    case 'v':
        return false;
    case 'C':
    case 'c':
        s.copy_dirs[0] = value;
        if (ends_in_separator(value)) return true;
        console_error(console, FORMAT_BAD_DIR_LETTER, arg[1]);
        console_error(console, FORMAT_BAD_DIR_OPTION, arg);
        return false;
    case 'G':
    case 'g':
        s.no_title_flag = true;
        return true;
    case 'M':
    case 'm':
        s.debug_flag = true;
        return true;
    case 'O':
    case 'o':
        s.out_spec = value;
        // "-Oout/" names a folder, "-Oout" one shared document.
        s.single_document = !ends_in_separator(value);
        return true;
    case 'T':
    case 't':
        if (arg[2] == 'I' || arg[2] == 'i') {
            s.target = target_ibm;
            return true;
        }
        if (arg[2] == 'H' || arg[2] == 'h') {
            s.target = target_hit;
            return true;
        }
        // "-T" without a known letter after it is reported like an unknown option.
        break;
    default:
        break;
    }
    console_error(console, FORMAT_BAD_OPTION, arg);
    return false;
}

}  // namespace

int parse_options(settings& s, const console_sink& console, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Arguments without a leading "-" are passed over here, not refused.
        if (argv[i][0] != '-') continue;
        if (!apply_option(s, console, argv[i])) return -1;
    }
    return 0;
}
