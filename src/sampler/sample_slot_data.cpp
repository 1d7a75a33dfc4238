/*
 * Builds slots in two forms, with samples and their waveform peaks or with only a problem to
 * report, and turns that problem into text for the slot's name.
 */
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

SampleSlotData SampleSlotData::from_samples(std::string name, std::filesystem::path source_path,
                                            std::vector<float> samples) {
    SampleSlotData slot;
    slot.name = std::move(name);
    slot.source_path = std::move(source_path);
    slot.samples = std::move(samples);
    // Must read slot.samples, as the parameter has been moved from.
    slot.peaks = compute_waveform_peaks(slot.samples);
    return slot;
}

// Samples stay empty, but name and path are kept so the slot can still be identified.
SampleSlotData SampleSlotData::unplayable(std::string name, std::filesystem::path source_path,
                                          SampleFileProblem problem) {
    SampleSlotData slot;
    slot.name = std::move(name);
    slot.source_path = std::move(source_path);
    slot.problem = problem;
    return slot;
}

std::string SampleSlotData::display_name() const {
    const std::string_view label = sample_problem_label(problem);
    // A slot named kick.wav with a missing file shows "kick.wav MISSING".
    return label.empty() ? name : name + " " + std::string(label);
}

std::string_view sample_problem_label(SampleFileProblem problem) {
    switch (problem) {
        case SampleFileProblem::Missing:
            return "MISSING";
        case SampleFileProblem::Unreadable:
            return "UNREADABLE";
        case SampleFileProblem::None:
            break;
    }
    return {};
}

}  // namespace kilnmoth
