// Runs a test inside a fresh, empty working directory, so the model's relative paths ("projects",
// "state.toml", "samples") reach the real persistence code without touching anything else. The
// previous working directory is restored and the folder removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sampler/wav_io.h"
#include "support/temp_dir.h"

namespace kilnmoth::testing {

class TempWorkingDirTest : public ::testing::Test {
  protected:
    // A short mono WAV at path (parents created).
    static void write_wav(const std::filesystem::path& path, std::size_t frames = 480) {
        std::vector<float> samples(frames, 0.25f);
        ASSERT_FALSE(save_wav_48k(path, samples).has_value()) << path;
    }
    static void write_text(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

  private:
    TempWorkingDir working_dir_;
};

}  // namespace kilnmoth::testing
