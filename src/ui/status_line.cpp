#include "ui/status_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/fitted_text.h"

namespace kilnmoth {

bool is_error_message(std::string_view text) {
    if (text.starts_with("RESTORE FALLBACK")) return true;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    // The prefix names what failed in capitals ("READ SONG.KMB ERR"); a file name is in brackets.
    const std::string_view prefix = text.substr(0, colon);
    const bool plain = std::all_of(prefix.begin(), prefix.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '_' ||
               c == '-';
    });
    return plain && prefix.ends_with("ERR");
}

StatusMessage status_message(const TrackerModel& model) {
    if (!model.save_error.empty()) return {model.save_error, true};
    // In the order that wins a tie: texts written by one action together show the status.
    const std::array<const MessageText*, 3> messages = {&model.status_line, &model.activity_line,
                                                        &model.instrument_message};
    const MessageText* newest = nullptr;
    const MessageText* newest_error = nullptr;
    for (const MessageText* m : messages) {
        if (m->empty()) continue;
        if (newest == nullptr || m->written() > newest->written()) newest = m;
        if (is_error_message(*m) && (newest_error == nullptr || m->written() > newest_error->written()))
            newest_error = m;
    }
    if (newest_error != nullptr) return {*newest_error, true};
    if (newest != nullptr) return {*newest, false};
    return {};
}

void draw_status_line(Painter& p, const Rect& band, float text_size, const ThemeColours& th,
                      const TrackerModel& model) {
    const StatusMessage message = status_message(model);
    p.rect(band, 3, message.error ? at_opacity(ERROR_RED, 0.18f) : th[PANEL], 1,
           message.error ? ERROR_RED : th.border);
    // A message longer than the line is cut with "..." (the whole text stays in the model).
    const Rect clip = band.shrunk(6, 0);
    p.text({band.x + 10, band.centre().y}, TextAlign::LeftCentre,
           fitted_text(p, message.text, text_size, band.w - 20), text_size,
           message.error ? ERROR_RED : th[SCOPE], &clip);
}

std::string recording_clock(std::chrono::steady_clock::duration elapsed) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const long long s = seconds < 0 ? 0 : seconds;
    char buf[48];  // room for any minute count the clock can hold
    std::snprintf(buf, sizeof buf, "REC %02lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace kilnmoth
