#include "framework/http/body_room.h"

#include <sys/mman.h>

#include <cstddef>
#include <exception>

namespace fw {
namespace {

// A body of many megabytes is written once, front to back: taken in large
// pages where the system offers them, it costs a fault per 2 MiB instead of
// one per 4 KiB.
void advise_large_pages(char* data, std::size_t size) {
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void reserve_body_room(std::string& body, std::optional<std::uint64_t> stated) {
  if (!stated || *stated > kLargestReservedBody) return;
  try {
    body.reserve(body.size() + *stated);
  } catch (const std::exception&) {
    return;
  }
  advise_large_pages(body.data(), body.capacity());
}

}  // namespace fw
