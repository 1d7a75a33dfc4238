// Every model test runs inside a scratch working directory: model actions write "projects",
// "state.toml" and "samples" relative to it, and must never leave them in the build folder. Tests that
// need an empty folder of their own use TempWorkingDirTest on top of this.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "persistence/test_temp_dir.h"

namespace kilnmoth {
namespace {

class ScratchWorkingDir : public ::testing::Environment {
  public:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_ = std::make_unique<TempDir>();
        std::filesystem::current_path(dir_->path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        dir_.reset();
    }

  private:
    std::filesystem::path previous_;
    std::unique_ptr<TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const scratch_working_dir =
    ::testing::AddGlobalTestEnvironment(new ScratchWorkingDir);

}  // namespace
}  // namespace kilnmoth
