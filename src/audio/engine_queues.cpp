/*
 * Allocates the rings and splits each into a producing end for one side and a consuming end for
 * the other.
 */
#include "audio/engine_queues.h"

namespace kilnmoth {

EngineQueues make_engine_queues(const QueueCapacities& capacities) {
    // Both ends of a ring share its ownership, so it lives until the last of them is destroyed,
    // whichever side goes first.
    auto commands = std::make_shared<SpscRing<EngineCommand>>(capacities.commands);
    auto uploads = std::make_shared<SpscRing<SampleUploadChunk>>(capacities.uploads);
    auto telemetry = std::make_shared<SpscRing<AudioTelemetry>>(capacities.telemetry);
    auto midi_out = std::make_shared<SpscRing<StampedMidiPacket>>(capacities.midi_out);
    auto played_in = std::make_shared<SpscRing<RecordedInputNote>>(capacities.played_in);
    EngineQueues q;
    q.ui = UiQueueEnds{RingProducer<EngineCommand>(commands), RingProducer<SampleUploadChunk>(uploads),
                       RingConsumer<AudioTelemetry>(telemetry), RingConsumer<StampedMidiPacket>(midi_out),
                       RingConsumer<RecordedInputNote>(played_in)};
    // The last member, midi_in, is not one of these rings: it starts null, which MidiInputPlacer
    // takes to mean that no message ever arrives.
    q.engine =
        EngineQueueEnds{RingConsumer<EngineCommand>(commands),      RingConsumer<SampleUploadChunk>(uploads),
                        RingProducer<AudioTelemetry>(telemetry),    RingProducer<StampedMidiPacket>(midi_out),
                        RingProducer<RecordedInputNote>(played_in), nullptr};
    return q;
}

}  // namespace kilnmoth
