#pragma once
// One component of a URL pattern ("localhost", "*", "/items/:id"): literal
// text, "*" wildcards that match any run of characters (none included) and
// ":name" groups that match one or more characters other than the
// component's segment delimiter ("." in a hostname, "/" in a pathname).
// Regular-expression groups, "{...}" groups and modifiers are refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace fw {

class ComponentPattern {
 public:
  // delimiter: the character a ":name" group never spans, if any.
  static Result<ComponentPattern> compile(std::string_view pattern,
                                          std::optional<char> delimiter = std::nullopt);

  bool matches(std::string_view value) const;
  bool is_full_wildcard() const;
  // The pattern as written, wildcards included.
  const std::string& text() const { return text_; }

 private:
  enum class Kind { kLiteral, kAnything, kSegment };
  struct Part {
    Kind kind;
    std::string literal;
  };

  std::string text_;
  std::vector<Part> parts_;
  std::optional<char> delimiter_;
};

}  // namespace fw
