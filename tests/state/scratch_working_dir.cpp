// Every model test runs inside a scratch working directory: model actions write "projects",
// "state.toml" and "samples" relative to it, and must never leave them in the build folder. Tests that
// need an empty folder of their own use TempWorkingDirTest on top of this.
#include <gtest/gtest.h>

#include <memory>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempWorkingDir;

class ScratchWorkingDir : public ::testing::Environment {
  public:
    void SetUp() override { dir_ = std::make_unique<TempWorkingDir>(); }
    void TearDown() override { dir_.reset(); }

  private:
    std::unique_ptr<TempWorkingDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const scratch_working_dir =
    ::testing::AddGlobalTestEnvironment(new ScratchWorkingDir);

}  // namespace
}  // namespace kilnmoth
