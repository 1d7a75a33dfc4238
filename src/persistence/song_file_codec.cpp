#include "persistence/song_file_codec.h"

#include <bit>
#include <cassert>

#include "persistence/byte_cursor.h"
#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

// ---- Encoding: one set of writers drives both the size count and the byte output. ----

struct SizeSink {
    size_t size = 0;
    void put(uint8_t) { ++size; }
    void put_bytes(const uint8_t*, size_t n) { size += n; }
};

struct BufferSink {
    std::vector<uint8_t>& out;
    void put(uint8_t b) { out.push_back(b); }
    void put_bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

template <class Sink>
void write_u64(Sink& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s.put(static_cast<uint8_t>(v >> (8 * i)));
}

template <class Sink>
void write(Sink& s, uint8_t v) {
    s.put(v);
}
template <class Sink>
void write(Sink& s, int8_t v) {
    s.put(static_cast<uint8_t>(v));
}
template <class Sink>
void write(Sink& s, bool v) {
    s.put(v ? 1 : 0);
}

template <class Sink>
void write(Sink& s, float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) s.put(static_cast<uint8_t>(bits >> (8 * i)));
}

template <class Sink>
void write(Sink& s, const OptByte& v) {
    s.put(v.has_value() ? 1 : 0);
    if (v) s.put(*v);
}

template <class Sink>
void write(Sink& s, const std::string& text) {
    write_u64(s, text.size());
    s.put_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

template <class Sink, class T, size_t N>
void write(Sink& s, const std::array<T, N>& items) {
    for (const T& item : items) write(s, item);
}

template <class Sink, class T>
void write(Sink& s, const std::vector<T>& items) {
    write_u64(s, items.size());
    for (const T& item : items) write(s, item);
}

template <class Sink>
void write(Sink& s, const ChainRow& r) {
    write(s, r.phrase);
    write(s, r.transpose);
}

template <class Sink>
void write(Sink& s, const FxSlot& f) {
    write(s, f.cmd);
    write(s, f.val);
}

template <class Sink>
void write(Sink& s, const PhraseStep& p) {
    write(s, p.note);
    write(s, p.velocity);
    write(s, p.instrument);
    write(s, p.fx);
}

template <class Sink>
void write(Sink& s, const TableRow& r) {
    write(s, r.transpose);
    write(s, r.velocity);
    write(s, r.fx);
}

template <class Sink>
void write(Sink& s, const InstrumentSlot& i) {
    for (uint8_t b : {i.engine, static_cast<uint8_t>(i.transpose), i.table_tic, i.param_a, i.param_b,
                      i.param_c, i.param_d, i.filter_type, i.cutoff, i.resonance, i.amp, i.pan, i.send_chorus,
                      i.send_delay, i.send_reverb})
        s.put(b);
    write(s, i.modulators);
}

template <class Sink>
void write(Sink& s, const ChannelStrip& c) {
    write(s, c.volume);
    write(s, c.pan);
    write(s, c.mute);
    write(s, c.solo);
    write(s, c.send_chorus);
    write(s, c.send_delay);
    write(s, c.send_reverb);
}

template <class Sink>
void write(Sink& s, const TrackFxSlot& t) {
    write(s, t.params);
}
template <class Sink>
void write(Sink& s, const ThemePalette& t) {
    write(s, t.rgb);
}

template <class Sink>
void write(Sink& s, const DrumPadConfig& d) {
    for (uint8_t b : {d.source, d.model_or_slot, d.tune, d.decay, d.tone, d.level, d.pan}) s.put(b);
}

template <class Sink>
void write_first_13_fields(Sink& s, const ProjectBinaryBundle& b) {
    write(s, b.project_name);
    write(s, b.bpm);
    write(s, b.project_params);
    write(s, b.song_chains);
    write(s, b.chains);
    write(s, b.phrases);
    write(s, b.instruments);
    write(s, b.tables);
    write(s, b.mixer);
    write(s, b.track_fx);
    write(s, b.global_fx);
    write(s, b.theme);
    write(s, b.sample_filenames);
}

template <class Sink>
void write(Sink& s, const ExportSettings& e) {
    write(s, e.encoding);
    write(s, e.rate);
}

template <class Sink>
void write_bundle(Sink& s, const ProjectBinaryBundle& b) {
    write_first_13_fields(s, b);
    write(s, b.drum_kits);
    s.put(b.clock_source);
    write(s, b.export_settings);
}

// ---- Decoding: each reader returns false once the cursor has failed. ----

// Fewest bytes an element can take (all optionals absent). A count is checked against it
// before anything is reserved.
template <class T>
constexpr size_t MIN_ENCODED_SIZE = 1;  // single bytes, booleans, optional bytes
template <>
constexpr size_t MIN_ENCODED_SIZE<std::string> = 8;
template <class T, size_t N>
constexpr size_t MIN_ENCODED_SIZE<std::array<T, N>> = N* MIN_ENCODED_SIZE<T>;
template <>
constexpr size_t MIN_ENCODED_SIZE<ChainRow> = 2;
template <>
constexpr size_t MIN_ENCODED_SIZE<FxSlot> = 2;
template <>
constexpr size_t MIN_ENCODED_SIZE<PhraseStep> = 3 + 3 * MIN_ENCODED_SIZE<FxSlot>;
template <>
constexpr size_t MIN_ENCODED_SIZE<TableRow> = 2 + 3 * MIN_ENCODED_SIZE<FxSlot>;
template <>
constexpr size_t MIN_ENCODED_SIZE<InstrumentSlot> = 15 + NUM_MODULATORS* MODULATOR_BYTES;
template <>
constexpr size_t MIN_ENCODED_SIZE<DrumPadConfig> = 7;

static_assert(MIN_ENCODED_SIZE<SongRow> == 16);
static_assert(MIN_ENCODED_SIZE<Chain> == 32);
static_assert(MIN_ENCODED_SIZE<Phrase> == 144);
static_assert(MIN_ENCODED_SIZE<InstrumentSlot> == 35);
static_assert(MIN_ENCODED_SIZE<Table> == 128);
static_assert(MIN_ENCODED_SIZE<DrumKit> == 112);

bool read(ByteCursor& c, uint8_t& v) {
    return c.read_u8(v);
}

bool read(ByteCursor& c, int8_t& v) {
    uint8_t b = 0;
    if (!c.read_u8(b)) return false;
    v = static_cast<int8_t>(b);
    return true;
}

bool read(ByteCursor& c, bool& v) {
    const size_t at = c.offset();
    uint8_t b = 0;
    if (!c.read_u8(b)) return false;
    if (b > 1) return c.fail("boolean byte " + std::to_string(b) + " at byte " + std::to_string(at));
    v = b == 1;
    return true;
}

bool read(ByteCursor& c, float& v) {
    return c.read_f32_le(v);
}

bool read(ByteCursor& c, OptByte& v) {
    const size_t at = c.offset();
    uint8_t tag = 0;
    if (!c.read_u8(tag)) return false;
    if (tag > 1) return c.fail("optional tag " + std::to_string(tag) + " at byte " + std::to_string(at));
    if (tag == 0) {
        v.reset();
        return true;
    }
    uint8_t b = 0;
    if (!c.read_u8(b)) return false;
    v = b;
    return true;
}

bool read(ByteCursor& c, std::string& text) {
    const size_t at = c.offset();
    size_t length = 0;
    std::span<const uint8_t> bytes;
    if (!c.read_count(1, length) || !c.read_bytes(length, bytes)) return false;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!is_valid_utf8(view)) return c.fail("string at byte " + std::to_string(at) + " is not valid UTF-8");
    text.assign(view);
    return true;
}

