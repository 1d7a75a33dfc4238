#include "audio/project_sync_commands.h"

#include <algorithm>

#include "project/record_kinds.h"

namespace kilnmoth {

namespace {

bool has_fx_command(const FxTriple& fx) {
    return std::any_of(fx.begin(), fx.end(), [](const FxSlot& s) { return s.cmd.has_value(); });
}

// Chains and phrases 00..0F are always sent whole (the demo and blank songs live there); above that
// only rows in use. Tables send only rows in use.
constexpr int ALWAYS_SENT_BLOCKS = 0x10;

bool sent_in_full_sync(const ProjectData& p, TableRowRecord::Key k) {
    const TableRow& r = TableRowRecord::read(p, k);
    return r.transpose != 0 || r.velocity || has_fx_command(r.fx);
}
bool sent_in_full_sync(const ProjectData& p, ChainRowRecord::Key k) {
    const ChainRow& r = ChainRowRecord::read(p, k);
    return k.chain < ALWAYS_SENT_BLOCKS || r.phrase || r.transpose != 0;
}
bool sent_in_full_sync(const ProjectData& p, PhraseStepRecord::Key k) {
    const PhraseStep& s = PhraseStepRecord::read(p, k);
    return k.phrase < ALWAYS_SENT_BLOCKS || s.note || s.velocity || s.instrument || has_fx_command(s.fx);
}
template <class Key>
bool sent_in_full_sync(const ProjectData&, Key) {
    return true;
}

// Every record of one kind that a full sync sends, in the kind's key order.
template <class Record>
void append_every(std::vector<EngineCommand>& out, const ProjectData& p) {
    Record::each_key([&](typename Record::Key k) {
        if (sent_in_full_sync(p, k)) append_record_commands(out, p, k);
    });
}

}  // namespace

void append_full_project_sync(std::vector<EngineCommand>& out, const ProjectData& p) {
    // The tempo without the clock source: the app sends that on its own whenever it differs from
    // what the engine follows, and an offline render never follows the MIDI input's clock.
    out.emplace_back(tempo_command(p));
    append_every<GlobalFxRecord>(out, p);
    append_every<InstrumentRecord>(out, p);
    append_every<TableRowRecord>(out, p);
    // Each track's mixer strip with its insert effects.
    MixerStripRecord::each_key([&](MixerStripRecord::Key k) {
        append_record_commands(out, p, k);
        append_record_commands(out, p, TrackFxRecord::Key{k.track});
    });
    append_every<SongCellRecord>(out, p);
    append_every<ChainRowRecord>(out, p);
    append_every<PhraseStepRecord>(out, p);
    // The theme is never sent: the engine plays no colours.
}

}  // namespace kilnmoth
