// Cutting a slot's samples into SampleUploadChunks: offsets 0, 64, 128, ..., every chunk carrying the
// whole length, the last one zero-padded. Shared by the live bridge and the offline export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/audio_telemetry.h"

namespace kilnmoth {

// Chunks needed for `length` samples. Samples past the slot capacity (192000) are never sent: the
// engine could not store them.
uint32_t upload_chunk_count(std::size_t length);

// Chunk number `index` (0-based, below upload_chunk_count) of an upload of `samples` into `slot`.
SampleUploadChunk make_upload_chunk(uint8_t slot, std::span<const float> samples, uint32_t index);

}  // namespace kilnmoth
