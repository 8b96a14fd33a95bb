#include "framework/app.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/paths.h"

extern char** environ;

namespace fw {

App::App(Context context, std::shared_ptr<Dispatcher> dispatcher)
    : context_(std::move(context)), dispatcher_(std::move(dispatcher)) {
  process_exit_ = [](int code) {
    std::fflush(nullptr);
    _exit(code);
  };
}

App::~App() = default;

void App::add_window(std::shared_ptr<Window> window) {
  std::lock_guard lock(mutex_);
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
    if (cleaned_up_) return;
    cleaned_up_ = true;
    steps.swap(cleanup_);
  }
  for (auto& step : steps) step();
}

void App::exit(int code) {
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
  dispatcher_->run_sync([this] { run_cleanup(); });
  if (auto started = spawn_self(); !started)
    std::fprintf(stderr, "failed to restart: %s\n", started.error().c_str());
  process_exit_(0);
}

Status spawn_self() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), {});
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) return error("cannot read the command line");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return error(std::strerror(errno));
  exe[n] = '\0';

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe, nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return error(std::strerror(rc));
  return {};
}

}  // namespace fw
