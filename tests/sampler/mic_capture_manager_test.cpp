/*
 * Drives a microphone recorder through a fake audio device and checks what it reports, keeps and
 * stores. The recorder opens its input while it is being constructed, so the tests set up the fake
 * device first and read the status afterwards. Samples handed to the device's callback wait until
 * poll_input() collects them; that call also updates the level and, during a recording, looks for
 * the trigger and extends the take. finish_recording() then trims the take, writes it into the
 * given folder and returns either a slot or an error text. With no input, or with too little
 * recorded, synthetic sound takes the place of the microphone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "sampler/builtin_bank_sounds.h"
#include "sampler/mic_capture_manager.h"
#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"
#include "sampler_test_support.h"
#include "support/fake_audio_host.h"
#include "support/signal_measure.h"

namespace kilnmoth {
namespace {

using testing::FakeAudioHost;
using testing::FakeDevice;
using testing::TempDir;

// Returns a reference into r, or to a shared empty slot when r holds an error, so a failed take is
// reported and the test carries on without a bad access. The result has to outlive the reference:
// callers keep it in a local, or use the slot within the same expression.
const SampleSlotData& expect_slot(const MicTakeResult& r) {
    if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
    static const SampleSlotData none;
    auto* slot = std::get_if<SampleSlotData>(&r);
    return slot ? *slot : none;
}

TEST(MicCaptureStatus, NamesTheStepThatFailed) {
    struct Case {
        const char* expected;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*setup)(FakeDevice&);
    };
    // One broken step per row. The I16 and U16 rows repeat the refused open with another device
    // format, because the message names the format that was being opened.
    const Case cases[] = {
        {"SYNTH MIC (NO MIC)", [](FakeDevice& h) { h.input_present = false; }},
        {"SYNTH MIC (IN CFG: device busy)", [](FakeDevice& h) { h.input_config_error = "device busy"; }},
        {"SYNTH MIC (IN F32: refused)", [](FakeDevice& h) { h.input_open_error = "refused"; }},
        {"SYNTH MIC (IN I16: refused)",
         [](FakeDevice& h) {
             h.input_open_error = "refused";
             h.input_config.format = SampleFormat::I16;
         }},
        {"SYNTH MIC (IN U16: refused)",
         [](FakeDevice& h) {
             h.input_open_error = "refused";
             h.input_config.format = SampleFormat::U16;
         }},
        {"SYNTH MIC (IN PLAY: paused)", [](FakeDevice& h) { h.input_start_error = "paused"; }},
        {"MIC 44kHz", [](FakeDevice&) {}},
        {"MIC 96kHz", [](FakeDevice& h) { h.input_config.sample_rate = 96000; }},
    };
    for (const Case& c : cases) {
        // A fresh host for each row keeps one row's fault from leaking into the next. It is
        // declared before the manager, which holds its address, and so is destroyed after it.
        FakeAudioHost host;
        c.setup(host.device());
        const MicCaptureManager mic(&host);
        EXPECT_EQ(mic.status(), c.expected);
        // rfind with position 0 is a prefix test: "SYNTH MIC (NO MIC)" contains "MIC " further in
        // but does not start with it. A stream must therefore exist in exactly the rows whose
        // status starts with "MIC ".
        EXPECT_EQ(mic.has_input_stream(), std::string(c.expected).rfind("MIC ", 0) == 0) << c.expected;
    }
    EXPECT_EQ(MicCaptureManager(nullptr).status(), "SYNTH MIC (NO MIC)");
}

// The stream is opened at 48 kHz so the adapter converts a 44.1 kHz device; the status still
// names the device's own rate.
TEST(MicCaptureStatus, OpensAt48kHzWithTheDevicesChannelsAndFormat) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    device.input_config = {2, 44100, SampleFormat::I16, std::nullopt};
    const MicCaptureManager mic(&host);
    // Fatal, because the following lines dereference the optional.
    ASSERT_TRUE(device.input_opened.has_value());
    EXPECT_EQ(device.input_opened->sample_rate, 48000u);
    EXPECT_EQ(device.input_opened->channels, 2);
    EXPECT_EQ(device.input_opened->format, SampleFormat::I16);
    EXPECT_FALSE(device.input_opened->buffer_frames.has_value());
    EXPECT_TRUE(device.input_started);
    EXPECT_EQ(mic.status(), "MIC 44kHz");
}

TEST(MicCaptureInput, ConvertsEachFormatAndKeepsTheFirstChannel) {
    {
        FakeAudioHost host;
        FakeDevice& device = host.device();
        device.input_config = {2, 48000, SampleFormat::U16, std::nullopt};
        MicCaptureManager mic(&host);
        // Recording has to begin before the buffer is delivered, since starting a take discards
        // samples that are already waiting.
        mic.start_recording();
        // Unsigned samples become (x - 32768) / 32768, so 49152 gives 0.5, 16384 gives -0.5 and 0
        // gives -1. The first frame is above the trigger level, so no frame is dropped ahead of
        // it. A decoy value that slipped in would show up as nearly -1.
        const uint16_t frames[] = {49152, 1, 32768, 1, 16384, 1, 0, 1};  // right channel is a decoy
        AudioBuffer buffer;
        buffer.in_u16 = frames;
        buffer.frames = 4;
        buffer.channels = 2;
        device.input_callback(buffer);
        mic.poll_input();
        EXPECT_EQ(mic.take(), (std::vector<float>{0.5f, 0.0f, -0.5f, -1.0f}));
    }
    {
        FakeAudioHost host;
        FakeDevice& device = host.device();
        device.input_config = {1, 48000, SampleFormat::I16, std::nullopt};
        MicCaptureManager mic(&host);
        mic.start_recording();
        // Signed samples are divided by 32768, not 32767: -32768 gives exactly -1 and 16384
        // exactly 0.5. These quotients are exact in a float, which is why the comparison needs no
        // tolerance.
        const int16_t frames[] = {-32768, 16384, 0};
        AudioBuffer buffer;
        buffer.in_i16 = frames;
        buffer.frames = 3;
        buffer.channels = 1;
        device.input_callback(buffer);
        mic.poll_input();
        EXPECT_EQ(mic.take(), (std::vector<float>{-1.0f, 0.5f, 0.0f}));
    }
}

TEST(MicCaptureInput, UnsignedMidpointIsSilence) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    device.input_config = {1, 48000, SampleFormat::U16, std::nullopt};
    MicCaptureManager mic(&host);
    // 480 frames are 10 ms at 48 kHz. Centring on anything but 32768 would leave a constant
    // offset, which the peak meter would show as a level above zero.
    const std::vector<uint16_t> midpoint(480, 32768);
    AudioBuffer buffer;
    buffer.in_u16 = midpoint.data();
    buffer.frames = 480;
    buffer.channels = 1;
    device.input_callback(buffer);
    mic.poll_input();
    EXPECT_EQ(mic.level(), 0.0f);
}

TEST(MicCaptureInput, LevelMetersThePeakAndDecays) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager mic(&host);
    // The largest magnitude is the negative sample, so the meter has to take absolute values to
    // reach 0.6.
    device.deliver_f32({0.2f, -0.6f, 0.1f});
    mic.poll_input();
    EXPECT_FLOAT_EQ(mic.level(), 0.6f);
    // Nothing new has arrived, so this pass only applies the decay: 0.6 * 0.92 = 0.552. The level
    // therefore falls once per poll and depends on how often the loop runs.
    mic.poll_input();
    EXPECT_FLOAT_EQ(mic.level(), 0.6f * 0.92f);
    // An input beyond full scale is metered as 1, not 3.
    device.deliver_f32({3.0f});
    mic.poll_input();
    EXPECT_FLOAT_EQ(mic.level(), 1.0f);
    EXPECT_TRUE(mic.take().empty());  // not recording
}

TEST(MicCaptureTake, DiscardsWhatCameBeforeTheStartAndBeforeTheTrigger) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager mic(&host);
    device.deliver_f32({0.9f, 0.9f});  // waiting in the ring when the take starts
    mic.start_recording();
    EXPECT_TRUE(mic.recording());
    // The trigger level lies above 0.014 and is reached by 0.015. Everything before that sample is
    // dropped, while the quieter 0.002 after it stays, because the level is not tested again once
    // the take has begun. Had the earlier 0.9 samples survived the start, they would have set off
    // the trigger and headed the take.
    device.deliver_f32({0.001f, 0.014f, 0.015f, 0.002f, -0.3f});
    mic.poll_input();
    EXPECT_TRUE(mic.triggered());
    EXPECT_EQ(mic.take(), (std::vector<float>{0.015f, 0.002f, -0.3f}));
}

TEST(MicCaptureTake, StopsGrowingAtTheSlotCapacityWhileStillRecording) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager mic(&host);
    mic.start_recording();
    // Three passes offer 300000 samples, more than a slot can hold. The surplus is dropped.
    for (int pass = 0; pass < 3; ++pass) {
        device.deliver_f32(std::vector<float>(100000, 0.5f));
        mic.poll_input();
    }
    EXPECT_EQ(mic.take().size(), static_cast<size_t>(MAX_SAMPLE_FRAMES));
    // A full take does not end the recording; that is left to finish_recording().
    EXPECT_TRUE(mic.recording());
}

// No microphone: one second of polling (62 passes of 768 samples) records the stepped tone,
// which starts at middle C and rises by a quarter after an eighth of a second.
TEST(MicCaptureTake, SilentPassesFillTheTakeWithTheSyntheticTone) {
    MicCaptureManager mic(nullptr);
    mic.start_recording();
    for (int pass = 0; pass < 62; ++pass) mic.poll_input();
    const std::vector<float>& take = mic.take();
    // 62 * 768 = 47616 samples, or 0.992 seconds at 48 kHz. Fatal, because the spans below point
    // into this memory.
    ASSERT_EQ(take.size(), 62u * 768u);
    EXPECT_EQ(take[0], 0.0f);
    EXPECT_GT(mic.level(), 0.15f);  // the tone has decayed to about a quarter after a second
    // 6000 samples are an eighth of a second at 48 kHz, so the two spans lie on either side of the
    // first step in pitch, from 261.63 Hz to about 327.04 Hz.
    const std::span<const float> first_eighth(take.data(), 6000);
    const std::span<const float> second_eighth(take.data() + 6000, 6000);
    // The octave partial adds zero crossings, so the pitch is measured by autocorrelation.
    EXPECT_NEAR(testing::autocorrelation_hz(first_eighth, 48000.0, 100.0, 1000.0), 261.63, 1.0);
    EXPECT_NEAR(testing::autocorrelation_hz(second_eighth, 48000.0, 100.0, 1000.0), 261.63 * 1.25, 1.0);

    // A device that delivers only near-silence gets the tone in place of what it delivered.
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager quiet(&host);
    quiet.start_recording();
    // The level 0.0005 is far below the trigger, yet the take counts as triggered because the tone
    // replaces the buffer.
    device.deliver_f32(std::vector<float>(1000, 0.0005f));
    quiet.poll_input();
    EXPECT_TRUE(quiet.triggered());
    // The tone is as long as the delivered buffer, 1000 samples, and not the 768 of a pass without
    // a device. Its opening must match the tone recorded above, which shows that a take starts it
    // from the beginning.
    ASSERT_EQ(quiet.take().size(), 1000u);
    EXPECT_EQ(std::vector<float>(quiet.take().begin(), quiet.take().begin() + 768),
              std::vector<float>(take.begin(), take.begin() + 768));
}

// Device buffers arrive less often than the loop polls; the passes in between must not splice the
// synthetic tone into a real take, and silence after a real trigger stays silence.
TEST(MicCaptureTake, ARealTakeHoldsOnlyWhatTheDeviceDelivered) {
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager mic(&host);
    mic.start_recording();
    // With an open stream, a pass that finds no samples adds nothing. This is what separates a
    // device that has yet to deliver from a missing one, where the same call would add 768 samples
    // of tone.
    mic.poll_input();  // the first buffer is still on its way
    EXPECT_TRUE(mic.take().empty());
    EXPECT_FALSE(mic.triggered());

    std::vector<float> expected;
    // The first value is already above the trigger level, so the whole phrase belongs to the
    // expected take, its closing zero included.
    const std::vector<float> voice = {0.3f, -0.2f, 0.1f, 0.0f};
    const std::vector<float> pause(2048, 0.0f);
    device.deliver_f32(voice);
    mic.poll_input();
    expected.insert(expected.end(), voice.begin(), voice.end());
    // Two idle passes between buffers; neither may lengthen the take.
    mic.poll_input();
    mic.poll_input();
    // This buffer is pure silence, quieter than the one that was swapped for the tone in the
    // previous test. Since the take has already been triggered by real sound, its zeros are kept
    // as delivered.
    device.deliver_f32(pause);
    mic.poll_input();
    expected.insert(expected.end(), pause.begin(), pause.end());
    mic.poll_input();
    EXPECT_EQ(mic.take(), expected);
}

TEST(MicCaptureTrim, KeepsFiveMillisecondsAroundTheLoudPart) {
    struct Case {
        const char* name;
        size_t length;
        std::vector<size_t> clicks;
        // A half-open range: end is one past the last sample kept.
        size_t begin, end;
    };
    // Five milliseconds are 240 samples at 48 kHz. A click at 10000 keeps 10000 - 240 = 9760 up to
    // 10000 + 1 + 240 = 10241. Near the edges the range is clamped to the take, so a click at 100
    // starts at 0 and one at 19990 ends at 20000. With two clicks the margins apply to the outer
    // sides, and the quiet stretch between them stays.
    const Case cases[] = {
        {"all quiet is kept whole", 20000, {}, 0, 20000},   {"click at 100", 20000, {100}, 0, 341},
        {"click at 10000", 20000, {10000}, 9760, 10241},    {"two clicks", 20000, {5000, 15000}, 4760, 15241},
        {"click at the end", 20000, {19990}, 19750, 20000},
    };
    for (const Case& c : cases) {
        // The background of 0.01 is below the threshold of 0.015 but not zero, so trimming has to
        // compare with the threshold. The clicks are negative, so it also has to compare
        // magnitudes.
        std::vector<float> take(c.length, 0.01f);
        for (size_t at : c.clicks) take[at] = -0.8f;
        EXPECT_EQ(mic_take_trim_range(take, 0.015f), std::make_pair(c.begin, c.end)) << c.name;
    }
}

TEST(MicCaptureFinish, TooShortTakeStoresTheTrimmedVocalPhraseAsTake02) {
    TempDir dir;
    FakeAudioHost host;
    MicCaptureManager mic(&host);
    mic.start_recording();
    // Nothing was delivered or polled, so the take is empty and the built-in phrase is stored in
    // its place.
    const MicTakeResult result = mic.finish_recording(dir.path());
    const SampleSlotData& slot = expect_slot(result);
    EXPECT_FALSE(mic.recording());
    EXPECT_FALSE(mic.triggered());
    EXPECT_EQ(slot.name, "mic_take_02.wav");
    EXPECT_EQ(slot.source_path, dir / "mic_take_02.wav");

    // The expected slot is rebuilt by hand: the phrase is trimmed at the same 0.015 threshold,
    // then each sample is rounded to 16 bits and divided by 32767. The slot thus has to hold what
    // the file can represent, not the unrounded floats.
    const std::vector<float> phrase = synthesize_vocal_phrase();
    const auto [begin, end] = mic_take_trim_range(phrase, 0.015f);
    ASSERT_EQ(slot.samples.size(), end - begin);
    for (size_t i = 0; i < slot.samples.size(); ++i) {
        ASSERT_EQ(slot.samples[i], static_cast<float>(wav_sample_to_i16(phrase[begin + i])) / 32767.0f) << i;
    }
    EXPECT_EQ(slot.peaks, compute_waveform_peaks(slot.samples));
}

TEST(MicCaptureFinish, ATakeOfAToneReadsBackAtSixteenBitPrecision) {
    TempDir dir;
    FakeAudioHost host;
    FakeDevice& device = host.device();
    MicCaptureManager mic(&host);
    mic.start_recording();
    std::vector<float> tone = testing::sine(440.0, 48000.0, 24000);
    // Sample 0 of the sine is zero, while sample 1 is about 0.029 and so already above the 0.015
    // trigger.
    tone.erase(tone.begin());  // start on a loud sample so nothing is lost before the trigger
    device.deliver_f32(tone);
    mic.poll_input();
    const MicTakeResult result = mic.finish_recording(dir.path());
    const SampleSlotData& slot = expect_slot(result);
    ASSERT_GT(slot.samples.size(), 23000u);
    EXPECT_NEAR(testing::zero_crossing_hz(slot.samples, 48000.0), 440.0, 0.5);
    // take() can still be read after finishing. Index i refers to the same sample on both sides
    // only because the tone begins loud, so trimming removes nothing from its front. The tolerance
    // is one 16-bit step.
    for (size_t i = 0; i < slot.samples.size(); ++i)
        ASSERT_NEAR(slot.samples[i], mic.take()[i], 1.0f / 32767) << i;
}

// Takes never replace an existing file: numbering continues past whatever is in the folder.
TEST(MicCaptureFinish, NamesEachTakeWithTheNextFreeNumber) {
    TempDir dir;
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    // These are not valid WAV files; occupying the names is enough to make the numbering skip
    // them.
    testing::write_bytes(dir / "mic_take_02.wav", older);
    testing::write_bytes(dir / "mic_take_03.wav", older);

    MicCaptureManager mic(nullptr);
    const std::vector<std::string> expected = {"mic_take_04.wav", "mic_take_05.wav"};
    for (const std::string& name : expected) {
        // Finishing ends the recording, so each take needs its own start. No poll follows, so
        // every one of these takes is the built-in phrase.
        mic.start_recording();
        const MicTakeResult result = mic.finish_recording(dir.path());
        EXPECT_EQ(expect_slot(result).name, name);
    }
    EXPECT_EQ(testing::read_bytes(dir / "mic_take_02.wav"), older);
    EXPECT_EQ(testing::read_bytes(dir / "mic_take_03.wav"), older);

    MicCaptureManager next_run(nullptr);  // a new run starts counting again but skips the files
    next_run.start_recording();
    EXPECT_EQ(expect_slot(next_run.finish_recording(dir.path())).name, "mic_take_06.wav");
}

TEST(MicCaptureFinish, ReturnsTheWritersErrorText) {
    TempDir dir;
    // A regular file named "samples" stands where a parent folder is needed, so creating
    // "samples/takes" below it must fail.
    testing::write_bytes(dir / "samples", std::vector<uint8_t>{1});  // a file where the folder goes
    MicCaptureManager mic(nullptr);
    mic.start_recording();
    const MicTakeResult result = mic.finish_recording(dir / "samples" / "takes");
    // Fatal, because std::get throws when the other alternative is held.
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result).rfind("DIR ERR: ", 0), 0u) << std::get<std::string>(result);
}

// The input is chosen by name; a name that is not listed opens the default with a note; an unplugged
// input closes its stream and is opened again when it is listed once more.
TEST(MicCaptureDevices, ChosenLostAndBack) {
    testing::FakeAudioHost host;
    FakeDevice& device = host.device();
    device.inputs = {"BUILT-IN MIC", "USB HEADSET"};
    device.default_input = "BUILT-IN MIC";
    MicCaptureManager mic(&host, "USB HEADSET");
    // Opening the chosen input at construction succeeds without a note; choosing it later, further
    // down, does produce one.
    EXPECT_EQ(device.input_opened->device_name, "USB HEADSET");
    EXPECT_EQ(mic.status(), "MIC 44kHz");
    EXPECT_EQ(mic.take_device_note(), "");

    mic.choose_input("GONE");
    EXPECT_EQ(device.input_opened->device_name, "");
    EXPECT_EQ(mic.take_device_note(), "AUDIO INPUT NOT FOUND: GONE (SYSTEM DEFAULT USED)");
    mic.choose_input("USB HEADSET");
    EXPECT_EQ(mic.take_device_note(), "AUDIO IN: USB HEADSET MIC 44kHz");

    // check_device() returns true when it finds that the input was lost, so a healthy stream gives
    // false.
    EXPECT_FALSE(mic.check_device());
    // An unplugged device shows in two places, the stream's lost flag and the list of inputs. The
    // test changes both before checking.
    device.input_lost = true;
    device.inputs = {"BUILT-IN MIC"};
    EXPECT_TRUE(mic.check_device());
    EXPECT_FALSE(mic.has_input_stream());
    EXPECT_EQ(mic.status(), "SYNTH MIC (AUDIO DEVICE LOST: USB HEADSET)");
    EXPECT_EQ(mic.take_device_note(), "AUDIO DEVICE LOST: USB HEADSET");
    // The headset is still missing although the built-in microphone is listed. A lost choice is
    // waited for and not swapped for another input, so the stream stays closed.
    mic.devices_changed();
    EXPECT_FALSE(mic.has_input_stream());
    // Listing the name again is not enough by itself; devices_changed() has to be called before
    // the stream is reopened.
    device.inputs.push_back("USB HEADSET");
    mic.devices_changed();
    EXPECT_TRUE(mic.has_input_stream());
    EXPECT_EQ(device.input_opened->device_name, "USB HEADSET");
    EXPECT_EQ(mic.status(), "MIC 44kHz");
    EXPECT_EQ(mic.take_device_note(), "AUDIO DEVICE BACK: USB HEADSET");
}

}  // namespace
}  // namespace kilnmoth
