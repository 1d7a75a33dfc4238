/*
 * Writes and reads WAV data in memory by giving libsndfile callbacks in place of a disk file.
 * memory_io() builds the callback table, and each callback gets a MemoryFile as its user pointer:
 * a growing vector when writing, a fixed span when reading, plus the current position. Both public
 * functions keep that MemoryFile on the stack, so it must outlive the sf_close() call, which can
 * still use the callbacks.
 */
#include "sampler/wav_bytes.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sampler/preallocated_sample_pool.h"

namespace kilnmoth {

namespace {

constexpr int RATE = 48000;

// libsndfile's virtual file over a byte vector (writing) or a fixed span (reading).
struct MemoryFile {
    std::vector<uint8_t>* out = nullptr;  // null when reading
    std::span<const uint8_t> in;
    sf_count_t position = 0;

    sf_count_t size() const {
        return out ? static_cast<sf_count_t>(out->size()) : static_cast<sf_count_t>(in.size());
    }
};

MemoryFile& file_of(void* user) {
    return *static_cast<MemoryFile*>(user);
}

SF_VIRTUAL_IO memory_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return file_of(user).size(); };
    // Positions before the start are held at 0. When writing, a position past the end is allowed,
    // and the next write fills the gap with zeros.
    io.seek = [](sf_count_t offset, int whence, void* user) {
        MemoryFile& f = file_of(user);
        const sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.size() : 0;
        sf_count_t to = std::max<sf_count_t>(base + offset, 0);
        if (f.out == nullptr) to = std::min(to, f.size());  // reading never goes past the data
        f.position = to;
        return f.position;
    };
    io.read = [](void* ptr, sf_count_t count, void* user) {
        MemoryFile& f = file_of(user);
        // Clamped to what is left: with 10 bytes remaining, a request for 16 copies 10, and at the
        // end it returns 0.
        const sf_count_t n = std::clamp<sf_count_t>(f.size() - f.position, 0, count);
        const uint8_t* from = f.out ? f.out->data() : f.in.data();
        if (n > 0) std::memcpy(ptr, from + f.position, static_cast<std::size_t>(n));
        f.position += n;
        return n;
    };
    io.write = [](const void* ptr, sf_count_t count, void* user) {
        MemoryFile& f = file_of(user);
        if (f.out == nullptr || count < 0) return sf_count_t{0};
        const auto end = static_cast<std::size_t>(f.position + count);
        // Grows only when the write passes the end, so libsndfile can seek back and overwrite
        // header fields without cutting off the data behind them.
        if (f.out->size() < end) f.out->resize(end);
        std::memcpy(f.out->data() + f.position, ptr, static_cast<std::size_t>(count));
        f.position += count;
        return count;
    };
    io.tell = [](void* user) { return file_of(user).position; };
    return io;
}

}  // namespace

std::vector<uint8_t> mono_wav_bytes(std::span<const float> samples) {
    std::vector<uint8_t> bytes;
    MemoryFile file{&bytes, {}, 0};
    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (f == nullptr) return bytes;  // not reachable: memory cannot refuse a WAV header
    // The input is read-only, so NaN is replaced in a copy. Other values go in unclamped.
    std::vector<float> clean(samples.begin(), samples.end());
    for (float& x : clean) x = std::isnan(x) ? 0.0f : x;
    sf_write_float(f, clean.data(), static_cast<sf_count_t>(clean.size()));
    // Closing completes the header with the final sizes, so bytes is a whole WAV file only after
    // this call.
    sf_close(f);
    return bytes;
}

std::variant<std::vector<float>, std::string> samples_from_wav_bytes(std::span<const uint8_t> bytes) {
    MemoryFile file{nullptr, bytes, 0};
    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (f == nullptr) return "not a WAV file: " + std::string(sf_strerror(nullptr));
    std::string problem;
    // The checks run in order and the first failure is reported: a stereo file at 44100 Hz gives
    // "2 channels". They all precede the allocation below, so the header's frame count is known to
    // be within 1 to MAX_SAMPLE_FRAMES before it sizes the vector.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        problem = "not a WAV file";
    else if (info.channels != 1)
        problem = std::to_string(info.channels) + " channels";
    else if (info.samplerate != RATE)
        problem = std::to_string(info.samplerate) + " Hz";
    else if (info.frames <= 0)
        problem = "no frames";
    else if (info.frames > MAX_SAMPLE_FRAMES)
        problem = "too long";
    if (!problem.empty()) {
        sf_close(f);
        return problem;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    const sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    // The header can promise more frames than the bytes hold; a partial sample is rejected rather
    // than returned with a silent tail.
    if (got != info.frames) return std::string("the data ends early");
    // NaN is tested first because clamp would let it through. The range leaves some headroom above
    // full scale: 1.1 is kept, 1.5 becomes 1.2.
    for (float& x : samples) x = std::isnan(x) ? 0.0f : std::clamp(x, -1.2f, 1.2f);
    return samples;
}

}  // namespace kilnmoth
