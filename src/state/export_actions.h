// The Project screen's exports: save, then render the master, the sixteen stems and the MIDI file of
// the saved song into the project's "exports" folder. The background form runs on a worker thread
// against a snapshot, so the window keeps drawing and the live engine keeps playing. UI thread only.
#pragma once

#include <optional>

#include "persistence/offline_export.h"

namespace kilnmoth {

class TrackerModel;

// Started in the background (status_line says so); refused with a status while another export runs.
void run_offline_export(TrackerModel& m);  // the first two blocks of the song
void run_song_export(TrackerModel& m);     // the whole song and its tail
void start_export(TrackerModel& m, const ExportRequest& request);
// Once per event-loop pass: a finished export's result becomes the status (and, on success, the
// activity line). True while an export runs or when one just finished (redraw for its progress).
bool poll_export(TrackerModel& m);
std::optional<int> export_percent(const TrackerModel& m);  // while one runs
void finish_export(TrackerModel& m);  // waits for a running export, then takes its result as poll_export does
void cancel_export(TrackerModel& m);  // stops a running export; its temporary files are removed
// Save, then export on this thread; the result goes to the status as above.
void export_in_foreground(TrackerModel& m, const ExportRequest& request, ExportControl& control);

}  // namespace kilnmoth
