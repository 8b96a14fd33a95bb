#include "src/commands/print/print_result.h"

#include "framework/json.h"

namespace velmorika {

using fw::text_or_null;

fw::Json PrintResult::to_json() const {
  fw::Json json = fw::Json::object();
  json["ok"] = ok;
  json["printer"] = text_or_null(printer);
  json["error"] = text_or_null(error);
  return json;
}

std::string PrintResult::to_wire() const {
  // A printer name from the spooler is not guaranteed to be UTF-8; replace
  // rather than throw.
  return to_json().dump(-1, ' ', false, fw::Json::error_handler_t::replace);
}

PrintResult print_succeeded(std::optional<std::string> printer) {
  return PrintResult{.ok = true, .printer = std::move(printer), .error = std::nullopt};
}

}  // namespace velmorika
