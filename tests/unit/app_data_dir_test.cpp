/*
 * Checks where the per-application data directory is placed: under XDG_DATA_HOME when it holds an
 * absolute path, otherwise under HOME/.local/share, with the identifier appended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/paths.h"

namespace fw {
namespace {

// Sets or clears an environment variable for one test and restores it.
class ScopedEnv {
 public:
  // Saves any prior value so that the destructor can restore it, or unset the variable when none
  // existed.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(AppDataDir, XdgDataHomeThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    ScopedEnv home("HOME", "/home/cashier");
    EXPECT_EQ(app_data_dir("com.velmorika.posdesktop"), "/data/home/com.velmorika.posdesktop");
  }
  // An unset, empty or relative XDG_DATA_HOME is ignored in favour of HOME.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    ScopedEnv home("HOME", "/home/cashier");
    EXPECT_EQ(app_data_dir("id"), "/home/cashier/.local/share/id");
  }
}

}  // namespace
}  // namespace fw
