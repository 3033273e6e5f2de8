// tavrion_controlpanel: the administration window of the suite.
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>

#include "control_panel/window/tavrion_enterprise_panel.h"
#include "storage/core_dumps.h"
#include "window_support/window_geometry.h"
#include "window_support/window_program.h"
#include "window_support/window_startup.h"

int main(int argc, char** argv) {
    const tavrion::window_support::WindowProgram& program =
        tavrion::window_support::kControlPanelProgram;
    if (const auto status = tavrion::window_support::answer_standard_option(
            program, std::vector<std::string>(argv + 1, argv + argc))) {
        return *status;
    }
    // The key fields hold the API keys.
    tavrion::storage::keep_secrets_out_of_core_dumps();
    // Only the program's own name reaches the toolkit, so no argument, not
    // even one meant for Qt (-platform, -style, -stylesheet), changes what
    // the program does.
    int toolkit_argc = argc > 0 ? 1 : 0;
    QApplication application(toolkit_argc, argv);
    tavrion::window_support::identify_to_desktop(program);
    const auto paths = tavrion::window_support::prepare_data_folder();
    if (!paths) {
        return 1;
    }
    QMainWindow root;
    tavrion::control_panel::TavrionEnterprisePanel panel(
        root, tavrion::control_panel::default_panel_options(*paths));
    tavrion::window_support::place_on_screen(root, paths->folder, QStringLiteral("control_panel"));
    root.show();
    return QApplication::exec();
}
