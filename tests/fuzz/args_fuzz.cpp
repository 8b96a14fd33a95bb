// libFuzzer entry for the page-call reader, the argument readers and the
// command lookup. The first byte picks one of the shell's command names; the
// rest is the call's "args" JSON, or a bytes payload when it is no JSON. The
// call is read as the shell reads a page's message: it is either refused
// with a reason (nesting beyond the bound among them) or read exactly as an
// independent reading of the JSON finds it. Every argument reader then gives
// either exactly the value that reading finds, or an error naming its key
// and command that starts with "invalid args ".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ipc/args.h"
#include "framework/ipc/page_message.h"
#include "src/lib/command_table.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzz::require;
using Json = nlohmann::ordered_json;

// The keys the shell's commands read.
constexpr std::string_view kKeys[] = {"html",         "printer", "widthInches", "heightInches",
                                      "marginInches", "origin",  "fullscreen",  ""};

// What a correct reader sees at `key`: nothing (absent, or no object), null,
// or the member.
struct Member {
  bool is_json = false;
  const Json* value = nullptr;  // null when absent
};

Member member_of(const fw::InvokeBody& body, std::string_view key) {
  const auto* json = std::get_if<Json>(&body);
  if (!json) return {};
  if (!json->is_object()) return {true, nullptr};
  for (const auto& [name, value] : json->items()) {
    if (name == key) return {true, &value};
  }
  return {true, nullptr};
}

void check_error(const std::string& text, std::string_view command, std::string_view key) {
  const std::string head =
      "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
  require(text.starts_with(head));
  const std::string_view reason = std::string_view(text).substr(head.size());
  require(reason.starts_with("invalid type: ") ||
          reason ==
              "command " + std::string(command) + " missing required key " + std::string(key) ||
          reason == "command " + std::string(command) + " expected a value for key " +
                        std::string(key) + " but the IPC call used a bytes payload");
}

template <class T>
void check_reader(const fw::Result<T>& result, std::optional<T> expected, std::string_view command,
                  std::string_view key) {
  if (!expected) {
    require(!result.has_value());
    check_error(result.error(), command, key);
    return;
  }
  require(result.has_value());
  require(*result == *expected);
}

void check_key(const fw::InvokeBody& body, std::string_view command, std::string_view key) {
  const Member m = member_of(body, key);
  const bool absent = m.is_json && (!m.value || m.value->is_null());
  using Text = std::optional<std::string>;
  using Number = std::optional<double>;

  check_reader<std::string>(fw::read_required_text(body, command, key),
                            m.value && m.value->is_string() ? m.value->get<std::string>() : Text(),
                            command, key);
  check_reader<Text>(fw::read_optional_text(body, command, key),
                     absent ? std::optional<Text>(Text())
                     : m.value && m.value->is_string()
                         ? std::optional<Text>(m.value->get<std::string>())
                         : std::nullopt,
                     command, key);
  check_reader<Number>(fw::read_optional_number(body, command, key),
                       absent ? std::optional<Number>(Number())
                       : m.value && m.value->is_number()
                           ? std::optional<Number>(m.value->get<double>())
                           : std::nullopt,
                       command, key);
  check_reader<bool>(
      fw::read_required_bool(body, command, key),
      m.value && m.value->is_boolean() ? std::optional<bool>(m.value->get<bool>()) : std::nullopt,
      command, key);
}

// How deeply the JSON text nests, counted without recursion.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// The call as the shell reads it, checked against an independent reading.
std::optional<fw::InvokeBody> read_as_a_page_call(std::string_view command, std::string_view args) {
  const std::string text = "u\n{\"key\":\"" + std::string(kKey) + "\",\"cmd\":\"" +
                           std::string(command) + "\",\"args\":" + std::string(args) + "}";
  // The relay's text reaches the shell as C text: it never holds a NUL.
  if (args.find('\0') != std::string_view::npos) return std::nullopt;
  auto message = fw::read_page_message(text, kKey);
  Json independent = Json::parse(args, nullptr, false);
  // Text that is no JSON value may add members of its own to the message;
  // it only has to be read without harm, and goes on as a bytes payload.
  if (independent.is_discarded()) return std::nullopt;
  require(message.has_value());  // the key is right
  require(message->command == command);
  if (message->unreadable) {
    // A readable value is refused only for its depth.
    require(message->unreadable->starts_with("invalid page call: "));
    require(nesting_depth(args) > fw::kMaxArgsDepth);
    return std::nullopt;
  }
  require(nesting_depth(args) <= fw::kMaxArgsDepth);
  require(std::get<Json>(message->body) == independent);
  return std::move(message->body);
}

void check_lookup(std::string_view name) {
  const auto id = velmorika::find_command(name);
  bool listed = false;
  for (auto known : velmorika::kCommandNames) listed = listed || known == name;
  require(id.has_value() == listed);
  if (id) require(velmorika::command_name(*id) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view command =
      velmorika::kCommandNames[data[0] % velmorika::kCommandNames.size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_lookup(text);

  fw::InvokeBody body;
  if (auto read = read_as_a_page_call(command, text)) {
    body = std::move(*read);
  } else {
    body = std::vector<std::uint8_t>(data + 1, data + size);
  }
  try {
    for (auto key : kKeys) check_key(body, command, key);
    if (const auto* object = std::get_if<Json>(&body); object && object->is_object()) {
      for (const auto& [name, value] : object->items()) check_key(body, command, name);
    }
  } catch (...) {
    require(false);  // the readers answer with values, never by throwing
  }
  return 0;
}
