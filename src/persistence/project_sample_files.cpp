#include "persistence/project_sample_files.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <variant>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/project_folder_names.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// More numbered names than any project folder holds; past it the save reports the slot.
constexpr unsigned MAX_NAME_NUMBER = 999;
// A 16-bit WAV written from a slot's floats rounds each sample by far less than this, while any
// other sound differs by more somewhere.
constexpr float SAME_AUDIO_TOLERANCE = 4.0f / 32768.0f;

bool something_named(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec)) || (ec && ec != std::errc::no_such_file_or_directory);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
    if (check_regular_file(a) || check_regular_file(b)) return false;
    std::error_code ec;
    const auto size_a = fs::file_size(a, ec);
    if (ec) return false;
    const auto size_b = fs::file_size(b, ec);
    if (ec || size_a != size_b) return false;
    std::ifstream in_a(a, std::ios::binary);
    std::ifstream in_b(b, std::ios::binary);
    if (!in_a || !in_b) return false;
    std::vector<char> buf_a(1 << 16);
    std::vector<char> buf_b(1 << 16);
    for (;;) {
        in_a.read(buf_a.data(), static_cast<std::streamsize>(buf_a.size()));
        in_b.read(buf_b.data(), static_cast<std::streamsize>(buf_b.size()));
        const std::streamsize n = in_a.gcount();
        if (n != in_b.gcount() || std::memcmp(buf_a.data(), buf_b.data(), static_cast<std::size_t>(n)) != 0)
            return false;
        if (n == 0) return !in_a.bad() && !in_b.bad();
    }
}

bool same_decoded_audio(const fs::path& file, const std::vector<float>& samples) {
    if (check_regular_file(file)) return false;
    const WavLoadResult loaded = load_wav_resampled_48k(file);
    const auto* decoded = std::get_if<std::vector<float>>(&loaded);
    if (decoded == nullptr || decoded->size() != samples.size()) return false;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!(std::fabs((*decoded)[i] - samples[i]) <= SAME_AUDIO_TOLERANCE)) return false;
    return true;
}

// The file already holds the slot's sound: it is the slot's source, a byte copy of it, or it
// decodes to the slot's samples.
bool holds_slot_audio(const fs::path& file, const SampleSlotData& slot) {
    if (!slot.source_path.empty() &&
        (same_file(slot.source_path, file) || same_bytes(slot.source_path, file)))
        return true;
    return slot.used() && same_decoded_audio(file, slot.samples);
}

std::string copy_error(const fs::path& file, const std::string& why) {
    return "SAMPLE COPY ERR: " + file.string() + ": " + why;
}

// The slot's source copied byte for byte when it is still a readable file, else its samples
// written as a new WAV. The error names the file.
std::optional<std::string> write_slot_file(const SampleSlotData& slot, const fs::path& target) {
    std::string why;
    if (!slot.source_path.empty() && !check_regular_file(slot.source_path)) {
        const std::optional<FileError> copied = copy_file_replacing(slot.source_path, target);
        if (!copied) return std::nullopt;
        why = copied->description;
    }
    if (slot.used()) {
        const WavWriteError written = save_wav_48k(target, slot.samples);
        if (!written) return std::nullopt;
        why = *written;
    }
    if (why.empty()) why = "NO SOURCE FILE";
    return copy_error(target, why);
}

struct SlotFile {
    std::string name;
    std::optional<std::string> error;
};

SlotFile store_sounding_slot(const SampleSlotData& slot, const fs::path& samples_dir) {
    const std::string base = safe_sample_file_name(slot.name);
    for (unsigned n = 1; n <= MAX_NAME_NUMBER; ++n) {
        std::string name = numbered_sample_file_name(base, n);
        const fs::path target = samples_dir / name;
        if (!something_named(target)) {
            std::optional<std::string> error = write_slot_file(slot, target);
            return {std::move(name), std::move(error)};
        }
        if (holds_slot_audio(target, slot)) return {std::move(name), std::nullopt};
    }
    return {base, copy_error(samples_dir / base, "NO FREE NAME")};
}

// A slot whose file could not be played keeps its reference. Its file stays as it is; a project
// saved into another folder takes a copy along when the source is still there.
SlotFile store_unplayable_slot(const SampleSlotData& slot, const fs::path& samples_dir) {
    std::string name = is_plain_folder_name(slot.name) ? slot.name : safe_sample_file_name(slot.name);
    const fs::path target = samples_dir / name;
    if (something_named(target) || slot.source_path.empty() || !something_named(slot.source_path))
        return {std::move(name), std::nullopt};
    if (const std::optional<FileError> err = copy_file_replacing(slot.source_path, target))
        return {name, copy_error(target, err->description)};
    return {std::move(name), std::nullopt};
}

}  // namespace

StoredSampleFiles store_slot_samples(std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank,
                                     const fs::path& samples_dir) {
    StoredSampleFiles stored;
    for (std::size_t i = 0; i < bank.size(); ++i) {
        const SampleSlotData& slot = bank[i];
        if (!slot.names_a_file() || slot.name.empty()) continue;
        SlotFile file =
            slot.used() ? store_sounding_slot(slot, samples_dir) : store_unplayable_slot(slot, samples_dir);
        stored.names[i] = std::move(file.name);
        if (file.error && !stored.error) stored.error = std::move(file.error);
    }
    return stored;
}

}  // namespace kilnmoth
