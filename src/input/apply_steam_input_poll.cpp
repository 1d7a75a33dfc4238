/*
 * Turns one controller poll into calls on the tracker model in a fixed order, from transport
 * through editing and preview to project actions and export. While the splash is visible a poll
 * can only dismiss it, and its actions go no further. Otherwise the callback runs after each step,
 * even one that had nothing to do.
 */
#include "input/apply_steam_input_poll.h"

#include <optional>

#include "input/overlay_actions.h"
#include "state/direction.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"

namespace kilnmoth {

void apply_steam_input_poll(TrackerModel& model, const SteamInputPoll& poll,
                            const std::function<void()>& after_each_action) {
    if (model.splash_visible) {
        if (steam_poll_has_action(poll)) dismiss_splash(model);
        return;
    }
    const auto done = [&after_each_action] {
        // Calling an empty std::function throws, so the test lets callers pass no callback.
        if (after_each_action) after_each_action();
    };
    if (poll.play) model.toggle_transport();
    done();
    if (poll.clear)
        model.clear_cell();
    else if (poll.tap)
        model.tap_edit();
    done();

    // Only the first direction present acts; the manager fills at most one of them anyway.
    if (const std::optional<Direction> d = direction_from_code(poll.dir_shift))
        model.navigate_screen(*d);
    else if (const std::optional<Direction> d = direction_from_code(poll.dir_edit))
        model.edit_direction(*d);
    else if (const std::optional<Direction> d = direction_from_code(poll.dir_opt))
        model.opt_direction(*d);
    else if (const std::optional<Direction> d = direction_from_code(poll.dir_plain))
        model.move_cursor(*d);
    done();

    if (poll.preview) model.trigger_instrument_preview(poll.preview_mode);
    // With both flags set the preview triggers twice, mode 1 last.
    if (poll.slice) model.trigger_instrument_preview(1);
    done();
    // Comes before save and export, so those act on the model as this step leaves it.
    if (poll.new_project) create_new_project(model);
    done();
    if (poll.save) save_project(model);
    done();
    if (poll.export_audio) run_offline_export(model);
    done();
}

}  // namespace kilnmoth
