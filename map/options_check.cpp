/*
 * Checks option values and paths from the command line. The check functions return "" or the
 * message for the first problem they meet; the parse functions return false and then leave their
 * output argument as it was. The path checks ask the file system, and an output file is compared
 * with the inputs by resolved path, so that two spellings of one path are seen as the same.
 */
#include "map/options_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "map/site_swap.h"
#include "map/walk.h"

namespace vmap {

namespace {

const CLI::Option* option_named(const CLI::App& app, const std::string& name, bool is_long) {
    for (const CLI::Option* o : app.get_options()) {
        const std::vector<std::string>& names = is_long ? o->get_lnames() : o->get_snames();
        for (const std::string& n : names)
            if (n == name) return o;
    }
    return nullptr;
}

// The added slash keeps /a/bc from counting as under /a/b, and a folder is not under itself. The
// root already ends in a slash; a second one would match no ordinary path.
bool under(const std::string& path, const std::string& folder) {
    const std::string with_slash = folder == "/" ? folder : folder + "/";
    return path.compare(0, with_slash.size(), with_slash) == 0;
}

}  // namespace

std::string check_option_values(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        // A plain word and a lone "-" are not options.
        if (arg.size() < 2 || arg[0] != '-') continue;
        const bool is_long = arg[1] == '-';
        if (is_long && arg.find('=') != std::string::npos) continue;  // --opt=VALUE
        if (!is_long && arg.size() > 2) continue;                       // -oVALUE
        const CLI::Option* o = option_named(app, is_long ? arg.substr(2) : arg.substr(1), is_long);
        // Unknown options and flags that can stand without a value are passed over here.
        if (o == nullptr || o->get_expected_min() == 0 || o->get_type_size_max() == 0) continue;
        // The bound is tested first, so argv is not read past its last argument. An empty argument
        // counts as a value, since its first character is the terminator.
        if (i + 1 >= argc || argv[i + 1][0] == '-') {
            const std::string long_name = o->get_lnames().empty() ? arg : "--" + o->get_lnames().front();
            return arg + ": a value is needed (a value that starts with '-' is written " + long_name + "=VALUE)";
        }
        ++i;
    }
    return "";
}

bool parse_jobs(const std::string& text, int& jobs) {
    // At most four digits reach stoi, so it can neither throw nor overflow. "0008" gives 8,
    // "00008" is refused for its length, and "0" and "9999" fall to the range test below.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(text);
    if (n < 1 || n > max_jobs) return false;
    jobs = n;
    return true;
}

bool parse_format(const std::string& text, bool& free_format) {
    if (text != "fixed" && text != "free") return false;
    free_format = text == "free";
    return true;
}

std::string check_copy_dirs(const std::vector<std::string>& copy_dirs) {
    for (const std::string& dir : copy_dirs) {
        // Opening the folder tests its kind and the right to read it in one step: with O_DIRECTORY
        // a plain file fails as well, and errno holds the reason for the message.
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return "-C " + dir + ": not a readable folder: " + std::strerror(errno);
        close(fd);
    }
    return "";
}

std::string check_output_against_inputs(const std::string& option, const std::string& file,
                                        const std::string& resolved, const std::vector<std::string>& names,
                                        const std::vector<std::string>& patterns,
                                        const std::vector<std::string>& copy_dirs) {
    const std::string file_name = std::filesystem::path(resolved).filename().string();
    for (const std::string& name : names) {
        const std::string r = resolve_path(name);
        struct stat st;
        // A name that stat cannot reach counts as no folder, so only its own path is compared.
        const bool folder = stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (r == resolved || (folder && under(resolved, r) && matches_any(file_name, patterns)))
            return option + " " + file + ": a source of the run";
    }
    for (const std::string& dir : copy_dirs)
        if (under(resolved, resolve_path(dir))) return option + " " + file + ": inside the copy library " + dir;
    return "";
}

}  // namespace vmap
