#pragma once

#include <optional>
#include <string>
#include <vector>

// What a window program is to the desktop and to its command line.
namespace tavrion::window_support {

struct WindowProgram {
    const char* name;          // the executable; also the window class docks match
    const char* desktop_file;  // the menu entry's id, without ".desktop"
    const char* usage;         // what --help prints
};

inline constexpr WindowProgram kScannerProgram{
    "tavrion_desktop_app", "example.tavrion.Scanner",
    "Uso: tavrion_desktop_app [URL]\n"
    "     tavrion_desktop_app --help | --version\n"
    "\n"
    "Apre lo scanner di Tavrion; con un URL ne avvia subito l'analisi.\n"
    "\n"
    "  URL            l'indirizzo da analizzare all'apertura\n"
    "  -h, --help     mostra questo aiuto\n"
    "  -V, --version  mostra la versione del programma\n"
    "\n"
    "Ogni altro argomento, comprese le opzioni di Qt, è ignorato.\n"};

inline constexpr WindowProgram kControlPanelProgram{
    "tavrion_controlpanel", "example.tavrion.ControlPanel",
    "Uso: tavrion_controlpanel\n"
    "     tavrion_controlpanel --help | --version\n"
    "\n"
    "Apre il pannello di controllo di Tavrion: impostazioni, chiavi API e blacklist.\n"
    "\n"
    "  -h, --help     mostra questo aiuto\n"
    "  -V, --version  mostra la versione del programma\n"
    "\n"
    "Ogni altro argomento, comprese le opzioni di Qt, è ignorato.\n"};

inline constexpr WindowProgram kManagerProgram{
    "tavrion_manager", "example.tavrion.Manager",
    "Uso: tavrion_manager\n"
    "     tavrion_manager --help | --version\n"
    "\n"
    "Apre la gestione della blacklist locale dello scanner di Tavrion.\n"
    "\n"
    "  -h, --help     mostra questo aiuto\n"
    "  -V, --version  mostra la versione del programma\n"
    "\n"
    "Ogni altro argomento, comprese le opzioni di Qt, è ignorato.\n"};

// --help and --version, answered before any window or toolkit starts: the
// exit status once printed, none when the program is to run.
std::optional<int> answer_standard_option(const WindowProgram& program,
                                          const std::vector<std::string>& arguments);

// After the application object exists: the window class (X11's WM_CLASS)
// is the program's name and the desktop file is named, so that docks and
// task bars match the window to its menu entry.
void identify_to_desktop(const WindowProgram& program);

}  // namespace tavrion::window_support
