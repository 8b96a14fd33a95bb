#pragma once
// WebKit's web-process sandbox (bubblewrap: own mount, PID, IPC, UTS and
// network namespaces, a seccomp filter, D-Bus through xdg-dbus-proxy) keeps
// remote page content away from the user's files. Some machines cannot run
// it (no user namespaces for an unprivileged user, a container without the
// right to create namespaces); there the web process would not start at all,
// so the shell tries the launcher once at start-up and runs without the
// sandbox, saying so, when it fails.
#include <optional>
#include <string>

#include "framework/result.h"

namespace fw {

// The programs WebKit's sandbox runs, at the paths WebKit was built with.
inline constexpr const char* kBubblewrapPath = "/usr/bin/bwrap";
inline constexpr const char* kDbusProxyPath = "/usr/bin/xdg-dbus-proxy";

// Starts a trial of the sandbox launcher in the background; wait() tells
// whether it worked, or why not.
class WebSandboxProbe {
 public:
  explicit WebSandboxProbe(std::string bubblewrap = kBubblewrapPath,
                           std::string dbus_proxy = kDbusProxyPath);
  ~WebSandboxProbe();
  WebSandboxProbe(const WebSandboxProbe&) = delete;
  WebSandboxProbe& operator=(const WebSandboxProbe&) = delete;

  Status wait();

 private:
  int pid_ = -1;
  Status started_;
  std::optional<Status> outcome_;
};

}  // namespace fw
