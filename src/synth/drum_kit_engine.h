// Engine 6, "DRUM": every note strikes one of sixteen pads (a synthesised drum model or a sample
// slot) on one of eight drum voices with stealing and a closed-hat-cuts-open-hat choke. The kit's
// sum runs through the engine's stage, so the instrument's filter, ENV1 and pan shape the whole kit.
// The voices depend on nothing but the hits, so render_frame renders them up to 128 frames ahead,
// each through a run of its own, and a hit first brings them back to the frame being played: the same
// sound to the bit as one frame at a time, at a fraction of the cost.
// Audio thread only after construction.
#pragma once

#include <array>
#include <cstdint>

#include "project/project_records.h"
#include "sampler/preallocated_sample_pool.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

namespace drum_render {
struct RunContext;
}

struct DrumVoice {
    bool active = false;
    int pad = 0;
    uint32_t counter = 0;  // samples since the hit
    bool is_sample = false;
    int model_or_slot = 0;
    float amplitude = 1.0f;
    float amplitude_factor = 1.0f;
    float velocity = 1.0f;
    float level = 1.0f;
    float gain_left = 1.0f;
    float gain_right = 1.0f;
    float mix_left = 1.0f;  // velocity x level x left gain, fixed for the hit
    float mix_right = 1.0f;
    float tone = 0.5f;
    float body_level = 1.0f;   // SNARE: 1 - 0.6 tone, the share of the tuned body
    float noise_level = 0.0f;  // SNARE: 0.2 + 0.8 tone, the share of the filtered noise
    float pitch_ratio = 1.0f;
    float frequency = 0.0f;
    double cycles_per_sample = 0.0;  // frequency / sample rate at the hit, for the counter-driven models
    float end_frequency = 0.0f;
    float sweep = 1.0f;
    float phase = 0.0f;
    float phase2 = 0.0f;
    uint32_t noise = 0x12345678u;
    float filter_state = 0.0f;
    float filter_coefficient = 0.5f;
    double sample_position = 0.0;
    double sample_rate_ratio = 1.0;
    int fade_left = 0;  // frames of the cut fade still to play; 0 for a voice that is not cut
};

class DrumKitEngine {
  public:
    static constexpr int NUM_DRUM_VOICES = 8;
    static constexpr int CHOKE_PAD = 2;   // CHH
    static constexpr int CHOKED_PAD = 3;  // OHH

    DrumKitEngine(float sample_rate, const PreallocatedSamplePool* pool);

    void apply_instrument_params(const InstrumentSlot& slot) { stage_.apply_instrument_params(slot); }
    void set_kit(const DrumKit& kit) { kit_ = kit; }
    const DrumKit& kit() const { return kit_; }
    void note_on(float note, float velocity);  // strikes pad (note mod 16)
    void note_off();                           // cuts every drum voice (a 2 ms fade) and releases the stage
    StereoFrame render_frame() { return render_unstaged().finish(); }
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged();
    // The same frames as `frames` calls of render_frame, to the bit, at a lower cost: each drum voice
    // is rendered through the run on its own before the stage runs frame by frame.
    void render_stereo(float* interleaved, int frames);
    // True while a drum voice sounds or a cut one is still fading out.
    bool sounding() const;

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    bool at_rest() const { return !sounding() && stage_.amp_envelope_idle(); }
    bool silent() const { return at_rest(); }
    // The voices as of the frame being played (for inspection; they are computed on each call).
    DrumVoice drum_voice(int index) const { return voices_now().playing[index & 7]; }
    int active_drum_voices() const;
    int fading_drum_voices() const;

  private:
    using VoiceArray = std::array<DrumVoice, NUM_DRUM_VOICES>;
    struct Voices {
        VoiceArray playing;
        VoiceArray fading;
    };
    // The voices rendered ahead of the frame being played, with their sums per frame.
    struct Ahead {
        static constexpr int FRAMES = 128;
        std::array<float, FRAMES> left{};
        std::array<float, FRAMES> right{};
        int frames = 0;    // rendered ahead
        int played = 0;    // of those, handed out by render_frame
        int sounding = 0;  // of those, the frames at whose start some voice still sounded
        // The voices that sounded before the first of them, as they were then (the others stay as they
        // were): bit i for playing voice i, bit 8 + i for fading voice i.
        Voices before{};
        uint32_t saved = 0;
        bool live() const { return played < frames; }
    };

    int choose_voice() const;
    void start_voice(DrumVoice& v, int pad, float velocity);
    void cut_voice(DrumVoice& v);  // moves a sounding voice into a fading slot and frees it
    // Adds every sounding voice through `frames` frames into left[i] and right[i], in voice order;
    // returns the frames at whose start some voice was still sounding.
    int render_voices(int frames, float* left, float* right);
    drum_render::RunContext run_context() const;  // what every voice's run reads from the engine
    void render_ahead();                          // the next frames of the voices into ahead_
    Voices voices_now() const;
    void catch_up();  // the voices back to the frame being played; what was rendered ahead is dropped

    static constexpr int RUN_FRAMES = 128;  // the longest run rendered at once, on the stack

    VoiceModFilterStage stage_;
    const PreallocatedSamplePool* pool_;
    float sample_rate_;  // at least 8000
    float inverse_rate_;
    uint32_t max_age_samples_;  // 3 s
    DrumKit kit_{};
    VoiceArray voices_{};
    // Voices cut by a choke, a steal or note_off play on here while they fade out; the eight voices
    // above are free for new hits at once.
    VoiceArray fading_{};
    int fade_out_frames_;
    Ahead ahead_;
};

}  // namespace kilnmoth
