/*
 * Tests the runtime origin commands over a temporary data folder and a fake main window.
 * get_runtime_origin uses runtime-origin.txt when it normalizes, then the environment variable
 * when valid, then the built-in origin. set_runtime_origin normalizes, writes the file and
 * navigates. reset_runtime_origin deletes the file and navigates to the default. Each test gets a
 * fresh folder, and the variable is cleared before and restored after, so neither the host's
 * settings nor other tests leak in.
 */
#include "src/commands/network/runtime_origin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "src/commands/network/pos_origin.h"
#include "src/commands/network/runtime_origin_commands.h"

namespace velmorika {
namespace {

namespace fs = std::filesystem;

// The built-in origin as a std::string, so EXPECT_EQ compares text rather than pointers.
const std::string kBuiltIn(kBuiltInPosOrigin);

// Records each navigation's href. When refuse is set, it rejects every navigation with "engine
// refused".
class FakeWindow : public OriginWindow {
 public:
  fw::Status navigate(const fw::Url& url) override {
    if (refuse) return fw::error("engine refused");
    navigations.push_back(url.href());
    return {};
  }
  std::vector<std::string> navigations;
  bool refuse = false;
};

class RuntimeOriginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
    // data_dir_ lies below it and is created only by the code under test or by write_file.
    std::string pattern = (fs::temp_directory_path() / "runtime-origin-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_dir_ = root_ / "share" / std::string(kAppIdentifier);
    // The outer value is saved so TearDown can put it back, and the variable is unset so every
    // test starts with it absent.
    if (const char* env = std::getenv(kPosUrlEnvVar)) saved_env_ = env;
    unsetenv(kPosUrlEnvVar);
  }

  void TearDown() override {
    if (saved_env_)
      setenv(kPosUrlEnvVar, saved_env_->c_str(), 1);
    else
      unsetenv(kPosUrlEnvVar);
    fs::remove_all(root_);
  }

  // The folder callback always succeeds with data_dir_. The window callback returns the fixture's
  // FakeWindow, or null when window_present_ is false. The aliasing constructor with an empty
  // owner means the pointer never deletes the member.
  RuntimeOriginContext context() {
    return {[this] { return fw::Result<fs::path>(data_dir_); },
            [this]() -> std::shared_ptr<OriginWindow> {
              if (!window_present_) return nullptr;
              return std::shared_ptr<OriginWindow>(std::shared_ptr<void>(), &window_);
            }};
  }

  fs::path file() const { return data_dir_ / "runtime-origin.txt"; }

  void write_file(const std::string& content) {
    fs::create_directories(data_dir_);
    // Binary mode writes the content byte for byte, so invalid bytes and trailing newlines reach
    // the file unchanged.
    std::ofstream(file(), std::ios::binary) << content;
  }

  std::string read_file() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Lists the data folder so tests can show no extra file was left beside the origin file.
  std::vector<std::string> data_dir_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path root_;
  fs::path data_dir_;
  std::optional<std::string> saved_env_;
  FakeWindow window_;
  bool window_present_ = true;
};

// With no file and no variable, all three calls give the built-in origin, which is already in
// normalized form.
TEST_F(RuntimeOriginTest, BuiltInDefaultWhenNothingIsSet) {
  EXPECT_EQ(normalize_pos_origin(kBuiltInPosOrigin).value(), kBuiltIn);
  EXPECT_EQ(default_runtime_origin(), kBuiltIn);
  EXPECT_EQ(get_runtime_origin(context()), kBuiltIn);
  // Reading still creates the data folder.
  EXPECT_TRUE(fs::is_directory(data_dir_));
}

// The variable is read again on each call, then trimmed and canonicalized. A value that is not
// valid UTF-8 makes default_runtime_origin give the built-in origin. Readable but rejected values
// behave differently in the next test.
TEST_F(RuntimeOriginTest, EnvironmentIsReadAfreshAndNormalised) {
  setenv(kPosUrlEnvVar, "  https://pos.example.com/  ", 1);
  EXPECT_EQ(get_runtime_origin(context()), "https://pos.example.com");
  setenv(kPosUrlEnvVar, "https://other.example.com", 1);
  EXPECT_EQ(get_runtime_origin(context()), "https://other.example.com");
  setenv(kPosUrlEnvVar, "https://\xFF.example.com", 1);
  EXPECT_EQ(default_runtime_origin(), kBuiltIn);
}

// default_runtime_origin returns the variable's text unchecked. get_runtime_origin falls back to
// the built-in origin when that text does not normalize. reset_runtime_origin deletes the saved
// file but replies with the normalization error and never navigates.
TEST_F(RuntimeOriginTest, RejectedEnvironmentFallsBackButResetReportsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", std::string(kInvalidPosUrl)},
      {"not a url", std::string(kInvalidPosUrl)},
      {"http://pos.example.com", std::string(kPosUrlMustUseHttps)},
  };
  for (const auto& [value, message] : cases) {
    setenv(kPosUrlEnvVar, value.c_str(), 1);
    write_file("https://saved.example.com");
    EXPECT_EQ(default_runtime_origin(), value);
    fs::remove(file());
    EXPECT_EQ(get_runtime_origin(context()), kBuiltIn) << value;
    write_file("https://saved.example.com");
    const auto reply = reset_runtime_origin(context());
    ASSERT_FALSE(reply.has_value()) << value;
    EXPECT_EQ(reply.error(), message);
    EXPECT_FALSE(fs::exists(file()));
  }
  EXPECT_TRUE(window_.navigations.empty());
}

