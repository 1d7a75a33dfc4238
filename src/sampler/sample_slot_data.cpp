#include "sampler/sample_slot_data.h"

namespace kilnmoth {

SampleSlotData SampleSlotData::from_samples(std::string name, std::filesystem::path source_path,
                                            std::vector<float> samples) {
    SampleSlotData slot;
    slot.name = std::move(name);
    slot.source_path = std::move(source_path);
    slot.samples = std::move(samples);
    slot.peaks = compute_waveform_peaks(slot.samples);
    return slot;
}

}  // namespace kilnmoth
