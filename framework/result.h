#pragma once
// Errors as values: a command or framework operation returns its value or a
// short English error text, the text the page or the log will see.
#include <expected>
#include <string>

namespace fw {

template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> error(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace fw
