#pragma once
// Errors as values: a command or framework operation returns its value or a
// short English error text, the text the page or the log will see. A result
// cannot be dropped unread: the types are [[nodiscard]] and the build turns
// ignoring one into an error. Where a caller truly has nothing to do with a
// failure it says so: `std::ignore = window.close();`.
#include <expected>
#include <string>
#include <utility>

namespace fw {

template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
  using Base = std::expected<T, std::string>;

 public:
  using Base::Base;
  Result(const Base& other) : Base(other) {}
  Result(Base&& other) : Base(std::move(other)) {}

  // Two results compare as results (the same error, or equal values); without
  // this, std::expected would take the other result for a plain value.
  template <class U>
  friend bool operator==(const Result& a, const Result<U>& b) {
    return static_cast<const Base&>(a) == static_cast<const std::expected<U, std::string>&>(b);
  }
};

template <class T>
Result(std::expected<T, std::string>) -> Result<T>;

using Status = Result<void>;

inline std::unexpected<std::string> error(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

namespace result_detail {
inline void value_of(std::expected<void, std::string>&&) {}
template <class T>
T value_of(std::expected<T, std::string>&& result) {
  return std::move(*result);
}
}  // namespace result_detail

}  // namespace fw

// The value of a result, or an early return of its error from the enclosing
// function (which returns a Result or Status). For a Status it yields nothing.
//   std::string origin = TRY(normalize_pos_origin(text));
#define TRY(expr)                                                         \
  ({                                                                      \
    auto try_result_ = (expr);                                            \
    if (!try_result_) return ::fw::error(std::move(try_result_).error()); \
    ::fw::result_detail::value_of(std::move(try_result_));                \
  })
