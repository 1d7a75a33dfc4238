// A router on a fake port library and a hand-moved clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fake_midi_port_library.h"
#include "midi/midi_io_router.h"

namespace kilnmoth::testing {

class RouterTest : public ::testing::Test {
  protected:
    MidiIoRouter& start_router() {
        router_ = std::make_unique<MidiIoRouter>(std::make_unique<FakeMidiPortLibrary>(system_),
                                                 [this] { return clock_.now; });
        return *router_;
    }

    std::shared_ptr<FakeMidiSystem> system_ = std::make_shared<FakeMidiSystem>();
    FakeClock clock_;
    std::unique_ptr<MidiIoRouter> router_;
};

}  // namespace kilnmoth::testing
