#include "text/standard_options.h"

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

}  // namespace tavrion::text
