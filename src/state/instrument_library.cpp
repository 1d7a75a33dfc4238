// The instrument library: "instruments/NAME.kmi" beside "projects", one instrument with its table,
// drum kit and samples per file (persistence/instrument_file.h). Saving writes the instrument under
// the cursor; loading puts a file's instrument there, its samples into free slots.
#include <algorithm>
#include <system_error>

#include "persistence/file_io.h"
#include "persistence/instrument_file.h"
#include "state/edit_scope.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MAX_INSTRUMENT_FILE_BYTES = uint64_t{16} << 20;  // sixteen full slots fit easily

std::string slot_list(const std::vector<uint8_t>& slots) {
    std::string text;
    for (uint8_t s : slots) text += (text.empty() ? "" : " ") + hex_byte(s);
    return text;
}

}  // namespace

std::string TrackerModel::instrument_file_name() const {
    return project_folder_of(*this) + "_I" + hex_byte(active_instrument % NUM_INSTRUMENTS) +
           std::string(INSTRUMENT_FILE_EXTENSION);
}

void TrackerModel::save_instrument() {
    const uint8_t n = active_instrument % NUM_INSTRUMENTS;
    InstrumentFile file;
    file.records = {project.instruments[n], project.tables[n], project.drum_kits[n]};
    for (uint8_t slot : instrument_sample_slots(file.records)) {
        const SampleSlotData& data = sample_bank[slot];
        if (data.used()) file.samples.push_back({slot, data.name, data.samples});
    }
    const fs::path path = fs::path(INSTRUMENTS_FOLDER_NAME) / instrument_file_name();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    instrument_message_instrument = n;
    if (ec) {
        instrument_message = "INSTRUMENT SAVE ERR: " + ec.message();
        return;
    }
    if (std::optional<FileError> e = write_file_replacing(path, encode_instrument_file(file))) {
        instrument_message = "INSTRUMENT SAVE ERR: " + e->description;
        return;
    }
    instrument_message = "SAVED INSTRUMENT -> " + path.generic_string() + " (" +
                         std::to_string(file.samples.size()) + " SAMPLES)";
}

bool TrackerModel::load_instrument(const fs::path& path) {
    const uint8_t n = active_instrument % NUM_INSTRUMENTS;
    const auto fail = [this, n](const std::string& why) {
        instrument_message = "INSTRUMENT LOAD ERR: " + why;
        instrument_message_instrument = n;
        return false;
    };
    auto bytes = read_file_bytes(path, MAX_INSTRUMENT_FILE_BYTES);
    if (const auto* e = std::get_if<FileError>(&bytes)) return fail(e->description);
    auto decoded = decode_instrument_file(std::get<std::vector<uint8_t>>(bytes));
    if (const auto* why = std::get_if<std::string>(&decoded)) return fail(*why);
    InstrumentFile& file = std::get<InstrumentFile>(decoded);

    // Every sample needs a slot of its own that holds nothing, not even the name of a missing file;
    // otherwise nothing changes.
    std::vector<uint8_t> free_slots;
    for (uint8_t s = 0; s < NUM_SAMPLE_SLOTS; ++s)
        if (!sample_bank[s].names_a_file()) free_slots.push_back(s);
    if (free_slots.size() < file.samples.size())
        return fail("NEEDS " + std::to_string(file.samples.size()) + " FREE SAMPLE SLOTS, " +
                    std::to_string(free_slots.size()) + " FREE");

    const EditScope scope(*this);  // the records and every sample brought in are one undo step
    std::array<std::optional<uint8_t>, NUM_SAMPLE_SLOTS> moved{};
    std::vector<uint8_t> taken;
    for (std::size_t i = 0; i < file.samples.size(); ++i) {
        InstrumentSample& s = file.samples[i];
        const uint8_t to = free_slots[i];
        moved[s.slot] = to;
        taken.push_back(to);
        replace_sample_slot(to, SampleSlotData::from_samples(s.name, {}, std::move(s.samples)));
    }
    const InstrumentRecords records = renumber_sample_slots(file.records, moved);
    project.instruments[n] = records.instrument;
    project.tables[n] = records.table;
    project.drum_kits[n] = records.kit;
    pending_commands.emplace_back(cmd::SetInstrument{n, project.instruments[n]});
    pending_commands.emplace_back(cmd::SetDrumKit{n, project.drum_kits[n]});
    for (uint8_t r = 0; r < ROWS_PER_BLOCK; ++r)
        pending_commands.emplace_back(cmd::SetTableRow{n, r, project.tables[n][r]});

    instrument_message = "LOADED INSTRUMENT " + path.filename().string() + " -> INST " + hex_byte(n) +
                         (taken.empty() ? std::string() : ", SAMPLES IN SLOTS " + slot_list(taken));
    instrument_message_instrument = n;
    return true;
}

void TrackerModel::open_instrument_library() {
    if (overlay_open()) return;  // one dialog at a time
    // The library is browsed over the Instrument screen, wherever the shortcut was pressed.
    end_block_selection();
    active_screen = ScreenId::Instrument;
    hex_entry_pending = false;
    sample_browser_open = true;
    browser_dir = fs::path(INSTRUMENTS_FOLDER_NAME);
    browser_index = 0;
    refresh_sample_browser_entries();
}

}  // namespace kilnmoth
