#pragma once
// The page's optional printer argument: absent, null, empty or blank means
// "the default printer"; any other text is a printer name, used unchanged
// (surrounding spaces included).
#include <optional>
#include <string>

namespace velmorika {

std::optional<std::string> usable_printer_argument(const std::optional<std::string>& printer);

}  // namespace velmorika
