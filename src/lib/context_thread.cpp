/*
 * Runs a context builder on a new thread with a fixed 8 MiB stack and blocks until that thread
 * ends. The builder, the assets and the outcome travel in a Job on the caller's stack. The thread
 * fills in either the result or the failure text, and the caller turns a missing result into a
 * fatal exit.
 */
#include "src/lib/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "framework/panic.h"

namespace velmorika {
namespace {

struct Job {
  const ContextBuilder* builder;
  fw::BrotliAssets::Map assets;
  std::optional<fw::Context> result;
  std::string failure;
};

void* context_thread_main(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  try {
    // The assets are moved into the builder; any exception is caught here so it never leaves the
    // thread, and its text is kept for the caller's message.
    job->result = (*job->builder)(std::move(job->assets));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

fw::Context create_context_on_thread(const ContextBuilder& builder, fw::BrotliAssets::Map assets) {
  Job job{&builder, std::move(assets), std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // If the stack size cannot be set, rc is already nonzero and no thread is created, so one fatal
  // path handles both failures.
  int rc = pthread_attr_setstacksize(&attributes, context_thread_stack);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0)
    fw::fatal_exit(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  // The join comes before job goes out of scope, because the thread holds a pointer to it until it
  // returns.
  pthread_join(thread, nullptr);
  if (!job.result)
    fw::fatal_exit("creating the application context panicked: " + job.failure);
  return std::move(*job.result);
}

}  // namespace velmorika
