#pragma once
// The application: context, managed state, windows, runtime, plugins and the
// command handler. Shared by handle; safe to use from any thread except where
// a member says "main thread".
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"
#include "framework/dispatcher.h"
#include "framework/invoke.h"
#include "framework/runtime.h"
#include "framework/state.h"
#include "framework/window.h"

namespace fw {

class App;
using AppHandle = std::shared_ptr<App>;
using SetupHook = std::function<Status(const AppHandle&)>;

// A framework service with an optional set of page commands under
// "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::function<void(const AppHandle&)> init;
  // Serves one admitted call of its group; returns false when it has no
  // such command (the call is then answered "not found").
  std::function<bool(Invoke& call, std::string_view command)> handle;
};

class App : public std::enable_shared_from_this<App> {
 public:
  App(Context context, std::shared_ptr<Dispatcher> dispatcher);
  ~App();

  const Context& context() const { return context_; }
  const Config& config() const { return context_.config; }
  const PackageInfo& package_info() const { return context_.package_info; }
  const std::optional<Image>& default_window_icon() const { return context_.default_window_icon; }

  StateRegistry& states() { return states_; }
  template <class T>
  T& state() {
    return states_.get<T>();
  }
  template <class T>
  bool manage(T value) {
    return states_.manage<T>(std::move(value));
  }

  Runtime& runtime() { return runtime_ ? *runtime_ : Runtime::shared(); }
  // Runs the app's tasks on `runtime` instead of the shared one (tests size
  // the pool as a small till's); `runtime` must outlive the app's tasks.
  void use_runtime(Runtime& runtime) { runtime_ = &runtime; }
  Dispatcher& main_thread() { return *dispatcher_; }

  // Windows by label.
  void add_window(std::shared_ptr<Window> window);
  void remove_window(const std::string& label);
  std::shared_ptr<Window> get_window(std::string_view label) const;
  std::vector<std::shared_ptr<Window>> windows() const;

  // The per-user data folder named after the identifier (not created here).
  Result<std::filesystem::path> app_data_dir() const;

  // Plugins and the program's command handler.
  void add_plugin(Plugin plugin);
  const Plugin* plugin(std::string_view name) const;
  void set_invoke_handler(InvokeHandler handler) { invoke_handler_ = std::move(handler); }
  const InvokeHandler& invoke_handler() const { return invoke_handler_; }

  // Clean-up run once before the process ends (tray icons and the like).
  void add_cleanup(std::function<void()> fn);
  void run_cleanup();

  // Asks the event loop to exit with the code; from any thread. The process
  // ends after clean-up.
  void exit(int code);
  // Starts the executable at the path this process was started from, with
  // the same arguments, then cleans up and ends this process. When the new
  // process cannot be started it logs why and returns; this one runs on.
  void restart();

  // How exit and restart end the process; tests replace it.
  void set_process_exit(std::function<void(int)> fn) { process_exit_ = std::move(fn); }
  void set_loop_quit(std::function<void(int)> fn) { loop_quit_ = std::move(fn); }

 private:
  Context context_;
  std::shared_ptr<Dispatcher> dispatcher_;
  StateRegistry states_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Window>, std::less<>> windows_;
  std::vector<Plugin> plugins_;
  InvokeHandler invoke_handler_;
  std::vector<std::function<void()>> cleanup_;
  bool cleaned_up_ = false;
  std::function<void(int)> process_exit_;
  std::function<void(int)> loop_quit_;
  Runtime* runtime_ = nullptr;
};

}  // namespace fw
