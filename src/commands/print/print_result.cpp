#include "src/commands/print/print_result.h"

namespace velmorika {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json PrintResult::to_json() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["ok"] = ok;
  json["printer"] = text_or_null(printer);
  json["error"] = text_or_null(error);
  return json;
}

std::string PrintResult::to_wire() const {
  // A printer name from the spooler is not guaranteed to be UTF-8; replace
  // rather than throw.
  return to_json().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

PrintResult print_succeeded(std::optional<std::string> printer) {
  return PrintResult{.ok = true, .printer = std::move(printer), .error = std::nullopt};
}

}  // namespace velmorika
