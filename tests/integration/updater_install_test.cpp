/*
 * Tests install_update, which takes installer bytes and settings and either starts them as an
 * executable or unpacks them as a Zip archive into a folder under the install root and starts the
 * installer found there, then hands exit code 0 to the settings' end_process callback. The fixture
 * points end_process at exit_code_, so the test process keeps running and can check the code.
 * record() names the file the recording script fills with its arguments and then "ran". A refused
 * input must return an error with end_process never called and the record never written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "framework/updater/installer_launch.h"
#include "tests/support/installer_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace {

using test_support::make_zip;
using test_support::recording_installer_script;
using test_support::wait_for_installer_record;

// Views the string's bytes as unsigned chars without copying, so the span is only valid while the
// string lives; callers pass temporaries only within the same full expression as the install call.
std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

class InstallTest : public ::testing::Test {
 protected:
  // "two words" holds a space, and the expected record lists it as one argument, so the installer
  // must receive its arguments unsplit; end_process only stores the code.
  fw::InstallSettings settings() {
    fw::InstallSettings s;
    s.installer_args = {"--update", "two words"};
    s.install_root = temp_.path();
    s.end_process = [this](int code) { exit_code_ = code; };
    return s;
  }
  std::filesystem::path record() const { return temp_.path() / "record.txt"; }
  // The one private folder install made under the temp root.
  std::optional<std::filesystem::path> install_folder() const {
    // Returns the first directory seen; record.txt is a regular file, so this finds the install
    // folder only while install makes a single directory under the root.
    for (const auto& e : std::filesystem::directory_iterator(temp_.path())) {
      if (e.is_directory()) return e.path();
    }
    return std::nullopt;
  }

  test_support::TempDir temp_;
  std::optional<int> exit_code_;
};

TEST_F(InstallTest, StartsAnExecutableInstallerWithItsArgumentsThenEndsTheProcess) {
  auto result = fw::install_update(bytes(recording_installer_script(record())), settings());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(wait_for_installer_record(record()),
            (std::vector<std::string>{"--update", "two words", "ran"}));
  auto folder = install_folder();
  ASSERT_TRUE(folder);
  // Only the permission bits are compared: 0700 leaves the folder to its owner, with no access for
  // group or others.
  struct stat st {};
  ASSERT_EQ(stat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstallTest, UnpacksAZipAndStartsTheInstallerInIt) {
  std::string archive =
      make_zip({{"bundle/", ""},
                {"bundle/velmorika-setup.sh", recording_installer_script(record())},
                {"bundle/README", "read me"}});
  auto result = fw::install_update(bytes(archive), settings());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(wait_for_installer_record(record()).back(), "ran");
  auto folder = install_folder();
  ASSERT_TRUE(folder);
  // README is not the installer, so its presence shows the whole archive was unpacked.
  EXPECT_TRUE(std::filesystem::exists(*folder / "bundle" / "README"));
}

TEST_F(InstallTest, RefusesBadInstallersWithoutStartingAnything) {
  std::string script = recording_installer_script(record());
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected_prefix;
  };
  // Prefixes are compared with starts_with, so the broken-archive case fixes only "invalid Zip
  // archive: " and leaves the rest of the text open.
  const Case cases[] = {
      {"parent path", make_zip({{"ok.sh", script}, {"../escaped.sh", script}}),
       "invalid Zip archive: the entry \"../escaped.sh\" leaves the target folder"},
      {"nested parent path", make_zip({{"a/../../escaped.sh", script}}),
       "invalid Zip archive: the entry \"a/../../escaped.sh\" leaves the target folder"},
      {"absolute path", make_zip({{"/tmp/escaped.sh", script}}),
       "invalid Zip archive: the entry \"/tmp/escaped.sh\" leaves the target folder"},
      {"no file in the archive", make_zip({{"empty/", ""}}),
       "binary for the current target not found in the archive"},
      {"broken archive", std::string("PK\x03\x04garbage", 11), "invalid Zip archive: "},
      {"neither ELF nor script", "MZ\x90\x00 windows binary", "invalid updater binary format"},
      {"empty", "", "invalid updater binary format"},
      {"zip entry that cannot run", make_zip({{"setup.txt", "plain text"}}), "cannot start "},
  };
  for (const auto& c : cases) {
    auto result = fw::install_update(bytes(c.bytes), settings());
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.expected_prefix)) << c.name << ": " << result.error();
    // exit_code_ staying empty in every case shows end_process never ran.
    EXPECT_FALSE(exit_code_) << c.name;
  }
  // "../escaped.sh" would land in the parent of the temp root if extracted; together with the
  // missing record this shows nothing was written outside or started.
  EXPECT_FALSE(std::filesystem::exists(temp_.path().parent_path() / "escaped.sh"));
  EXPECT_FALSE(std::filesystem::exists(record()));
}

}  // namespace
