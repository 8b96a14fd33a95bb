/*
 * Turns verified update bytes into a running installer: install_update makes a fresh private
 * folder under the configured root, writes or unpacks the installer into it, starts it through
 * spawn_detached, then ends this process. Each failure comes back as an error text built from the
 * failing step and errno. Only a failure to start removes the folder again, because a started
 * installer runs from it.
 */
#include "framework/updater/installer_launch.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/updater/zip_unpack.h"

extern char** environ;

namespace fw {
namespace {

std::string io_error(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Only the leading bytes are checked: the four-byte ELF magic, or a "#!" line naming an
// interpreter.
bool looks_executable(std::span<const unsigned char> bytes) {
  bool elf = bytes.size() >= 4 && bytes[0] == 0x7f && bytes[1] == 'E' && bytes[2] == 'L' &&
             bytes[3] == 'F';
  bool script = bytes.size() >= 2 && bytes[0] == '#' && bytes[1] == '!';
  return elf || script;
}

// Creates `root` and its missing parents (each new one 0700), then checks,
// without following a link, that it is a folder of ours that nobody else can
// write to: nobody else can then swap what is written under it.
Status ensure_private_root(const std::filesystem::path& root) {
  if (root.empty()) return error("no folder to write the installer in");
  std::filesystem::path partial;
  // Each component is created in turn, and an existing one (EEXIST) is accepted whoever owns it;
  // only `root` itself is checked below.
  for (const auto& part : root) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return error(io_error("cannot create " + partial.string(), errno));
    }
  }
  struct stat st {};
  // lstat rather than stat: a symbolic link at `root` is not a directory to S_ISDIR, so it is
  // refused.
  if (lstat(root.c_str(), &st) != 0)
    return error(io_error("cannot inspect " + root.string(), errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return error("refusing to write the installer under " + root.string() +
                 ": not a private folder of this user");
  }
  return {};
}

Result<std::filesystem::path> make_private_folder(const std::filesystem::path& root) {
  if (Status ready = ensure_private_root(root); !ready) return std::unexpected(ready.error());
  // mkdtemp replaces the six X's in `pattern` in place, so the path returned below is the folder
  // actually made.
  std::string pattern = (root / "velmorika-update-XXXXXX").string();
  // mkdtemp creates the folder with mode 0700: nobody else can swap the file.
  if (!mkdtemp(pattern.data())) return error(io_error("cannot create " + pattern, errno));
  return std::filesystem::path(pattern);
}

Status write_file(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  // With O_EXCL and O_NOFOLLOW the open fails if anything, a link included, already has this name;
  // mode 0700 makes the file executable without a later chmod.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return error(io_error("cannot create " + path.string(), errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      close(fd);
      return error(io_error("cannot write " + path.string(), err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) return error(io_error("cannot write " + path.string(), errno));
  return {};
}

Result<std::filesystem::path> prepare_installer(std::span<const unsigned char> bytes,
                                                const std::filesystem::path& folder) {
  if (looks_like_zip(bytes)) {
    auto installer = unpack_zip(bytes, folder);
    if (!installer) return installer;
    if (chmod(installer->c_str(), 0700) != 0) {
      return error(io_error("cannot mark " + installer->string() + " executable", errno));
    }
    return installer;
  }
  if (!looks_executable(bytes)) return error("invalid updater binary format");
  std::filesystem::path installer = folder / "installer";
  if (auto written = write_file(installer, bytes); !written) {
    return std::unexpected(written.error());
  }
  return installer;
}

}  // namespace

Status spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // Everything the children need is prepared before fork: after fork only
  // async-signal-safe calls are allowed in a threaded process.
  std::string path = program.string();
  std::vector<char*> argv;
  argv.push_back(path.data());
  // `args` is const, so its strings are copied to get writable char* for argv; `path` and `copies`
  // hold the bytes argv points at until execve.
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The pipe carries the exec's errno back; both ends are close-on-exec, so a successful exec
  // closes the grandchild's write end and the parent's read sees end of file.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return error(io_error("cannot start the installer", errno));
  pid_t child = fork();
  if (child < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return error(io_error("cannot start the installer", err));
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    pid_t grandchild = fork();
    // The first child exits at once, with 1 if the second fork failed, so waitpid returns quickly
    // and the grandchild is no child of this process.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    // Our other descriptors must not leak into the installer.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    // CLOSE_RANGE_CLOEXEC only marks descriptors, so report[1] is still open if execve fails and
    // can carry its errno.
    execve(argv[0], argv.data(), environ);
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // read gives sizeof exec_errno when the grandchild wrote its errno, and 0 once every write end
  // is closed, as after a successful exec.
  int exec_errno = 0;
  ssize_t n;
  do {
    n = read(report[0], &exec_errno, sizeof exec_errno);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return error("cannot start the installer: fork failed");
  }
  if (n == static_cast<ssize_t>(sizeof exec_errno)) {
    return error(io_error("cannot start " + path, exec_errno));
  }
  return {};
}

Status install_update(std::span<const unsigned char> bytes, const InstallSettings& settings) {
  auto folder = make_private_folder(settings.install_root);
  if (!folder) return std::unexpected(folder.error());
  auto installer = prepare_installer(bytes, *folder);
  Status started = installer ? spawn_detached(*installer, settings.installer_args)
                             : Status(std::unexpected(installer.error()));
  if (!started) {
    // Nothing runs from the folder: leave nothing behind.
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
    return started;
  }
  // end_process gets exit code 0; otherwise stdio is flushed by hand because _exit skips that
  // along with the destructors.
  if (settings.end_process) {
    settings.end_process(0);
  } else {
    // Static destructors must not race the worker threads still running.
    std::fflush(nullptr);
    _exit(0);
  }
  return {};
}

}  // namespace fw