template <class T, size_t N>
bool read(ByteCursor& c, std::array<T, N>& items);
template <class T>
bool read(ByteCursor& c, std::vector<T>& items);
bool read(ByteCursor& c, ChainRow& r);
bool read(ByteCursor& c, FxSlot& f);
bool read(ByteCursor& c, PhraseStep& p);
bool read(ByteCursor& c, TableRow& r);
bool read(ByteCursor& c, InstrumentSlot& i);
bool read(ByteCursor& c, ChannelStrip& s);
bool read(ByteCursor& c, DrumPadConfig& d);
bool read(ByteCursor& c, TrackFxSlot& t);
bool read(ByteCursor& c, ThemePalette& t);

template <class T, size_t N>
bool read(ByteCursor& c, std::array<T, N>& items) {
    for (T& item : items)
        if (!read(c, item)) return false;
    return true;
}

template <class T>
bool read(ByteCursor& c, std::vector<T>& items) {
    size_t count = 0;
    if (!c.read_count(MIN_ENCODED_SIZE<T>, count)) return false;
    items.clear();
    items.reserve(count);  // bounded by the bytes left
    for (size_t k = 0; k < count; ++k) {
        items.emplace_back();
        if (!read(c, items.back())) return false;
    }
    return true;
}

bool read(ByteCursor& c, ChainRow& r) {
    return read(c, r.phrase) && read(c, r.transpose);
}
bool read(ByteCursor& c, FxSlot& f) {
    return read(c, f.cmd) && read(c, f.val);
}

bool read(ByteCursor& c, PhraseStep& p) {
    return read(c, p.note) && read(c, p.velocity) && read(c, p.instrument) && read(c, p.fx);
}

