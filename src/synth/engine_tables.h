// Fixed data of the engines: on-screen names of shapes, algorithms, presets, voicings and modes,
// the FM ratio presets, the detune voicings and the drum model table.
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
    "4>3>2>1 STACK",    "(3+4)>2>1 BRANCH", "(4>3>1)+(2>1)",   "(4>3)+(2>1) DUAL",
    "4>(1+2+3) COMMON", "(4>3)+1+2 ORGAN",  "(4>3)+2+1 HARM", "1+2+3+4 ADDITIVE"};

inline constexpr std::array<std::string_view, 8> FM_RATIO_PRESET_NAMES = {
    "1:2:3:4 HARM",  "1:1:2:4 EP",     "1:0.5:1.5:3 SUB",   "1:1.4:2.8:5.6 BELL",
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

inline constexpr std::array<std::string_view, 16> DRUM_MODEL_NAMES = {
    "KICK", "SNARE", "CHH",   "OHH",     "CLAP",  "TOM L", "TOM M", "TOM H",
    "RIM",  "COWBELL", "CRASH", "RIDE", "SHAKER", "ZAP",   "NOISE", "GLITCH"};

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

struct DrumModelSpec {
    float start_hz;  // before the pad's pitch ratio; 0 for the noise-only models
    float end_hz;    // equal to start_hz when the model does not sweep
    float sweep_seconds;  // time constant of the sweep; 0 = no sweep
};

inline constexpr std::array<DrumModelSpec, 16> DRUM_MODELS = {{
    {175.0f, 48.0f, 0.038f},    // KICK
    {240.0f, 165.0f, 0.045f},   // SNARE
    {380.0f, 380.0f, 0.0f},     // CHH
    {380.0f, 380.0f, 0.0f},     // OHH
    {0.0f, 0.0f, 0.0f},         // CLAP
    {140.0f, 78.0f, 0.045f},    // TOM L
    {200.0f, 118.0f, 0.045f},   // TOM M
    {280.0f, 175.0f, 0.045f},   // TOM H
    {1650.0f, 1650.0f, 0.0f},   // RIM
    {540.0f, 540.0f, 0.0f},     // COWBELL
    {500.0f, 500.0f, 0.0f},     // CRASH
    {850.0f, 850.0f, 0.0f},     // RIDE
    {0.0f, 0.0f, 0.0f},         // SHAKER
    {3200.0f, 0.0f, 0.04f},     // ZAP: falls exponentially towards 0
    {0.0f, 0.0f, 0.0f},         // NOISE
    {220.0f, 220.0f, 0.0f},     // GLITCH
}};

}  // namespace kilnmoth
