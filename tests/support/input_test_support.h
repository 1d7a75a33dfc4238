// Helpers for driving the InputSystem against a real TrackerModel: a scripted gamepad, models ready
// for input (splash dismissed; cursor mid-grid; sampler instruments) and a snapshot of everything an
// input can change.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/gamepad_source.h"
#include "input/input_system.h"
#include "state/screen_layout.h"  // ENGINE_SAMPLER
#include "state/tracker_model.h"

namespace kilnmoth::testing {

class ScriptedGamepad : public GamepadSource {
  public:
    std::vector<GamepadEvent> pending;  // handed out, then cleared, by the next poll
    std::size_t connected = 0;

    std::size_t connected_count() const override { return connected; }
    void take_pending_events(std::vector<GamepadEvent>& out) override {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }
};

// The model as the input finds it after the splash, on the Song screen with a clean outbox.
inline TrackerModel ready_model() {
    TrackerModel m;
    m.splash_visible = false;
    m.splash_started.reset();
    m.pending_commands.clear();
    return m;
}

// A model with the cursor mid-grid so every direction can move.
inline TrackerModel centred_model() {
    TrackerModel m = ready_model();
    m.cursors[ScreenId::Song].row = 8;
    m.cursors[ScreenId::Song].col = 8;
    m.select_track(8);
    return m;
}

// Every instrument on the sampler engine, where the two preview modes differ: slice mode walks the
// slices (preview_slice_index moves), full mode plays the whole sample.
inline TrackerModel with_sampler_instruments(TrackerModel m) {
    for (InstrumentSlot& inst : m.project.instruments) inst.engine = ENGINE_SAMPLER;
    return m;
}

// Everything a key, button or Steam action can change in the model.
struct EditingSnapshot {
    ProjectData project;
    ScreenId screen{};
    std::size_t active_track = 0;
    uint8_t chain = 0, phrase = 0, instrument = 0, table = 0;
    std::size_t song_row = 0, song_track = 0, chain_row = 0, chain_col = 0, phrase_step = 0, phrase_col = 0;
    bool hex_pending = false;
    std::size_t commands = 0;
    bool browser = false, confirm = false, project_list = false, splash = false;
    bool playing = false;
    uint8_t preview_slice = 0;
    std::string activity;
    bool operator==(const EditingSnapshot&) const = default;
};

inline EditingSnapshot snapshot(const TrackerModel& m) {
    return {m.project,
            m.active_screen,
            m.active_track,
            m.active_chain,
            m.active_phrase,
            m.active_instrument,
            m.active_table,
            m.cursors[ScreenId::Song].row,
            m.cursors[ScreenId::Song].col,
            m.cursors[ScreenId::Chain].row,
            m.cursors[ScreenId::Chain].col,
            m.cursors[ScreenId::Phrase].row,
            m.cursors[ScreenId::Phrase].col,
            m.hex_entry_pending,
            m.pending_commands.size(),
            m.sample_browser_open,
            m.delete_confirm_open,
            m.project_browser_open,
            m.splash_visible,
            m.playing,
            m.preview_slice_index,
            m.activity_line};
}

// An input system over a scripted gamepad that the test keeps a handle on.
struct InputRig {
    ScriptedGamepad* pad;
    InputSystem input;

    explicit InputRig(std::size_t connected = 0) : InputRig(std::make_unique<ScriptedGamepad>(), connected) {}

  private:
    InputRig(std::unique_ptr<ScriptedGamepad> p, std::size_t connected)
        : pad(p.get()), input((p->connected = connected, std::move(p))) {}
};

}  // namespace kilnmoth::testing
