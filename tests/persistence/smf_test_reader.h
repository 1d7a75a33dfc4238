// Reads back the Standard MIDI Files the export writes, so tests check events and their times
// rather than byte dumps. Accepts running status; reports any structural fault as an error text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kilnmoth::testing {

// One event with running status already resolved: status holds the status byte in force even where
// the file left it out.
struct SmfEvent {
    uint32_t tick = 0;          // absolute, from the track's start
    uint8_t status = 0;         // channel status byte, or 0xFF for a meta event
    uint8_t meta_type = 0;      // meta events only
    std::vector<uint8_t> data;  // data bytes (meta: the payload)

    // Velocity 0 is excluded because a 9n event carrying it counts as a note off below.
    bool is_note_on() const { return (status & 0xF0) == 0x90 && data.size() == 2 && data[1] > 0; }
    // 8n, or 9n with velocity 0: both end a note.
    bool is_note_off() const {
        return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data.size() == 2 && data[1] == 0);
    }
    // Zero-based. For a meta event the 0xFF would give 15, so check status before relying on it.
    uint8_t channel() const { return status & 0x0F; }
};

// After a successful parse tracks holds exactly track_count lists, since a missing track is an
// error.
struct SmfFile {
    uint16_t format = 0;
    uint16_t track_count = 0;
    uint16_t division = 0;
    std::vector<std::vector<SmfEvent>> tracks;
};

// Either file is set and error is empty, or file is empty and error holds the first fault found.
struct SmfParse {
    std::optional<SmfFile> file;
    std::string error;
};

// The small readers below share pos and error. A read past the end yields 0 and leaves pos where
// it is, so the loops test error to stop.
inline SmfParse parse_smf(std::span<const uint8_t> bytes) {
    std::size_t pos = 0;
    std::string error;
    // pos only advances after this check, so it never passes bytes.size() and the subtraction
    // cannot wrap.
    auto need = [&](std::size_t n) {
        if (bytes.size() - pos < n) {
            if (error.empty()) error = "truncated at byte " + std::to_string(pos);
            return false;
        }
        return true;
    };
    auto u8 = [&]() -> uint8_t { return need(1) ? bytes[pos++] : 0; };
    auto u16 = [&]() -> uint16_t {
        // The high byte is read in its own statement because the operands of | have no fixed
        // evaluation order.
        const uint16_t hi = u8();
        return static_cast<uint16_t>((hi << 8) | u8());
    };
    auto u32 = [&]() -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | u8();
        return v;
    };
    // Seven bits per byte, highest group first, top bit set while more follow: 83 00 gives 3 * 128
    // + 0 = 384.
    auto vlq = [&]() -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = u8();
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return v;
        }
        if (error.empty()) error = "variable-length quantity longer than four bytes";
        return v;
    };
    auto tag = [&](const char* expected) {
        if (!need(4)) return false;
        const bool ok = std::string(reinterpret_cast<const char*>(&bytes[pos]), 4) == expected;
        pos += 4;
        if (!ok && error.empty()) error = std::string("missing ") + expected;
        return ok;
    };

    SmfFile f;
    if (!tag("MThd") || u32() != 6) return {std::nullopt, error.empty() ? "bad header length" : error};
    f.format = u16();
    f.track_count = u16();
    f.division = u16();
    for (int t = 0; t < f.track_count && error.empty(); ++t) {
        if (!tag("MTrk")) break;
        const uint32_t length = u32();
        if (!need(length)) break;
        const std::size_t end = pos + length;
        std::vector<SmfEvent> events;
        uint32_t tick = 0;
        uint8_t running = 0;
        bool ended = false;
        // Only the start of an event is held against end. One that runs over it leaves pos != end,
        // which the check after the loop reports.
        while (pos < end && error.empty()) {
            SmfEvent e;
            tick += vlq();
            e.tick = tick;
            uint8_t first = u8();
            if (first == 0xFF) {
                e.status = 0xFF;
                e.meta_type = u8();
                const uint32_t n = vlq();
                if (!need(n)) break;
                e.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                              bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
                pos += n;
                ended = e.meta_type == 0x2F;
            } else {
                // A byte below 0x80 is already data for the running status: after 90 3C 64, the
                // bytes 18 3C 00 mean 24 ticks later, key 3C, velocity 0.
                if (first & 0x80) {
                    running = first;
                    first = u8();
                } else if (running == 0) {
                    error = "data byte without status";
                    break;
                }
                e.status = running;
                e.data.push_back(first);
                const uint8_t kind = running & 0xF0;
                // Program change (Cn) and channel pressure (Dn) carry one data byte, the other
                // channel messages two.
                if (kind != 0xC0 && kind != 0xD0) e.data.push_back(u8());
            }
            events.push_back(std::move(e));
            if (ended) break;
        }
        if (error.empty() && (!ended || pos != end))
            error = "track " + std::to_string(t) + " not closed at its end";
        f.tracks.push_back(std::move(events));
    }
    if (error.empty() && pos != bytes.size()) error = "bytes after the last track";
    if (!error.empty()) return {std::nullopt, error};
    return {std::move(f), {}};
}

}  // namespace kilnmoth::testing
