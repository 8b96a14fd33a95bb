#pragma once
// The web platform URL test suite (tests/data/urltestdata.json): an array
// of case objects and comment strings.
#include <nlohmann/json.hpp>

namespace test_support {

nlohmann::json load_url_suite();

}  // namespace test_support