bool read(ByteCursor& c, TableRow& r) {
    return read(c, r.transpose) && read(c, r.velocity) && read(c, r.fx);
}

bool read(ByteCursor& c, InstrumentSlot& i) {
    return read(c, i.engine) && read(c, i.transpose) && read(c, i.table_tic) && read(c, i.param_a) &&
           read(c, i.param_b) && read(c, i.param_c) && read(c, i.param_d) && read(c, i.filter_type) &&
           read(c, i.cutoff) && read(c, i.resonance) && read(c, i.amp) && read(c, i.pan) &&
           read(c, i.send_chorus) && read(c, i.send_delay) && read(c, i.send_reverb) && read(c, i.modulators);
}

bool read(ByteCursor& c, ChannelStrip& s) {
    return read(c, s.volume) && read(c, s.pan) && read(c, s.mute) && read(c, s.solo) &&
           read(c, s.send_chorus) && read(c, s.send_delay) && read(c, s.send_reverb);
}

bool read(ByteCursor& c, DrumPadConfig& d) {
    return read(c, d.source) && read(c, d.model_or_slot) && read(c, d.tune) && read(c, d.decay) &&
           read(c, d.tone) && read(c, d.level) && read(c, d.pan);
}

bool read(ByteCursor& c, TrackFxSlot& t) {
    return read(c, t.params);
}
bool read(ByteCursor& c, ThemePalette& t) {
    return read(c, t.rgb);
}

bool read_first_13_fields(ByteCursor& c, ProjectBinaryBundle& b) {
    return read(c, b.project_name) && read(c, b.bpm) && read(c, b.project_params) && read(c, b.song_chains) &&
           read(c, b.chains) && read(c, b.phrases) && read(c, b.instruments) && read(c, b.tables) &&
           read(c, b.mixer) && read(c, b.track_fx) && read(c, b.global_fx) && read(c, b.theme) &&
           read(c, b.sample_filenames);
}

// The export settings came after the clock source: a file written before them simply ends there
// (and a program from before them ignores the two bytes after its last field).
bool read_export_settings_if_present(ByteCursor& c, ExportSettings& e) {
    if (c.remaining() < 2) {
        e = ExportSettings{};
        return true;
    }
    return read(c, e.encoding) && read(c, e.rate);
}

}  // namespace

size_t encoded_song_size(const ProjectBinaryBundle& bundle) {
    SizeSink counter;
    write_bundle(counter, bundle);
    return counter.size;
}

std::vector<uint8_t> encode_song_file(const ProjectBinaryBundle& bundle) {
    const size_t size = encoded_song_size(bundle);
    std::vector<uint8_t> out;
    out.reserve(size);
    BufferSink sink{out};
    write_bundle(sink, bundle);
    assert(out.size() == size);  // the size pass and the write pass must agree
    (void)size;
    return out;
}

SongDecodeResult decode_project_bundle(std::span<const uint8_t> bytes) {
    ByteCursor cursor(bytes);
    ProjectBinaryBundle bundle;
    if (!read_first_13_fields(cursor, bundle) || !read(cursor, bundle.drum_kits))
        return SongDecodeError{cursor.error()};
    // The clock source came later: a file without it follows its own tempo.
    if (cursor.remaining() > 0 && !read(cursor, bundle.clock_source)) return SongDecodeError{cursor.error()};
    if (!read_export_settings_if_present(cursor, bundle.export_settings))
        return SongDecodeError{cursor.error()};
    return bundle;
}

SongDecodeResult decode_legacy_project_bundle(std::span<const uint8_t> bytes) {
    ByteCursor cursor(bytes);
    ProjectBinaryBundle bundle;
    if (!read_first_13_fields(cursor, bundle)) return SongDecodeError{cursor.error()};
    bundle.drum_kits.assign(NUM_INSTRUMENTS, default_kit());
    return bundle;
}

void append_instrument_records(std::vector<uint8_t>& out, const InstrumentRecords& records) {
    BufferSink sink{out};
    write(sink, records.instrument);
    write(sink, records.table);
    write(sink, records.kit);
}

void append_text(std::vector<uint8_t>& out, const std::string& text) {
    BufferSink sink{out};
    write(sink, text);
}

bool read_instrument_records(ByteCursor& cursor, InstrumentRecords& records) {
    return read(cursor, records.instrument) && read(cursor, records.table) && read(cursor, records.kit);
}

bool read_text(ByteCursor& cursor, std::string& text) {
    return read(cursor, text);
}

SongDecodeResult decode_song_file(std::span<const uint8_t> bytes) {
    SongDecodeResult current = decode_project_bundle(bytes);
    if (std::holds_alternative<ProjectBinaryBundle>(current)) return current;
    return decode_legacy_project_bundle(bytes);
}

}  // namespace kilnmoth
