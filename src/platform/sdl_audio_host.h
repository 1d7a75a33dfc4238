// AudioHost over SDL2 audio: the current SDL audio driver is the host, its listed output and capture
// devices (or the default ones) are the devices. SDL converts formats, rates and channel counts
// itself, so every stream opens in exactly the format asked for. SDL_AUDIODRIVER=disk writes the output to a
// raw file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio_host.h"

namespace kilnmoth {

class SdlAudioHost final : public AudioHost {
  public:
    SdlAudioHost();            // initialises SDL's audio subsystem (reference counted by SDL)
    ~SdlAudioHost() override;  // streams must be dropped first
    SdlAudioHost(const SdlAudioHost&) = delete;
    SdlAudioHost& operator=(const SdlAudioHost&) = delete;

    std::string host_label() const override;  // SDL's driver name in upper case, "NONE" without one
    std::vector<std::string> output_device_names() override;
    std::vector<std::string> input_device_names() override;
    std::optional<std::string> default_output_name() override;
    std::optional<std::string> default_input_name() override;

    bool has_default_output() override;
    HostResult<DeviceConfig> default_output_config() override;
    std::optional<std::vector<SupportedConfigRange>> supported_output_configs() override;
    HostResult<std::unique_ptr<AudioStream>> open_output(const StreamConfig& config,
                                                         AudioCallback callback) override;

    bool has_default_input() override;
    HostResult<DeviceConfig> default_input_config() override;
    HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig& config,
                                                        AudioCallback callback) override;

  private:
    bool has_default_device(bool capture);
    HostResult<DeviceConfig> default_config(bool capture);
    HostResult<std::unique_ptr<AudioStream>> open(const StreamConfig& config, AudioCallback callback,
                                                  bool capture);

    std::optional<std::string> init_error_;
};

}  // namespace kilnmoth
