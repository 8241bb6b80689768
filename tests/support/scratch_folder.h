// A folder of its own for each test case: under GoogleTest's temporary folder,
// named after the suite, the case and the process, world-readable (tests run
// programs in it as another user), and gone after the case even when the case
// made folders in it read-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace varnelo::testing {

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           (std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" +
            test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::permissions(dir_, std::filesystem::perms(0755));
  }
  void TearDown() override {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Folders made read-only by a test are opened again so that they can go.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;  // the case's folder
};

}  // namespace varnelo::testing
