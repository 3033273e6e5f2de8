// tavrion_manager: adds domains to and removes them from the blacklist
// document that the scanner reads. It takes no arguments.
#include <QApplication>

#include "manager/window/blacklist_manager_window.h"
#include "window_support/window_startup.h"

int main(int argc, char** argv) {
    // Only the program's own name reaches the toolkit, so no argument, not
    // even one meant for Qt, changes what the program does.
    int toolkit_argc = argc > 0 ? 1 : 0;
    QApplication application(toolkit_argc, argv);

    const auto paths = tavrion::window_support::prepare_data_folder();
    if (!paths) {
        return 1;
    }
    tavrion::manager::BlacklistManagerWindow window(paths->blacklist_file);
    window.show();
    return QApplication::exec();
}
