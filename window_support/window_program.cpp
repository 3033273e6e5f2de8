#include "window_support/window_program.h"

#include <QGuiApplication>

#include "text/standard_options.h"
#include "window_support/qt_text.h"

namespace tavrion::window_support {

std::optional<int> answer_standard_option(const WindowProgram& program,
                                          const std::vector<std::string>& arguments) {
    switch (text::standard_option(arguments)) {
        case text::StandardOption::help:
            return text::print_standard_answer(program.name, program.usage);
        case text::StandardOption::version:
            return text::print_standard_answer(program.name, text::version_text(program.name));
        case text::StandardOption::none:
            break;
    }
    return std::nullopt;
}

void identify_to_desktop(const WindowProgram& program) {
    QCoreApplication::setApplicationName(to_qstring(program.name));
    QGuiApplication::setDesktopFileName(to_qstring(program.desktop_file));
}

}  // namespace tavrion::window_support
