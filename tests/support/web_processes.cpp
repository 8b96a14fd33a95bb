/*
 * Finds WebKit web processes descended from a given pid by reading /proc, and reads a process's
 * namespace link. process_table() maps each pid to its parent and command name, and
 * web_processes_of() walks each candidate's parent chain looking for the shell.
 */
#include "tests/support/web_processes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace test_support {
namespace {

// pid -> (parent pid, command name) of every process.
std::map<pid_t, std::pair<pid_t, std::string>> process_table() {
  std::map<pid_t, std::pair<pid_t, std::string>> table;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
    const auto open = stat.find('(');
    // The last ')' closes comm, so "12 (a) b) S 1" yields comm "a) b", state S and parent 1.
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    table[pid_t(std::stol(name))] = {parent, stat.substr(open + 1, close - open - 1)};
  }
  return table;
}

}  // namespace

std::vector<pid_t> web_processes_of(pid_t shell) {
  const auto table = process_table();
  std::vector<pid_t> found;
  for (const auto& [pid, info] : table) {
    // The kernel keeps only 15 characters of a command name, so "WebKitWebProcess" appears cut
    // short.
    if (!info.second.starts_with("WebKitWebProces")) continue;
    // The walk stops at pid 1 or 0, or at a parent missing from the table.
    for (pid_t up = info.first; up > 1;) {
      if (up == shell) {
        found.push_back(pid);
        break;
      }
      auto it = table.find(up);
      if (it == table.end()) break;
      up = it->second.first;
    }
  }
  return found;
}

std::string namespace_of(pid_t pid, const std::string& kind) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, ec);
  // The link target has the form "kind:[inode]"; "" when it cannot be read.
  return ec ? std::string() : target.string();
}

}  // namespace test_support
