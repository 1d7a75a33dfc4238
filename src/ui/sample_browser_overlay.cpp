/*
 * Paints the file browser as a dimmed body with a centred dialog holding a title bar, a window of
 * entries and a footer. The title names the target that a load would fill, and the list area is
 * whatever height the two bars leave. The entries and the selection come from the model and are
 * only read. Bars are painted over the dialog's own edge, so the outline is drawn once more at the
 * end.
 */
#include "ui/sample_browser_overlay.h"

#include <algorithm>
#include <cstdio>

#include "persistence/instrument_file.h"
#include "project/utf8_text.h"
#include "sampler/audio_file_import.h"
#include "ui/list_window.h"

namespace kilnmoth {

namespace {

// Both bar heights are also taken off the list area, so a taller bar makes the eleven rows lower.
constexpr float TITLE_BAR_H = 34.0f;
constexpr float FOOTER_H = 28.0f;

// Builds the marker, the type tag and the name. The marker is one character wide in both cases, so
// the string keeps its length when the selection moves.
std::string entry_text(const SampleBrowserEntry& e, bool selected) {
    const std::string marker = selected ? ">" : " ";
    // Files show their type; the browser lists only types it can load.
    const std::string type(is_instrument_file(e.path) ? "INST" : audio_file_type(e.path).value_or("WAV"));
    const std::string tag = e.is_dir ? "[DIR]" : "[" + type + "]";
    // File names need not be valid UTF-8, so the name is converted before it is joined with other
    // text.
    const std::string name = lossy_utf8(e.name);
    // Tested before the general folder case, which would otherwise print the parent as "../".
    if (e.name == "..") return marker + " " + tag + " .. (UP TO PARENT)";
    if (e.is_dir) return marker + " " + tag + " " + name + "/";
    return marker + " " + tag + " " + name;
}

void draw_entries(Painter& p, const Rect& dialog, const Rect& list, const TrackerModel& model,
                  const ThemeColours& th, const KeyTable& keys) {
    const auto& entries = model.browser_entries;
    if (entries.empty()) {
        // An empty instrument library gets its own message, naming the key that saves an
        // instrument; other folders are said to hold no audio files.
        const bool library = model.browser_dir == std::filesystem::path(INSTRUMENTS_FOLDER_NAME);
        p.text(list.centre(), TextAlign::Centre,
               library ? "NO SAVED INSTRUMENTS (" + keys_text(keys, KeyAction::SaveInstrument) + " SAVES ONE)"
                       : std::string("NO AUDIO FILES FOUND IN THIS DIRECTORY"),
               11.5f, th[TEXT_MUTED], &list);
        return;
    }
    // The division is always by eleven, so a short list keeps the same row height and leaves the
    // rest empty. A dialog 450 high has 450 - 34 - 6 - 28 = 382 for the list, about 34.7 per row,
    // of which 3 is the gap.
    const float row_h = list.h / SAMPLE_BROWSER_ROWS;
    const std::size_t start = sample_browser_window_start(entries.size(), model.browser_index);
    const std::size_t end = std::min(entries.size(), start + SAMPLE_BROWSER_ROWS);
    for (std::size_t i = start; i < end; ++i) {
        const SampleBrowserEntry& e = entries[i];
        const bool selected = i == model.browser_index;
        const Rect row = Rect::from_corners(dialog.x + 10, list.y + static_cast<float>(i - start) * row_h,
                                            dialog.right() - 10,
                                            list.y + static_cast<float>(i - start) * row_h + row_h - 3);
        if (selected)
            p.rect(row, 2, at_opacity(th[CURSOR], 0.24f), 1, th[CURSOR]);
        else
            p.rect(row, 2, e.is_dir ? at_opacity(th[PANEL], 0.6f) : th[PANEL], 1, th.grid_line);
        const Colour colour = selected ? th[CURSOR] : e.is_dir ? th[ACCENT] : th[TEXT_PRIMARY];
        p.text({dialog.x + 18, row.centre().y}, TextAlign::LeftCentre, entry_text(e, selected), 11.5f, colour,
               &row);
    }
}

}  // namespace

std::string sample_browser_title(const TrackerModel& model) {
    char head[80];
    const uint8_t slot = model.sample_target_slot();
    // The library folder is tested first, so its title also wins while a drum page is active.
    if (model.browser_dir == std::filesystem::path(INSTRUMENTS_FOLDER_NAME)) {
        std::snprintf(head, sizeof head,
                      "LOAD INSTRUMENT -> INST %02X: ", model.active_instrument % NUM_INSTRUMENTS);
    } else if (model.drum_page_active()) {
        // The remainder keeps the pad within the table of short names that it indexes below.
        const uint8_t pad = model.selected_pad % ROWS_PER_BLOCK;
        // The name is copied to a temporary string to get a terminated text for %s; the temporary
        // lives until the call has finished. Text too long for the buffer is cut.
        std::snprintf(head, sizeof head, "SAMPLE BROWSER [INST %02X %s PAD %02X]: ", model.active_instrument,
                      std::string(DRUM_PAD_SHORT_NAMES[pad]).c_str(), pad);
    } else {
        std::snprintf(head, sizeof head, "SAMPLE BROWSER [INST %02X SLOT %02X]: ", model.active_instrument,
                      slot);
    }
    return head;
}

std::size_t sample_browser_window_start(std::size_t count, std::size_t selection) {
    // The two functions take their arguments in opposite order, and both are plain sizes, so the
    // compiler would not notice a swap.
    return list_window_start(selection, count, SAMPLE_BROWSER_ROWS);
}

void draw_sample_browser_overlay(Painter& p, const Rect& body, const TrackerModel& model,
                                 const ThemeColours& th, const KeyTable& keys) {
    p.rect(body, 0, Colour{0, 0, 0, 205});
    const float w = std::clamp(0.72f * body.w, 420.0f, 780.0f);
    const float h = std::clamp(0.75f * body.h, 320.0f, 560.0f);
    const Vec2 c = body.centre();
    const Rect dialog{c.x - w / 2, c.y - h / 2, w, h};
    p.rect(dialog, 4, th[PANEL], 1.5f, th[CURSOR]);

    const Rect title{dialog.x, dialog.y, w, TITLE_BAR_H};
    p.rect(title, 4, th[BEAT_HIGHLIGHT]);
    p.text({dialog.x + 12, title.centre().y}, TextAlign::LeftCentre,
           sample_browser_title(model) + lossy_utf8(model.browser_dir.string()), 12.5f, th[CURSOR], &title);

    const Rect list =
        Rect::from_corners(dialog.x, title.bottom() + 6, dialog.right(), dialog.bottom() - FOOTER_H);
    draw_entries(p, dialog, list, model, th, keys);

    const Rect footer{dialog.x, dialog.bottom() - FOOTER_H, w, FOOTER_H};
    p.rect(footer, 4, th[BACKGROUND]);
    p.text({dialog.x + 10, footer.centre().y}, TextAlign::LeftCentre,
           "[ENTER/RIGHT]: OPEN/LOAD  |  [LEFT/ESC]: BACK  |  [Y / P]: AUDITION", 10, th[SCOPE], &footer);
    const std::size_t count = model.browser_entries.size();
    // The empty case is separate because index + 1 would otherwise announce item 1 of 0.
    const std::string items =
        count == 0 ? "0 ITEMS"
                   : "ITEM " + std::to_string(model.browser_index + 1) + " OF " + std::to_string(count);
    p.text({dialog.right() - 10, footer.centre().y}, TextAlign::RightCentre, items, 10, th[TEXT_MUTED],
           &footer);
    // The title and footer bars cover the dialog's edge: its cyan frame goes round them again.
    p.rect(dialog, 4, Colour{0, 0, 0, 0}, 1.5f, th[CURSOR]);
}

}  // namespace kilnmoth
