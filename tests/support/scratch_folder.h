#pragma once
// A scratch folder in the tests' temporary directory, made empty on construction and removed
// with everything in it when the holder goes. Named by the test process: a death test's
// re-executed child takes its parent's folder, so a child that ends without its tear-down (an
// exit or a reset in the death statement) leaves no folder behind; only the process that made
// the folder removes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport
{
// The process that runs the test: the parent of a re-executed death-test child.
inline pid_t TestProcessId()
{
    return GTEST_FLAG_GET(internal_run_death_test).empty() ? getpid() : getppid();
}

class ScratchFolder
{
  public:
    explicit ScratchFolder(const std::string &name)
        : mPath(::testing::TempDir() + name + "_" + std::to_string(TestProcessId())), mOwner(IsOwner())
    {
        std::error_code error;
        if (mOwner)
            std::filesystem::remove_all(mPath, error);
        std::filesystem::create_directories(mPath, error);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (mOwner && getpid() == mMaker)
            std::filesystem::remove_all(mPath, error);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &Path() const { return mPath; }

  private:
    static bool IsOwner() { return GTEST_FLAG_GET(internal_run_death_test).empty(); }

    std::string mPath;
    bool mOwner;
    pid_t mMaker = getpid();
};
} // namespace testsupport
