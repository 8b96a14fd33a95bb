#pragma once
// One printer of the list_printers reply.
#include <string>
#include <vector>

#include "framework/json.h"

namespace velmorika {

struct PrinterInfo {
  std::string name;         // empty when the spooler's name is not valid text
  std::string description;  // always empty: the page only needs the name
  bool is_default = false;

  fw::Json to_json() const;
};

fw::Json to_json(const std::vector<PrinterInfo>& printers);

}  // namespace velmorika
