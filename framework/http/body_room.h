#pragma once
// Room for a response body of a stated length, taken once instead of growing
// by doubling: a large body then costs its own size, not up to twice that
// while the buffer is moved, and it is copied no more.
#include <cstdint>
#include <optional>
#include <string>

namespace fw {

// The largest stated length taken at its word; beyond it, the body grows as
// it comes.
inline constexpr std::uint64_t kLargestReservedBody = std::uint64_t{512} << 20;

// Reserves room in `body` for `stated` more bytes when a length is stated and
// within the bound. Room the system cannot give leaves the body to grow as it
// comes; a server that states more than it sends costs room only until the
// transfer fails (untouched room is never made resident).
void reserve_body_room(std::string& body, std::optional<std::uint64_t> stated);

}  // namespace fw
