/*
 * Inline paths from the VELMORIKA_* macros the build must define; the shell executable is looked
 * for directly inside the build directory.
 */
#pragma once
#include <filesystem>

namespace test_support {

inline std::filesystem::path source_dir() { return VELMORIKA_SOURCE_DIR; }
inline std::filesystem::path binary_dir() { return VELMORIKA_BINARY_DIR; }
inline std::filesystem::path test_data_dir() { return VELMORIKA_TEST_DATA_DIR; }
inline std::filesystem::path shell_executable() { return binary_dir() / "velmorika-pos"; }

}  // namespace test_support
