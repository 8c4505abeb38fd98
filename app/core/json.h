#pragma once

#include <nlohmann/json.hpp>

namespace toravel {

// Key order is behaviour (records keep the order their keys were written in) and integers
// differ from reals (validation tells them apart), so every JSON value is ordered.
using Json = nlohmann::ordered_json;

} // namespace toravel
