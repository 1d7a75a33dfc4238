/*
 * Tests a poll's flags and directions without reading any_action; directions are compared with
 * STEAM_NO_DIRECTION because code 0 already means Up.
 */
#include "steam/steam_input_poll.h"

namespace kilnmoth {

bool steam_poll_has_action(const SteamInputPoll& poll) {
    return poll.play || poll.tap || poll.clear || poll.preview || poll.slice || poll.new_project ||
           poll.save || poll.export_audio || poll.dir_shift != STEAM_NO_DIRECTION ||
           poll.dir_edit != STEAM_NO_DIRECTION || poll.dir_opt != STEAM_NO_DIRECTION ||
           poll.dir_plain != STEAM_NO_DIRECTION;
}

}  // namespace kilnmoth
