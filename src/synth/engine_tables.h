// Fixed data of the engines: on-screen names of shapes, algorithms, presets, voicings and modes,
// the FM ratio presets, the detune voicings and the drum model table (every trait of a model, one row).
#pragma once

#include <array>
#include <string_view>

namespace kilnmoth {

inline constexpr int ENGINE_WAVE = 0;
inline constexpr int ENGINE_FM = 1;
inline constexpr int ENGINE_MACRO = 2;
inline constexpr int ENGINE_DETUNE = 3;
inline constexpr int ENGINE_SAMPLER = 4;
inline constexpr int ENGINE_MIDI_OUT = 5;
inline constexpr int ENGINE_DRUM = 6;

inline constexpr std::array<std::string_view, 6> WAVE_SHAPE_NAMES = {"PULSE",    "SAW",   "SQUARE",
                                                                     "TRIANGLE", "NOISE", "WT SCAN"};

inline constexpr std::array<std::string_view, 8> FM_ALGORITHM_NAMES = {
    "4>3>2>1 STACK",    "(3+4)>2>1 BRANCH", "(4>3>1)+(2>1)",  "(4>3)+(2>1) DUAL",
    "4>(1+2+3) COMMON", "(4>3)+1+2 ORGAN",  "(4>3)+2+1 HARM", "1+2+3+4 ADDITIVE"};

inline constexpr std::array<std::string_view, 8> FM_RATIO_PRESET_NAMES = {
    "1:2:3:4 HARM",  "1:1:2:4 EP",     "1:0.5:1.5:3 SUB", "1:1.4:2.8:5.6 BELL",
    "1:3:5:7 WOODY", "1:2:4:8 OCTAVE", "1:1.5:2:3 BRASS", "1:3.5:5.5:8.5 METAL"};

// Frequency ratios of operators 1..4 per preset.
inline constexpr std::array<std::array<float, 4>, 8> FM_RATIO_PRESETS = {{
    {1.0f, 2.0f, 3.0f, 4.0f},
    {1.0f, 1.0f, 2.0f, 4.0f},
    {1.0f, 0.5f, 1.5f, 3.0f},
    {1.0f, 1.414f, 2.828f, 5.6f},
    {1.0f, 3.0f, 5.0f, 7.0f},
    {1.0f, 2.0f, 4.0f, 8.0f},
    {1.0f, 1.5f, 2.0f, 3.0f},
    {1.0f, 3.5f, 5.5f, 8.5f},
}};

inline constexpr std::array<std::string_view, 6> MACRO_ALGORITHM_NAMES = {
    "RESO FOLD", "VOWEL FORMANT", "2-OP FM PLUCK", "RING SWARM", "CHORD ORGAN", "PLUCK STRING"};

inline constexpr std::array<std::string_view, 8> DETUNE_VOICING_NAMES = {
    "UNISON 6V", "OCTAVE & 5TH", "MINOR TRIAD", "MAJOR TRIAD",
    "MINOR 7TH", "MAJOR 7TH",    "MINOR 9TH",   "SUS4 / FIFTH"};

// Semitone offsets of the six oscillator pairs per voicing.
inline constexpr std::array<std::array<float, 6>, 8> DETUNE_VOICINGS = {{
    {0, 0, 0, 0, 0, 0},
    {-12, 0, 0, 7, 12, 12},
    {0, 3, 7, 12, 15, 19},
    {0, 4, 7, 12, 16, 19},
    {0, 3, 7, 10, 12, 15},
    {0, 4, 7, 11, 12, 16},
    {0, 3, 7, 10, 14, 19},
    {0, 5, 7, 12, 17, 19},
}};

// Detune of each pair at full spread, before the x 1.4 semitone scale.
inline constexpr std::array<float, 6> DETUNE_SPREAD = {-0.38f, -0.21f, -0.07f, 0.07f, 0.21f, 0.38f};

inline constexpr std::array<std::string_view, 8> SAMPLER_MODE_NAMES = {
    "FWD ONE-SHOT",  "FWD LOOP",      "REV ONE-SHOT",     "PING-PONG LOOP",
    "SLICE 4 (FWD)", "SLICE 8 (FWD)", "SLICE 16 (BREAK)", "SLICE 16 (LOOP)"};

enum DrumModel : int {
    DRUM_KICK = 0,
    DRUM_SNARE,
    DRUM_CHH,
    DRUM_OHH,
    DRUM_CLAP,
    DRUM_TOM_L,
    DRUM_TOM_M,
    DRUM_TOM_H,
    DRUM_RIM,
    DRUM_COWBELL,
    DRUM_CRASH,
    DRUM_RIDE,
    DRUM_SHAKER,
    DRUM_ZAP,
    DRUM_NOISE,
    DRUM_GLITCH,
};

// A byte rule y = clamp(slope x t + offset, low, high) of the pad's tone t = 0..1.
struct ToneRule {
    float slope;
    float offset;
    float low;
    float high;
};
inline constexpr ToneRule fixed_tone_rule(float value) {
    return {0.0f, value, value, value};
}

// Decay time in seconds from the pad's decay d = 0..1: scale x (d x d, or d) + offset.
struct DecayRule {
    bool squared;
    float scale;
    float offset;
};
inline constexpr DecayRule LONG_DECAY = {true, 2.5f, 0.015f};

// Everything the program knows about a drum model, one row per model in DrumModel order.
struct DrumModelTraits {
    std::string_view name;       // short, as in the pad matrix
    std::string_view long_name;  // as on the instrument page
    float start_hz;              // before the pad's pitch ratio; 0 for the noise-only models
    float end_hz;                // equal to start_hz when the model does not sweep
    float sweep_seconds;         // time constant of the sweep; 0 = no sweep
    bool uses_noise;             // draws from the noise source (the others leave its state alone)
    bool uses_phase;             // reads the running phase (hats, crash and ride count from the hit)
    ToneRule filter;             // the one-pole filter's coefficient
    DecayRule decay;
};

inline constexpr ToneRule PLAIN_FILTER = fixed_tone_rule(0.5f);

inline constexpr std::array<DrumModelTraits, 16> DRUM_MODELS = {{
    {"KICK", "KICK 808", 175.0f, 48.0f, 0.038f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"SNARE", "SNARE 909", 240.0f, 165.0f, 0.045f, true, true, {0.4f, 0.2f, 0.1f, 0.7f}, LONG_DECAY},
    {"CHH", "CLOSED HAT", 380.0f, 380.0f, 0.0f, true, false, PLAIN_FILTER, {false, 0.06f, 0.02f}},
    {"OHH", "OPEN HAT", 380.0f, 380.0f, 0.0f, true, false, PLAIN_FILTER, {false, 0.65f, 0.15f}},
    {"CLAP", "HAND CLAP", 0.0f, 0.0f, 0.0f, true, false, {0.25f, 0.15f, 0.08f, 0.5f}, LONG_DECAY},
    {"TOM L", "TOM LOW", 140.0f, 78.0f, 0.045f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"TOM M", "TOM MID", 200.0f, 118.0f, 0.045f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"TOM H", "TOM HIGH", 280.0f, 175.0f, 0.045f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"RIM", "RIMSHOT", 1650.0f, 1650.0f, 0.0f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"COWBELL", "COWBELL", 540.0f, 540.0f, 0.0f, false, true, fixed_tone_rule(0.25f), LONG_DECAY},
    {"CRASH", "CRASH CYMBAL", 500.0f, 500.0f, 0.0f, true, false, PLAIN_FILTER, LONG_DECAY},
    {"RIDE", "RIDE CYMBAL", 850.0f, 850.0f, 0.0f, true, false, PLAIN_FILTER, LONG_DECAY},
    {"SHAKER", "SHAKER", 0.0f, 0.0f, 0.0f, true, false, fixed_tone_rule(0.35f), LONG_DECAY},
    // ZAP falls exponentially towards 0 Hz.
    {"ZAP", "PITCH ZAP", 3200.0f, 0.0f, 0.04f, false, true, PLAIN_FILTER, LONG_DECAY},
    {"NOISE", "NOISE BURST", 0.0f, 0.0f, 0.0f, true, false, {0.6f, 0.05f, 0.05f, 0.9f}, LONG_DECAY},
    {"GLITCH", "FM GLITCH", 220.0f, 220.0f, 0.0f, false, true, PLAIN_FILTER, LONG_DECAY},
}};

}  // namespace kilnmoth
