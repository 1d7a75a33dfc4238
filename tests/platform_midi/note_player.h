// A JACK client that plays a keyboard and listens to a synth: its MIDI output "out" sends a short
// note at a fixed interval, its input "in" notes every note-on that comes back. Both are timed on the
// monotonic clock as the period's start plus the event's offset, so the delay from a note sent to its
// echo is measured the way an outside observer would.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kilnmoth::testing {

inline constexpr uint8_t PLAYED_NOTE_LOW = 20;  // notes 20..35, below anything an empty song plays
inline constexpr int PLAYED_NOTE_COUNT = 16;

class NotePlayer {
  public:
    static constexpr std::size_t CAPACITY = 4096;

    // Opens the client "note player"; ok() is false without a server. Nothing is sent before play().
    NotePlayer() : sent_(CAPACITY), echoed_(CAPACITY), echoed_note_(CAPACITY) {
        jack_status_t status{};
        client_ = jack_client_open("note player", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &NotePlayer::process, this);
        if (out_ == nullptr || in_ == nullptr || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~NotePlayer() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    NotePlayer(const NotePlayer&) = delete;
    NotePlayer& operator=(const NotePlayer&) = delete;

    bool ok() const { return client_ != nullptr; }
    // Starts sending `count` notes, one every `interval_frames`.
    void play(uint32_t interval_frames, std::size_t count) {
        interval_.store(interval_frames, std::memory_order_relaxed);
        to_send_.store(count, std::memory_order_release);
    }
    std::size_t sent() const { return sent_count_.load(std::memory_order_acquire); }

    // The delay of every echo, in seconds: each note-on coming back is matched with the newest sent
    // note of the same number before it.
    std::vector<double> echo_delays() const {
        const std::size_t sent = sent_count_.load(std::memory_order_acquire);
        const std::size_t echoed = echo_count_.load(std::memory_order_acquire);
        std::vector<double> delays;
        for (std::size_t e = 0; e < echoed; ++e) {
            for (std::size_t s = sent; s-- > 0;) {
                if (note_of(s) != echoed_note_[e] || sent_[s] > echoed_[e]) continue;
                delays.push_back(echoed_[e] - sent_[s]);
                break;
            }
        }
        return delays;
    }

  private:
    static uint8_t note_of(std::size_t i) {
        return static_cast<uint8_t>(PLAYED_NOTE_LOW + i % PLAYED_NOTE_COUNT);
    }

    static int process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<NotePlayer*>(user);
        const double period_start =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const double frame_s = 1.0 / static_cast<double>(jack_get_sample_rate(self->client_));

        void* in = jack_port_get_buffer(self->in_, frames);
        std::size_t echoed = self->echo_count_.load(std::memory_order_relaxed);
        const uint32_t events = jack_midi_get_event_count(in);
        for (uint32_t i = 0; i < events; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size < 3 || echoed >= CAPACITY) continue;
            if ((event.buffer[0] & 0xF0) != 0x90 || event.buffer[2] == 0) continue;
            self->echoed_[echoed] = period_start + event.time * frame_s;
            self->echoed_note_[echoed] = event.buffer[1];
            ++echoed;
        }
        self->echo_count_.store(echoed, std::memory_order_release);

        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        const std::size_t to_send = self->to_send_.load(std::memory_order_acquire);
        const uint32_t interval = self->interval_.load(std::memory_order_relaxed);
        std::size_t sent = self->sent_count_.load(std::memory_order_relaxed);
        for (jack_nframes_t f = 0; f < frames && interval > 0; ++f, ++self->frames_since_note_) {
            if (self->frames_since_note_ == interval / 2 && self->note_off_due_) {
                const uint8_t off[3] = {0x80, note_of(sent - 1), 0};
                jack_midi_event_write(out, f, off, 3);
                self->note_off_due_ = false;
            }
            if (self->frames_since_note_ < interval || sent >= to_send || sent >= CAPACITY) continue;
            const uint8_t on[3] = {0x90, note_of(sent), 100};
            if (jack_midi_event_write(out, f, on, 3) != 0) continue;
            self->sent_[sent++] = period_start + f * frame_s;
            self->frames_since_note_ = 0;
            self->note_off_due_ = true;
        }
        self->sent_count_.store(sent, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<uint32_t> interval_{0};
    std::atomic<std::size_t> to_send_{0};
    std::vector<double> sent_;
    std::vector<double> echoed_;
    std::vector<uint8_t> echoed_note_;
    std::atomic<std::size_t> sent_count_{0};
    std::atomic<std::size_t> echo_count_{0};
    uint32_t frames_since_note_ = 0;  // process thread only
    bool note_off_due_ = false;
};

}  // namespace kilnmoth::testing
