// The engine's view of the project, rebuilt only from queued commands: what an edit, an undo or a
// redo sent is compared with what the model holds.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

#include "audio/engine_command.h"
#include "audio/record_commands.h"
#include "project/project_records.h"
#include "state/project_changes.h"

namespace kilnmoth::testing {

template <class... Fs>
struct Visitor : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Visitor(Fs...) -> Visitor<Fs...>;

class EngineMirror {
  public:
    // Starts from the project as a full sync would have sent it.
    explicit EngineMirror(const ProjectData& p) : project_(p), tempo_(tempo_command(p)) {}

    // Applies and removes every queued command.
    void take(std::vector<EngineCommand>& commands) {
        for (const EngineCommand& c : commands) apply(c);
        commands.clear();
    }

    // Everything the engine plays matches the model (the theme and names never reach it).
    void expect_matches(const ProjectData& p) const {
        EXPECT_EQ(project_.song_chains, p.song_chains);
        EXPECT_EQ(project_.chains, p.chains);
        EXPECT_EQ(project_.phrases, p.phrases);
        EXPECT_EQ(project_.instruments, p.instruments);
        EXPECT_EQ(project_.drum_kits, p.drum_kits);
        EXPECT_EQ(project_.tables, p.tables);
        EXPECT_EQ(project_.mixer, p.mixer);
        EXPECT_EQ(project_.track_fx, p.track_fx);
        EXPECT_EQ(project_.global_fx, p.global_fx);
        const cmd::SetTempo t = tempo_command(p);
        EXPECT_EQ(tempo_.groove_even, t.groove_even);
        EXPECT_EQ(tempo_.groove_odd, t.groove_odd);
        EXPECT_FLOAT_EQ(tempo_.bpm, t.bpm);
    }

  private:
    void apply(const EngineCommand& c) {
        ProjectData& p = project_;
        std::visit(Visitor{
                       [&](const cmd::SetTempo& t) { tempo_ = t; },
                       [&](const cmd::SetSongCell& s) { p.song_chains[s.row][s.track] = s.chain; },
                       [&](const cmd::SetChainRow& r) {
                           p.chains[r.chain][r.row] = ChainRow{r.phrase, r.transpose};
                       },
                       [&](const cmd::SetPhraseStep& s) { p.phrases[s.phrase][s.step] = s.value; },
                       [&](const cmd::SetInstrument& i) { p.instruments[i.instrument % 64] = i.value; },
                       [&](const cmd::SetDrumKit& k) { p.drum_kits[k.instrument % 64] = k.pads; },
                       [&](const cmd::SetMixerChannel& m) { p.mixer[m.track] = m.value; },
                       [&](const cmd::SetTrackFx& f) { p.track_fx[f.track] = f.value; },
                       [&](const cmd::SetGlobalFx& g) { p.global_fx = g.params; },
                       [&](const cmd::SetTableRow& r) { p.tables[r.table % 64][r.row % 16] = r.value; },
                       [](const auto&) {},  // transport and live notes change no record
                   },
                   c);
    }

    ProjectData project_;
    cmd::SetTempo tempo_;
};

}  // namespace kilnmoth::testing
