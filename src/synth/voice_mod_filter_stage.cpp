/*
 * Turns instrument settings, the note and the track's effect state into per-frame modulation, then
 * filters, amplifies, soft-clips and pans a signal with it. tick_modulators hands out one frame of
 * a block that compute_ahead worked out in advance, and makes that frame's envelope, LFO and
 * filter values the live ones. filter_and_pan_ticked comes after it in the same frame, because it
 * reads the coefficients left there; filter_and_pan_stereo derives them from the frame's cutoff
 * instead. New settings, notes or rates call drop_ahead, since a block already worked out still
 * holds the old values.
 */
#include "synth/voice_mod_filter_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/fast_tanh.h"

namespace kilnmoth {

namespace {

// The floor for the rate: dt_ is its reciprocal, so a rate of zero must not reach the division.
constexpr float MIN_SAMPLE_RATE = 8000.0f;

// Per-destination scale of ENV2 and LFO contributions; index = destination code.
constexpr std::array<float, 7> DESTINATION_SCALE = {0.0f, 0.5f, 0.45f, 2.0f, 0.35f, 0.5f, 0.4f};

float unit(uint8_t byte) {
    return static_cast<float>(byte) / 255.0f;
}

// Bytes 2 and 3 are attack and decay; byte 4 packs sustain in its high half and release in its low
// half. Times are squared for finer control of short ones. For example 0x85 gives sustain 8/15 =
// 0.53 and release (5/15)^2 x 1.5 + 0.01 = 0.18 s.
EnvelopeSettings envelope_from(const ModulatorGroup& g) {
    EnvelopeSettings s;
    const float a = unit(g[2]);
    const float d = unit(g[3]);
    const float r = static_cast<float>(g[4] & 0x0F) / 15.0f;
    s.attack = a * a * 1.2f + 0.001f;
    s.decay = d * d * 2.0f + 0.015f;
    s.release = r * r * 1.5f + 0.01f;
    // The cap leaves the decay a distance to fall: at a sustain of 1 its step would be zero.
    s.sustain = std::min(static_cast<float>(g[4] >> 4) / 15.0f, 0.9f);
    return s;
}

void lfo_from(const ModulatorGroup& g, Lfo& lfo) {
    const float f = unit(g[3]);
    lfo.destination = g[0];
    lfo.amount = unit(g[1]);
    lfo.shape = g[2] % 4;
    lfo.frequency = f * f * 24.0f + 0.1f;
    lfo.retrigger = g[4] != 0;
}

}  // namespace

VoiceModFilterStage::VoiceModFilterStage(float sample_rate) {
    set_sample_rate(sample_rate);
}

void VoiceModFilterStage::set_sample_rate(float sample_rate) {
    sample_rate_ = std::max(sample_rate, MIN_SAMPLE_RATE);
    dt_ = 1.0f / sample_rate_;
    drop_ahead();
    // Needs the new dt_, as the steps are amounts per frame.
    update_envelope_steps();
    if (coefficients_.frequency > 0.0f) {
        // Calls recompute directly: the cache key holds no sample rate, so update() would find it
        // unchanged and keep gains made for the old rate.
        coefficients_.recompute(coefficients_.frequency, coefficients_.q, sample_rate_);
    }
}

// Envelope states and levels are not touched, so a sounding note carries on from where it is under
// the new settings.
void VoiceModFilterStage::apply_instrument_params(const InstrumentSlot& slot) {
    transpose_ = static_cast<float>(slot.transpose);
    // The remainder keeps the value a valid mode, which also serves as the index into filters_.
    filter_mode_ = static_cast<FilterMode>(slot.filter_type % 4);
    base_cutoff_ = std::clamp(unit(slot.cutoff), 0.02f, 1.0f);
    base_resonance_ = std::clamp(unit(slot.resonance), 0.0f, 0.95f);
    amp_level_ = unit(slot.amp);
    pan_ = unit(slot.pan);
    envelopes_[0].settings = envelope_from(slot.modulators[0]);
    envelopes_[1].settings = envelope_from(slot.modulators[1]);
    update_envelope_steps();
    env2_destination_ = slot.modulators[1][0];
    env2_amount_ = unit(slot.modulators[1][1]);
    lfo_from(slot.modulators[2], lfos_[0]);
    lfo_from(slot.modulators[3], lfos_[1]);
    drop_ahead();
}

// Converts times to level changes per frame, so that tick_envelope only adds and subtracts.
// Attack, fade and release are sized for the full range 0 to 1, so a release from 0.5 takes half
// its time. Decay is sized for the drop from 1 to sustain: with sustain 0.6 and 0.5 s at 48000 Hz
// it is 0.4 / 0.5 / 48000 a frame, arriving after 24000 frames. The minimum times keep the
// divisors above zero.
void VoiceModFilterStage::update_envelope_steps() {
    for (Envelope& env : envelopes_) {
        const EnvelopeSettings& s = env.settings;
        env.steps.attack = dt_ / std::max(s.attack, 0.0005f);
        env.steps.decay = (1.0f - s.sustain) / std::max(s.decay, 0.005f) * dt_;
        env.steps.fade = dt_ / std::max(2.5f * s.decay, 0.08f);
        env.steps.release = dt_ / std::max(s.release, 0.005f);
    }
}

// The levels are kept, so a note that interrupts another attacks from the current level instead of
// stepping down to zero.
void VoiceModFilterStage::note_on(float note, float velocity) {
    note_ = note;
    velocity_ = velocity;
    for (Envelope& env : envelopes_) {
        env.state = EnvelopeState::Attack;
        env.hold_timer = 0.0f;
    }
    for (Lfo& lfo : lfos_) {
        if (lfo.retrigger) lfo.phase = 0.0f;
    }
    drop_ahead();
}

void VoiceModFilterStage::note_off() {
    for (Envelope& env : envelopes_) {
        // An idle envelope stays idle, so a note-off after the sound has ended does not set it
        // running again.
        if (env.state != EnvelopeState::Idle) env.state = EnvelopeState::Release;
    }
    drop_ahead();
}

// Advances one envelope by one frame. Sustain is no plateau here: after attack, hold and decay the
// level fades on to zero, so a held note ends by itself even without a note-off. compute_ahead
// runs this on copies.
void VoiceModFilterStage::tick_envelope(Envelope& env) {
    const EnvelopeSettings& s = env.settings;
    switch (env.state) {
        case EnvelopeState::Idle:
            env.level = 0.0f;
            break;
        case EnvelopeState::Attack:
            env.level += env.steps.attack;
            if (env.level >= 1.0f) {
                env.level = 1.0f;
                env.state = EnvelopeState::Hold;
                env.hold_timer = 0.0f;
            }
            break;
        case EnvelopeState::Hold:
            env.hold_timer += dt_;
            if (env.hold_timer >= HOLD_SECONDS) env.state = EnvelopeState::Decay;
            break;
        case EnvelopeState::Decay:
            env.level -= env.steps.decay;
            if (env.level <= s.sustain) {
                env.level = s.sustain;
                // With practically no sustain there is nothing to fade, so the envelope ends here.
                env.state = s.sustain <= 0.001f ? EnvelopeState::Idle : EnvelopeState::Fade;
                if (env.state == EnvelopeState::Idle) env.level = 0.0f;
            }
            break;
        case EnvelopeState::Fade:
            env.level -= env.steps.fade;
            if (env.level <= 0.0f) {
                env.level = 0.0f;
                env.state = EnvelopeState::Idle;
            }
            break;
        case EnvelopeState::Release:
            env.level -= env.steps.release;
            if (env.level <= 0.0f) {
                env.level = 0.0f;
                env.state = EnvelopeState::Idle;
            }
            break;
    }
}

// Steps other than 1 and 2 play the note itself.
float VoiceModFilterStage::arpeggio_offset() const {
    if (!fx_.arp_on) return 0.0f;
    switch (fx_.arp_step) {
        case 1:
            return fx_.arp_interval_1;
        case 2:
            return fx_.arp_interval_2;
        default:
            return 0.0f;
    }
}

// In semitones. compute_ahead reads this once per block, so a change reaches the pitch when the
// next block is computed.
float VoiceModFilterStage::pitch_offsets() const {
    return fx_.table_transpose + transpose_ + arpeggio_offset() + fx_.pitch_offset;
}

const ModulationFrame& VoiceModFilterStage::tick_modulators(bool needs_pitch, bool needs_inputs) {
    // A change in what the engine needs abandons the rest of the block. Recomputing is seamless,
    // because the live state stands at the last frame played, not at the end of the block.
    if (ahead_.played == ahead_.count || needs_pitch != ahead_.needs_pitch ||
        needs_inputs != ahead_.needs_inputs)
        compute_ahead(needs_pitch, needs_inputs);
    const auto i = static_cast<size_t>(ahead_.played++);
    const ModulatorProgress& p = ahead_.progress[i];
    // Commits this frame's progress, the point from which the next compute_ahead starts.
    for (size_t e = 0; e < 2; ++e) {
        envelopes_[e].state = p.envelope_state[e];
        envelopes_[e].level = p.envelope_level[e];
        envelopes_[e].hold_timer = p.hold_timer[e];
        lfos_[e].phase = p.lfo_phase[e];
    }
    // The frame's filter coefficients, where filter_and_pan_ticked finds them.
    const ModulationAhead::Lanes& lanes = ahead_.lanes[i / 4];
    const size_t lane = i % 4;
    cutoff_key_ = lanes.cutoff_key[lane];
    cutoff_hz_ = lanes.cutoff_hz[lane];
    // The key is the cutoff before the Nyquist limit, as compute_ahead compares it with
    // cutoff_hz_. Q and k need no copy: compute_ahead has already set them for the whole block.
    coefficients_.frequency = cutoff_hz_;
    coefficients_.a1 = lanes.gains.a1[lane];
    coefficients_.a2 = lanes.gains.a2[lane];
    coefficients_.a3 = lanes.gains.a3[lane];
    return ahead_.mod[i];
}

namespace {
// Exponential sweep: 0 -> 60 Hz, 1 -> 16800 Hz; 280^c taken as 2^(c log2 280).
constexpr float LOG2_280 = 8.12928301694497f;
// The middle of the range, 0.5, gives 60 x sqrt(280), about 1004 Hz.
float cutoff_curve(float c) {
    return std::clamp(60.0f * exp2_fast(LOG2_280 * c), 60.0f, 18000.0f);
}
Float4 cutoff_curve(Float4 c) {  // lane by lane the same
    return clamp_lanes(60.0f * exp2_fast(LOG2_280 * c), 60.0f, 18000.0f);
}

// An LFO's wave at four phases, times its amount.
Float4 lfo_values(const Lfo& lfo, Float4 phase) {
    Float4 v;
    // At phase 0 the sine starts at 0, the triangle and the rising ramp at -1, and the square at
    // +1; the triangle peaks at phase 0.5.
    switch (lfo.shape) {
        case 0:
            v = sin2pi(phase);
            break;
        case 1:
            v = 1.0f - 4.0f * abs_lanes(phase - 0.5f);
            break;
        case 2:
            v = 2.0f * phase - 1.0f;
            break;
        default:
            v = phase < 0.5f ? splat(1.0f) : splat(-1.0f);
            break;
    }
    return v * lfo.amount;
}
}  // namespace

// Works out the next FRAMES frames: envelopes and LFO phases one by one, since each depends on the
// frame before, then LFO waves and filter gains four at a time.
void VoiceModFilterStage::compute_ahead(bool needs_pitch, bool needs_inputs) {
    constexpr size_t FRAMES = ModulationAhead::FRAMES;
    // Copies, so that the live envelopes and LFOs move only as tick_modulators plays the frames.
    std::array<Envelope, 2> envelopes = envelopes_;
    std::array<Lfo, 2> lfos = lfos_;

    // The envelopes and the LFOs' phases, frame by frame.
    std::array<std::array<float, FRAMES>, 2> lfo_phase;
    for (size_t i = 0; i < FRAMES; ++i) {
        tick_envelope(envelopes[0]);
        tick_envelope(envelopes[1]);
        for (size_t l = 0; l < 2; ++l) {
            Lfo& lfo = lfos[l];
            lfo.phase += lfo.frequency * dt_;
            // One subtraction is enough: at 24.1 Hz and the lowest rate of 8000 Hz the phase moves
            // by just 0.003 a frame.
            if (lfo.phase >= 1.0f) lfo.phase -= 1.0f;
            lfo_phase[l][i] = lfo.phase;
        }
        ahead_.progress[i] = {
            {envelopes[0].state, envelopes[1].state},
            {envelopes[0].level, envelopes[1].level},
            {envelopes[0].hold_timer, envelopes[1].hold_timer},
            {lfos[0].phase, lfos[1].phase},
        };
    }

    // The waves of the LFOs something hears, four frames at a time in the lanes. An LFO routed only to
    // what the engine does not read (the pitch or the X and Y inputs) just moves its phase.
    std::array<bool, 2> heard{};
    std::array<std::array<float, FRAMES>, 2> lfo_value;
    for (size_t l = 0; l < 2; ++l) {
        const uint8_t d = lfos[l].destination;
        heard[l] = routed(d) && (needs_pitch || d != MOD_DEST_PITCH) &&
                   (needs_inputs || (d != MOD_DEST_X && d != MOD_DEST_Y));
        // The values stay unset for an unheard LFO, so the summing loop below must test heard
        // again.
        if (!heard[l]) continue;
        for (size_t h = 0; h < FRAMES; h += 4) {
            Float4 phase;
            std::memcpy(&phase, &lfo_phase[l][h], sizeof phase);
            const Float4 v = lfo_values(lfos[l], phase);
            std::memcpy(&lfo_value[l][h], &v, sizeof v);
        }
    }

    // Each frame's destinations: LFO1, then LFO2, then ENV2. Slot 0 collects nothing; 1..6 are the
    // destinations.
    const float pitch_offset = pitch_offsets();
    for (size_t i = 0; i < FRAMES; ++i) {
        std::array<float, 7> sums{};
        for (size_t l = 0; l < 2; ++l) {
            if (heard[l])
                sums[lfos[l].destination] += lfo_value[l][i] * DESTINATION_SCALE[lfos[l].destination];
        }
        if (routed(env2_destination_)) {
            sums[env2_destination_] +=
                ahead_.progress[i].envelope_level[1] * env2_amount_ * DESTINATION_SCALE[env2_destination_];
        }
        // Written in place: a frame built aside and copied would be read back whole from its separate
        // stores, which stalls the processor.
        ModulationFrame& m = ahead_.mod[i];
        m.env1_level = ahead_.progress[i].envelope_level[0];
        m.amplitude = sums[MOD_DEST_AMPLITUDE];
        m.cutoff = sums[MOD_DEST_CUTOFF];
        m.x = sums[MOD_DEST_X];
        m.y = sums[MOD_DEST_Y];
        m.pan = sums[MOD_DEST_PAN];
        if (needs_pitch) {
            // The limits bound the pitch after modulation and offsets. Note 12 is 16.35 Hz, which
            // the clamp in hertz then lifts to 20.
            const float semitones = std::clamp(sums[MOD_DEST_PITCH] + note_ + pitch_offset, 12.0f, 120.0f);
            if (semitones != pitch_key_) {  // the exponential only when the pitch moves
                pitch_key_ = semitones;
                pitch_hz_ = std::clamp(note_to_hz(semitones), 20.0f, 18000.0f);
            }
        }
        // Without needs_pitch this is the last pitch computed, not the one for this frame.
        m.pitch_hz = pitch_hz_;
    }
    ahead_.count = ModulationAhead::FRAMES;
    ahead_.played = 0;
    ahead_.needs_pitch = needs_pitch;
    ahead_.needs_inputs = needs_inputs;

    // normalised_cutoff, cutoff_curve and the coefficients of all the frames, four at a time in the lanes.
    const float base = fx_.cutoff.active ? fx_.cutoff.value : base_cutoff_;
    const auto& mod = ahead_.mod;
    std::array<Float4, ModulationAhead::FRAMES / 4> c;
    Int4 moved{};
    for (size_t h = 0; h < c.size(); ++h) {
        const Float4 cutoff_mod{mod[4 * h].cutoff, mod[4 * h + 1].cutoff, mod[4 * h + 2].cutoff,
                                mod[4 * h + 3].cutoff};
        c[h] = clamp_lanes(base + cutoff_mod, 0.02f, 1.0f);
        ahead_.lanes[h].cutoff_key = c[h];
        // Compares with the cutoff of the last frame played; one differing lane is enough to have
        // the gains of the block recomputed.
        moved |= c[h] != cutoff_key_;
    }
    const float q = filter_q();
    // The gains can be reused only if Q is the same, they were made for cutoff_hz_, and no frame's
    // cutoff differs from the key.
    if (q == coefficients_.q && coefficients_.frequency == cutoff_hz_ && !any_lane(moved)) {
        // A still cutoff (no modulation, or none that moved it): the coefficients stand.
        for (ModulationAhead::Lanes& lanes : ahead_.lanes) {
            lanes.cutoff_hz = splat(cutoff_hz_);
            lanes.gains = {splat(coefficients_.a1), splat(coefficients_.a2), splat(coefficients_.a3)};
        }
        return;
    }
    // Q is not modulated, so one value and its k serve the whole block.
    if (q != coefficients_.q) {
        coefficients_.q = q;
        coefficients_.k = 1.0f / q;
    }
    // The tangent in the gains has its pole at half the sample rate. At 32000 Hz the limit is
    // 15680 Hz, below the sweep's top of 16800; at 48000 Hz it is 23520 and does not act.
    const float nyquist_guard = 0.49f * sample_rate_;
    for (size_t h = 0; h < c.size(); ++h) {
        const Float4 hz = cutoff_curve(c[h]);
        ahead_.lanes[h].cutoff_hz = hz;
        ahead_.lanes[h].gains =
            svf_gains(nyquist_guard < hz ? splat(nyquist_guard) : hz, coefficients_.k, sample_rate_);
    }
}

// compute_ahead does the same arithmetic in lanes, so the two must change together or the two
// filter routes will differ.
float VoiceModFilterStage::normalised_cutoff(float cutoff_mod) const {
    const float base = fx_.cutoff.active ? fx_.cutoff.value : base_cutoff_;
    return std::min(std::max(base + cutoff_mod, 0.02f), 1.0f);
}

float VoiceModFilterStage::cutoff_hz(float cutoff_mod) const {
    return cutoff_curve(normalised_cutoff(cutoff_mod));
}

// Resonance 0 gives a Q of 0.55 and the maximum of 0.95 gives 8.625. The clamp covers the effect
// override too, so k = 1/Q stays finite.
float VoiceModFilterStage::filter_q() const {
    const float r = std::clamp(fx_.resonance.active ? fx_.resonance.value : base_resonance_, 0.0f, 0.95f);
    return 8.5f * r + 0.55f;
}

// The single-frame counterpart of the filter part of compute_ahead, for signals that arrive
// through filter_and_pan_stereo.
void VoiceModFilterStage::update_filter(float cutoff_mod) {
    const float c = normalised_cutoff(cutoff_mod);
    if (c != cutoff_key_) {  // the exponential only when the cutoff moves
        cutoff_key_ = c;
        cutoff_hz_ = cutoff_curve(c);
    }
    coefficients_.update(cutoff_hz_, filter_q(), sample_rate_);
}

StereoFrame VoiceModFilterStage::filter_and_pan_stereo(float left, float right, const ModulationFrame& mod) {
    update_filter(mod.cutoff);
    return filter_and_pan_ticked(left, right, mod);
}

// Expects coefficients_ to hold this frame's values already, from tick_modulators or
// update_filter.
StereoFrame VoiceModFilterStage::filter_and_pan_ticked(float left, float right, const ModulationFrame& mod) {
    const float volume = fx_.volume.active ? fx_.volume.value : 1.0f;
    // Amplitude modulation below -1 would turn the gain negative and invert the signal, so it
    // stops at 0. With modulation 0.25, envelope 0.8, amp 0.5 and the rest at 1, the gain is 0.5.
    const float gain = std::clamp(
        (1.0f + mod.amplitude) * mod.env1_level * velocity_ * amp_level_ * volume * fx_.retrigger_level, 0.0f,
        1.5f);
    // The ends stop short of 0 and 1, so a hard-panned sound keeps a little on the far side:
    // sqrt(0.02) x 1.35 = 0.19.
    const float p = std::clamp((fx_.pan.active ? fx_.pan.value : pan_) + mod.pan, 0.02f, 0.98f);
    if (p != pan_key_) {  // the square roots change only with the pan
        pan_key_ = p;
        // Equal-power pan: the squares of the two gains add up to the same sum at any position,
        // and the centre gives about 0.95 a side.
        pan_left_ = std::sqrt(1.0f - p) * 1.35f;
        pan_right_ = std::sqrt(p) * 1.35f;
    }

    // Both sides through one tick: the same coefficients, a state each.
    const SvfCoefficients& c = coefficients_;
    const Float4 input{left, right, 0.0f, 0.0f};
    Float4 band, low;
    // Each mode has its own state, and only the selected one advances.
    filters_[static_cast<int>(filter_mode_)].tick(
        input, SvfLaneCoefficients{splat(c.a1), splat(c.a2), splat(c.a3)}, band, low);
    Float4 filtered = low;
    switch (filter_mode_) {
        case FilterMode::LowPass:
            break;
        case FilterMode::HighPass:
            filtered = input - splat(c.k) * band - low;
            break;
        case FilterMode::BandPass:
            filtered = band;
            break;
        case FilterMode::Notch:
            filtered = input - splat(c.k) * band;
            break;
    }
    // Both sides' soft clip in one vector where the series covers both (below 0.5: the same bits as
    // fast_tanh's own); above it, fast_tanh with the library exponential, side by side.
    const Float4 driven = filtered * gain;
    if (abs_lanes(driven)[0] < 0.5f && abs_lanes(driven)[1] < 0.5f) {
        const Float4 shaped = tanh_series(driven);
        return {pan_left_ * shaped[0], pan_right_ * shaped[1]};
    }
    const float shaped_left = fast_tanh(driven[0]);
    // A mono signal in the same state on both sides comes out the same on both: one tanh does.
    const float shaped_right = driven[1] == driven[0] ? shaped_left : fast_tanh(driven[1]);
    return {pan_left_ * shaped_left, pan_right_ * shaped_right};
}

}  // namespace kilnmoth
