#pragma once

#include <span>
#include <string>
#include <string_view>

// The options that every program of the suite answers alike, before anything
// else runs: --help (-h) prints how to use it, --version (-V) its version.
namespace tavrion::text {

enum class StandardOption {
    none,     // neither was asked for: the program runs
    help,     // print the usage text and end with status 0
    version,  // print version_text() and end with status 0
};

// The first of the standard options among `arguments` (without the program's
// name), up to a "--" that ends the options.
StandardOption standard_option(std::span<const std::string> arguments);

// What --version prints, as GNU tools do: "tavrion_scan (Tavrion) 1.0.0",
// then a line break.
std::string version_text(std::string_view program);

// The one line standard error shows when standard output cannot be written,
// `error` being the system's error number: "tavrion_scan: impossibile
// scrivere sullo standard output: No space left on device".
std::string output_error_line(std::string_view program, int error);

// Writes the answer to a standard option on standard output and closes it;
// the exit status: 0, or 2 with output_error_line() on standard error when
// the text could not be written whole (a full disk, say).
int print_standard_answer(std::string_view program, std::string_view text);

}  // namespace tavrion::text
