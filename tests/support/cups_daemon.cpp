/*
 * Runs a private cupsd for a test and removes it afterwards. The constructor calls write_config,
 * start and wait_until_answering in that order. With loopback listening on, it retries with a new
 * port after a failed start, and it deletes the temporary folder if construction fails. pid_ is
 * the shared state: it is positive while a forked daemon is tracked and -1 once that daemon has
 * been reaped. stop, freeze and thaw do nothing when pid_ is -1. Client tools are started with
 * posix_spawnp and an environment aimed at the daemon, while jobs() asks the daemon directly
 * through libcups.
 */
#include "tests/support/cups_daemon.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

extern char** environ;

namespace test_support {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 30s;  // generous: a loaded machine starts it slowly
constexpr auto kStopTimeout = 5s;
constexpr int kStartAttempts = 3;  // a picked port may be taken meanwhile

int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The && chain stops early, so bind and getsockname run only when the socket was created and
  // each step succeeded.
  const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (fd >= 0) close(fd);
  if (!ok) throw std::runtime_error("cups daemon: no free loopback port");
  return ntohs(address.sin_port);
}

// A connect succeeds only once cupsd is listening on the socket, so this works as the readiness
// check. Because the address is zero-initialised and at most size minus one bytes are copied, the
// path stays terminated; a longer path is cut off, which is why the folder name is kept short.
bool socket_answers(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// The environment of a client tool: this process's, with the CUPS client
// settings pointed at the daemon's private folders.
std::vector<std::string> client_environment(const fs::path& folder, const std::string& server) {
  // Drops any inherited CUPS_SERVER, CUPS_SERVERROOT, LPDEST or PRINTER before appending its own
  // values, so the spawned tool sees exactly one value of each. For example, an inherited
  // PRINTER=office does not reach lpadmin.
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("CUPS_SERVER=") || text.starts_with("CUPS_SERVERROOT=") ||
        text.starts_with("LPDEST=") || text.starts_with("PRINTER=")) {
      continue;
    }
    env.emplace_back(text);
  }
  env.push_back("CUPS_SERVER=" + server);
  env.push_back("CUPS_SERVERROOT=" + (folder / "client").string());
  return env;
}

// The pointers point into `strings`, so that vector must outlive the result and must not be
// resized. The trailing null is the terminator that exec and spawn expect.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

