#include "src/commands/print/printer_info.h"

namespace velmorika {

nlohmann::ordered_json PrinterInfo::to_json() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["name"] = name;
  json["description"] = description;
  json["isDefault"] = is_default;
  return json;
}

nlohmann::ordered_json to_json(const std::vector<PrinterInfo>& printers) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const PrinterInfo& printer : printers) array.push_back(printer.to_json());
  return array;
}

}  // namespace velmorika
