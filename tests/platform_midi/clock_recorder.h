// A JACK client with one MIDI input that notes when every clock byte (F8) arrives, on two clocks: the
// frames of the periods it has run (plus the event's offset), and the monotonic time at the start of
// the period plus the offset. The dummy driver's periods wander by a few milliseconds against the
// monotonic clock, so an engine driven by JACK periods is judged by period frames, and an engine on
// the monotonic clock by monotonic time. (The server's own frame time, jack_last_frame_time, jumps by
// billions of frames after a late period on a busy machine; counting periods here does not.)
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kilnmoth::testing {

class ClockRecorder {
  public:
    static constexpr std::size_t CAPACITY = 8192;

    // Opens the client "clock recorder" with the port "in"; ok() is false without a server.
    ClockRecorder() : monotonic_(CAPACITY), frames_(CAPACITY) {
        jack_status_t status{};
        client_ = jack_client_open("clock recorder", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &ClockRecorder::process, this);
        if (port_ == nullptr || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~ClockRecorder() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    ClockRecorder(const ClockRecorder&) = delete;
    ClockRecorder& operator=(const ClockRecorder&) = delete;

    bool ok() const { return client_ != nullptr; }
    // Arrival times in seconds, in arrival order: on the monotonic clock, or as JACK frames / rate.
    std::vector<double> arrivals(bool in_jack_frames) const {
        const std::size_t n = count_.load(std::memory_order_acquire);
        const double rate = rate_.load(std::memory_order_relaxed);
        std::vector<double> seconds;
        for (std::size_t i = 0; i < n; ++i) {
            seconds.push_back(in_jack_frames ? static_cast<double>(frames_[i]) / rate : monotonic_[i]);
        }
        return seconds;
    }

  private:
    static int process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<ClockRecorder*>(user);
        const double period_start =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        void* buffer = jack_port_get_buffer(self->port_, frames);
        const uint64_t period_frame = self->frames_run_;
        self->frames_run_ += frames;
        // Asked each period: a client that connects while the server starts up can be told 0 at first.
        const auto rate = static_cast<double>(jack_get_sample_rate(self->client_));
        self->rate_.store(rate, std::memory_order_relaxed);
        const double frame_s = 1.0 / rate;
        const uint32_t events = jack_midi_get_event_count(buffer);
        std::size_t n = self->count_.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < events; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
            if (event.buffer[0] != 0xF8 || n >= CAPACITY) continue;
            self->monotonic_[n] = period_start + event.time * frame_s;
            self->frames_[n] = period_frame + event.time;
            ++n;
        }
        self->count_.store(n, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<double> rate_{48000.0};
    std::vector<double> monotonic_;
    std::vector<uint64_t> frames_;
    uint64_t frames_run_ = 0;  // process thread only
    std::atomic<std::size_t> count_{0};
};

}  // namespace kilnmoth::testing
