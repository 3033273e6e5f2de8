// tavrion_manager: adds domains to and removes them from the blacklist
// document that the scanner reads. It takes no arguments.
#include <string>
#include <vector>

#include <QApplication>

#include "manager/window/blacklist_manager_window.h"
#include "window_support/window_geometry.h"
#include "window_support/window_program.h"
#include "window_support/window_startup.h"

int main(int argc, char** argv) {
    const tavrion::window_support::WindowProgram& program =
        tavrion::window_support::kManagerProgram;
    if (const auto status = tavrion::window_support::answer_standard_option(
            program, std::vector<std::string>(argv + 1, argv + argc))) {
        return *status;
    }
    // Only the program's own name reaches the toolkit, so no argument, not
    // even one meant for Qt, changes what the program does.
    int toolkit_argc = argc > 0 ? 1 : 0;
    QApplication application(toolkit_argc, argv);
    tavrion::window_support::identify_to_desktop(program);

    const auto paths = tavrion::window_support::prepare_data_folder();
    if (!paths) {
        return 1;
    }
    tavrion::manager::BlacklistManagerWindow window(paths->blacklist_file);
    tavrion::window_support::place_on_screen(window.widget(), paths->folder,
                                             QStringLiteral("manager"));
    window.show();
    return QApplication::exec();
}
