// The sample browser overlay: lists audio files and folders under "samples" and loads the chosen file
// into a sampler slot. It only reads: listing and loading never write, move or delete a file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <variant>

#include "persistence/instrument_file.h"
#include "project/utf8_text.h"
#include "sampler/audio_file_import.h"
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

// Audio files, and instrument files (the instrument library is browsed the same way).
bool is_listed_file(const fs::path& name) {
    return audio_file_type(name) || is_instrument_file(name);
}

// The slot a file becomes. A 48 kHz WAV is kept as it is (the save copies it); anything else was
// converted, so its samples are what the save writes, as a WAV of the same name.
SampleSlotData slot_from_import(const fs::path& path, ImportedAudio audio) {
    const std::string file_name = lossy_utf8(path.filename().string());
    if (audio.same_as_file) return SampleSlotData::from_samples(file_name, path, std::move(audio.samples));
    return SampleSlotData::from_samples(lossy_utf8(path.stem().string()) + ".wav", {},
                                        std::move(audio.samples));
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
        } else if (!type_ec && entry.is_regular_file(type_ec) && is_listed_file(entry.path().filename())) {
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
    const bool loaded =
        is_instrument_file(entry.path) ? load_instrument(entry.path) : load_sample_file(entry.path);
    if (loaded) sample_browser_open = false;  // after an error it stays open for another try
}

bool TrackerModel::load_sample_file(const fs::path& path) {
    auto imported = import_audio_file(path);
    if (const auto* err = std::get_if<std::string>(&imported)) {
        instrument_message = "SAMPLE LOAD ERR: " + *err;
        instrument_message_instrument = active_instrument;
        return false;
    }
    // A pad switched to the loaded slot, and the slot's sample, are one undo step.
    const EditScope scope(*this);
    const uint8_t slot = sample_target_slot();
    ImportedAudio& audio = std::get<ImportedAudio>(imported);
    const std::string note = audio.note.empty() ? "" : " (" + audio.note + ")";
    replace_sample_slot(slot, slot_from_import(path, std::move(audio)));
    const std::string name = sample_bank[slot].name;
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
        instrument_message = "LOADED [" + name + "] -> PAD " + hex_byte(slot) + note;
        instrument_message_instrument = active_instrument;
    } else {
        activity_line = "LOADED [" + name + "] -> SLOT " + hex_byte(slot) + note;
        if (!note.empty()) {  // the mix-down also shows beside the sample it changed
            instrument_message = activity_line;
            instrument_message_instrument = active_instrument;
        }
    }
    return true;
}

// Auditioning loads the file into the slot the preview plays, so several files can be heard before
// one is confirmed: the selected pad's slot on a drum kit, otherwise the slot the sampler plays
// (the same slot confirming would load).
void TrackerModel::sample_browser_audition() {
    if (browser_index >= browser_entries.size()) return;
    const SampleBrowserEntry& entry = browser_entries[browser_index];
    if (entry.is_dir || is_instrument_file(entry.path)) return;  // instruments load only on confirm
    auto imported = import_audio_file(entry.path);
    auto* audio = std::get_if<ImportedAudio>(&imported);
    if (!audio) return;  // an unreadable file is skipped without a message while browsing
    replace_sample_slot(sample_target_slot(), slot_from_import(entry.path, std::move(*audio)));
    trigger_instrument_preview(0);
}

}  // namespace kilnmoth
