#pragma once
// The reply of a print or cash-drawer command that succeeded. A failed
// command rejects with its error text instead, so "ok" is true and "error"
// null in every reply; the keys and their order are part of the wire format.
#include <optional>
#include <string>

#include "framework/json.h"

namespace velmorika {

struct PrintResult {
  bool ok = true;
  std::optional<std::string> printer;  // none: the engine chose the printer
  std::optional<std::string> error;

  fw::Json to_json() const;
  std::string to_wire() const;  // compact JSON text
};

PrintResult print_succeeded(std::optional<std::string> printer);

}  // namespace velmorika
