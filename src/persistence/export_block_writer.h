// Writes the export's blocks on a thread of its own, one block behind the render: while the WAV
// files take block n, both cores are free to render block n + 1. The export is offline, so the
// hand-over may wait and lock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "persistence/export_files.h"

namespace kilnmoth {

class ExportBlockWriter {
  public:
    explicit ExportBlockWriter(ExportFiles& files);
    ExportBlockWriter(const ExportBlockWriter&) = delete;
    ExportBlockWriter& operator=(const ExportBlockWriter&) = delete;
    ~ExportBlockWriter();  // writes the block in hand, if any, then ends the thread

    // Waits until the previous block is written, then takes `block` for writing and leaves the
    // writer's spare buffers in its place. Error: that of an earlier block, whose write failed.
    WavWriteError submit(ExportBlock& block);
    // Waits until every block handed over is written. Error: the first write that failed.
    WavWriteError finish();

  private:
    void run();

    ExportFiles& files_;
    ExportBlock in_hand_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool has_block_ = false;  // in_hand_ belongs to the writing thread while this is set
    bool stopping_ = false;
    WavWriteError error_;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace kilnmoth
