// tavrion_engine: scans the built-in sample target and prints the verdict as
// JSON. Beside --help and --version it takes no options; any other arguments
// are ignored.
#include <iostream>
#include <string>
#include <vector>

#include "engine/sample_target.h"
#include "engine/tavrion_enterprise_engine.h"
#include "text/json_text_writer.h"
#include "text/standard_options.h"

namespace {

constexpr const char* kProgram = "tavrion_engine";

constexpr const char* kUsage =
    "Uso: tavrion_engine\n"
    "     tavrion_engine --help | --version\n"
    "\n"
    "Analizza il target di esempio integrato e stampa il verdetto di rischio in JSON\n"
    "(0 è pulito, 100 il peggiore).\n"
    "\n"
    "  -h, --help     mostra questo aiuto\n"
    "  -V, --version  mostra la versione del programma\n"
    "\n"
    "Ogni altro argomento è ignorato.\n";

}  // namespace

int main(int argc, char** argv) {
    switch (tavrion::text::standard_option(std::vector<std::string>(argv + 1, argv + argc))) {
        case tavrion::text::StandardOption::help:
            return tavrion::text::print_standard_answer(kProgram, kUsage);
        case tavrion::text::StandardOption::version:
            return tavrion::text::print_standard_answer(kProgram,
                                                        tavrion::text::version_text(kProgram));
        case tavrion::text::StandardOption::none:
            break;
    }
    const tavrion::engine::TavrionEnterpriseEngine engine;
    const auto result = engine.scan_target(tavrion::engine::sample_target());
    std::cout << tavrion::text::write_json_text(result, tavrion::text::kConsoleStyle) << '\n';
    return 0;
}
