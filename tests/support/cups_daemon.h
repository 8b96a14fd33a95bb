#pragma once
// A private CUPS daemon for tests and benchmarks: Debian's cupsd run in the
// foreground with its own configuration, spool, cache, state and logs in a
// fresh temporary folder, listening on its own domain socket (and, when
// asked, on a free 127.0.0.1 port). It never reads or writes /etc/cups and
// never talks to the system's daemon. Queues are made with lpadmin and have
// no driver, so every document reaches the device exactly as it was sent
// (raw bytes stay raw, a PDF stays a PDF); point them at a FakePrinter to
// see what arrived.
//
//   CupsDaemon cups;                 // started and answering
//   cups.use_in_this_process();      // libcups and CupsSpooler now talk to it
//   FakePrinter printer;
//   cups.add_queue("Receipt", printer.device_uri());
//   cups.set_default("Receipt");
//
// Every failure throws std::runtime_error with the daemon's log attached.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct CupsJob {
  int id = 0;
  std::string printer;
  std::string title;
  int state = 0;  // ipp_jstate_t: 3 pending ... 7 canceled, 8 aborted, 9 completed
};

class CupsDaemon {
 public:
  struct Options {
    // Also listen on 127.0.0.1:<free port>, for clients that need a host
    // name rather than a socket path.
    bool listen_on_loopback = false;
  };

  CupsDaemon() : CupsDaemon(Options{}) {}
  explicit CupsDaemon(Options options);
  ~CupsDaemon();  // stops the daemon and removes its folder
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  // The domain-socket path: the value for CUPS_SERVER, lpadmin -h or
  // CupsSpooler(server).
  const std::string& server() const { return socket_path_; }
  // The loopback port when Options::listen_on_loopback was set.
  std::optional<int> port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Points this process's libcups at the daemon: sets CUPS_SERVER, and
  // CUPS_SERVERROOT and HOME to private folders so no client.conf or
  // lpoptions of the machine or user applies, and clears LPDEST and PRINTER.
  // Call it before the first libcups call of the process.
  void use_in_this_process() const;

  // lpadmin -p <name> -E -v <device_uri>: an enabled queue with no driver.
  void add_queue(const std::string& name, const std::string& device_uri) const;
  // lpadmin -d <name>: the server's default destination.
  void set_default(const std::string& name) const;
  // cupsaccept / cupsreject: whether the queue takes new jobs.
  void set_accepting(const std::string& name, bool accepting) const;

  // Every job the daemon knows of, finished ones included.
  std::vector<CupsJob> jobs() const;

  // Ends the daemon (idempotent); the folder stays until destruction.
  void stop();
  // Stops the daemon's process in place (SIGSTOP): its socket still takes
  // connections, and nothing ever answers them, as with a hung daemon.
  // stop() and destruction end a frozen daemon too.
  void freeze();
  void thaw();
  bool running() const { return pid_ > 0; }

  std::string error_log() const;

 private:
  void write_config() const;
  void start();
  void wait_until_answering();
  void run_tool(const std::vector<std::string>& argv) const;

  Options options_;
  std::filesystem::path folder_;
  std::string socket_path_;
  std::optional<int> port_;
  pid_t pid_ = -1;
};

}  // namespace test_support
