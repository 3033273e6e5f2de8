#pragma once

#include <nlohmann/json.hpp>

namespace tavrion::engine {

// What an analyzer finds out about a target: keys are printed in the order in
// which they were first set, so every analyzer sets them in its documented
// order.
using FeatureRecord = nlohmann::ordered_json;

}  // namespace tavrion::engine
