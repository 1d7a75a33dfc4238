// Following an external MIDI clock: 24 pulses a quarter note (F8), Start (FA), Continue (FB), Stop
// (FC) and the Song Position Pointer (F2), each at the engine frame inbound MIDI is placed at (its
// arrival plus one device buffer). Every pulse is one sequencer tick, made at the pulse's own frame,
// so ticks keep the pulses' phase as well as their rate: a late pulse makes a late tick, an early one
// an early tick, and a lost pulse only leaves the song one tick behind, it never jumps. The tempo is
// estimated from the pulse intervals for display, the synced delay and the step lengths.
//
// Plain logic, owned by the engine on the audio thread: never allocates or calls the system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kilnmoth {

inline constexpr float MIN_FOLLOWED_BPM = 20.0f;
inline constexpr float MAX_FOLLOWED_BPM = 400.0f;
inline constexpr std::size_t FOLLOWED_INTERVALS = 24;  // about a beat of pulses for the estimate
inline constexpr uint64_t TICKS_PER_SIXTEENTH = 6;     // a Song Position Pointer counts sixteenth notes

// What a pulse asks of the sequencer.
enum class PulseAction : uint8_t {
    None,      // stopped: the pulse only feeds the tempo estimate
    Start,     // the first pulse after Start: play from song row 0, tick 0
    Continue,  // the first pulse after Continue: play from position_ticks()
    Tick,      // running: one tick
};

class ExternalClockFollower {
  public:
    explicit ExternalClockFollower(double sample_rate);

    PulseAction pulse(uint64_t frame);
    void start();                             // FA: the next pulse starts the song at its beginning
    void continue_playing();                  // FB: the next pulse starts it at the song position
    void stop();                              // FC
    void song_position(uint16_t sixteenths);  // F2: where Continue resumes (ignored while running)
    void reset();                             // forgets the tempo and the transport

    bool running() const { return running_; }
    // Ticks from the song's start to the newest tick (0 on the pulse that started it).
    uint64_t position_ticks() const { return position_; }
    // Beats a minute from the recent pulse intervals, clamped to 20..400; 0 before two pulses.
    float bpm() const;

  private:
    void add_interval(double frames);

    double sample_rate_;
    bool has_last_ = false;
    uint64_t last_pulse_ = 0;
    std::array<double, FOLLOWED_INTERVALS> intervals_{};
    std::size_t interval_count_ = 0;  // intervals recorded since the last reset (ring position)
    int outliers_in_row_ = 0;
    enum class Armed : uint8_t { No, Start, Continue } armed_ = Armed::No;
    bool running_ = false;
    uint64_t position_ = 0;
    uint64_t resume_at_ = 0;  // ticks, from the Song Position Pointer
};

// Text for the header while following: "EXT 121.7", or "EXT ---.-" before a tempo is known.
void followed_tempo_text(float bpm, char (&out)[16]);

}  // namespace kilnmoth
