/*
 * Cuts a sample buffer into fixed-size pieces. upload_chunk_count() gives the number of indices to
 * pass to make_upload_chunk(), whose calls do not depend on each other.
 */
#include "audio/sample_upload_chunks.h"

#include <algorithm>

#include "sampler/preallocated_sample_pool.h"

namespace kilnmoth {

uint32_t upload_chunk_count(std::size_t length) {
    const std::size_t sendable = std::min<std::size_t>(length, MAX_SAMPLE_FRAMES);
    // Rounds up: 64 samples need one chunk, 65 need two, 0 need none.
    return static_cast<uint32_t>((sendable + UPLOAD_CHUNK_SAMPLES - 1) / UPLOAD_CHUNK_SAMPLES);
}

SampleUploadChunk make_upload_chunk(uint8_t slot, std::span<const float> samples, uint32_t index) {
    SampleUploadChunk chunk;
    const std::size_t offset = static_cast<std::size_t>(index) * UPLOAD_CHUNK_SAMPLES;
    // With 100 samples, index 1 gets offset 64 and count 36; an index past the end gets count 0.
    const std::size_t count =
        offset < samples.size() ? std::min<std::size_t>(UPLOAD_CHUNK_SAMPLES, samples.size() - offset) : 0;
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(std::min(offset, samples.size())), count,
                chunk.samples.begin());
    chunk.offset = static_cast<uint32_t>(offset);
    chunk.total_len = static_cast<uint32_t>(std::min<std::size_t>(samples.size(), UINT32_MAX));
    chunk.slot = slot;
    chunk.count = static_cast<uint8_t>(count);
    return chunk;
}

}  // namespace kilnmoth
