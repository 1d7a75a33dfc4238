// The UI side of the command and upload rings. Nothing sent is ever dropped: a command or upload
// chunk that meets a full ring waits here, in order, and goes out first at the next call (a full
// project sync is larger than the command ring, and a dropped chunk would leave stale samples in a
// slot). Used by the live bridge and by anything that drives a private engine, such as the export.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "audio/engine_queues.h"

namespace kilnmoth {

class EngineFeed {
  public:
    EngineFeed() = default;
    EngineFeed(RingProducer<EngineCommand> commands, RingProducer<SampleUploadChunk> uploads)
        : commands_(std::move(commands)), uploads_(std::move(uploads)) {}

    void send(const EngineCommand& command);                                // UI thread; never dropped
    void upload_sample_slot(uint8_t slot, std::span<const float> samples);  // UI thread; empty sends nothing
    void silence_sample_slot(uint8_t slot);  // UI thread; one empty chunk: the slot's length becomes 0
    void flush();  // UI thread; pushes what waits, uploads first, as far as the rings have room

    std::size_t pending_commands() const { return command_backlog_.size(); }  // waiting for ring room
    std::size_t pending_upload_chunks() const;
    bool idle() const { return command_backlog_.empty() && upload_backlog_.empty(); }

  private:
    struct PendingUpload {
        uint8_t slot = 0;
        std::vector<float> samples;
        uint32_t next_chunk = 0;
        uint32_t chunk_count = 0;
    };

    void queue_upload(uint8_t slot, std::span<const float> samples, uint32_t chunk_count);
    void push_pending_uploads();
    void push_pending_commands();

    RingProducer<EngineCommand> commands_;
    RingProducer<SampleUploadChunk> uploads_;
    std::deque<EngineCommand> command_backlog_;
    std::deque<PendingUpload> upload_backlog_;
};

}  // namespace kilnmoth
