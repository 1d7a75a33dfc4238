/*
 * Makes sure the bank files exist, then loads them into slots. A first pass synthesizes and writes
 * what is missing; a second reads the files back, so new and existing files take the same path
 * into the bank.
 */
#include "sampler/default_wav_bank.h"

#include <system_error>
#include <variant>
#include <vector>

#include "sampler/builtin_bank_sounds.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace {

using Synthesizer = std::vector<float> (*)();

// Matched to DEFAULT_BANK_FILES by index, so both must keep the same order. A name added there
// without a function here would leave a null pointer.
constexpr std::array<Synthesizer, DEFAULT_BANK_FILES.size()> BANK_SYNTHESIZERS = {
    synthesize_drum_break, synthesize_amen_chop, synthesize_chord_stab, synthesize_vocal_phrase};

}  // namespace

SampleBank ensure_default_wav_bank(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // failure shows as empty slots below

    for (size_t k = 0; k < DEFAULT_BANK_FILES.size(); ++k) {
        const std::filesystem::path path = folder / DEFAULT_BANK_FILES[k];
        // symlink_status: a dangling link or any other existing entry is the user's, not ours.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        // Not found is the normal case for a missing file; after another error its state is
        // unknown, so nothing is written.
        if (ec && ec != std::errc::no_such_file_or_directory) continue;
        (void)save_wav_48k(path, BANK_SYNTHESIZERS[k]());
    }

    SampleBank bank{};
    for (size_t k = 0; k < DEFAULT_BANK_FILES.size(); ++k) {
        const std::filesystem::path path = folder / DEFAULT_BANK_FILES[k];
        WavLoadResult loaded = load_wav_resampled_48k(path);
        // On a load error the slot keeps its default value.
        if (auto* samples = std::get_if<std::vector<float>>(&loaded)) {
            bank[k] =
                SampleSlotData::from_samples(std::string(DEFAULT_BANK_FILES[k]), path, std::move(*samples));
        }
    }
    return bank;
}

}  // namespace kilnmoth
