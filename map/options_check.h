// Checks of the command line that CLI11 does not make, all before anything
// is read or written: each message is what the map prints (after
// "vantrel-map: "), ending with status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace vmap {

// An option that takes a value must have one, and a value that starts with
// "-" is taken only as --opt=VALUE (or -oVALUE): "-o --json j.json" names no
// folder. "" or the message.
std::string check_option_values(const CLI::App& app, int argc, const char* const* argv);

constexpr int max_jobs = 4096;
// -j: a number from 1 to max_jobs; false for anything else.
bool parse_jobs(const std::string& text, int& jobs);

// --format: "fixed" or "free", the format of each source's first line;
// false for anything else.
bool parse_format(const std::string& text, bool& free_format);

// Every -C must be a folder that can be read. "" or the message.
std::string check_copy_dirs(const std::vector<std::string>& copy_dirs);

// An output file (option: "--json" or "--db", resolved) must not be a
// source of the run (named, or a file a walked folder would give) nor lie
// in a copy library. "" or the message.
std::string check_output_against_inputs(const std::string& option, const std::string& file,
                                        const std::string& resolved, const std::vector<std::string>& names,
                                        const std::vector<std::string>& patterns,
                                        const std::vector<std::string>& copy_dirs);

}  // namespace vmap
