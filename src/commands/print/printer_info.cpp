/*
 * Serialises printers for the list_printers reply: each one becomes an object with name,
 * description and isDefault, and a list becomes a JSON array in input order.
 */
#include "src/commands/print/printer_info.h"

namespace velmorika {

fw::Json PrinterInfo::to_json() const {
  fw::Json json = fw::Json::object();
  json["name"] = name;
  json["description"] = description;
  json["isDefault"] = is_default;
  return json;
}

fw::Json to_json(const std::vector<PrinterInfo>& printers) {
  fw::Json array = fw::Json::array();
  for (const PrinterInfo& printer : printers) array.push_back(printer.to_json());
  return array;
}

}  // namespace velmorika
