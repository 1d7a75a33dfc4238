// Clone: a copy of the chain or phrase under the cursor in the lowest-numbered free one, so it can
// be changed without changing every other place that plays the original.
#include <algorithm>
#include <string>
#include <vector>

#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

bool chain_in_song(const ProjectData& p, uint8_t chain) {
    return std::any_of(p.song_chains.begin(), p.song_chains.end(), [&](const auto& row) {
        return std::find(row.begin(), row.end(), OptByte{chain}) != row.end();
    });
}

bool phrase_in_chains(const ProjectData& p, uint8_t phrase) {
    return std::any_of(p.chains.begin(), p.chains.end(), [&](const Chain& chain) {
        return std::any_of(chain.begin(), chain.end(), [&](const ChainRow& r) { return r.phrase == phrase; });
    });
}

// Free: every row empty and nothing refers to it.
std::optional<uint8_t> lowest_free_chain(const ProjectData& p) {
    for (int c = 0; c < NUM_CHAINS; ++c) {
        const auto n = static_cast<uint8_t>(c);
        if (p.chains[c] == Chain{} && !chain_in_song(p, n)) return n;
    }
    return std::nullopt;
}

std::optional<uint8_t> lowest_free_phrase(const ProjectData& p) {
    for (int ph = 0; ph < NUM_PHRASES; ++ph) {
        const auto n = static_cast<uint8_t>(ph);
        if (p.phrases[ph] == Phrase{} && !phrase_in_chains(p, n)) return n;
    }
    return std::nullopt;
}

// Each distinct phrase of the chain, in row order.
std::vector<uint8_t> phrases_of(const Chain& chain) {
    std::vector<uint8_t> out;
    for (const ChainRow& r : chain)
        if (r.phrase && std::find(out.begin(), out.end(), *r.phrase) == out.end()) out.push_back(*r.phrase);
    return out;
}

// Copies each phrase of `chain` into a free phrase and points the chain's rows at the copies; false
// (with the project partly changed) when the free phrases run out.
bool clone_phrases_of(ProjectData& p, uint8_t chain) {
    for (const uint8_t original : phrases_of(p.chains[chain])) {
        const std::optional<uint8_t> copy = lowest_free_phrase(p);
        if (!copy) return false;
        p.phrases[*copy] = p.phrases[original];
        for (ChainRow& r : p.chains[chain])
            if (r.phrase == original) r.phrase = *copy;
    }
    return true;
}

}  // namespace

void TrackerModel::clone_at_cursor(bool deep) {
    const EditScope scope(*this, EditKind::Single, true);
    hex_entry_pending = false;
    if (active_screen == ScreenId::Song) {
        OptByte& cell = song_cell_at_cursor();
        if (!cell) {
            status_line = "CLONE: NO CHAIN HERE";
            return;
        }
        const std::optional<uint8_t> copy = lowest_free_chain(project);
        if (!copy) {
            status_line = "NO EMPTY CHAIN";
            return;
        }
        const uint8_t original = *cell;
        ProjectData cloned = project;
        cloned.chains[*copy] = cloned.chains[original];
        cloned.song_chains[std::min(cursors[ScreenId::Song].row, SONG_ROW_MAX)]
                          [std::min(cursors[ScreenId::Song].col, SONG_TRACK_MAX)] = *copy;
        if (deep && !clone_phrases_of(cloned, *copy)) {
            status_line = "NO EMPTY PHRASE";  // nothing changes: the copy is dropped
            return;
        }
        project = std::move(cloned);
        status_line = std::string(deep ? "DEEP-CLONED" : "CLONED") + " CHAIN " + hex_byte(original) + " -> " +
                      hex_byte(*copy);
        return;
    }
    if (active_screen == ScreenId::Chain &&
        std::min(cursors[ScreenId::Chain].col, CHAIN_COL_MAX) == CHAIN_COL_PHRASE) {
        ChainRow& row = chain_row_at_cursor();
        if (!row.phrase) {
            status_line = "CLONE: NO PHRASE HERE";
            return;
        }
        const std::optional<uint8_t> copy = lowest_free_phrase(project);
        if (!copy) {
            status_line = "NO EMPTY PHRASE";
            return;
        }
        const uint8_t original = *row.phrase;
        project.phrases[*copy] = project.phrases[original];
        row.phrase = *copy;
        status_line = "CLONED PHRASE " + hex_byte(original) + " -> " + hex_byte(*copy);
        return;
    }
    status_line = "CLONE: A SONG CELL OR A CHAIN'S PHRASE COLUMN";
}

}  // namespace kilnmoth
