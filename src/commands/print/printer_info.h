#pragma once
// One printer of the list_printers reply.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmorika {

struct PrinterInfo {
  std::string name;         // empty when the spooler's name is not valid text
  std::string description;  // always empty: the page only needs the name
  bool is_default = false;

  nlohmann::ordered_json to_json() const;
};

nlohmann::ordered_json to_json(const std::vector<PrinterInfo>& printers);

}  // namespace velmorika
