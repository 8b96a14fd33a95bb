#pragma once
// Builds ZIP archives in memory for the update tests, with any entry names
// (including ones that a careful zip tool would refuse to write).
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Entries in order: (name, content); a name ending in "/" is a directory.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace test_support