CupsDaemon::CupsDaemon(Options options) : options_(options) {
  // mkdtemp replaces the XXXXXX in place, so `pattern` holds the created path afterwards.
  char pattern[] = "/tmp/velmorika-cups-XXXXXX";  // short: the socket path has a length limit
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cups daemon: mkdtemp failed");
  folder_ = pattern;
  // The backends and filters run as the daemon's unprivileged user and
  // must reach the spooled files.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  // These subfolders are the paths named in cups-files.conf, plus client and home, which
  // use_in_this_process and client_environment point libcups at.
  for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "client", "home"}) {
    fs::create_directories(folder_ / sub);
  }
  socket_path_ = (folder_ / "cups.sock").string();
  try {
    // Each attempt picks a fresh port before writing the configuration. On failure, stop() reaps
    // any daemon that did start (it does nothing when pid_ is -1). The error is rethrown at once
    // without loopback, and after kStartAttempts attempts with it.
    for (int attempt = 1;; ++attempt) {
      try {
        if (options_.listen_on_loopback) port_ = free_loopback_port();
        write_config();
        start();
        wait_until_answering();
        break;
      } catch (const std::runtime_error&) {
        stop();
        if (!options_.listen_on_loopback || attempt == kStartAttempts) throw;
      }
    }
  } catch (...) {
    // A constructor that throws never runs the destructor, so the folder is removed here for any
    // exception.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

CupsDaemon::~CupsDaemon() {
  stop();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void CupsDaemon::write_config() const {
  const fs::path etc = folder_ / "etc";
  std::string listen = "Listen " + socket_path_ + "\n";
  if (port_) listen += "Listen 127.0.0.1:" + std::to_string(*port_) + "\n";
  write_file(etc / "cupsd.conf", listen + R"(LogLevel debug
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
# A job the device refuses ends; the queue stays open for the next test step.
ErrorPolicy abort-job
PreserveJobHistory Yes
DefaultPolicy default
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  # Tests read job titles back.
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)");
  const std::string f = folder_.string();
  write_file(etc / "cups-files.conf",
             "ServerRoot " + f + "/etc\nStateDir " + f + "/state\nCacheDir " + f +
                 "/cache\nRequestRoot " + f + "/spool\nTempDir " + f + "/spool/tmp\nErrorLog " + f +
                 "/log/error_log\nAccessLog " + f + "/log/access_log\nPageLog " + f +
                 "/log/page_log\nServerBin /usr/lib/cups\n"
                 "DataDir /usr/share/cups\nSystemGroup root\n");
}

void CupsDaemon::start() {
  // -f keeps cupsd in the foreground, so the forked pid is the daemon itself and waitpid sees its
  // exit. -c and -s name the two files written by write_config.
  std::vector<std::string> args{"/usr/sbin/cupsd",
                                "-f",
                                "-c",
                                (folder_ / "etc/cupsd.conf").string(),
                                "-s",
                                (folder_ / "etc/cups-files.conf").string()};
  std::vector<char*> argv = c_strings(args);
  // O_APPEND lets the output of every start attempt accumulate in one file. O_CLOEXEC keeps the
  // descriptor itself out of the daemon; the dup2 copies on stdout and stderr stay open across the
  // exec.
  const int output =
      open((folder_ / "log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (output < 0) throw std::runtime_error("cups daemon: cannot open its output file");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec. The daemon goes when the
    // test does, even if the test crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl ran, no death signal would ever arrive; a changed parent pid
    // shows this, so the child leaves.
    if (getppid() != parent) _exit(127);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Closed in the parent whether or not the fork succeeded, because only the child needs it.
  close(output);
  if (pid < 0) throw std::runtime_error("cups daemon: fork failed");
  pid_ = pid;
}

// Polls every 5 ms for up to 30 s. A child that has already exited is reaped here, and pid_ is
// cleared so that stop() never signals a pid that was reaped.
void CupsDaemon::wait_until_answering() {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("cups daemon exited at start:\n" +
                               read_file_if_present(folder_ / "log/cupsd.out") + error_log());
    }
    if (socket_answers(socket_path_)) return;
    std::this_thread::sleep_for(5ms);
  }
  throw std::runtime_error("cups daemon did not answer in time:\n" + error_log());
}

// SIGSTOP and SIGCONT go to the daemon process alone, and only while one is tracked.
void CupsDaemon::freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void CupsDaemon::thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void CupsDaemon::stop() {
  if (pid_ <= 0) return;
  thaw();  // a frozen daemon would not act on SIGTERM
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  int status = 0;
  // waitpid returns 0 while the daemon lives; a reaped pid or an error ends the loop. SIGTERM is
  // sent on rounds 0, 10, 20 and so on, roughly every 50 ms. After 5 s a SIGKILL is sent, followed
  // by a blocking wait.
  for (int round = 0; waitpid(pid_, &status, WNOHANG) == 0; ++round) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    // A SIGTERM that lands just before cupsd's poll waits out its 1 s
    // timeout; repeating it wakes the poll.
    if (round % 10 == 0) kill(pid_, SIGTERM);
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
}

// The third setenv argument of 1 overwrites any existing value.
void CupsDaemon::use_in_this_process() const {
  setenv("CUPS_SERVER", socket_path_.c_str(), 1);
  setenv("CUPS_SERVERROOT", (folder_ / "client").c_str(), 1);
  setenv("HOME", (folder_ / "home").c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(nullptr);  // forget a server libcups may have cached
}

void CupsDaemon::add_queue(const std::string& name, const std::string& device_uri) const {
  run_tool({"lpadmin", "-h", socket_path_, "-p", name, "-E", "-v", device_uri});
}

void CupsDaemon::set_default(const std::string& name) const {
  run_tool({"lpadmin", "-h", socket_path_, "-d", name});
}

void CupsDaemon::set_accepting(const std::string& name, bool accepting) const {
  run_tool({accepting ? "cupsaccept" : "cupsreject", "-h", socket_path_, name});
}

// Stdout is opened on tool.out, truncated on each run, and stderr is then duplicated onto it. That
// order matters, so that one file holds both streams. The call blocks until the tool ends, and an
// abnormal end or a nonzero exit throws with that file's text.
void CupsDaemon::run_tool(const std::vector<std::string>& command) const {
  std::vector<std::string> args = command;
  std::vector<char*> argv = c_strings(args);
  std::vector<std::string> env_strings = client_environment(folder_, socket_path_);
  std::vector<char*> env = c_strings(env_strings);
  const std::string output = (folder_ / "log/tool.out").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + command[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command[0] + " failed:\n" + read_file_if_present(output));
  }
}

// The socket path is passed as the host with port 0, with blocking on and a 5000 ms timeout. A
// null destination and myjobs 0 ask for every queue and every user. CUPS_WHICHJOBS_ALL includes
// finished jobs. Null dest or title fields become empty strings, and a count below one leaves the
// vector empty.
std::vector<CupsJob> CupsDaemon::jobs() const {
  http_t* http = httpConnect2(socket_path_.c_str(), 0, nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  if (http == nullptr) throw std::runtime_error("cups daemon: cannot connect for the job list");
  cups_job_t* list = nullptr;
  const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<CupsJob> jobs;
  for (int i = 0; i < count; ++i) {
    jobs.push_back({list[i].id, list[i].dest ? list[i].dest : "",
                    list[i].title ? list[i].title : "", static_cast<int>(list[i].state)});
  }
  cupsFreeJobs(count, list);
  httpClose(http);
  return jobs;
}

// Reads the file that write_config set as ErrorLog.
std::string CupsDaemon::error_log() const {
  return read_file_if_present(folder_ / "log/error_log");
}

}  // namespace test_support
