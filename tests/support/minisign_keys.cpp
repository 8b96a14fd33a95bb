/*
 * Wraps the minisign command-line tool for tests. Keys are generated into a folder at
 * construction. Each signing writes the data to a new file there, runs the tool on it and reads
 * back the signature file it produces. run_program spawns the tool and waits for it, and
 * base64_encode turns the file texts into Base64.
 */
#include "tests/support/minisign_keys.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_support {

std::string base64_encode(std::string_view data) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each full three-byte group becomes four characters. For example, 4 bytes run this loop once,
  // and the one byte left becomes two characters plus "==", 8 characters in all.
  for (; i + 2 < data.size(); i += 3) {
    unsigned v =
        (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8 | (unsigned char)data[i + 2];
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  if (i + 1 == data.size()) {
    unsigned v = (unsigned char)data[i] << 16;
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    unsigned v = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8;
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

int run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers, so the strings are copied to get writable buffers.
  std::vector<std::string> copies = argv;
  for (auto& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  // Quiet and never interactive: stdin and stdout go to /dev/null.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A failed spawn, a failed wait and death by a signal all give -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MinisignKeys::MinisignKeys(std::filesystem::path folder) : folder_(std::move(folder)) {
  int rc = run_program({"minisign", "-G", "-W", "-f", "-p", (folder_ / "key.pub").string(), "-s",
                        (folder_ / "key.sec").string()});
  if (rc != 0) throw std::runtime_error("minisign -G failed");
}

std::string MinisignKeys::public_key_base64() const {
  return base64_encode(read_file(folder_ / "key.pub"));
}

std::string MinisignKeys::sign_text(std::string_view data, SignatureKind kind) const {
  // The counter gives every signed text its own file name within the process, so earlier data and
  // signatures are not overwritten.
  static std::atomic<int> counter{0};
  auto file = folder_ / ("data-" + std::to_string(counter++));
  write_file(file, data);
  std::vector<std::string> argv = {"minisign", "-S",         "-s", (folder_ / "key.sec").string(),
                                   "-m",       file.string()};
  if (kind == SignatureKind::kLegacy) argv.push_back("-l");
  if (run_program(argv) != 0) throw std::runtime_error("minisign -S failed");
  // The signature is read from the data file's name plus ".minisig".
  return read_file(file.string() + ".minisig");
}

std::string MinisignKeys::sign_base64(std::string_view data, SignatureKind kind) const {
  return base64_encode(sign_text(data, kind));
}

}  // namespace test_support
