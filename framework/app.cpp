/*
 * Holds the app's windows by label, its plugins, its clean-up steps and the hooks that end the
 * process. The window map and the clean-up list are guarded by mutex_; plugins_ is not. exit posts
 * to the dispatcher, which either hands the code to loop_quit_ or runs clean-up and process_exit_
 * itself. restart spawns the new process first, then runs clean-up through the dispatcher's
 * run_sync and ends with process_exit_(0).
 */
#include "framework/app.h"

#include <unistd.h>

#include <cstdio>

#include "framework/paths.h"
#include "framework/start_command.h"

namespace fw {

App::App(Context context, std::shared_ptr<Dispatcher> dispatcher)
    : context_(std::move(context)), dispatcher_(std::move(dispatcher)) {
  process_exit_ = [](int code) {
    // _exit skips stdio flushing and atexit handlers, so every C stream is flushed first.
    std::fflush(nullptr);
    _exit(code);
  };
}

App::~App() = default;

void App::add_window(std::shared_ptr<Window> window) {
  std::lock_guard lock(mutex_);
  // A window whose label is already present replaces the earlier one.
  windows_[window->label()] = std::move(window);
}

void App::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

std::shared_ptr<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> App::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Window>> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

Result<std::filesystem::path> App::app_data_dir() const {
  auto dir = fw::app_data_dir(config().identifier);
  if (!dir) return error("unable to find the home folder");
  return *dir;
}

void App::add_plugin(Plugin plugin) { plugins_.push_back(std::move(plugin)); }

const Plugin* App::plugin(std::string_view name) const {
  // Returns the first plugin with that name; plugins_ is read without the lock.
  for (const auto& p : plugins_)
    if (p.name == name) return &p;
  return nullptr;
}

void App::add_cleanup(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  cleanup_.push_back(std::move(fn));
}

void App::run_cleanup() {
  std::vector<std::function<void()>> steps;
  {
    std::lock_guard lock(mutex_);
    // cleaned_up_ makes clean-up run once. The steps are swapped out so they run without the lock
    // held; a step added after this stays in cleanup_ and never runs.
    if (cleaned_up_) return;
    cleaned_up_ = true;
    steps.swap(cleanup_);
  }
  for (auto& step : steps) step();
}

void App::exit(int code) {
  // self keeps the App alive until the posted task runs.
  auto self = shared_from_this();
  dispatcher_->post([self, code] {
    if (self->loop_quit_) {
      self->loop_quit_(code);
      return;
    }
    // No loop to ask: clean up and end here.
    self->run_cleanup();
    self->process_exit_(code);
  });
}

void App::restart() {
  // Started before anything is torn down: when the new process cannot start,
  // this one keeps serving the till.
  const auto& command = start_command();
  Status started = command ? spawn_detached(*command) : Status(std::unexpected(command.error()));
  if (!started) {
    std::fprintf(stderr, "failed to restart: %s\n", started.error().c_str());
    return;
  }
  dispatcher_->run_sync([this] { run_cleanup(); });
  process_exit_(0);
}

}  // namespace fw
