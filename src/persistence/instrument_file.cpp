/*
 * Turns one instrument and its samples into the bytes of an instrument file and back, and handles
 * the instrument's references to sampler slots. Encoding and decoding walk the same layout in the
 * same order, so a change to one needs the same change in the other. Decoding stops at the first
 * problem and returns its text instead of a partial instrument. The slot functions apply one rule
 * for which fields name a slot, so the slots one lists are those the other can renumber.
 */
#include "persistence/instrument_file.h"

#include <algorithm>
#include <cctype>

#include "persistence/byte_cursor.h"
#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_bytes.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {

// The value of a drum pad's source that makes its model_or_slot a sampler slot.
constexpr uint8_t DRUM_PAD_SOURCE_SAMPLE = 1;

// Lowest byte first: 0x0102 is written as 02 01 and then six zero bytes.
void append_u64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The remainder brings an engine number past the end back into range, here and in plays_one_slot.
bool plays_samples_from_pads(const InstrumentRecords& r) {
    return r.instrument.engine % NUM_ENGINES == ENGINE_DRUM;
}

bool plays_one_slot(const InstrumentRecords& r) {
    return r.instrument.engine % NUM_ENGINES == ENGINE_SAMPLER;
}

// Counts from one for the user: index 0 is reported as "sample 1".
std::string sample_error(std::size_t index, const std::string& why) {
    return "sample " + std::to_string(index + 1) + ": " + why;
}

}  // namespace

bool is_instrument_file(const std::filesystem::path& name) {
    std::string extension = name.extension().string();
    // tolower is undefined for negative values other than EOF, so each character goes in as
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == INSTRUMENT_FILE_EXTENSION;
}

// Nothing is checked here: more than 16 samples, or a slot used twice, gives bytes that
// decode_instrument_file refuses.
std::vector<uint8_t> encode_instrument_file(const InstrumentFile& file) {
    std::vector<uint8_t> out(INSTRUMENT_FILE_MAGIC.begin(), INSTRUMENT_FILE_MAGIC.end());
    out.push_back(INSTRUMENT_FILE_VERSION);
    append_instrument_records(out, file.records);
    append_u64(out, file.samples.size());
    for (const InstrumentSample& s : file.samples) {
        out.push_back(s.slot);
        append_text(out, s.name);
        // Built in full before it is appended, because its length goes in front of it.
        const std::vector<uint8_t> wav = mono_wav_bytes(s.samples);
        append_u64(out, wav.size());
        out.insert(out.end(), wav.begin(), wav.end());
    }
    return out;
}

std::variant<InstrumentFile, std::string> decode_instrument_file(std::span<const uint8_t> bytes) {
    // The size test comes first so that neither the comparison nor the version byte reads past the
    // end.
    if (bytes.size() < INSTRUMENT_FILE_MAGIC.size() + 1 ||
        !std::equal(INSTRUMENT_FILE_MAGIC.begin(), INSTRUMENT_FILE_MAGIC.end(), bytes.begin()))
        return std::string("not an instrument file");
    const uint8_t version = bytes[INSTRUMENT_FILE_MAGIC.size()];
    if (version != INSTRUMENT_FILE_VERSION)
        return "made by a newer Kilnmoth (format " + std::to_string(version) + ")";

    ByteCursor cursor(bytes.subspan(INSTRUMENT_FILE_MAGIC.size() + 1));
    InstrumentFile file;
    if (!read_instrument_records(cursor, file.records)) return cursor.error();
    // Each sample takes at least its slot byte, a name length and a WAV length.
    std::size_t count = 0;
    if (!cursor.read_count(1 + 8 + 8, count)) return cursor.error();
    if (count > NUM_SAMPLE_SLOTS) return std::to_string(count) + " samples (at most 16)";
    std::array<bool, NUM_SAMPLE_SLOTS> seen{};
    for (std::size_t i = 0; i < count; ++i) {
        InstrumentSample s;
        std::size_t wav_size = 0;
        std::span<const uint8_t> wav;
        // The order follows the file's layout, and || stops at the first failed read, so wav_size
        // is set before read_bytes uses it.
        if (!cursor.read_u8(s.slot) || !read_text(cursor, s.name) || !cursor.read_count(1, wav_size) ||
            !cursor.read_bytes(wav_size, wav))
            return cursor.error();
        // Must come before the lookup in seen, which has one entry per slot.
        if (s.slot >= NUM_SAMPLE_SLOTS) return sample_error(i, "slot " + std::to_string(s.slot));
        if (seen[s.slot]) return sample_error(i, "slot " + std::to_string(s.slot) + " twice");
        seen[s.slot] = true;
        auto decoded = samples_from_wav_bytes(wav);
        if (auto* why = std::get_if<std::string>(&decoded)) return sample_error(i, *why);
        s.samples = std::move(std::get<std::vector<float>>(decoded));
        file.samples.push_back(std::move(s));
    }
    return file;
}

std::vector<uint8_t> instrument_sample_slots(const InstrumentRecords& records) {
    std::vector<uint8_t> slots;
    // The high digit of param_b is the slot: 0x3A plays slot 3.
    if (plays_one_slot(records)) slots.push_back(static_cast<uint8_t>(records.instrument.param_b / 16));
    if (plays_samples_from_pads(records))
        for (const DrumPadConfig& pad : records.kit)
            if (pad.source == DRUM_PAD_SOURCE_SAMPLE)
                slots.push_back(static_cast<uint8_t>(pad.model_or_slot % 16));
    // unique drops only equal neighbours, hence the sort: pads on slots 5, 2 and 5 give 2, 5.
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

// Works on its own copy. Each reference is looked up once by its old number, so exchanging two
// slots in one call works; a slot without an entry in `moved` stays.
InstrumentRecords renumber_sample_slots(InstrumentRecords records,
                                        const std::array<std::optional<uint8_t>, NUM_SAMPLE_SLOTS>& moved) {
    if (plays_one_slot(records)) {
        uint8_t& b = records.instrument.param_b;
        // With slot 3 moved to 7, 0x3A becomes 7 * 16 + 10 = 0x7A.
        if (const auto to = moved[b / 16]) b = static_cast<uint8_t>(*to * 16 + b % 16);  // the start stays
    }
    if (plays_samples_from_pads(records))
        for (DrumPadConfig& pad : records.kit)
            if (pad.source == DRUM_PAD_SOURCE_SAMPLE)
                if (const auto to = moved[pad.model_or_slot % 16]) pad.model_or_slot = *to;
    return records;
}

}  // namespace kilnmoth
