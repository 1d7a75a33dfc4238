// Each record's fields, listed once in song-file order (RecordFields<R>::fields). The codec's encode,
// decode and minimum sizes all walk these lists, so a new field of a record is its declaration plus
// one entry here; a member left out of its list fails the build rather than silently missing from
// the file.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "project/export_settings.h"
#include "project/project_records.h"

namespace kilnmoth {

template <class Record>
struct RecordFields;  // static constexpr auto fields: the record's member pointers, in file order

template <class Record>
concept DescribedRecord = requires {
    RecordFields<Record>::fields;
};

namespace record_fields_detail {

// Converts to any member type; only ever named in an unevaluated brace-initialisation.
struct AnyMember {
    template <class T>
    operator T&() const&& noexcept;
};

template <class Record, std::size_t... I>
constexpr bool initialises_from(std::index_sequence<I...>) {
    return requires {
        Record{(void(I), AnyMember{})...};
    };
}

// How many members the aggregate has: the most initialisers its braces accept.
template <class Record, std::size_t N = 0>
constexpr std::size_t member_count() {
    if constexpr (initialises_from<Record>(std::make_index_sequence<N + 1>{}))
        return member_count<Record, N + 1>();
    else
        return N;
}

}  // namespace record_fields_detail

template <DescribedRecord Record>
constexpr std::size_t field_count() {
    constexpr std::size_t listed =
        std::tuple_size_v<std::remove_cvref_t<decltype(RecordFields<Record>::fields)>>;
    static_assert(listed == record_fields_detail::member_count<Record>(),
                  "every member of the record belongs in its fields list, in song-file order");
    return listed;
}

// f(field) for each entry of the record's list, in order.
template <DescribedRecord Record, class F>
constexpr void for_each_field(F&& f) {
    static_assert(field_count<Record>() > 0);
    std::apply([&](const auto&... field) { (f(field), ...); }, RecordFields<Record>::fields);
}

// f(field) in order while it returns true; false at the first entry that returned false.
template <DescribedRecord Record, class F>
constexpr bool all_fields(F&& f) {
    static_assert(field_count<Record>() > 0);
    return std::apply([&](const auto&... field) { return (f(field) && ...); }, RecordFields<Record>::fields);
}

// The type of the member a member pointer names (for decltype only).
template <class Record, class T>
T member_type_of(T Record::*);

// ---- The project records ----

template <>
struct RecordFields<ChainRow> {
    using R = ChainRow;
    static constexpr auto fields = std::tuple{&R::phrase, &R::transpose};
};
template <>
struct RecordFields<FxSlot> {
    using R = FxSlot;
    static constexpr auto fields = std::tuple{&R::cmd, &R::val};
};
template <>
struct RecordFields<PhraseStep> {
    using R = PhraseStep;
    static constexpr auto fields = std::tuple{&R::note, &R::velocity, &R::instrument, &R::fx};
};
template <>
struct RecordFields<TableRow> {
    using R = TableRow;
    static constexpr auto fields = std::tuple{&R::transpose, &R::velocity, &R::fx};
};
template <>
struct RecordFields<InstrumentSlot> {
    using R = InstrumentSlot;
    static constexpr auto fields =
        std::tuple{&R::engine,      &R::transpose,   &R::table_tic,   &R::param_a,   &R::param_b, &R::param_c,
                   &R::param_d,     &R::filter_type, &R::cutoff,      &R::resonance, &R::amp,     &R::pan,
                   &R::send_chorus, &R::send_delay,  &R::send_reverb, &R::modulators};
};
template <>
struct RecordFields<DrumPadConfig> {
    using R = DrumPadConfig;
    static constexpr auto fields =
        std::tuple{&R::source, &R::model_or_slot, &R::tune, &R::decay, &R::tone, &R::level, &R::pan};
};
template <>
struct RecordFields<ChannelStrip> {
    using R = ChannelStrip;
    static constexpr auto fields =
        std::tuple{&R::volume, &R::pan, &R::mute, &R::solo, &R::send_chorus, &R::send_delay, &R::send_reverb};
};
template <>
struct RecordFields<TrackFxSlot> {
    using R = TrackFxSlot;
    static constexpr auto fields = std::tuple{&R::params};
};
template <>
struct RecordFields<ThemePalette> {
    using R = ThemePalette;
    static constexpr auto fields = std::tuple{&R::rgb};
};
template <>
struct RecordFields<ExportSettings> {
    using R = ExportSettings;
    static constexpr auto fields = std::tuple{&R::encoding, &R::rate};
};

}  // namespace kilnmoth