// A valid file beats the variable, and reading leaves its text, slash and newline included,
// exactly as written.
TEST_F(RuntimeOriginTest, FileWinsOverEnvironmentAndIsNotRewritten) {
  setenv(kPosUrlEnvVar, "https://env.example.com", 1);
  write_file("https://pos.example.com/\n");
  EXPECT_EQ(get_runtime_origin(context()), "https://pos.example.com");
  EXPECT_EQ(read_file(), "https://pos.example.com/\n");
}

// Content that does not normalize, whether from stray leading or trailing bytes, a path or
// emptiness, is skipped in favour of the variable. The file itself is left as it was.
TEST_F(RuntimeOriginTest, BadFilesAreIgnoredAndKept) {
  setenv(kPosUrlEnvVar, "https://env.example.com", 1);
  const std::string contents[] = {
      "\xEF\xBB\xBFhttps://pos.example.com",
      "https://pos.example.com/shop",
      "https://pos.example.com\xFF",
      "",
  };
  for (const auto& content : contents) {
    write_file(content);
    EXPECT_EQ(get_runtime_origin(context()), "https://env.example.com") << content;
    EXPECT_EQ(read_file(), content);
  }
}

// A FIFO, a folder or a symlink to a FIFO at the file's path counts as no file, so the variable
// wins. Reading must neither block nor replace the entry.
TEST_F(RuntimeOriginTest, AnythingButARegularFileCountsAsAbsent) {
  setenv(kPosUrlEnvVar, "https://env.example.com", 1);
  fs::create_directories(data_dir_);
  const fs::path writer_side = root_ / "fifo-writer";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directories(file()); }},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(mkfifo(writer_side.c_str(), 0600), 0);
         fs::create_symlink(writer_side, file());
       }},
  };
  for (const auto& c : cases) {
    c.make();
    // Read on the side, so that a read that blocks shows as a failure; a
    // writer opening and closing the FIFO then lets it end.
    auto origin = std::async(std::launch::async, [&] { return get_runtime_origin(context()); });
    if (origin.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": reading the origin file blocked";
      for (const auto& fifo : {file(), writer_side}) {
        // With O_NONBLOCK, opening a FIFO for writing succeeds only if a reader is already
        // waiting, so this rescue cannot hang itself.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    }
    EXPECT_EQ(origin.get(), "https://env.example.com") << c.what;
    EXPECT_FALSE(fs::is_regular_file(file())) << c.what << " was replaced";
    // Each case removes what it made, so the next case starts with no entry at the file's path.
    fs::remove_all(file());
    fs::remove_all(writer_side);
  }
}

// Only the normalized origin is stored, with no newline. The window navigates to its URL form,
// which has a trailing slash, and nothing else is left in the folder.
TEST_F(RuntimeOriginTest, SetPersistsExactlyTheOriginAndNavigates) {
  const auto reply = set_runtime_origin(context(), "HTTPS://POS.EXAMPLE.COM/?x=1");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(*reply, "https://pos.example.com");
  EXPECT_EQ(read_file(), "https://pos.example.com");
  EXPECT_EQ(window_.navigations, std::vector<std::string>{"https://pos.example.com/"});
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"runtime-origin.txt"});
}

// A rejected origin returns the https error, and both the saved file and the window stay
// untouched.
TEST_F(RuntimeOriginTest, SetRejectsWithoutTouchingFileOrWindow) {
  write_file("https://saved.example.com");
  const auto reply = set_runtime_origin(context(), "http://pos.example.com");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kPosUrlMustUseHttps);
  EXPECT_EQ(read_file(), "https://saved.example.com");
  EXPECT_TRUE(window_.navigations.empty());
}

