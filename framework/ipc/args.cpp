/*
 * Reads one typed argument from a page call's body for a named command. look_up sorts the key into
 * absent, null or present, and each reader maps that to a value, to nothing, or to the full
 * argument-error text built by invalid_args_message. A bytes body fails every reader, optional
 * ones included, and a JSON body that is not an object behaves as if the key were absent.
 */
#include "framework/ipc/args.h"

namespace fw {
namespace {

enum class Presence { absent, null, value };

struct Lookup {
  Presence presence = Presence::absent;
  // Points into the caller's body, so it is valid only while that body lives; it stays nullptr
  // when the key is absent.
  const Json* value = nullptr;
};

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

// E.g. a found value of 1 with "a string" expected gives "invalid type: integer `1`, expected a
// string".
std::string wrong_type_reason(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// The member named exactly `key`, or why there is none.
Result<Lookup> look_up(const InvokeBody& body, std::string_view command, std::string_view key) {
  const auto* json = std::get_if<Json>(&body);
  if (!json) return error(invalid_args_message(command, key, bytes_payload_reason(command, key)));
  // An array or scalar body yields absent, so optional readers give nothing and required ones
  // report the key as missing.
  if (!json->is_object()) return Lookup{};
  auto found = json->find(key);
  if (found == json->end()) return Lookup{};
  // Null is kept apart from absent: required readers then report it as a wrong type ("invalid
  // type: null, …") rather than as a missing key, while optional readers treat it as nothing.
  if (found->is_null()) return Lookup{Presence::null, &*found};
  return Lookup{Presence::value, &*found};
}

}  // namespace

// E.g. command "greet", key "name" gives "invalid args `name` for command `greet`: " followed by
// the reason, which for a missing key repeats the command and key.
std::string invalid_args_message(std::string_view command, std::string_view key,
                                 std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // A string's dump already carries its quotes and escapes, so it gets no backticks, e.g.
      // string "hi" in quotes.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Reached for binary and discarded values.
    default:
      return "value";
  }
}

Result<std::string> read_required_text(const InvokeBody& body, std::string_view command,
                                       std::string_view key) {
  auto found = TRY(look_up(body, command, key));
  if (found.presence == Presence::absent)
    return error(invalid_args_message(command, key, missing_key_reason(command, key)));
  // A null value reaches this check and is reported as "invalid type: null, expected a string".
  if (!found.value->is_string())
    return error(invalid_args_message(command, key, wrong_type_reason(*found.value, "a string")));
  return found.value->get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const InvokeBody& body,
                                                      std::string_view command,
                                                      std::string_view key) {
  auto found = TRY(look_up(body, command, key));
  if (found.presence != Presence::value) return std::optional<std::string>();
  if (!found.value->is_string())
    return error(invalid_args_message(command, key, wrong_type_reason(*found.value, "a string")));
  return std::optional<std::string>(found.value->get<std::string>());
}

Result<std::optional<double>> read_optional_number(const InvokeBody& body, std::string_view command,
                                                   std::string_view key) {
  auto found = TRY(look_up(body, command, key));
  if (found.presence != Presence::value) return std::optional<double>();
  // Signed, unsigned and floating values all pass is_number and are converted to double.
  if (!found.value->is_number())
    return error(invalid_args_message(command, key, wrong_type_reason(*found.value, "f64")));
  return std::optional<double>(found.value->get<double>());
}

Result<bool> read_required_bool(const InvokeBody& body, std::string_view command,
                                std::string_view key) {
  auto found = TRY(look_up(body, command, key));
  if (found.presence == Presence::absent)
    return error(invalid_args_message(command, key, missing_key_reason(command, key)));
  if (!found.value->is_boolean())
    return error(invalid_args_message(command, key, wrong_type_reason(*found.value, "a boolean")));
  return found.value->get<bool>();
}

}  // namespace fw
