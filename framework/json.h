#pragma once
// The one JSON type of the project. Ordered: the key order of what the shell
// writes to the page and to disk is part of its wire format.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fw {

using Json = nlohmann::ordered_json;

// The text as a JSON string, or null when there is none.
inline Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace fw