// Without a main window the file is still written, but the reply is the unavailable error. The
// next read returns the new origin.
TEST_F(RuntimeOriginTest, SetWithoutMainWindowStillPersists) {
  window_present_ = false;
  const auto reply = set_runtime_origin(context(), "https://pos.example.com");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), kMainWindowUnavailable);
  EXPECT_EQ(get_runtime_origin(context()), "https://pos.example.com");
}

TEST_F(RuntimeOriginTest, NavigationRefusalIsReported) {
  window_.refuse = true;
  const auto reply = set_runtime_origin(context(), "https://pos.example.com");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), "Unable to navigate to POS origin: engine refused");
}

// Reset replies with the normalized variable whether or not a file existed, deleting the file if
// there was one. Without a window it still fails, and only the first two resets navigated.
TEST_F(RuntimeOriginTest, ResetNavigatesToDefaultWithOrWithoutFile) {
  setenv(kPosUrlEnvVar, "https://env.example.com/", 1);
  EXPECT_EQ(reset_runtime_origin(context()).value(), "https://env.example.com");
  write_file("https://saved.example.com");
  EXPECT_EQ(reset_runtime_origin(context()).value(), "https://env.example.com");
  EXPECT_FALSE(fs::exists(file()));
  window_present_ = false;
  EXPECT_EQ(reset_runtime_origin(context()).error(), kMainWindowUnavailable);
  EXPECT_EQ(window_.navigations.size(), 2u);
}

TEST_F(RuntimeOriginTest, ResetWhenTheFileCannotBeDeleted) {
  // A non-empty folder in the file's place can't be removed, even by root.
  fs::create_directories(file() / "keep");
  // Failing to delete does not fail the reset. With the variable unset, the built-in origin is
  // returned.
  EXPECT_EQ(reset_runtime_origin(context()).value(), kBuiltIn);
  EXPECT_TRUE(fs::exists(file() / "keep"));
}

// A failing folder callback gives the resolve error from both runtime_origin_path and set, while
// get falls back to the built-in origin. A regular file where share should be gives a creation
// error carrying the system's text. No case navigates.
TEST_F(RuntimeOriginTest, DataFolderErrors) {
  RuntimeOriginContext unknown = context();
  unknown.app_data_dir = [] { return fw::Result<fs::path>(fw::error("unknown path")); };
  EXPECT_EQ(runtime_origin_path(unknown.app_data_dir).error(),
            "Unable to resolve app data directory: unknown path");
  EXPECT_EQ(set_runtime_origin(unknown, "https://pos.example.com").error(),
            "Unable to resolve app data directory: unknown path");
  EXPECT_EQ(get_runtime_origin(unknown), kBuiltIn);

  // A regular file where a parent folder should be fails even for root.
  std::ofstream(root_ / "share") << "x";
  EXPECT_EQ(runtime_origin_path(context().app_data_dir).error(),
            "Unable to create app data directory: Not a directory");
  EXPECT_EQ(set_runtime_origin(context(), "https://pos.example.com").error(),
            "Unable to create app data directory: Not a directory");
  EXPECT_EQ(get_runtime_origin(context()), kBuiltIn);
  EXPECT_TRUE(window_.navigations.empty());
}

// With a folder at the file's path the write fails with a persist error, only the original entry
// remains, and nothing navigates.
TEST_F(RuntimeOriginTest, PersistFailureLeavesNoTempFile) {
  fs::create_directories(file() / "keep");
  const auto reply = set_runtime_origin(context(), "https://pos.example.com");
  ASSERT_FALSE(reply.has_value());
  EXPECT_TRUE(reply.error().starts_with("Unable to persist POS origin: ")) << reply.error();
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"runtime-origin.txt"});
  EXPECT_TRUE(window_.navigations.empty());
}

// A write cut short (here by a file size limit, as a full disk would) must
// leave the earlier origin whole.
TEST_F(RuntimeOriginTest, FailedWriteKeepsTheOldOrigin) {
  write_file("https://saved.example.com");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  // With an 8-byte file size limit, writing the new origin fails. Ignoring SIGXFSZ makes the write
  // return an error instead of ending the process.
  tiny.rlim_cur = 8;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const auto reply = set_runtime_origin(context(), "https://pos.example.com");
  // The limit and the handler are restored before any ASSERT can return early, so a failure cannot
  // leave them in force.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), "Unable to persist POS origin: File too large");
  // The saved text, the folder listing and the next read are all unchanged by the failed write.
  EXPECT_EQ(read_file(), "https://saved.example.com");
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"runtime-origin.txt"});
  EXPECT_EQ(get_runtime_origin(context()), "https://saved.example.com");
}

}  // namespace
}  // namespace velmorika
