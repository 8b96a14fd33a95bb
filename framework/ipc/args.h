#pragma once
// Readers of a page call's arguments. Each looks its key up in the payload
// object (other members are ignored; a payload that is no object has no
// members) and yields the value or the argument-error text the page gets.
#include <optional>
#include <string>
#include <string_view>

#include "framework/invoke.h"
#include "framework/result.h"

namespace fw {

// A JSON string; absent, null or any other value is an error.
Result<std::string> read_required_text(const InvokeBody& body, std::string_view command,
                                       std::string_view key);
// A JSON string (empty counts); absent or null give nothing.
Result<std::optional<std::string>> read_optional_text(const InvokeBody& body,
                                                      std::string_view command,
                                                      std::string_view key);
// Any JSON number as a double; absent or null give nothing.
Result<std::optional<double>> read_optional_number(const InvokeBody& body, std::string_view command,
                                                   std::string_view key);
// true or false; absent, null or any other value is an error.
Result<bool> read_required_bool(const InvokeBody& body, std::string_view command,
                                std::string_view key);

// "invalid args `key` for command `command`: reason"
std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view reason);

// How the reader names a JSON value of the wrong type, e.g. "integer `1`".
std::string describe_json_value(const Json& value);

}  // namespace fw
