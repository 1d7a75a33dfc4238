/*
 * Feeds two rings, each with its own backlog for what did not fit. Sending or queueing flushes
 * first, so older entries go ahead of newer ones in the same ring. A full upload ring does not
 * hold back commands.
 */
#include "audio/engine_feed.h"

#include "audio/sample_upload_chunks.h"

namespace kilnmoth {

void EngineFeed::send(const EngineCommand& command) {
    flush();
    // If older commands still wait after the flush, pushing directly would let this one overtake
    // them.
    if (command_backlog_.empty() && commands_.push(command)) return;
    command_backlog_.push_back(command);
}

void EngineFeed::upload_sample_slot(uint8_t slot, std::span<const float> samples) {
    if (samples.empty()) return;
    queue_upload(slot, samples, upload_chunk_count(samples.size()));
}

void EngineFeed::silence_sample_slot(uint8_t slot) {
    queue_upload(slot, {}, 1);
}

void EngineFeed::queue_upload(uint8_t slot, std::span<const float> samples, uint32_t count) {
    flush();
    // A waiting upload of the same slot is overwritten by this one in full: drop what is left of it.
    std::erase_if(upload_backlog_, [slot](const PendingUpload& p) { return p.slot == slot; });
    uint32_t next = 0;
    // Chunks go straight to the ring only when no other slot's upload waits ahead.
    if (upload_backlog_.empty()) {
        while (next < count && uploads_.push(make_upload_chunk(slot, samples, next))) ++next;
    }
    if (next < count) {
        // The samples are copied because the span may not outlive this call. If 4 of 10 chunks
        // fitted, next is 4 and 6 remain.
        upload_backlog_.push_back(
            PendingUpload{slot, std::vector<float>(samples.begin(), samples.end()), next, count});
    }
}

void EngineFeed::push_pending_uploads() {
    while (!upload_backlog_.empty()) {
        PendingUpload& p = upload_backlog_.front();
        while (p.next_chunk < p.chunk_count) {
            // A refused chunk leaves next_chunk unchanged, so the next flush builds the same chunk
            // again.
            if (!uploads_.push(make_upload_chunk(p.slot, p.samples, p.next_chunk))) return;
            ++p.next_chunk;
        }
        upload_backlog_.pop_front();
    }
}

void EngineFeed::push_pending_commands() {
    while (!command_backlog_.empty() && commands_.push(command_backlog_.front()))
        command_backlog_.pop_front();
}

void EngineFeed::flush() {
    push_pending_uploads();
    push_pending_commands();
}

std::size_t EngineFeed::pending_upload_chunks() const {
    std::size_t n = 0;
    for (const PendingUpload& p : upload_backlog_) n += p.chunk_count - p.next_chunk;
    return n;
}

}  // namespace kilnmoth
