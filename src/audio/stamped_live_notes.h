// Live notes from the keyboard stamped with when their key went down or up. Each waits for its
// frame (the press plus one device buffer, as inbound MIDI is placed), so a key pressed while the
// window drew a long frame keeps its place against the keys around it instead of sounding whenever
// the UI got to it.
//
// Audio thread only: a fixed ring, never allocates. Full: the caller plays the note at once.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "audio/engine_command.h"

namespace kilnmoth {

inline constexpr std::size_t STAMPED_LIVE_NOTES = 64;

class StampedLiveNotes {
  public:
    using Note = std::variant<cmd::NoteOn, cmd::NoteOff>;

    // Waits for `frame`, never before a note queued earlier (a release never overtakes its press).
    bool push(uint64_t frame, const Note& note) {
        if (count_ == waiting_.size()) return false;
        frame = std::max(frame, last_frame_);
        last_frame_ = frame;
        waiting_[(head_ + count_) % waiting_.size()] = Waiting{frame, note};
        ++count_;
        return true;
    }
    bool empty() const { return count_ == 0; }
    // A note waits for a frame before `end_frame`.
    bool due_before(uint64_t end_frame) const { return count_ > 0 && waiting_[head_].frame < end_frame; }
    // Hands every note due at or before `frame` to f(const Note&), in the order queued.
    template <typename F>
    std::size_t take_due(uint64_t frame, F&& f) {
        std::size_t taken = 0;
        while (count_ > 0 && waiting_[head_].frame <= frame) {
            f(waiting_[head_].note);
            head_ = (head_ + 1) % waiting_.size();
            --count_;
            ++taken;
        }
        return taken;
    }

  private:
    struct Waiting {
        uint64_t frame = 0;
        Note note;
    };
    std::array<Waiting, STAMPED_LIVE_NOTES> waiting_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    uint64_t last_frame_ = 0;
};

}  // namespace kilnmoth
