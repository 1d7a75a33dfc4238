// Small model actions that the keyboard, the gamepad and Steam Input share.
#pragma once

#include "state/tracker_model.h"

namespace kilnmoth {

// Hides the splash screen at once (any first input does this).
inline void dismiss_splash(TrackerModel& model) {
    model.splash_visible = false;
    model.splash_started.reset();
}

// Closes the first open overlay among the sample browser, the delete confirmation and the project
// list; false when none was open.
inline bool close_top_overlay(TrackerModel& model) {
    if (model.sample_browser_open) {
        model.sample_browser_open = false;
        return true;
    }
    if (model.delete_confirm_open) {
        model.delete_confirm_open = false;
        return true;
    }
    if (model.project_browser_open) {
        model.project_browser_open = false;
        return true;
    }
    return false;
}

// AUDITION: the selected browser file while the sample browser is open, else the instrument (mode 1
// slices or cycles pads, mode 0 plays the note or sample).
inline void audition_or_preview(TrackerModel& model, uint8_t mode) {
    if (model.sample_browser_open)
        model.sample_browser_audition();
    else
        model.trigger_instrument_preview(mode);
}

}  // namespace kilnmoth
