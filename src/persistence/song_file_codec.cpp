#include "persistence/song_file_codec.h"

#include <bit>
#include <cassert>
#include <tuple>
#include <type_traits>

#include "persistence/byte_cursor.h"
#include "project/record_fields.h"
#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

// Every byte follows from a value's type and, for a record, from its fields list: the writers, the
// readers and the minimum sizes below hold no field names of their own.

// ---- The file's own records, listed as the project's are in project/record_fields.h ----

// Which song files hold a field of the bundle: every one; those from the drum-kit layout on (the
// older 13-field file has none of it); or only files written since the field was added at the end,
// so an older file simply ends before it and the field keeps its default.
enum class FieldPresence : uint8_t { EveryLayout, SinceDrumKits, OptionalTail };

template <class T>
struct BundleField {
    T ProjectBinaryBundle::*member;
    FieldPresence presence = FieldPresence::EveryLayout;
};
template <class T>
BundleField(T ProjectBinaryBundle::*) -> BundleField<T>;
template <class T>
BundleField(T ProjectBinaryBundle::*, FieldPresence) -> BundleField<T>;

}  // namespace

// A field added later goes at the end as an OptionalTail, so every file written before it still loads.
template <>
struct RecordFields<ProjectBinaryBundle> {
    using B = ProjectBinaryBundle;
    static constexpr auto fields = std::tuple{
        BundleField{&B::project_name},
        BundleField{&B::bpm},
        BundleField{&B::project_params},
        BundleField{&B::song_chains},
        BundleField{&B::chains},
        BundleField{&B::phrases},
        BundleField{&B::instruments},
        BundleField{&B::tables},
        BundleField{&B::mixer},
        BundleField{&B::track_fx},
        BundleField{&B::global_fx},
        BundleField{&B::theme},
        BundleField{&B::sample_filenames},
        BundleField{&B::drum_kits, FieldPresence::SinceDrumKits},
        BundleField{&B::clock_source, FieldPresence::OptionalTail},
        BundleField{&B::export_settings, FieldPresence::OptionalTail},
    };
};

template <>
struct RecordFields<InstrumentRecords> {
    using R = InstrumentRecords;
    static constexpr auto fields = std::tuple{&R::instrument, &R::table, &R::kit};
};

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

// The containers and the records are declared before any is defined: each may hold the others, and
// calls inside this unnamed namespace are found only by ordinary lookup.
template <class Sink, class T, size_t N>
void write(Sink& s, const std::array<T, N>& items);
template <class Sink, class T>
void write(Sink& s, const std::vector<T>& items);
template <class Sink, DescribedRecord Record>
void write(Sink& s, const Record& record);

template <class Sink, class T, size_t N>
void write(Sink& s, const std::array<T, N>& items) {
    for (const T& item : items) write(s, item);
}

template <class Sink, class T>
void write(Sink& s, const std::vector<T>& items) {
    write_u64(s, items.size());
    for (const T& item : items) write(s, item);
}

// A record is its fields in list order, with nothing between them.
template <class Sink, DescribedRecord Record>
void write(Sink& s, const Record& record) {
    for_each_field<Record>([&](auto member) { write(s, record.*member); });
}

// The bundle writes every field, the optional tail included.
template <class Sink>
void write_bundle(Sink& s, const ProjectBinaryBundle& b) {
    for_each_field<ProjectBinaryBundle>([&](const auto& field) { write(s, b.*field.member); });
}

// ---- Decoding: each reader returns false once the cursor has failed. ----

// Fewest bytes a value can take (every optional absent, every list and text empty). A count is
// checked against its element's before anything is reserved.
template <class T>
constexpr size_t min_encoded_size() {
    if constexpr (DescribedRecord<T>) {
        size_t size = 0;
        for_each_field<T>([&](auto member) { size += min_encoded_size<decltype(member_type_of(member))>(); });
        return size;
    } else if constexpr (requires { std::tuple_size<T>::value; }) {  // a std::array
        return std::tuple_size_v<T> * min_encoded_size<typename T::value_type>();
    } else if constexpr (std::is_same_v<T, std::string> || requires { typename T::allocator_type; }) {
        return 8;  // the 64-bit length or count
    } else if constexpr (std::is_same_v<T, float>) {
        return 4;
    } else {
        static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, OptByte>);
        return 1;  // a byte, a boolean, or an absent optional's tag
    }
}

static_assert(min_encoded_size<ChainRow>() == 2);
static_assert(min_encoded_size<PhraseStep>() == 9);
static_assert(min_encoded_size<SongRow>() == 16);
static_assert(min_encoded_size<Chain>() == 32);
static_assert(min_encoded_size<Phrase>() == 144);
static_assert(min_encoded_size<InstrumentSlot>() == 35);
static_assert(min_encoded_size<Table>() == 128);
static_assert(min_encoded_size<DrumKit>() == 112);
static_assert(min_encoded_size<ExportSettings>() == 2);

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
template <DescribedRecord Record>
bool read(ByteCursor& c, Record& record);

template <class T, size_t N>
bool read(ByteCursor& c, std::array<T, N>& items) {
    for (T& item : items)
        if (!read(c, item)) return false;
    return true;
}

template <class T>
bool read(ByteCursor& c, std::vector<T>& items) {
    size_t count = 0;
    if (!c.read_count(min_encoded_size<T>(), count)) return false;
    items.clear();
    items.reserve(count);  // bounded by the bytes left
    for (size_t k = 0; k < count; ++k) {
        items.emplace_back();
        if (!read(c, items.back())) return false;
    }
    return true;
}

template <DescribedRecord Record>
bool read(ByteCursor& c, Record& record) {
    return all_fields<Record>([&](auto member) { return read(c, record.*member); });
}

enum class SongLayout : uint8_t { ThirteenFields, Current };

// Reads the fields the layout holds; the others keep the bundle's defaults. A field of the optional
// tail is read only when the file still holds all of its bytes: a file written before that field
// ends there (and a program from before it ignores the bytes after its own last field).
bool read_bundle(ByteCursor& c, ProjectBinaryBundle& b, SongLayout layout) {
    return all_fields<ProjectBinaryBundle>([&](const auto& field) {
        auto& value = b.*field.member;
        if (field.presence == FieldPresence::EveryLayout) return read(c, value);
        if (layout == SongLayout::ThirteenFields) return true;
        if (field.presence == FieldPresence::OptionalTail &&
            c.remaining() < min_encoded_size<std::remove_cvref_t<decltype(value)>>())
            return true;
        return read(c, value);
    });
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
    if (!read_bundle(cursor, bundle, SongLayout::Current)) return SongDecodeError{cursor.error()};
    return bundle;
}

SongDecodeResult decode_legacy_project_bundle(std::span<const uint8_t> bytes) {
    ByteCursor cursor(bytes);
    ProjectBinaryBundle bundle;
    if (!read_bundle(cursor, bundle, SongLayout::ThirteenFields)) return SongDecodeError{cursor.error()};
    bundle.drum_kits.assign(NUM_INSTRUMENTS, default_kit());
    return bundle;
}

void append_instrument_records(std::vector<uint8_t>& out, const InstrumentRecords& records) {
    BufferSink sink{out};
    write(sink, records);
}

void append_text(std::vector<uint8_t>& out, const std::string& text) {
    BufferSink sink{out};
    write(sink, text);
}

bool read_instrument_records(ByteCursor& cursor, InstrumentRecords& records) {
    return read(cursor, records);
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
