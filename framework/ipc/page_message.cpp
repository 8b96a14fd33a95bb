#include "framework/ipc/page_message.h"

#include <sodium.h>

#include <vector>

#include "framework/base64.h"
#include "framework/json.h"

namespace fw {
namespace {

constexpr std::string_view kUnreadable = "invalid page call: ";

// The UTF-16 code unit of the four hexadecimal digits at `at`, or -1.
int hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A backslash only ever starts an escape in JSON that can be read at all, so
// every escape is found without tracking where strings begin and end.
std::optional<std::string> lone_surrogates_replaced(std::string_view json) {
  std::optional<std::string> out;
  std::size_t copied = 0;
  for (std::size_t i = json.find('\\'); i != std::string_view::npos; i = json.find('\\', i)) {
    if (i + 1 < json.size() && json[i + 1] == 'u') {
      const int unit = hex_unit(json, i + 2);
      const bool paired = is_high_surrogate(unit) && json.substr(i + 6, 2) == "\\u" &&
                          is_low_surrogate(hex_unit(json, i + 8));
      if (paired) {
        i += 12;
        continue;
      }
      if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
        if (!out) out.emplace();
        out->append(json.substr(copied, i - copied)).append("\\ufffd");
        i += 6;
        copied = i;
        continue;
      }
    }
    i += 2;
  }
  if (out) out->append(json.substr(copied));
  return out;
}

// Reads the message object's members as the parser reports them. Only
// "args" is built into a value, and only kMaxArgsDepth levels of it; what
// lies deeper is passed over while the parser, which keeps its own stack
// rather than the call stack, goes on to the members after it.
class MessageReader {
 public:
  explicit MessageReader(std::string_view run_key) : run_key_(run_key) {}

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool value) { return scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return scalar(Json(value)); }
  bool string(std::string& value) { return scalar(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return scalar(Json()); }  // never read from text
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    if (depth_ == 1)
      member_ = std::move(name);
    else if (building())
      pending_key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    parse_error_ = e.what();
    return false;
  }

  std::optional<PageMessage> finish(std::string url) {
    if (refused_ || !key_) return std::nullopt;
    PageMessage message{std::move(*key_), command_.value_or(""), Json::object(), std::move(url),
                        std::nullopt};
    if (parse_error_) {
      message.unreadable = std::string(kUnreadable) + *parse_error_;
    } else if (too_deep_) {
      message.unreadable = std::string(kUnreadable) + "arguments nested deeper than " +
                           std::to_string(kMaxArgsDepth) + " levels";
    } else if (!command_) {
      message.unreadable = std::string(kUnreadable) + "no command name";
    } else if (bytes_) {
      auto decoded =
          bytes_->is_string() ? decode_base64(bytes_->get_ref<const std::string&>()) : std::nullopt;
      if (!decoded)
        message.unreadable = std::string(kUnreadable) + "the bytes payload is not Base64";
      else
        message.body = std::move(*decoded);
    } else if (args_) {
      message.body = std::move(*args_);
    }
    return message;
  }

 private:
  // Whether the innermost open container is part of the arguments being built.
  bool building() const { return !stack_.empty() && stack_.size() == depth_ - 1; }

  bool scalar(Json value) {
    if (depth_ == 0) return false;  // a bare value carries no key
    if (depth_ == 1) return member(std::move(value));
    if (building()) add(std::move(value));
    return true;
  }

  bool open(Json container) {
    ++depth_;
    if (depth_ == 1) return container.is_object();  // anything else carries no key
    if (depth_ == 2) {
      if (member_ == "args") {
        args_ = std::move(container);
        stack_.assign(1, &*args_);
      }
      return true;
    }
    if (stack_.empty() || stack_.size() != depth_ - 2) return true;  // not being built
    if (depth_ - 1 > kMaxArgsDepth) {
      too_deep_ = true;
      return true;
    }
    stack_.push_back(add(std::move(container)));
    return true;
  }

  bool close() {
    if (building()) stack_.pop_back();
    --depth_;
    return true;
  }

  // A member of the message object. A key that is not the run's ends the
  // reading at once: the text is no call of this run.
  bool member(Json value) {
    if (member_ == "key") {
      if (!value.is_string() || !is_run_key(value.get_ref<const std::string&>(), run_key_)) {
        refused_ = true;
        return false;
      }
      key_ = std::move(value.get_ref<std::string&>());
    } else if (member_ == "cmd") {
      if (value.is_string())
        command_ = std::move(value.get_ref<std::string&>());
      else
        command_.reset();
    } else if (member_ == "bytes") {
      bytes_ = std::move(value);
    } else if (member_ == "args") {
      args_ = std::move(value);
    }
    return true;
  }

  Json* add(Json value) {
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[pending_key_];
    slot = std::move(value);
    return &slot;
  }

  std::string_view run_key_;
  std::size_t depth_ = 0;  // containers open now; the message object is 1
  std::string member_;     // the message member being read
  std::string pending_key_;
  std::vector<Json*> stack_;  // the argument containers open now, outermost first
  bool refused_ = false;
  bool too_deep_ = false;
  std::optional<std::string> parse_error_;
  std::optional<std::string> key_, command_;
  std::optional<Json> args_, bytes_;
};

// The text of a call without arguments as the core script writes it,
// {"key":"<key>","cmd":"<name>"} with a name of printable ASCII and no
// escapes, is read without the parser: it means to the parser exactly what
// it says. Anything else, or nothing, goes to the reader.
std::optional<std::string_view> plain_member(std::string_view& rest, std::string_view head) {
  if (!rest.starts_with(head)) return std::nullopt;
  rest.remove_prefix(head.size());
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != '"') {
    const char c = rest[end];
    if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
    ++end;
  }
  if (end == rest.size()) return std::nullopt;
  const std::string_view value = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return value;
}

struct PlainCall {
  std::string_view key, command;
};

std::optional<PlainCall> plain_call(std::string_view json) {
  const auto key = plain_member(json, R"({"key":")");
  if (!key) return std::nullopt;
  const auto command = plain_member(json, R"(,"cmd":")");
  if (!command || json != "}") return std::nullopt;
  return PlainCall{*key, *command};
}

}  // namespace

bool is_run_key(std::string_view given, std::string_view run_key) {
  // Compared in constant time so a page cannot learn the key byte by byte.
  if (given.size() != run_key.size() || run_key.empty()) return false;
  return sodium_memcmp(given.data(), run_key.data(), run_key.size()) == 0;
}

std::optional<PageMessage> read_page_message(std::string_view text, std::string_view run_key) {
  // The relay's URL line first; whatever the page's JSON says of a URL is not read.
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  const std::string_view json = text.substr(line_end + 1);
  if (const auto plain = plain_call(json)) {
    if (!is_run_key(plain->key, run_key)) return std::nullopt;
    return PageMessage{std::string(plain->key), std::string(plain->command), Json::object(),
                       std::string(text.substr(0, line_end)), std::nullopt};
  }
  const auto repaired = lone_surrogates_replaced(json);
  MessageReader reader(run_key);
  Json::sax_parse(repaired ? std::string_view(*repaired) : json, &reader);
  return reader.finish(std::string(text.substr(0, line_end)));
}

}  // namespace fw
