/*
 * Finds the first help or version request among the arguments and prints the answer, turning a
 * failed write into exit status 2. The first match wins, so `-V --help` gives version, while `--
 * --help` gives none.
 */
#include "text/standard_options.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "tavrion_version.h"

namespace tavrion::text {

StandardOption standard_option(std::span<const std::string> arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            return StandardOption::help;
        }
        if (argument == "--version" || argument == "-V") {
            return StandardOption::version;
        }
    }
    return StandardOption::none;
}

std::string version_text(std::string_view program) {
    return std::string(program) + " (Tavrion) " + kVersion + "\n";
}

std::string output_error_line(std::string_view program, int error) {
    return std::string(program) + ": impossibile scrivere sullo standard output: " +
           std::generic_category().message(error) + "\n";
}

int print_standard_answer(std::string_view program, std::string_view text) {
    constexpr int kWritten = 0;
    constexpr int kNotWritten = 2;
    // fwrite may merely fill the buffer, so a full disk can show as late as the flush or the
    // close. Success leaves stdout closed: nothing more can be printed there.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0 && std::fclose(stdout) == 0) {
        return kWritten;
    }
    const std::string line = output_error_line(program, errno);
    std::fputs(line.c_str(), stderr);
    return kNotWritten;
}

}  // namespace tavrion::text
