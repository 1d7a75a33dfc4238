/*
 * Encodes interleaved 48 kHz float blocks into a stereo file. create() fixes the encoding, builds
 * a rate converter if the target rate needs one and opens the file. write() passes each block,
 * through the converter when there is one, to Handle::encode(), which fills a fixed buffer of the
 * file's sample type and gives it to libsndfile. finish() sends the converter's tail down the same
 * path before it closes the file. Converter and dither state carry over between calls, so blocks
 * must arrive in playing order.
 */
#include "sampler/stereo_export_stream.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "sampler/stereo_rate_converter.h"
#include "sampler/tpdf_dither.h"

namespace kilnmoth {

namespace {

// Even, so a chunk boundary never splits a left/right pair; libsndfile refuses a write whose item
// count is not a multiple of the channel count. A full converter run of 2048 stereo frames fits
// one chunk exactly.
constexpr size_t CONVERT_CHUNK_SAMPLES = 4096;
constexpr float FULL_SCALE_16 = 32767.0f;
constexpr float FULL_SCALE_24 = 8388607.0f;

int sndfile_format(const ExportEncodingInfo& info) {
    const int container = info.is_flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV;
    if (info.is_float) return container | SF_FORMAT_FLOAT;
    return container | (info.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
}

}  // namespace

struct StereoExportStream::Handle {
    SNDFILE* file = nullptr;
    ExportEncodingInfo info = EXPORT_ENCODINGS[0];
    bool plain = true;                               // 16-bit WAV at 48 kHz: the undithered rule
    std::string kind;                                // "WAV" or "FLAC", for the error texts
    std::unique_ptr<StereoRateConverter> converter;  // none at 48 kHz
    // Shared by the whole file, so the noise sequence continues across encode() calls instead of
    // restarting with each block.
    TpdfDither dither;
    std::array<int16_t, CONVERT_CHUNK_SAMPLES> shorts{};
    // Holds 24-bit steps moved up by 8 bits: step 1 is stored as 256 and step -1, shifted as the
    // unsigned pattern 0xFFFFFFFF, as 0xFFFFFF00, which is -256.
    std::array<int32_t, CONVERT_CHUNK_SAMPLES> ints{};
    std::array<float, CONVERT_CHUNK_SAMPLES> floats{};

    ~Handle() {
        if (file != nullptr) sf_close(file);
    }

    WavWriteError write_error() const { return kind + " WRITE ERR: " + std::string(sf_strerror(file)); }

    // One run of output-rate samples, converted to the file's sample type.
    WavWriteError encode(std::span<const float> samples) {
        for (size_t start = 0; start < samples.size(); start += CONVERT_CHUNK_SAMPLES) {
            const size_t count = std::min(CONVERT_CHUNK_SAMPLES, samples.size() - start);
            const std::span<const float> run = samples.subspan(start, count);
            const auto n = static_cast<sf_count_t>(count);
            sf_count_t written = 0;
            if (info.is_float) {
                // NaN would poison whatever reads the file: silence instead, as the integer rules do.
                std::transform(run.begin(), run.end(), floats.begin(),
                               [](float x) { return x == x ? x : 0.0f; });
                written = sf_write_float(file, floats.data(), n);
            } else if (info.bits == 24) {
                // libsndfile takes the top 24 bits of a 32-bit word.
                for (size_t k = 0; k < count; ++k)
                    ints[k] = static_cast<int32_t>(
                        static_cast<uint32_t>(dither.quantize(run[k], FULL_SCALE_24)) << 8);
                written = sf_write_int(file, ints.data(), n);
            } else {
                // The two rules give different files: 0.5 scales to 16383.5, which the plain rule
                // truncates to 16383 every time, while the dithered one rounds it after adding
                // noise and so varies between neighbouring steps.
                if (plain)
                    wav_samples_to_i16(run, shorts.data());
                else
                    for (size_t k = 0; k < count; ++k)
                        shorts[k] = static_cast<int16_t>(dither.quantize(run[k], FULL_SCALE_16));
                written = sf_write_short(file, shorts.data(), n);
            }
            // A short count means libsndfile stopped early. Chunks written before this one stay in
            // the file.
            if (written != n) return write_error();
        }
        return std::nullopt;
    }
};

StereoExportStream::StereoExportStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
StereoExportStream::StereoExportStream(StereoExportStream&&) noexcept = default;
StereoExportStream& StereoExportStream::operator=(StereoExportStream&&) noexcept = default;
StereoExportStream::~StereoExportStream() = default;

std::variant<StereoExportStream, std::string> StereoExportStream::create(const std::filesystem::path& path,
                                                                         const ExportSettings& format) {
    auto handle = std::make_unique<Handle>();
    handle->info = export_encoding_info(format);
    handle->plain = is_plain_export_format(format);
    handle->kind = handle->info.is_flac ? "FLAC" : "WAV";
    const uint32_t rate = export_rate_hz(format);
    // The converter is made before sf_open() truncates the path, so a rate that cannot be
    // converted leaves an existing file untouched.
    if (rate != EXPORT_RATES[0]) {
        auto made = StereoRateConverter::create(rate);
        if (auto* error = std::get_if<std::string>(&made)) return handle->kind + " CREATE ERR: " + *error;
        handle->converter = std::move(std::get<std::unique_ptr<StereoRateConverter>>(made));
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = sndfile_format(handle->info);
    handle->file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed open gives no handle to ask, so the reason comes from libsndfile's global error,
    // read with a null pointer.
    if (handle->file == nullptr) return handle->kind + " CREATE ERR: " + std::string(sf_strerror(nullptr));
    return StereoExportStream(std::move(handle));
}

WavWriteError StereoExportStream::write(std::span<const float> interleaved) {
    // handle_ is null once the stream has been moved from, and file is null after finish() has
    // closed it.
    if (!handle_ || handle_->file == nullptr) return "WAV WRITE ERR: the file is closed";
    Handle& h = *handle_;
    if (!h.converter) return h.encode(interleaved);
    // Success here does not mean the whole block is in the file: the converter can hold back its
    // last frames until finish().
    return h.converter->write(interleaved, [&h](std::span<const float> out) { return h.encode(out); });
}

WavWriteError StereoExportStream::finish() {
    if (!handle_ || handle_->file == nullptr) return "WAV FINALIZE ERR: the file is closed";
    Handle& h = *handle_;
    // The tail has to be encoded while the file is still open. If that fails, the file stays open
    // and the Handle's destructor closes it.
    if (h.converter)
        if (WavWriteError e = h.converter->finish([&h](std::span<const float> out) { return h.encode(out); }))
            return e;
    // Clearing the pointer as it is closed keeps the destructor from closing it again, even when
    // sf_close() reports an error.
    const int close_error = sf_close(std::exchange(h.file, nullptr));
    if (close_error != 0) return h.kind + " FINALIZE ERR: " + std::string(sf_error_number(close_error));
    return std::nullopt;
}

}  // namespace kilnmoth
