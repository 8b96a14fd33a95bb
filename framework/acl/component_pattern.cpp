/*
 * Compiles one URL component pattern into parts and matches values against it. compile walks the
 * text once. It merges adjacent literal characters into one part, turns "*" into an any-run part
 * and ":name" into a segment part, and refuses groups, modifiers and a trailing backslash. matches
 * carries a set of reachable positions through the parts in order, so the whole value must be
 * consumed.
 */
#include "framework/acl/component_pattern.h"

#include <cctype>
#include <cstddef>

namespace fw {
namespace {

bool is_name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool is_name_char(char c) {
  return is_name_start(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool is_unsupported_syntax(char c) { return c == '(' || c == ')' || c == '{' || c == '}'; }

bool is_modifier(char c) { return c == '?' || c == '+' || c == '*'; }

}  // namespace

Result<ComponentPattern> ComponentPattern::compile(std::string_view pattern,
                                                   std::optional<char> delimiter) {
  ComponentPattern compiled;
  compiled.text_ = std::string(pattern);
  compiled.delimiter_ = delimiter;
  auto& parts = compiled.parts_;
  auto add_literal = [&parts](char c) {
    if (parts.empty() || parts.back().kind != Kind::kLiteral) parts.push_back({Kind::kLiteral, {}});
    parts.back().literal.push_back(c);
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A backslash makes the next character literal, so "\*" and "\:" match themselves.
    if (c == '\\') {
      if (++i == pattern.size()) return error("URL pattern ends with a lone backslash");
      add_literal(pattern[i]);
    } else if (c == '*') {
      parts.push_back({Kind::kAnything, {}});
    } else if (c == ':' && i + 1 < pattern.size() && is_name_start(pattern[i + 1])) {
      while (i + 1 < pattern.size() && is_name_char(pattern[i + 1])) ++i;
      // The name itself is dropped. A "*" right after a name counts as a modifier, so ":id*" is
      // refused rather than read as a segment followed by a wildcard.
      if (i + 1 < pattern.size() && is_modifier(pattern[i + 1])) {
        return error("URL pattern modifiers are not supported: " + std::string(pattern));
      }
      parts.push_back({Kind::kSegment, {}});
    } else if (is_unsupported_syntax(c)) {
      return error("URL pattern groups are not supported: " + std::string(pattern));
    } else {
      // This also covers "?", "+" and a ":" that no name start follows, as in ":8080".
      add_literal(c);
    }
  }
  return compiled;
}

// Only a single "*" counts; "**" compiles to two parts.
bool ComponentPattern::is_full_wildcard() const {
  return parts_.size() == 1 && parts_.front().kind == Kind::kAnything;
}

// Anchored match by dynamic programming over (part, position): the value is
// page-controlled, so the cost stays at parts times length whatever it holds.
bool ComponentPattern::matches(std::string_view value) const {
  const std::size_t n = value.size();
  // reachable[i] after handling k parts: the first i characters are matched.
  std::vector<char> reachable(n + 1, 0);
  // With no parts, an empty pattern matches only the empty value.
  reachable[0] = 1;
  for (const auto& part : parts_) {
    std::vector<char> next(n + 1, 0);
    switch (part.kind) {
      case Kind::kLiteral:
        for (std::size_t i = 0; i + part.literal.size() <= n; ++i) {
          // Example: "/items/:id" on "/items/42" reaches position 7 here. The segment part then
          // marks 8 and 9, and 9 equals n, so the pattern matches.
          if (reachable[i] && value.substr(i).starts_with(part.literal)) {
            next[i + part.literal.size()] = 1;
          }
        }
        break;
      case Kind::kAnything: {
        bool seen = false;
        // next[i] is set once any position at or before i was reachable, since "*" may take any
        // run, including none.
        for (std::size_t i = 0; i <= n; ++i) next[i] = seen = seen || reachable[i];
        break;
      }
      case Kind::kSegment: {
        // open: some reachable start lies before j with no delimiter since.
        bool open = false;
        for (std::size_t j = 0; j < n; ++j) {
          open = open || reachable[j];
          // A delimiter closes every open start. With "/" as the delimiter, "/items/4/x" fails:
          // the segment stops before the second "/", leaving position 10 unreached.
          if (delimiter_ && value[j] == *delimiter_) {
            open = false;
          } else if (open) {
            next[j + 1] = 1;
          }
        }
        break;
      }
    }
    reachable = std::move(next);
  }
  return reachable[n] != 0;
}

}  // namespace fw
