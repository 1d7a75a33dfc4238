/*
 * Builds one text line per packet for the monitor. Empty packets and the listed real-time bytes
 * get fixed texts; the rest are worded by status kind and end with their raw bytes in hex.
 */
#include "midi/midi_packet.h"

#include <array>
#include <cstdio>

#include "project/project_records.h"

namespace kilnmoth {

namespace {

struct RealtimeText {
    uint8_t status;
    const char* text;
};

// System real-time bytes the engine sends: the 24-pulse clock and the transport.
constexpr std::array<RealtimeText, 4> REALTIME_TEXTS = {{
    {MIDI_TIMING_CLOCK, "RT CLOCK TICK (F8)"},
    {MIDI_START, "RT CLOCK START (FA)"},
    {MIDI_CONTINUE, "RT CLOCK CONT (FB)"},
    {MIDI_STOP, "RT CLOCK STOP (FC)"},
}};

// Channels are shown 1-based in decimal, as players count them.
int channel_number(uint8_t status) {
    // Status 0x9F has channel 15 and gives 16.
    return midi_status_channel(status) + 1;
}

}  // namespace

std::string MidiPacket::describe() const {
    if (count == 0) return "EMPTY";
    // The whole status is compared before it is split, since F8 taken as a channel message would
    // read as channel 9.
    for (const RealtimeText& rt : REALTIME_TEXTS) {
        if (status == rt.status) return rt.text;
    }

    char line[96];
    const int ch = channel_number(status);
    const uint8_t kind = midi_status_kind(status);
    // A note-on with velocity 0 fails this test and takes the next branch, so 90 3C 00 is logged
    // as NOTE OFF with its real status byte.
    if (is_sounding_note_on()) {
        std::snprintf(line, sizeof line, "CH%02d NOTE ON  %s VEL %02X [%02X %02X %02X]", ch,
                      format_note(data1).c_str(), data2, status, data1, data2);
    } else if (kind == MIDI_NOTE_OFF || kind == MIDI_NOTE_ON) {
        std::snprintf(line, sizeof line, "CH%02d NOTE OFF %s [%02X %02X %02X]", ch,
                      format_note(data1).c_str(), status, data1, data2);
    } else if (kind == MIDI_CONTROL_CHANGE) {
        std::snprintf(line, sizeof line, "CH%02d CC #%02X   VAL %02X [%02X %02X %02X]", ch, data1, data2,
                      status, data1, data2);
    } else if (kind == MIDI_PROGRAM_CHANGE) {
        std::snprintf(line, sizeof line, "CH%02d PROG CHG %02X [%02X %02X]", ch, data1, status, data1);
    } else {
        // Three bytes are printed whatever the count, so a shorter packet shows zeros for the
        // missing ones.
        std::snprintf(line, sizeof line, "MIDI [%02X %02X %02X]", status, data1, data2);
    }
    return line;
}

}  // namespace kilnmoth
