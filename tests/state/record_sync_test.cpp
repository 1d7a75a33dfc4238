/*
 * Checks that a project can be rebuilt from its parts, first by copying records from one project
 * to another, then by engine commands. One edited project feeds the three tests; the two that send
 * commands play them into a mirror that starts from a fresh project and is then compared with the
 * edited one. A record kind left out shows up because its edited value would still be the fresh
 * one.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "audio/project_sync_commands.h"
#include "audio/record_commands.h"
#include "engine_mirror.h"
#include "project/record_kinds.h"

namespace kilnmoth {
namespace {

using testing::EngineMirror;

// A project that differs from a fresh one in every record kind, at first and last keys, and
// nowhere else (names, samples and export settings stay as they are).
ProjectData every_kind_edited() {
    ProjectData p;
    p.song_chains[0][3] = 0x00;
    p.song_chains[31][15] = 0x7F;
    p.chains[0x05][0] = ChainRow{0x01, 2};
    p.chains[0xFF][15] = ChainRow{0x12, -3};
    p.phrases[0x00][7].fx[0] = FxSlot{0x01, 0x02};
    p.phrases[0xFE][15] = PhraseStep{0x40, 0x20, 0x3F, {{{}, {}, FxSlot{0x0F, 0x44}}}};
    p.instruments[0x00].cutoff = 0x11;
    p.instruments[0x3F].engine = 6;  // drum
    p.drum_kits[0x00][0].level = 0x01;
    p.drum_kits[0x3F][15].tune = 0x90;
    p.tables[0x01][0].velocity = 0x33;
    p.tables[0x3F][15].transpose = -12;
    p.mixer[0].volume = 0x01;
    p.mixer[15].mute = true;
    p.track_fx[15].params[11] = 0x77;
    p.global_fx[0] = 0x00;
    p.project_params[PARAM_GROOVE_EVEN] = 3;
    p.project_params[PARAM_GROOVE_ODD] = 0;
    p.bpm = 99.5f;
    p.clock_source = ClockSource::MidiIn;
    p.theme.rgb[0] = Rgb{1, 2, 3};
    return p;
}

// f(kind, key) for every key of every record kind.
template <class F>
void each_record(F&& f) {
    for_each_record_kind([&](auto kind) { decltype(kind)::each_key([&](auto key) { f(kind, key); }); });
}

// Returns the first match, or null when there is none. The pointer leads into the vector, so it
// holds only until the vector is changed.
const cmd::SetClockSource* clock_source_sent(const std::vector<EngineCommand>& commands) {
    for (const EngineCommand& c : commands)
        if (const auto* s = std::get_if<cmd::SetClockSource>(&c)) return s;
    return nullptr;
}

TEST(RecordKinds, ReadAndWriteOfEveryKeyCopyAWholeProject) {
    const ProjectData p = every_kind_edited();
    ProjectData copy;
    // Starting from a default project, the copy can equal the source only if the kinds' keys,
    // reads and writes together cover each edited value.
    each_record([&](auto kind, auto key) { decltype(kind)::write(copy, key, decltype(kind)::read(p, key)); });
    EXPECT_TRUE(copy == p);
}

TEST(RecordCommands, EveryRecordsCommandsRebuildTheProjectOnAFreshEngine) {
    const ProjectData p = every_kind_edited();
    std::vector<EngineCommand> commands;
    each_record([&](auto, auto key) { append_record_commands(commands, p, key); });
    const cmd::SetClockSource* clock = clock_source_sent(commands);
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->follow_midi_in);
    EngineMirror engine{ProjectData{}};
    engine.take(commands);
    engine.expect_matches(p);
}

TEST(FullSync, RebuildsTheProjectOnAFreshEngineButLeavesTheClockSourceToTheApp) {
    const ProjectData p = every_kind_edited();
    std::vector<EngineCommand> commands;
    append_full_project_sync(commands, p);
    // Record commands carry the clock source, a full sync must not, so the same search has to come
    // back null here.
    EXPECT_EQ(clock_source_sent(commands), nullptr);
    EngineMirror engine{ProjectData{}};
    engine.take(commands);
    engine.expect_matches(p);
}

}  // namespace
}  // namespace kilnmoth
