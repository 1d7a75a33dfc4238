/*
 * Passes blocks one at a time from the rendering caller to a writing thread. One mutex guards the
 * flags and the error, and one condition variable signals both ways: a block is ready, or it has
 * been written.
 */
#include "persistence/export_block_writer.h"

#include <utility>

namespace kilnmoth {

ExportBlockWriter::ExportBlockWriter(ExportFiles& files) : files_(files), thread_([this] { run(); }) {}

ExportBlockWriter::~ExportBlockWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

WavWriteError ExportBlockWriter::submit(ExportBlock& block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !has_block_; });
    // A failed write shows up at a later submit or at finish; here the caller keeps its block.
    if (error_) return error_;
    std::swap(in_hand_, block);
    has_block_ = true;
    lock.unlock();
    changed_.notify_all();
    return std::nullopt;
}

WavWriteError ExportBlockWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !has_block_; });
    return error_;
}

void ExportBlockWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return has_block_ || stopping_; });
        if (!has_block_) return;  // stopping, with nothing left to write
        // Nothing more is written after a failure.
        const bool failed = error_.has_value();
        lock.unlock();
        // Runs unlocked, as submit leaves in_hand_ alone while has_block_ is set.
        WavWriteError error = failed ? std::nullopt : files_.write(in_hand_);
        lock.lock();
        if (error && !error_) error_ = std::move(error);
        has_block_ = false;
        changed_.notify_all();
    }
}

}  // namespace kilnmoth
