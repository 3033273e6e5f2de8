// tavrion_engine: scans the built-in sample target and prints the verdict as
// JSON. It takes no options; any arguments are ignored.
#include <iostream>

#include "engine/sample_target.h"
#include "engine/tavrion_enterprise_engine.h"
#include "text/json_text_writer.h"

int main() {
    const tavrion::engine::TavrionEnterpriseEngine engine;
    const auto result = engine.scan_target(tavrion::engine::sample_target());
    std::cout << tavrion::text::write_json_text(result, tavrion::text::kConsoleStyle) << '\n';
    return 0;
}
