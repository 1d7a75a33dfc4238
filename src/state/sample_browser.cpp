// The sample browser overlay: lists WAV files and folders under "samples" and loads the chosen file
// into a sampler slot. It only reads: listing and loading never write, move or delete a file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <variant>

#include "project/utf8_text.h"
#include "sampler/wav_io.h"
#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

std::string lower_case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Byte order of the lower-cased names, a prefix before the longer name; equal names keep their order.
void sort_by_lower_case_name(std::vector<SampleBrowserEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SampleBrowserEntry& a, const SampleBrowserEntry& b) {
                         return lower_case(a.name) < lower_case(b.name);
                     });
}

bool is_wav_name(const fs::path& name) {
    return lower_case(name.extension().string()) == ".wav";
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

void TrackerModel::open_sample_browser(std::optional<std::string_view> category) {
    sample_browser_open = true;
    const fs::path root{SAMPLE_ROOT_DIR};
    const fs::path drums = root / DRUM_SAMPLES_SUBDIR;
    // A missing category or drums folder falls back to the next folder up.
    fs::path folder = root;
    if (category && is_folder(drums / *category))
        folder = drums / *category;
    else if (is_folder(drums))
        folder = drums;
    browser_dir = folder;
    browser_index = 0;
    refresh_sample_browser_entries();
}

void TrackerModel::refresh_sample_browser_entries() {
    std::vector<SampleBrowserEntry> listed;
    if (const std::optional<fs::path> parent = browser_parent_folder(browser_dir))
        listed.push_back(SampleBrowserEntry{"..", *parent, true});

    std::vector<SampleBrowserEntry> folders;
    std::vector<SampleBrowserEntry> files;
    std::error_code ec;
    fs::directory_iterator it(browser_dir, ec);
    // An unreadable folder lists nothing (besides ".."); an entry that fails to read is skipped.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string name = lossy_utf8(entry.path().filename().string());
        if (name.empty() || name.front() == '.') continue;  // hidden files and folders
        std::error_code type_ec;
        if (entry.is_directory(type_ec)) {
            folders.push_back(SampleBrowserEntry{std::move(name), entry.path(), true});
        } else if (!type_ec && entry.is_regular_file(type_ec) && is_wav_name(entry.path().filename())) {
            files.push_back(SampleBrowserEntry{std::move(name), entry.path(), false});
        }
    }
    sort_by_lower_case_name(folders);
    sort_by_lower_case_name(files);
    listed.insert(listed.end(), std::make_move_iterator(folders.begin()),
                  std::make_move_iterator(folders.end()));
    listed.insert(listed.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));

    browser_entries = std::move(listed);
    if (browser_index >= browser_entries.size())
        browser_index = browser_entries.empty() ? 0 : browser_entries.size() - 1;
}

// A drum kit loads into the slot of its selected pad; any other instrument into the slot it plays.
uint8_t TrackerModel::sample_target_slot() const {
    if (drum_page_active()) return selected_pad % NUM_SAMPLE_SLOTS;
    return static_cast<uint8_t>(current_instrument().param_b / 16);
}

void TrackerModel::sample_browser_confirm() {
    if (browser_index >= browser_entries.size()) return;
    const SampleBrowserEntry entry = browser_entries[browser_index];
    if (entry.is_dir) {
        browser_dir = entry.path;
        browser_index = 0;
        refresh_sample_browser_entries();
        return;
    }
    // A pad switched to the loaded slot, and the slot's sample, are one undo step.
    const EditScope scope(*this);
    const uint8_t slot = sample_target_slot();
    WavLoadResult loaded = load_wav_resampled_48k(entry.path);
    if (const auto* err = std::get_if<std::string>(&loaded)) {
        instrument_message = "SAMPLE LOAD ERR: " + *err;  // the browser stays open for another try
        instrument_message_instrument = active_instrument;
        return;
    }
    replace_sample_slot(slot, SampleSlotData::from_samples(entry.name, entry.path,
                                                           std::move(std::get<std::vector<float>>(loaded))));
    const bool drum = drum_page_active();
    if (drum) {
        DrumPadConfig& pad = selected_pad_config();
        pad.source = 1;
        pad.model_or_slot = slot;
    }
    sync_cell_to_audio();
    trigger_instrument_preview(0);
    // After the preview, whose own message would otherwise hide what was loaded.
    if (drum) {
        instrument_message = "LOADED [" + entry.name + "] -> PAD " + hex_byte(slot);
        instrument_message_instrument = active_instrument;
    } else {
        activity_line = "LOADED [" + entry.name + "] -> SLOT " + hex_byte(slot);
    }
    sample_browser_open = false;
}

// Auditioning loads the file into the slot the preview plays, so several files can be heard before
// one is confirmed: the selected pad's slot on a drum kit, otherwise the slot the sampler plays
// (the same slot confirming would load).
void TrackerModel::sample_browser_audition() {
    if (browser_index >= browser_entries.size()) return;
    const SampleBrowserEntry& entry = browser_entries[browser_index];
    if (entry.is_dir) return;
    WavLoadResult loaded = load_wav_resampled_48k(entry.path);
    auto* samples = std::get_if<std::vector<float>>(&loaded);
    if (!samples) return;  // an unreadable file is skipped without a message while browsing
    replace_sample_slot(sample_target_slot(), SampleSlotData::from_samples(entry.name, entry.path, std::move(*samples)));
    trigger_instrument_preview(0);
}

}  // namespace kilnmoth
