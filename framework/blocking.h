#pragma once
// Work that blocks while it waits on the outside world (an HTTP transfer to a
// server that may never answer) runs on threads of its own, never on a worker
// of the runtime's pool: the pool has one thread per core, so on a small till
// a few stalled transfers would otherwise stop every asynchronous command.
//
// A blocking thread is started whenever none is idle, up to kMaxBlockingThreads;
// an idle one waits a few seconds for the next job, then ends. Every transfer
// that runs here is bounded by its own time-outs, so threads come back.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace fw {

// Far above what a till runs at once (the monitor, the update loop and a few
// page calls); only a page firing calls in a loop gets its jobs queued.
inline constexpr std::size_t kMaxBlockingThreads = 64;

// Runs fn on a blocking thread, detached. A panic or exception ends that job only.
void spawn_blocking(std::function<void()> fn);

namespace detail {
asio::awaitable<void> run_blocking(std::function<void()> fn);
}

// From a coroutine running on a Runtime: runs fn on a blocking thread and
// resumes on the runtime with its result (or its exception); the worker
// serves other tasks meanwhile. The runtime waits for such calls before it
// is destroyed.
template <class F>
asio::awaitable<std::invoke_result_t<F&>> off_pool(F fn) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    co_await detail::run_blocking([&fn] { fn(); });
  } else {
    std::optional<R> result;
    co_await detail::run_blocking([&fn, &result] { result.emplace(fn()); });
    co_return std::move(*result);
  }
}

namespace detail {
// Called by a runtime's destructor once its pool has stopped: waits until no
// blocking call started from that pool still has to post its completion there.
void wait_for_blocking_calls(asio::execution_context& pool);
}  // namespace detail

}  // namespace fw
